#include "platform/ini.h"

#include <QDataStream>
#include <QSet>
#include <QStringDecoder>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace qel::ini {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isBreakPair(char a, char b) { return (a == '\n' && b == '\r') || (a == '\r' && b == '\n'); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The logical line from `pos` on into [start, end) and `equals`, `pos` past
// it; false at the end. A line goes on past a line break that a backslash
// escapes or that stands inside quotes; a `;` outside quotes ends it, and a
// line that starts with one is passed over, so that a line that only
// continues another key's value is never a key.
bool nextLine(QByteArrayView text, qsizetype& pos, qsizetype& start, qsizetype& end,
              qsizetype& equals) {
  const qsizetype size = text.size();
  start = pos;
  while (start < size && isBlank(text[start])) ++start;
  qsizetype i = start;
  equals = -1;
  for (bool quoted = false; i < size; ++i) {
    const char c = text[i];
    if (c == '=' && !quoted && equals < 0) {
      equals = i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && i + 1 < size) {
      ++i;  // the next character as it is, a line break with its other half
      if (i + 1 < size && isBreakPair(text[i], text[i + 1])) ++i;
    } else if (c == ';' && i == start) {
      while (i < size && text[i] != '\n' && text[i] != '\r') ++i;
      while (i < size && isBlank(text[i])) ++i;
      start = i--;
    } else if ((c == '\n' || c == '\r' || c == ';') && !quoted) {
      break;
    }
  }
  pos = end = i;
  return i > start;
}

// A section or key name: `\` stands for `/`, %XX and %UXXXX for a character.
QString unescapedName(QByteArrayView raw) {
  const QString s = QString::fromUtf8(raw);
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const bool wide = i + 1 < s.size() && s[i + 1] == u'U';
    const qsizetype first = i + (wide ? 2 : 1), digits = wide ? 4 : 2;
    bool ok = false;
    const ushort c = s[i] == u'%' && first + digits <= s.size()
                         ? QStringView(s).mid(first, digits).toUShort(&ok, 16)
                         : 0;
    if (ok) i = first + digits - 1;
    out += ok ? QChar(c) : s[i] == u'\\' ? QChar(u'/') : s[i];
  }
  return out;
}

// The text in a value that QSettings streamed ("@Variant(…)"); none for any
// other kind, which is not even decoded.
std::optional<QString> streamedText(const QString& s) {
  const bool dated = s.startsWith(u"@DateTime(");
  const QByteArray bytes = s.sliced(dated ? 10 : 9).toLatin1();
  if (bytes.size() < 4 || qFromBigEndian<quint32>(bytes.constData()) != QMetaType::QString)
    return std::nullopt;
  QDataStream in(bytes);
  in.setVersion(dated ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
  QVariant v;
  in >> v;
  return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
}

// QSettings marks a value of another kind with a leading @ ("@Rect(1 2 3 4)")
// and doubles a text's own; a mark that is not well formed is just text.
std::optional<QString> textOf(const QString& s) {
  if (s.startsWith(u'@') && s.endsWith(u')')) {
    // A rectangle takes four numbers, a size and a point two.
    const auto args = [&](qsizetype open) {
      return std::count_if(s.begin() + open + 1, s.end(),
                           [](QChar c) { return c == u' ' || c == u')'; });
    };
    if (s.startsWith(u"@String(")) return s.sliced(8).chopped(1);
    if (s.startsWith(u"@Variant(") || s.startsWith(u"@DateTime(")) return streamedText(s);
    if (s.startsWith(u"@ByteArray(") || s == u"@Invalid()" ||
        (s.startsWith(u"@Rect(") && args(5) == 4) || (s.startsWith(u"@Size(") && args(5) == 2) ||
        (s.startsWith(u"@Point(") && args(6) == 2))
      return std::nullopt;
  }
  return s.startsWith(u"@@") ? s.mid(1) : s;
}

// A value's text: the blanks around it dropped, unless quoted or escaped; `\`
// escapes as in C; an unquoted `,` makes a list, whose items are joined with
// ", " (an item of another kind as empty), so that a hand-edited "a, b"
// reads as it looks.
std::optional<QString> valueText(QByteArrayView raw) {
  static constexpr char kEscapes[] = "abfnrtv\"?'\\";
  static constexpr char kEscaped[] = "\a\b\f\n\r\t\v\"?'\\";
  QStringDecoder utf8(QStringDecoder::Utf8);
  QStringList items;
  QString item;
  bool inQuotes = false, quoted = false;  // quoted: the item keeps all its blanks
  qsizetype i = 0, kept = 0;              // kept: blanks before this length stay
  const auto skipBlanks = [&] {
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    kept = item.size();
  };
  const auto dropBlanks = [&] {
    while (!quoted && item.size() > kept && (item.back() == u' ' || item.back() == u'\t'))
      item.chop(1);
  };
  for (skipBlanks(); i < raw.size();) {
    const char c = raw[i];
    if (c == '\\') {
      const char e = ++i < raw.size() ? raw[i++] : '\0';
      const int base = e == 'x' && i < raw.size() && hexDigit(raw[i]) >= 0 ? 16
                       : e >= '0' && e <= '7'                              ? 8
                                                                           : 0;
      if (const char* code = e ? std::strchr(kEscapes, e) : nullptr) {
        item += QLatin1Char(kEscaped[code - kEscapes]);
      } else if (base) {
        char16_t v = base == 8 ? static_cast<char16_t>(e - '0') : 0;
        for (int d; i < raw.size() && (d = hexDigit(raw[i])) >= 0 && d < base; ++i)
          v = static_cast<char16_t>(v * base + d);
        item += QChar(v);
      } else if (i < raw.size() && isBreakPair(e, raw[i])) {
        ++i;  // a line break that goes on, with its other half
      }
      kept = item.size();
    } else if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) skipBlanks();
    } else if (c == ',' && !inQuotes) {
      dropBlanks();
      items << item;
      item.clear();
      quoted = false;
      ++i;
      skipBlanks();
    } else {
      qsizetype j = i + 1;
      while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
      item += utf8(raw.sliced(i, j - i));
      i = j;
    }
  }
  dropBlanks();
  if (items.isEmpty()) return textOf(item);
  items << item;
  for (QString& s : items) s = textOf(s).value_or(QString());
  return items.join(QStringLiteral(", "));
}

// Letters, digits and `_-.` as they are, every other character as %XX or %UXXXX.
QByteArray escapedName(const QString& name) {
  QByteArray out;
  for (const QChar c : name) {
    if ((c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringView(u"_-.").contains(c))
      out += static_cast<char>(c.unicode());
    else if (c.unicode() <= 0xff)
      out += '%' + QByteArray::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
    else
      out += "%U" + QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
  }
  return out;
}

// A text that reads back as it is: `\` and `"` escaped; quotes around one with
// `,;=` or a blank at an end; `\x` for what reading would not keep (control
// characters, lone surrogates, and U+FEFF, which it drops at the start of a
// run), and for a hex digit right after one, which it would take in; a
// leading @ doubled.
QByteArray escapedValue(QString text) {
  if (text.startsWith(u'@')) text.prepend(u'@');
  QByteArray out;
  bool afterHex = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool pair =
        QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const bool hex = c < 0x20 || c == 0x7f || c == 0xfeff || (QChar::isSurrogate(c) && !pair) ||
                     (afterHex && c < 0x80 && hexDigit(static_cast<char>(c)) >= 0);
    if (c == u'\\' || c == u'"')
      out += '\\' + QByteArray(1, static_cast<char>(c));
    else if (hex)
      out += "\\x" + QByteArray::number(c, 16);
    else
      out += QStringView(text).mid(i, pair ? 2 : 1).toUtf8();
    i += pair ? 1 : 0;
    afterHex = hex;
  }
  const bool quoted = text.contains(u',') || text.contains(u';') || text.contains(u'=') ||
                      text.startsWith(u' ') || text.endsWith(u' ');
  return quoted ? '"' + out + '"' : out;
}

}  // namespace

Document::Document(QByteArray text) : text_(std::move(text)) {
  QString section;  // none before the first header
  qsizetype pos = 0;
  for (Line l; nextLine(text_, pos, l.start, l.end, l.equals);) {
    const QByteArrayView line = QByteArrayView(text_).sliced(l.start, l.end - l.start);
    // A UTF-8 BOM and blanks may stand before the first header; a first
    // key's name keeps the blanks.
    QByteArrayView head = line;
    if (l.start == 0 && head.startsWith("\xef\xbb\xbf"))
      for (head = head.sliced(3); !head.isEmpty() && isBlank(head[0]);) head = head.sliced(1);
    if (head.startsWith('[')) {
      const qsizetype close = head.indexOf(']');
      section = unescapedName(head.first(close < 0 ? head.size() : close).sliced(1).trimmed());
      // Past the line break: only a comment can follow a line's end.
      qsizetype at = l.end;
      while (at < text_.size() && text_[at] != '\n' && text_[at] != '\r') ++at;
      bodies_[section] = at + (text_.sliced(at).startsWith("\r\n") ? 2 : at < text_.size() ? 1 : 0);
    } else if (l.equals >= 0) {
      keys_[{section, unescapedName(line.first(l.equals - l.start).trimmed())}] = l;
    }
  }
}

std::optional<QString> Document::value(const QString& section, const QString& key) const {
  const auto l = keys_.constFind({section, key});
  if (l == keys_.cend()) return std::nullopt;
  return valueText(QByteArrayView(text_).sliced(l->equals + 1, l->end - l->equals - 1));
}

std::optional<Document> Document::with(const QList<Setting>& settings) const {
  const qsizetype firstBreak = text_.indexOf('\n');
  const QByteArray eol = firstBreak > 0 && text_[firstBreak - 1] == '\r' ? "\r\n" : "\n";
  struct Edit {
    QByteArray before;  // new lines that go in here
    qsizetype removed = 0;
    QByteArray line;  // in place of what was removed
  };
  QMap<qsizetype, Edit> edits;
  QMap<QString, QByteArray> sections;  // new ones, with their lines
  QByteArray end;                      // what goes after the text
  for (const Setting& s : settings) {
    const QByteArray line = escapedName(s.key) + '=' + escapedValue(s.value);
    if (const auto old = keys_.constFind({s.section, s.key}); old != keys_.cend()) {
      qsizetype stop = old->end;
      while (stop > old->equals + 1 && (text_[stop - 1] == ' ' || text_[stop - 1] == '\t')) --stop;
      edits[old->start].removed = stop - old->start;
      edits[old->start].line = line;
    } else if (const auto body = bodies_.constFind(s.section); body != bodies_.cend()) {
      (*body == text_.size() ? end : edits[*body].before) += line + eol;
    } else {
      sections[s.section] += line + eol;
    }
  }
  for (auto s = sections.cbegin(); s != sections.cend(); ++s)
    end += eol + '[' + escapedName(s.key()) + ']' + eol + s.value();  // after a blank line
  if (text_.isEmpty()) end.remove(0, eol.size());
  // The last line ended before anything goes after it, and once more where
  // a backslash carries the first line break on.
  QByteArray closing =
      end.isEmpty() || text_.isEmpty() || text_.endsWith('\n') || text_.endsWith('\r') ? "" : eol;
  for (int tries = 0; tries < 2; ++tries, closing += eol) {
    QByteArray out;
    qsizetype at = 0;
    for (auto e = edits.cbegin(); e != edits.cend(); ++e) {
      out += text_.sliced(at, e.key() - at) + e->before + e->line;
      at = e.key() + e->removed;
    }
    Document edited(out + text_.sliced(at) + closing + end);
    if (keepsAllBut(edited, settings)) return edited;
    if (end.isEmpty()) break;
  }
  return std::nullopt;
}

// Whether the edited text holds each setting's text, and every other key's
// as this one does.
bool Document::keepsAllBut(const Document& edited, const QList<Setting>& settings) const {
  QSet<Name> written;
  for (const Setting& s : settings) {
    if (edited.value(s.section, s.key) != s.value) return false;
    written.insert({s.section, s.key});
  }
  const auto same = [&](const Name& n) {
    return written.contains(n) || value(n.first, n.second) == edited.value(n.first, n.second);
  };
  return std::all_of(keys_.keyBegin(), keys_.keyEnd(), same) &&
         std::all_of(edited.keys_.keyBegin(), edited.keys_.keyEnd(), same);
}

}  // namespace qel::ini
