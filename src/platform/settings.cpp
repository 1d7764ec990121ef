// The settings API: texts by application, section and key. SaveSetting
// gathers them in memory; FlushSettings writes them into the store's file.
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <algorithm>

#include "platform/ini.h"
#include "platform/runtime.h"
#include "platform/storefile.h"

namespace qel::rt {

namespace {

// What SaveSetting gathered and no flush has written yet, per store file, in
// the order saved. Kept until a flush succeeds, so a failed one loses nothing.
QMap<QString, QList<ini::Setting>>& gathered() {
  static QMap<QString, QList<ini::Setting>> settings;
  return settings;
}

// The stores' folder that tests chose; a null text means the user's own.
QString& chosenFolder() {
  static QString folder;
  return folder;
}

// The store's file and text as a SettingsSnapshot read them, while one lives.
std::optional<std::pair<QString, ini::Document>>& snapshot() {
  static std::optional<std::pair<QString, ini::Document>> s;
  return s;
}

}  // namespace

QString StorableText(const QString& text) {
  if (QStringView(text).isValidUtf16()) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
      ++i;
    else if (out.at(i).isSurrogate())
      out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& def) {
  const QString file = settingsFile(app);
  for (const ini::Setting& s : gathered().value(file))
    if (s.section == section && s.key == key) return s.value;
  const auto read = [&] { return ini::Document(storefile::read(file)).value(section, key); };
  return (snapshot() && snapshot()->first == file ? snapshot()->second.value(section, key) : read())
      .value_or(def);
}

void SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
  QList<ini::Setting>& settings = gathered()[settingsFile(app)];
  const auto same = [&](const ini::Setting& s) { return s.section == section && s.key == key; };
  if (const auto s = std::find_if(settings.begin(), settings.end(), same); s != settings.end())
    s->value = StorableText(value);
  else
    settings << ini::Setting{section, key, StorableText(value)};
}

bool FlushSettings(const QString& app) {
  const QString file = settingsFile(app);
  const auto pending = gathered().find(file);
  if (pending == gathered().end() || pending->isEmpty()) return true;
  std::optional<ini::Document> written;
  const bool saved = storefile::replace(file, [&](const QByteArray& text) {
    written = ini::Document(text).with(*pending);
    return written ? std::optional(written->text()) : std::nullopt;
  });
  if (!saved) return false;
  gathered().erase(pending);
  if (snapshot() && snapshot()->first == file) snapshot()->second = *written;  // ours from now on
  return true;
}

SettingsSnapshot::SettingsSnapshot(const QString& app) {
  const QString file = settingsFile(app);
  snapshot().reset();
  snapshot().emplace(file, ini::Document(storefile::read(file)));
}

SettingsSnapshot::~SettingsSnapshot() { snapshot().reset(); }

void setSettingsFolder(const QString& folder) { chosenFolder() = folder; }

// Where the store lives, worked out without opening anything.
QString settingsFile(const QString& app) {
  const QString folder =
      chosenFolder().isNull()
          ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
          : chosenFolder();
  return QFileInfo(folder + QLatin1Char('/') + app + QLatin1Char('/') + app +
                   QStringLiteral(".ini"))
      .absoluteFilePath();
}

}  // namespace qel::rt
