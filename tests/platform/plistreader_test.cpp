/*
 * Checks which property lists PlistReader turns into Qt values and which it refuses. Two
 * parameterized suites feed it documents in memory: PlistValue compares the result with an
 * expected QVariant, PlistRefused expects no value at all. The plist helper supplies the usual XML
 * frame, so most rows show only the body that matters. The last tests go through readFile, where
 * the kind of file on disk is checked as well as its content.
 */
#include "platform/plistreader.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The frame carries the customary document type line, so the reader has to accept a declaration
// that names an external DTD while it refuses those that declare entities. The line breaks round
// the body also make it pass over white space beside the value.
QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           + body + "\n</plist>\n";
}

struct ValueRow
{
    const char *name;
    QByteArray body;
    QVariant expected;
};

// GoogleTest finds this by the type of its argument and prints the row's name in a failure, in
// place of a dump of the object's bytes.
void PrintTo(const ValueRow &row, std::ostream *os)
{
    *os << row.name;
}

class PlistValue : public testing::TestWithParam<ValueRow>
{
};

TEST_P(PlistValue, ReadsAsQtValue)
{
    const auto value = PlistReader::read(plist(GetParam().body));
    ASSERT_TRUE(value);
    // The type is compared separately because QVariant treats numbers of different types as equal:
    // an int of -42 would pass the value check where a qint64 is expected.
    EXPECT_EQ(value->typeId(), GetParam().expected.typeId());
    EXPECT_EQ(*value, GetParam().expected);
}

// The base64 row is broken across lines; with the white space dropped it is SGVsbG8=, which
// decodes to Hello. Row names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlistValue,
    testing::Values(
        ValueRow{"String", "<string>Orvane &amp; co &lt;1&gt;</string>", QVariant(u"Orvane & co <1>"_s)},
        ValueRow{"EmptyString", "<string/>", QVariant(QString())},
        ValueRow{"NonAsciiString", "<string>\xe2\x82\xb9 \xf0\x9f\x98\x80</string>", QVariant(u"\u20b9 \U0001F600"_s)},
        ValueRow{"Integer", "<integer> -42 </integer>", QVariant(qint64(-42))},
        ValueRow{"Real", "<real>1.5</real>", QVariant(1.5)}, ValueRow{"True", "<true/>", QVariant(true)},
        ValueRow{"False", "<false></false>", QVariant(false)},
        ValueRow{"Data", "<data>\n  SGVs\n  bG8=\n</data>", QVariant(QByteArray("Hello"))},
        ValueRow{"Date", "<date>2026-05-14T03:04:05Z</date>",
                 QVariant(QDateTime(QDate(2026, 5, 14), QTime(3, 4, 5), QTimeZone::utc()))},
        ValueRow{"Array", "<array><integer>1</integer><string>a</string><array/></array>",
                 QVariant(QVariantList{qint64(1), u"a"_s, QVariantList{}})},
        ValueRow{"Dict", "<dict><key>A</key><true/><key>B</key><dict><key>C</key><integer>7</integer></dict></dict>",
                 QVariant(QVariantMap{{u"A"_s, true}, {u"B"_s, QVariantMap{{u"C"_s, qint64(7)}}}})},
        ValueRow{"CommentsIgnored",
                 "<!-- note --><dict><!-- x --><key>A</key><!-- y --><string>b<!-- z --></string></dict>",
                 QVariant(QVariantMap{{u"A"_s, u"b"_s}})}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusedRow
{
    const char *name;
    QByteArray document;
};

void PrintTo(const RefusedRow &row, std::ostream *os)
{
    *os << row.name;
}

class PlistRefused : public testing::TestWithParam<RefusedRow>
{
};

TEST_P(PlistRefused, GivesNothing)
{
    EXPECT_FALSE(PlistReader::read(GetParam().document));
}

// Opens and closes the given number of arrays inside one frame. A depth of 100 must be refused and
// one of 30 read, so the reader's limit has to stay between the two.
QByteArray deeplyNested(int depth)
{
    return plist(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth));
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The array starts
// uninitialized, which is fine only because the loop writes each byte.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// One fault per row, mostly inside a sound frame, so that a refusal points to one rule. An entity
// declaration is refused even when nothing uses it. The integer 9223372036854775808 is one more
// than a signed 64-bit number can hold.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlistRefused,
    testing::Values(
        RefusedRow{"Empty", QByteArray()}, RefusedRow{"NotXml", "garbage"},
        RefusedRow{"RandomBytes", randomBytes(3, 1 << 20)},
        RefusedRow{"InvalidUtf8", plist("<string>\xff\xfe\xc3\x28</string>")},
        RefusedRow{"EntityDeclaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e \"boom\">]>\n"
                                        "<plist><string>&e;</string></plist>"},
        RefusedRow{"UnusedEntityDeclaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e \"boom\">]>\n"
                                              "<plist><string>x</string></plist>"},
        RefusedRow{"ExternalEntity",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n"
                   "<plist><string>&e;</string></plist>"},
        RefusedRow{"UnknownEntity", plist("<string>&nbsp;</string>")},
        RefusedRow{"NoPlistElement", "<dict><key>A</key><true/></dict>"}, RefusedRow{"EmptyPlist", "<plist></plist>"},
        RefusedRow{"TwoValues", plist("<true/><false/>")}, RefusedRow{"TextAfterValue", plist("<true/>junk")},
        RefusedRow{"UnknownElement", plist("<blob>1</blob>")},
        RefusedRow{"KeyWithoutValue", plist("<dict><key>A</key></dict>")},
        RefusedRow{"ValueWithoutKey", plist("<dict><string>A</string></dict>")},
        RefusedRow{"IntegerWithLetters", plist("<integer>12a</integer>")},
        RefusedRow{"IntegerBeyond64Bits", plist("<integer>9223372036854775808</integer>")},
        RefusedRow{"RealWord", plist("<real>one</real>")}, RefusedRow{"TrueWithText", plist("<true>yes</true>")},
        RefusedRow{"BadBase64", plist("<data>!!!</data>")}, RefusedRow{"BadDate", plist("<date>yesterday</date>")},
        RefusedRow{"NestedElementInString", plist("<string>a<b/>c</string>")},
        RefusedRow{"Unclosed", "<plist><dict><key>A</key><string>b</string>"},
        RefusedRow{"TooDeep", deeplyNested(100)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlistDepth, ModerateNestingIsRead)
{
    EXPECT_TRUE(PlistReader::read(deeplyNested(30)));
}

TEST(PlistFile, ReadsFromDiskAndRefusesMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Info.plist"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plist("<dict><key>K</key><string>v</string></dict>"));
    // Closing flushes the buffered bytes; readFile opens the path anew and could otherwise find an
    // empty file.
    file.close();
    EXPECT_EQ(PlistReader::readFile(path), QVariant(QVariantMap{{u"K"_s, u"v"_s}}));
    EXPECT_FALSE(PlistReader::readFile(dir.filePath(u"missing.plist"_s)));
    EXPECT_FALSE(PlistReader::readFile(dir.path())); // a folder
}

// A bundle from elsewhere may put anything where Info.plist belongs: a pipe
// nobody writes to must not block the reader, a device must not feed it
// without end.
TEST(PlistFile, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"pipe.plist"_s);
    // The test has to stop if the pipe cannot be made. A missing file gives no value either, so
    // the next check would pass without having met a pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    EXPECT_FALSE(PlistReader::readFile(pipe));
    EXPECT_FALSE(PlistReader::readFile(u"/dev/zero"_s));
    const QString link = dir.filePath(u"zero.plist"_s);
    // The link has a harmless name but leads to a device, so the kind of file must be judged by
    // the link's target and not by the path. As with the pipe, a link that was not created would
    // make the last check meaningless.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, link));
    EXPECT_FALSE(PlistReader::readFile(link));
}

} // namespace
