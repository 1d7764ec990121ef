// The INI dialect on byte strings: what each value reads as, where keys
// stand, what a save changes, and agreement with QSettings' own reading over
// seeded random files, for reads and for saves.
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>
#include <random>

#include "fixture.h"
#include "platform/runtime.h"

namespace qel::test {
namespace {

using ini::Document;
using ini::Setting;
using Text = std::optional<QString>;

// A text as QSettings streams it, the way it writes one with a NUL in it.
QByteArray streamed(const QVariant& v, QDataStream::Version version) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(version);
  out << v;
  QByteArray escaped;
  for (const char c : bytes) escaped += "\\x" + QByteArray::number(uchar(c), 16);
  return escaped;
}

TEST(IniRead, ValuesReadAsQSettingsReadsThem) {
  const QByteArray text = streamed(QString("Hi"), QDataStream::Qt_4_0);
  const QByteArray number = streamed(42, QDataStream::Qt_4_0);
  const struct {
    QByteArray raw;
    Text want;
  } cases[] = {
      {"plain", "plain"},
      {"  padded \t ", "padded"},
      {"\"quoted  \"  tail ", "quoted  tail "},
      {"a\\tb\\n\\\"\\\\", "a\tb\n\"\\"},
      {"\\x41\\x4a\\x", "AJ"},
      {"\\101\\0x", QString::fromUtf16(u"A\0x", 3)},
      {"a, b", "a, b"},
      {"a,b,", "a, b, "},
      {"\"a, b\", c", "a, b, c"},
      {"a;comment", "a"},
      {"\"a;b\"", "a;b"},
      {"a=b", "a=b"},
      {"\xe5\xb1\xb1 \xff", QString::fromUtf8("山 \xef\xbf\xbd")},
      {"@@at", "@at"},
      {"@x", "@x"},
      {"@String(Taro)", "Taro"},
      {"@Variant(" + text + ")", "Hi"},
      {"@DateTime(" + streamed(QString("Hi"), QDataStream::Qt_5_6) + ")", "Hi"},
      {"@Variant(" + number + ")", std::nullopt},
      {"@Variant(junk)", std::nullopt},
      {"@ByteArray(ab)", std::nullopt},
      {"@Rect(1 2 3 4)", std::nullopt},
      {"@Size(3 4)", std::nullopt},
      {"@Point(1 2)", std::nullopt},
      {"@Invalid()", std::nullopt},
      // Marks that are not well formed are texts.
      {"@Rect(1 2)", "@Rect(1 2)"},
      {"@Size(big)", "@Size(big)"},
      {"@Point()", "@Point()"},
      {"@Invalid(x)", "@Invalid(x)"},
      {"@String(open", "@String(open"},
      // A list reads as its items, an item of another kind as empty.
      {"Smith, @john", "Smith, @john"},
      {"x, @@y", "x, @y"},
      {"@String(a), b", "a, b"},
      {"@Rect(1 2 3 4), x", ", x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.constData());
    EXPECT_EQ(Document("[data]\nk=" + c.raw + "\n").value("data", "k"), c.want);
  }
}

TEST(IniRead, KeysStandWhereQSettingsFindsThem) {
  const struct {
    QByteArray file;
    Text n0;
  } cases[] = {
      {"[data]\nn%200=a\nn%200=b\n", "b"},  // the last one counts
      {"[data]\nn%200=a\n[other]\nx=1\n[data]\nn%200=b\n", "b"},
      {"[ data ]\n n 0 = a \n", "a"},
      {"[d%61ta]\nn%U0020%30=wide\n", "wide"},
      {"[DATA]\nn%200=a\n", std::nullopt},
      {"[data\nn%200=unclosed\n", "unclosed"},
      {"[data]x ; c\nn%200=after more\n", "after more"},
      {"\xef\xbb\xbf[data]\r\nn%200=bom\r\n", "bom"},
      {"[data]\rn%200=cr\r", "cr"},
      {"[data]\nx=\"open\nn%200=swallowed\"\n", std::nullopt},
      {"[data]\nx=a\\\nn%200=goes on\n", std::nullopt},
      {"[data]\n;n%200=commented\n  ; n%200=too\n", std::nullopt},
      {"n%200=before any section\n[data]\n", std::nullopt},
      {"[data]\n=no key\nn%2=short\n", std::nullopt},
      {QByteArray("\x00\xff[[[data\n=\n==broken\n\x01", 22), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.constData());
    EXPECT_EQ(Document(c.file).value("data", "n 0"), c.n0);
  }
}

// A save rewrites the lines of its keys and puts new ones under the header;
// every other byte stays, and the end is closed first where it is open.
TEST(IniWrite, OnlyTheLinesOfItsKeysChange) {
  const QList<Setting> n0{{"data", "n 0", "Bob"}};
  const QList<Setting> two{{"data", "n 0", "Bob"}, {"data", "norg", "Bob"}};
  const struct {
    const char* what;
    QByteArray before;
    QList<Setting> settings;
    std::optional<QByteArray> after;
  } cases[] = {
      {"empty", "", two, "[data]\nn%200=Bob\nnorg=Bob\n"},
      {"in place, comment kept", "[data]\nn%200 = Al ; her row\n", n0,
       "[data]\nn%200=Bob ; her row\n"},
      {"under the header, CRLF", "[data]\r\nx=1\r\n", two,
       "[data]\r\nn%200=Bob\r\nnorg=Bob\r\nx=1\r\n"},
      {"under the last header", "[data]\na=1\n[other]\n[data]\nb=2\n", n0,
       "[data]\na=1\n[other]\n[data]\nn%200=Bob\nb=2\n"},
      {"a header with no line break", "[data]", n0, "[data]\nn%200=Bob\n"},
      {"a header whose backslash goes on", "[data]\\", n0, "[data]\\\n\nn%200=Bob\n"},
      {"a new section", "[keep]\nx=survivor", n0, "[keep]\nx=survivor\n\n[data]\nn%200=Bob\n"},
      {"a value that goes on at the end", "[keep]\nx=a\\", n0,
       "[keep]\nx=a\\\n\n[data]\nn%200=Bob\n"},
      {"what only continues a value", "[data]\ntool=x \\\nn%200=tool's\n", n0,
       "[data]\nn%200=Bob\ntool=x \\\nn%200=tool's\n"},
      {"a quoted value over lines", "[data]\nnote=\"two\nn%200=lines\"\n", n0,
       "[data]\nn%200=Bob\nnote=\"two\nn%200=lines\"\n"},
      {"texts that need care",
       "",
       {{"data", "n 0", "@a, \"b\"\\ "}},
       "[data]\nn%200=\"@@a, \\\"b\\\"\\\\ \"\n"},
      // Swallowed by an open quote: no edit reads back.
      {"an open quote at the end", "[other]\nk=\"open\n", n0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Document> edited = Document(c.before).with(c.settings);
    EXPECT_EQ(edited ? std::optional(edited->text()) : std::nullopt, c.after);
  }
}

// --- Against QSettings ------------------------------------------------------

// Every key of a file as QSettings reads it, by its path ("data/n 0"): a
// text, a list's items joined with ", " (an item of another kind as
// empty), or none for a value of another kind.
QMap<QString, Text> readByQSettings(const QByteArray& bytes) {
  QTemporaryDir dir;  // a new name each time: QSettings keeps what it parsed by name
  QFile f(dir.path() + "/copy.ini");
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
  f.close();
  const QSettings s(f.fileName(), QSettings::IniFormat);
  const auto text = [](const QVariant& v) {
    return v.typeId() == QMetaType::QString ? Text(v.toString()) : std::nullopt;
  };
  QMap<QString, Text> all;
  for (const QString& key : s.allKeys()) {
    // Names that QSettings lists but looks up as others ("", "/a", "a//b", "a/").
    if (key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/') || key.contains(u"//"))
      continue;
    const QVariant v = s.value(key);
    if (v.typeId() != QMetaType::QStringList && v.typeId() != QMetaType::QVariantList) {
      all[key] = text(v);
      continue;
    }
    QStringList items;
    for (const QVariant& item : v.toList()) items << text(item).value_or(QString());
    all[key] = items.join(", ");
  }
  return all;
}

// Ours under the same path: a section's key, or one before any header whose
// name holds a `/` (from a `\\`), as QSettings paths do not tell them apart.
Text ours(const Document& d, const QString& path) {
  const qsizetype slash = path.indexOf(u'/');
  const Text inSection = slash < 0 ? std::nullopt : d.value(path.left(slash), path.mid(slash + 1));
  return inSection ? inSection : d.value({}, path);
}

// Values and files that have tripped readers up, as QSettings reads them.
TEST(IniRead, HardCasesReadAsQSettingsReadsThem) {
  const QByteArray values[] = {
      "\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\",
      "\\x4g",
      "\\x1F0A1",
      "\\101\\0x\\8",
      "\\q\\",
      "a  \\",
      "a \\  ",
      " , ",
      "a \"b\" c",
      "\"\"",
      "\"a\"\"b\"",
      "x, @@y, @z",
      "a\\\n continued",
      "\"two\nlines\"",
      "\xef\xbb\xbf"
      "bom",
      "a\\\xe5\xb1\xb1",
      "\xe5\\x41\xb1",
      "\\xfeffx",
      "\\\r\nx",
  };
  for (const QByteArray& v : values) {
    SCOPED_TRACE(v.constData());
    const QByteArray raw = "[data]\nk=" + v + "\nafter=1\n";
    const QMap<QString, Text> want = readByQSettings(raw);
    EXPECT_EQ(Document(raw).value("data", "k"), want.value("data/k"));
    EXPECT_EQ(Document(raw).value("data", "after"), want.value("data/after"));
  }
  const QByteArray files[] = {
      "[data]\nn%200=a\n[data]\n",          "[data]\nn%U00200=wide\n",
      "[data]\nx=a\\\r\nn%200=goes on\r\n", "[data] ; c\nn%200=a ; c\n",
      "[other]\n[data]=x\nn%200=a\n",       "\xef\xbb\xbf k=1\n[data]\nn%200=x\n",
  };
  for (const QByteArray& raw : files) {
    SCOPED_TRACE(raw.constData());
    const QMap<QString, Text> want = readByQSettings(raw);
    EXPECT_EQ(Document(raw).value("data", "n 0"), want.value("data/n 0"));
    EXPECT_EQ(Document(raw).value("data", "n 1"), want.value("data/n 1"));
  }
}

// A file of two programs: the save rewrites the lines of its keys and adds
// the missing ones under the header; every other byte stays (BOM, comments,
// CRLF, values of other kinds, lines that only go on another key's value, no
// last line break), and QSettings reads every other key as before.
TEST(IniWrite, AFileOfTwoProgramsKeepsAllButTheGamesLines) {
  const QByteArray head =
      "\xef\xbb\xbf; settings of two programs\r\n"
      "[other]\r\n"
      "when=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0%\\x8b\\xe9\\0\\x3\\xd8\\xb1\\0)\r\n"
      "rect=@Rect(1 2 3 4)\r\n"
      "list=a, \"b, c\"\r\n"
      "\r\n"
      "[data]\r\n";
  const QByteArray body =
      "# another tool's comment\r\n"
      "tool=x \\\r\n"
      "n%200=only goes on tool's value\r\n";
  const QByteArray tail =
      "note=\"two\r\n"
      "n%201=lines\"\r\n";
  const QByteArray end =
      "\r\n"
      "[keep]\r\n"
      "x=survivor";
  const QByteArray before = head + body + "n%200=Alice ; her row\r\n" + tail + "norg = Old" + end;
  const std::optional<Document> edited = Document(before).with({{"data", "n 0", "Bob"},
                                                                {"data", "r 0", "7"},
                                                                {"data", "n 1", "Carol"},
                                                                {"data", "norg", "Carol"}});
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->text(), head + "r%200=7\r\nn%201=Carol\r\n" + body + "n%200=Bob ; her row\r\n" +
                                tail + "norg=Carol" + end);
  QMap<QString, Text> want = readByQSettings(before);
  want.insert(
      {{"data/n 0", "Bob"}, {"data/r 0", "7"}, {"data/n 1", "Carol"}, {"data/norg", "Carol"}});
  EXPECT_EQ(readByQSettings(edited->text()), want);
}

// Random files built of the pieces that make the dialect hard: headers of
// every spelling, comments, blanks, escapes, quotes, lists, marks of other
// kinds, lines that go on, broken UTF-8, and the three kinds of line break.
class RandomFiles {
 public:
  explicit RandomFiles(unsigned seed) : random_(seed) {}

  QByteArray file() {
    QByteArray out = pick({"", "", "", "\xef\xbb\xbf"});
    for (int lines = below(12); lines > 0; --lines) {
      switch (below(10)) {
        case 0:
        case 1:
          out += '[' + pick(sections_) + pick({"]", "]", "] ; c", "]x", ""}) + lineBreak();
          break;
        case 2:
          out += pick({";", "  ;", "#"}) + value() + lineBreak();
          break;
        case 3:
          out += pick({"", " ", "\t", "\f", "\v"}) + lineBreak();
          break;
        default:
          out += pick(keys_) + pick({"=", " = ", "\t="}) + value() +
                 pick({"", "", " ; note", "\\"}) + lineBreak();
      }
    }
    return below(4) ? out : out.chopped(std::min<qsizetype>(out.size(), below(3)));
  }

  QString text() {
    static const QStringList pieces = {"a",  "Taro",  " ",     "\t", ",",          ";",
                                       "=",  "\"",    "\\",    "@",  "@@",         "#",
                                       "[",  "]",     "%20",   "\n", "\r",         "x1",
                                       "ff", "山田",  "ｶﾀｶﾅ",  "🂡",  "@Rect(1 2)", "@String(",
                                       ")",  "\\x41", "\\\\n", "''", "\u00e9",     "\u200b"};
    QString out;
    for (int n = below(6); n > 0; --n) {
      const int kind = below(12);
      out += kind == 0   ? QString(QChar(below(32)))
             : kind == 1 ? QString(QChar(0xFEFF))
                         : pieces[below(int(pieces.size()))];
    }
    return out;
  }

  QString key() { return pick({"n 0", "n 1", "norg", "k", "t3", "a b", "new", "x"}); }
  QString section() { return pick({"data", "data", "data", "other", "fresh"}); }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  QByteArray value() {
    static const QByteArray pieces[] = {"plain",
                                        " ",
                                        "\t",
                                        "\"",
                                        "\\",
                                        ",",
                                        ";",
                                        "=",
                                        "@",
                                        "@@",
                                        "\\\"",
                                        "\\n",
                                        "\\x41",
                                        "\\x4g",
                                        "\\101",
                                        "\\0",
                                        "\\q",
                                        "\\\n",
                                        "\\\r\n",
                                        "\xe5\xb1\xb1",
                                        "\xff",
                                        "\xef\xbb\xbf",
                                        "@String(Taro)",
                                        "@Rect(1 2 3 4)",
                                        "@Rect(1 2)",
                                        "@Size(big)",
                                        "@Point()",
                                        "@Invalid()",
                                        "@Invalid(x)",
                                        "@ByteArray(ab)",
                                        "@Variant(junk)",
                                        "a, b",
                                        "\"a, b\"",
                                        "Smith, @john",
                                        ")",
                                        "(",
                                        "%20"};
    QByteArray out;
    for (int n = below(5); n > 0; --n) out += pieces[below(int(std::size(pieces)))];
    if (below(12) == 0) out = "@Variant(" + streamed(QString("Hi"), QDataStream::Qt_4_0) + ")";
    return out;
  }
  QByteArray lineBreak() { return pick({"\n", "\n", "\n", "\r\n", "\r"}); }
  template <class T>
  T pick(std::initializer_list<T> from) {
    return *(from.begin() + below(int(from.size())));
  }
  QByteArray pick(std::initializer_list<const char*> from) { return pick<const char*>(from); }
  QByteArray pick(const QList<QByteArray>& from) { return from[below(int(from.size()))]; }

  std::mt19937 random_;
  const QList<QByteArray> sections_ = {"data", "data", "other", " data ", "d%61ta", "DATA"};
  const QList<QByteArray> keys_ = {"n%200", "n 0", "n%U0020%30", "n%201", "norg",
                                   "k",     "t3",  "x",          "a%20b", " k "};
};

// Guards the reading against a Qt that reads otherwise: every key that
// QSettings lists, and every game key, reads as QSettings reads it.
TEST(IniRandom, ReadsAsQSettingsReads) {
  RandomFiles random(20261212);
  for (int round = 0; round < 1500; ++round) {
    const QByteArray raw = random.file();
    SCOPED_TRACE(raw.toPercentEncoding().constData());
    const Document d(raw);
    QMap<QString, Text> want = readByQSettings(raw);
    for (const char* path : {"data/n 0", "data/n 1", "data/norg", "data/k", "other/k"})
      want.insert(path, want.value(path));
    for (auto k = want.cbegin(); k != want.cend(); ++k)
      ASSERT_EQ(ours(d, k.key()), k.value()) << k.key().toStdString();
  }
}

// A save's edit, checked by QSettings: every key written reads back as its
// text, every other key as before; a refused save leaves the file as it was.
TEST(IniRandom, SavesReadBackInQSettings) {
  RandomFiles random(4242);
  QTemporaryDir home;
  const QString previous = QFileInfo(QFileInfo(rt::settingsFile("qel")).path()).path();
  rt::setSettingsFolder(home.path());
  int refused = 0;
  for (int round = 0; round < 1000; ++round) {
    const QByteArray raw = random.file();
    QMap<QString, Setting> byPath;  // as SaveSetting gathers them: one text a key
    for (int n = 1 + random.below(3); n > 0; --n) {
      const Setting s{random.section(), random.key(), rt::StorableText(random.text())};
      byPath[s.section + '/' + s.key] = s;
    }
    const QList<Setting> settings = byPath.values();
    SCOPED_TRACE(raw.toPercentEncoding().constData());
    const std::optional<Document> edited = Document(raw).with(settings);
    if (!edited) {
      // Only an open quote swallows every edit; the store keeps its bytes.
      ++refused;
      EXPECT_TRUE(raw.contains('"'));
      const QString file = rt::settingsFile("qel");
      QDir().mkpath(QFileInfo(file).path());
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(raw) == raw.size());
      f.close();
      for (const Setting& s : settings) rt::SaveSetting("qel", s.section, s.key, s.value);
      EXPECT_FALSE(rt::FlushSettings("qel"));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), raw);
      ASSERT_TRUE(QFile::remove(file));  // and the texts gathered go with a save that succeeds
      ASSERT_TRUE(rt::FlushSettings("qel"));
      continue;
    }
    QMap<QString, Text> before = readByQSettings(raw), others = readByQSettings(edited->text());
    for (auto s = byPath.cbegin(); s != byPath.cend(); ++s) {
      EXPECT_EQ(others.take(s.key()), Text(s->value)) << s.key().toStdString();
      before.remove(s.key());
    }
    EXPECT_EQ(others, before);
  }
  RecordProperty("refused", refused);
  rt::setSettingsFolder(previous);
}

}  // namespace
}  // namespace qel::test
