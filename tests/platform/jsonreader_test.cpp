// Json::decode reads straight from the text. These tests hold it to the
// answer of the slower road it replaced: QJsonDocument::fromJson, then
// Json::read over the parsed value.

#include "platform/datacache.h"
#include "records/companyresult.h"
#include "records/ipodetail.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// The reference answer for the tests below. It gives no value in two cases, when the text is not
// JSON and when the JSON does not fit T, and the comparison does not tell the two apart.
template <class T>
std::optional<T> decodeViaDocument(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A parsed document holds either an array or an object, so whatever is not an array can be
    // taken as an object here. The error check above has to come first, since a failed parse
    // leaves an empty document that would pass for an empty object.
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    T value{};
    if (!Json::read(root, value))
        return std::nullopt;
    return value;
}

// Both roads give no value, or equal values.
template <class T>
::testing::AssertionResult decodesAlike(const QByteArray &bytes)
{
    const auto direct = Json::decode<T>(bytes);
    const auto viaDocument = decodeViaDocument<T>(bytes);
    // Presence is compared before the values. Past this point both optionals are full or both are
    // empty, so testing one of them is enough before both are dereferenced. The bytes are
    // percent-encoded in the message because many texts hold control characters or broken UTF-8.
    if (direct.has_value() != viaDocument.has_value())
        return ::testing::AssertionFailure()
               << "read directly: " << (direct ? "a value" : "nothing") << ", through a document: "
               << (viaDocument ? "a value" : "nothing") << " for " << bytes.toPercentEncoding(" {}[]\":,.-+").constData();
    if (direct && !(*direct == *viaDocument))
        return ::testing::AssertionFailure() << "different values for "
                                             << bytes.toPercentEncoding(" {}[]\":,.-+").constData();
    return ::testing::AssertionSuccess();
}

// The size is passed along so that a zero byte inside the text survives; a bare pointer would end
// the array there. The texts with a zero byte in a string or after the closing bracket depend on
// this.
QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Fills the record with a mix that gives the damage something to hit: quotes, slashes, line breaks
// and a character outside the 16-bit range, optionals both set and unset, a negative number, a
// very small and a very large one, and nested lists.
IPODetail sampleDetail()
{
    IPODetail d;
    d.id = 1234;
    d.name = u"Acme \"Foods\" — ₹ 😀"_s;
    d.slug = u"acme/foods"_s;
    d.board = IPOBoard::sme;
    d.nseSymbol = u"ACME"_s;
    d.openDateText = u"Fri, Dec 4, 2026"_s;
    // One text goes into nine fields through their addresses, which keeps the encoded sample from
    // having empty strings there.
    for (QString *text : {&d.closeDateText, &d.listingDateText, &d.allotmentDateText, &d.refundDateText,
                          &d.priceBandText, &d.faceValueText, &d.issueSizeText, &d.marketCapText, &d.listingAt})
        *text = u"\u2014"_s;
    d.openDate = Date{818000000};
    d.lotSize = 142;
    d.lotTiers = {IPOLotTier{u"Minimum"_s, 1, 142, u"₹14,910"_s}};
    d.companyBrief = u"Line one\nLine two\ttabbed \\ backslash"_s;
    d.allotmentURL = WebURL{u"https://example.com/a?b=1"_s};
    d.leadManagers = QList<QString>{u"Lead One"_s};
    d.subscription = IPOSubscription{1.5, std::nullopt, 3.0, std::nullopt, 10.75, std::nullopt, 4.0,
                                     u"1,234"_s, std::nullopt};
    d.gmpValue = -2.5;
    d.gmpNote = u"note"_s;
    d.gmpHistory = {IPOGMPDay{u"05-12-2026"_s, 25.0, u"₹25"_s, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, true, u"Today"_s, u"2026-12-05"_s}};
    IPOFinancials f;
    f.unit = u"₹ Crore"_s;
    f.periods = {IPOFinancialPeriod{u"FY24"_s, false}};
    f.rows = {IPOFinancialRow{u"Revenue"_s, {12.5, std::nullopt, 1e-7, 123456789012.25}}};
    f.growth = {IPOGrowth{u"PAT"_s, -3}};
    d.financials = f;
    // The two rows differ in length, two cells and none, under a single column heading, so the row
    // lengths are not tied to the header.
    d.peers = IPOTable{{u"Company"_s}, {{u"Peer A"_s, u"30"_s}, {}}};
    d.links = QList<IPOLink>{IPOLink{u"RHP"_s, WebURL{u"https://example.com/rhp.pdf"_s}}};
    return d;
}

// A small map beside two plain numbers. It includes a key with an ampersand and an empty key whose
// value is zero, both of which are legal in JSON.
DataCache::CachedCaps sampleCaps()
{
    return DataCache::CachedCaps{Date{818136000}, {{u"ABB"_s, 1.25e12}, {u"M&M"_s, 3e12}, {u""_s, 0}}, 2345};
}

} // namespace

TEST(JsonReader, TextsAtTheEdgesOfTheGrammar)
{
    // Many entries sit in pairs on either side of a limit. 9223372036854775807 is the largest
    // 64-bit integer and the next one no longer fits; 4.9e-324 rounds to the smallest double above
    // zero while 2e-324 rounds to zero; 1.8e308 is beyond the largest double. Among the strings,
    // C0 80 is an overlong zero, ED A0 80 an encoded surrogate, and F4 90 80 80 lies past the last
    // code point. EF BB BF is the byte order mark, tried once, twice and after a space.
    const std::string texts[] = {
        // Numbers.
        "[1]", "[-0]", "[-0.0]", "[0.5]", "[.5]", "[-.5]", "[1.]", "[0.]", "[1.e5]", "[1E+2]", "[1.5e3]", "[1e]",
        "[1e+]", "[-]", "[-a]", "[.]", "[-.]", "[.e5]", "[01]", "[00]", "[+1]", "[0x10]", "[Infinity]", "[NaN]",
        "[1e999]", "[-1e999]", "[1e-999]", "[0e99999]", "[0.0e-999]", "[1e-310]", "[4.9e-324]", "[2e-324]",
        "[1.7976931348623157e308]", "[1.8e308]", "[9223372036854775807]", "[9223372036854775808]",
        "[-9223372036854775808]", "[-9223372036854775809]", "[99999999999999999999]",
        "[123456789012345678901234567890]", "[1 2]", "[1,]", "[,1]", "[1", "[]", "[ ]",
        // Literals.
        "[true]", "[false]", "[null]", "[tru]", "[True]", "[nul]", "[nulll]", "[true false]", "[t]",
        // Strings.
        "[\"a\tb\"]", "[\"a\x01\"]", std::string("[\"a\0b\"]", 7), "[\"\x7f\"]", "[\"\xff\"]", "[\"\xc0\x80\"]",
        "[\"\xed\xa0\x80\"]", "[\"\xef\xbf\xbf\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xf0\x9f\x98\x80\"]",
        "[\"\x80\"]", "[\"\xe2\x82\"]", "[\"\xdf\"]", "[\"\xc2\xa0\"]", R"(["\ud800"])", R"(["\ud800x"])",
        R"(["\udc00\ud800"])", R"(["\uD83D\uDE00"])", R"(["\x"])", R"(["\u00e9"])", R"(["\U00e9"])",
        R"(["\u00zz"])", R"(["\u00e"])", R"(["\u"])", R"(["\/"])", R"(["\b\f\n\r\t\"\\"])", "[\"\\\x80\"]",
        "[\"\\\xc3\xa9\"]", "[\"\\", "[\"abc", "[\"\xe2\x82\xac and \\n\"]",
        // Whole documents.
        "", " ", "5", "\"s\"", "null", "\xef\xbb\xbf[1]", " \xef\xbb\xbf[1]", "\xef\xbb\xbf\xef\xbb\xbf[1]",
        "[1] ", "[1]\n\r\t ", "[1]x", std::string("[1]\0", 4), "\f[1]", " [1]", "[1]]", "[[1]", "{}", "[{}]",
        "[{\"a\":1}]", "[1,{\"a\":[}]}]",
    };
    for (const std::string &text : texts) {
        const QByteArray bytes = bytesOf(text);
        // Each text is read as six element types, because the type decides how a token is taken: a
        // number that suits a double may not suit a 64-bit integer, and null may suit only an
        // optional. No expected value is written down; agreement with the document road is the
        // whole test.
        EXPECT_TRUE(decodesAlike<QList<double>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<qint64>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<QString>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<std::optional<double>>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<bool>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<std::optional<QString>>>(bytes));
    }
}

// Strings are scanned eight bytes at a time. A quote, a backslash, a byte of
// 0x80 or more (whole or broken UTF-8) at every place of strings around that
// width, in values and in keys, and strings cut off by the end of the text,
// must read as QJsonDocument reads them. Each text lies in memory of exactly
// its size, so that a read past its end is caught by the sanitizer build.
TEST(JsonReader, StringScanAtEveryOffset)
{
    // Whole escapes and characters stand beside broken ones. The lone backslash takes its meaning
    // from what follows: with nothing after it in the body it escapes the closing quote, and with
    // a letter b after it, it becomes the escape for a backspace.
    const std::string specials[] = {
        "\\\"", "\\\\", "\\n", "\\u00e9", "\\uD83D\\uDE00", "\xc3\xa9", "\xe2\x82\xac",
        "\xf0\x9f\x98\x80", "\x80", "\xc3", "\xe2\x82", "\xff", "\x01", "\x7f", "\\",
    };
    // The second parameter is a null pointer that only carries the type to decode; it is not
    // dereferenced. The buffer is freed when the lambda returns, so a decoded value has to own its
    // text and must not point back into the input.
    const auto decodeExactly = [](const std::string &text, auto *type) {
        using T = std::remove_pointer_t<decltype(type)>;
        // The array has no closing zero byte, which would otherwise hide a read one place too far.
        // The minimum of one keeps the allocation from being empty.
        std::unique_ptr<char[]> exact(new char[std::max<size_t>(text.size(), 1)]);
        std::copy(text.begin(), text.end(), exact.get());
        return Json::decode<T>(QByteArrayView(exact.get(), qsizetype(text.size())));
    };
    for (const std::string &special : specials) {
        // Starts of 0 to 17 put the special bytes at each place of the first two groups of eight
        // and into the third. The tails of 0, 1, 7, 8 and 9 move the closing quote across a
        // group's edge in the same way. With 15 specials and four texts each, that is 5400 texts.
        for (size_t before = 0; before <= 17; ++before) {
            for (const size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9)}) {
                const std::string body = std::string(before, 'a') + special + std::string(after, 'b');
                const std::string texts[] = {
                    "[\"" + body + "\"]",
                    "{\"" + body + "\":1}",
                    "[\"" + body,          // cut off inside the string
                    "[\"" + body + "\"",  // cut off after it
                };
                for (const std::string &text : texts) {
                    SCOPED_TRACE(bytesOf(text).toPercentEncoding(" {}[]\":,").toStdString());
                    const auto asList = decodeExactly(text, static_cast<QList<QString> *>(nullptr));
                    const auto viaDocument = decodeViaDocument<QList<QString>>(bytesOf(text));
                    // This must be an assertion that ends the test: the block below dereferences
                    // both results after checking only one of them.
                    ASSERT_EQ(asList.has_value(), viaDocument.has_value());
                    if (asList) {
                        EXPECT_EQ(*asList, *viaDocument);
                    }
                    // The same four texts are read again as a map, so the object form exercises
                    // the scan of keys, and the array forms check that a wrong outer type is
                    // treated alike.
                    const auto asMap = decodeExactly(text, static_cast<QMap<QString, double> *>(nullptr));
                    const auto mapViaDocument = decodeViaDocument<QMap<QString, double>>(bytesOf(text));
                    ASSERT_EQ(asMap.has_value(), mapViaDocument.has_value());
                    if (asMap) {
                        EXPECT_EQ(*asMap, *mapViaDocument);
                    }
                }
            }
        }
    }
}

// Lists of large records are counted before they are read, from a look
// ahead that skips strings; the count only makes room, and a damaged text
// still reads as nothing.
TEST(JsonReader, ListsCountedAheadReadAlike)
{
    // The title and its lower-case copy hold quotes, brackets, braces and a comma, and another
    // text holds a backslash. A count that looked inside strings would take these for structure.
    const CompanyResult event{u"TCS|2026-10-15"_s, u"TCS"_s, u"Tata \"C\" [S], {x}"_s, Date{815000000},
                              u"Financial Results"_s, u"ended \\ 30/06"_s, 1e12, 202606,
                              QList<qint64>{202603}, u"tcs"_s, u"tata \"c\" [s], {x}"_s};
    const QByteArray one = *Json::encode(event);
    // The first four are sound: empty, one record, three records, and two with spaces round the
    // separators. The others are broken by a trailing comma, a missing end, a cut within the
    // second or first record, or one bracket too many.
    const QByteArray texts[] = {
        "[]",
        "[" + one + "]",
        "[" + one + "," + one + "," + one + "]",
        "[ " + one + " , " + one + " ]",
        "[" + one + ",]",
        "[" + one,
        "[" + one + "," + one.left(one.size() / 2),
        "[" + one + "," + one + "]]",
        "[" + one.left(20),
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        EXPECT_TRUE(decodesAlike<QList<CompanyResult>>(text));
        const auto read = Json::decode<QList<CompanyResult>>(text);
        // The empty list is a proper value without a first element, hence the second condition.
        // Damaged texts give no value and skip the check.
        if (read && !read->isEmpty()) {
            EXPECT_EQ(read->first(), event);
        }
    }
    // A text of commas asks for little room, and reads as nothing.
    const QByteArray commas = "[" + QByteArray(100000, ',') + "]";
    // The text is 100002 bytes long, so the bound is 100002 / 32 = 3125. Taking each comma for a
    // separator would give 100001 elements and reserve room for all of them.
    JsonReader reader(commas);
    EXPECT_LE(reader.countElements(32), commas.size() / 32);
    EXPECT_FALSE(Json::decode<QList<CompanyResult>>(commas));
}

TEST(JsonReader, ObjectsMembersAndRepeatedKeys)
{
    const std::string texts[] = {
        R"({"label":"PAT","percent":3})",
        R"({"percent":3,"label":"PAT"})",
        R"({ "label" : "PAT" , "percent" : 3 })",
        R"({"label":"PAT","percent":3,"other":{"deep":[1,{"x":null}]}})",
        R"({"label":"PAT","percent":3,"other":[1e999]})",
        R"({"label":"PAT","percent":3,"other":"\xff"})",
        R"({"label":"PAT","percent":3,"other":"\q"})",
        R"({"label":"PAT","percent":3.0})",
        R"({"label":"PAT","percent":3.5})",
        R"({"label":"PAT","percent":"3"})",
        R"({"label":"PAT"})",
        R"({"label":null,"percent":3})",
        R"({"label":"A","label":"B","percent":3})",
        R"({"label":1,"label":"B","percent":3})",
        R"({"label":"B","percent":3,"label":1})",
        R"({"label":"B","percent":3,"label":null})",
        R"({"\u006cabel":"PAT","percent":3})",
        R"({"label":"PAT","percent":3,"percent":4})",
        R"({"label":"PAT","percent":3,})",
        R"({,"label":"PAT"})",
        R"({"label" "PAT"})",
        R"({label:"PAT"})",
        R"({"label":"PAT","percent":3}x)",
        R"({"label":"PAT","percent":3]})",
        "{\"label\"\x0b:\"PAT\",\"percent\":3}",
        "{\"lab\xff\":1,\"label\":\"PAT\",\"percent\":3}",
        R"([{"label":"PAT","percent":3}])",
    };
    for (const std::string &text : texts) {
        EXPECT_TRUE(decodesAlike<IPOGrowth>(bytesOf(text)));
        // The second pair of parentheses is needed: the macro would otherwise split its argument
        // at the comma between the template arguments.
        EXPECT_TRUE((decodesAlike<QMap<QString, double>>(bytesOf(text))));
        EXPECT_TRUE((decodesAlike<QMap<QString, QString>>(bytesOf(text))));
    }
    // A later value of a repeated member replaces an unreadable earlier one,
    // and an unreadable later one spoils a good earlier one.
    EXPECT_EQ(Json::decode<IPOGrowth>(R"({"label":1,"label":"B","percent":3})"), (IPOGrowth{u"B"_s, 3}));
    EXPECT_FALSE(Json::decode<IPOGrowth>(R"({"label":"B","percent":3,"label":1})"));
}

TEST(JsonReader, NestingLimit)
{
    // The depths lie just below, at and just above 1024, and then far beyond it.
    for (int depth : {1023, 1024, 1025, 5000}) {
        const QByteArray arrays = QByteArray(depth, '[') + QByteArray(depth, ']');
        EXPECT_TRUE(decodesAlike<QList<QList<double>>>(arrays)) << depth;
        // The object is the first level, so one array fewer goes inside to reach the same depth.
        // The deep part sits in a member the record does not have, which leaves depth as the only
        // reason to refuse the text.
        const QByteArray inObject = "{\"label\":\"a\",\"percent\":1,\"x\":" + QByteArray(depth - 1, '[') +
                                    QByteArray(depth - 1, ']') + "}";
        EXPECT_TRUE(decodesAlike<IPOGrowth>(inObject)) << depth;
    }
}

// Damaged copies of real files, made with a fixed seed.
TEST(JsonReader, DamagedFilesDecodeAlike)
{
    const QByteArray tokens[] = {"null", "\"", "\\", "1e999", ",", "]", "}", "{", "[", ":", "\xff", "0", "-",
                                 ".", " ", "true", "\\u00", "\xc3", "1.5", "\"id\":", "\"x\":1,", "1e-400"};
    const QByteArray seeds[] = {*Json::encode(sampleDetail()), *Json::encode(sampleCaps())};
    std::mt19937 random(20261205);
    // Gives a number from 0 to n - 1. The argument must be at least 1, since the distribution
    // needs a range that is not reversed. The generator's sequence is fixed by the standard but
    // the distribution's is not, so another standard library may damage the files differently.
    auto below = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random)); };
    int readable = 0;
    for (int round = 0; round < 4000; ++round) {
        const bool isDetail = round % 2 == 0;
        // Even rounds take the detail and odd rounds the caps, 2000 each. The copy detaches on its
        // first change, so the seed stays whole for later rounds.
        QByteArray bytes = seeds[isDetail ? 0 : 1];
        const int changes = 1 + int(below(3));
        // One to three changes are made, one on top of the other. A truncation at 0 or a removal
        // can empty the text, and the loop then stops because there is no position left to draw.
        for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
            const qsizetype at = below(bytes.size());
            switch (below(4)) {
            // Removes one to four bytes; near the end, fewer are left and the removal stops there.
            // Changes work on bytes, so they can split a UTF-8 character or an escape.
            case 0: bytes.remove(at, 1 + below(4)); break;
            case 1: bytes.insert(at, tokens[below(std::size(tokens))]); break;
            case 2: bytes[at] = char(below(256)); break;
            case 3: bytes.truncate(at); break;
            }
        }
        const bool alike = isDetail ? decodesAlike<IPODetail>(bytes)
                                    : decodesAlike<DataCache::CachedCaps>(bytes);
        EXPECT_TRUE(alike) << "round " << round;
        if (isDetail ? Json::decode<IPODetail>(bytes).has_value() : Json::decode<DataCache::CachedCaps>(bytes).has_value())
            ++readable;
    }
    // Some damage is harmless (white space, a changed letter in a text): the
    // comparison must have seen readable files too, not only failures.
    EXPECT_GT(readable, 100);
}
