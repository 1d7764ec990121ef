#pragma once
// The INI dialect that QSettings reads, on bytes and texts alone: which text
// each key holds, and the text with keys set as `git config` sets them. No
// file is touched here.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace qel::ini {

struct Setting {
  QString section, key, value;
};

// A file's text, read once.
class Document {
 public:
  explicit Document(QByteArray text);

  const QByteArray& text() const { return text_; }
  // The text QSettings reads under the key; none for an absent key or a
  // value of another kind (a rectangle, a byte array).
  std::optional<QString> value(const QString& section, const QString& key) const;
  // The text with each setting written: its key's line rewritten in place
  // (a comment after it stays), a new key right under its section's last
  // header, a new section at the end; every other byte as it was. None when
  // no such edit reads back, every other key as before (an open quote at
  // the end swallows what follows it).
  std::optional<Document> with(const QList<Setting>& settings) const;

 private:
  using Name = std::pair<QString, QString>;  // section, key
  struct Line {
    qsizetype start = 0, end = 0, equals = -1;  // text[start, end), its first `=`
  };
  bool keepsAllBut(const Document& edited, const QList<Setting>& settings) const;

  QByteArray text_;
  QMap<Name, Line> keys_;            // each key's last line: the one that counts
  QMap<QString, qsizetype> bodies_;  // each section: just past its last header's line
};

}  // namespace qel::ini
