/*
 * Holds the program's one shared module and moves ranking rows between it and the settings store.
 * Rows live in four parallel arrays that RankRowAt and SetRankRow join as RankRow. ReadRanking
 * fills the arrays from the store, and SaveRankRow stores a row's texts for the next flush. Main
 * reads the ranking before it loads the main window.
 */
#include "table/Module2.h"

#include "platform/controls.h"
#include "platform/services.h"
#include "program/Windows.h"

namespace qel {

Module2& M() {
  // Built on the first call; every later call returns the same object.
  static Module2 m;
  return m;
}

RankRowKeys RankKeys(int row) {
  const QString digit = rt::Str(row);
  return {"n" + digit, "r" + digit, "t" + digit, "d" + digit};
}

void Module2::SetRankRow(int i, const RankRow& row) {
  RankName[i] = row.name;
  RankCols[i] = row.cols;
  RankTime[i] = row.time;
  RankDate[i] = row.date;
}

void Module2::DropRankRow(const RankRow& result) {
  for (int i = 0; i <= 9; ++i) {
    if (!RankRowAt(i).SameResult(result)) continue;
    // Only the first matching row goes. A match at row 4 moves rows 5..9 up to 4..8 and empties
    // row 9. With no match, nothing changes.
    for (int j = i; j < 9; ++j) SetRankRow(j, RankRowAt(j + 1));
    SetRankRow(9, kEmptyRankRow);
    return;
  }
}

void SaveRankRow(int i, const RankRow& row) {
  const RankRowKeys key = RankKeys(i);
  rt::SaveSetting(kStoreApp, kStoreSection, key.name, row.name);
  rt::SaveSetting(kStoreApp, kStoreSection, key.cols, row.cols);
  rt::SaveSetting(kStoreApp, kStoreSection, key.time, row.time);
  rt::SaveSetting(kStoreApp, kStoreSection, key.date, row.date);
}

void ReadRanking() {
  Module2& m = M();
  // All 41 reads from one version of the file, though a save may land meanwhile.
  const rt::SettingsSnapshot store(kStoreApp);
  const auto get = [](const QString& key, const QString& def) {
    return rt::GetSetting(kStoreApp, kStoreSection, key, def);
  };
  for (int i = 0; i <= 9; ++i) {
    const RankRowKeys key = RankKeys(i);
    // A key the store lacks reads as the empty row's text, so a fresh store gives ten empty rows.
    m.RankName[i] = get(key.name, kEmptyRankRow.name);
    m.RankCols[i] = get(key.cols, kEmptyRankRow.cols);
    m.RankTime[i] = get(key.time, kEmptyRankRow.time);
    m.RankDate[i] = get(key.date, kEmptyRankRow.date);
  }
  m.LastPlayerName = get(kLastNameKey, "Qel");
}

void Main() {
  rt::Randomize();
  ReadRanking();
  LoadQel();
  ShowQel();
}

void SetTopMost(ui::Form& window) { window.makeTopmost(); }

void DragAboutWindow(Integer Button) {
  // Button is a bit mask, so the drag still runs when other buttons are held with the left one.
  if (!(Button & ui::vbLeftButton)) return;
  if (ui::Form* about = AboutWindow()) ui::DragWindow(*about);
}

Date PlayTimeSince(Date start) {
  Date d = rt::Time() - start;
  // Dates are fractions of a day. From 23:59:00 to 00:01:00 the difference is about -0.99861;
  // adding 1 gives 0.00139, which is two minutes.
  if (d < 0) d += 1;
  return d;
}

}  // namespace qel
