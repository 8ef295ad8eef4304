/*
 * Pins down how CompanyResult values are stored as JSON and read back, and how the result,
 * calendar and sort types compare, hash and convert to text. Two sample events feed nearly all of
 * it: one with every field set, one with both optional fields absent. Reading cases are built by
 * encoding the sparse event and editing its text, then decoding it alone or as the second entry of
 * a two-event array. Row tables drive the parameterised suites, each row carrying its name, its
 * input and either a check or an expected value.
 */
#include "records/companyresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The strings hold what a JSON writer must escape or encode with care: quotes, a backslash,
// newline, tab, the control character U+0001, a character of the basic plane and one that needs a
// surrogate pair. The fractions .5 and .25 are exact in binary, so equality after a round trip
// needs no tolerance.
CompanyResult fullEvent()
{
    return CompanyResult{u"ABC|2026-05-14"_s,
                         u"ABC"_s,
                         u"Abc \"Infra\" \\ Ltd \u20b9 \U0001F600"_s,
                         Date{800000000.5},
                         u"Financial Results"_s,
                         u"Line one\nline\ttwo \u0001"_s,
                         1234567890123.25,
                         202603,
                         QList<qint64>{202512, 202609},
                         u"abc"_s,
                         u"abc \"infra\" \\ ltd \u20b9 \U0001F600"_s};
}

// Both optionals are absent, while purpose and description are null strings. These are written as
// "" and may come back empty rather than null; QString treats the two as equal, so round trips
// still match.
CompanyResult minimalEvent()
{
    return CompanyResult{u"XYZ|2026-01-02"_s, u"XYZ"_s, u"XYZ"_s,     Date{788985000}, QString(), QString(),
                         std::nullopt,        202512,   std::nullopt, u"xyz"_s,        u"xyz"_s};
}

QByteArray encoded(const CompanyResult &event)
{
    const auto bytes = Json::encode(event);
    // EXPECT is used because ASSERT macros cannot return from a function with a result. A failed
    // encode is recorded and the caller carries on with empty bytes.
    EXPECT_TRUE(bytes);
    return bytes.value_or(QByteArray());
}

// Round trip and written form

TEST(CompanyResultStoredForm, RoundTripsEveryField)
{
    for (const CompanyResult &event : {fullEvent(), minimalEvent()}) {
        const auto back = Json::decode<CompanyResult>(encoded(event));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, event);
    }
    const QList<CompanyResult> file{fullEvent(), minimalEvent()};
    const auto bytes = Json::encode(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Json::decode<QList<CompanyResult>>(*bytes), file);
}

TEST(CompanyResultStoredForm, WritesMembersInFieldOrder)
{
    CompanyResult event = minimalEvent();
    event.marketCap = 123456789.5;
    event.otherPeriodKeys = QList<qint64>{202509};
    // Compares whole bytes, so a changed member order, an added space or another number format
    // fails. Both optionals are set first, so that all eleven members appear.
    EXPECT_EQ(encoded(event), QByteArray(R"({"id":"XYZ|2026-01-02","symbol":"XYZ","name":"XYZ","resultDate":788985000,)"
                                         R"("purpose":"","description":"","marketCap":123456789.5,"periodKey":202512,)"
                                         R"("otherPeriodKeys":[202509],"symbolLower":"xyz","nameLower":"xyz"})"));
}

TEST(CompanyResultStoredForm, AbsentOptionalsAreLeftOut)
{
    const QJsonObject object = QJsonDocument::fromJson(encoded(minimalEvent())).object();
    EXPECT_FALSE(object.contains(u"marketCap"_s));
    EXPECT_FALSE(object.contains(u"otherPeriodKeys"_s));
    // Eleven fields less the two absent optionals. The null purpose and description still count,
    // since they are written as empty strings.
    EXPECT_EQ(object.size(), 9);
}

TEST(CompanyResultStoredForm, NumbersAreWrittenShortest)
{
    CompanyResult event = minimalEvent();
    event.marketCap = 0.1;
    event.resultDate = Date{-12345.75};
    const QByteArray bytes = encoded(event);
    // The closing comma is part of the search text, so extra digits such as 0.10000000000000001
    // would not match. It is there because another member follows each of these numbers.
    EXPECT_TRUE(bytes.contains("\"marketCap\":0.1,"));
    EXPECT_TRUE(bytes.contains("\"resultDate\":-12345.75,"));
}

// Reading

struct ReadRow
{
    const char *name;
    QByteArray json;
    std::function<void(const CompanyResult &)> check;
};

// GoogleTest finds this overload through the row's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const ReadRow &row, std::ostream *os)
{
    *os << row.name;
}

// The stored form of minimalEvent() with one member replaced, added or removed.
QByteArray withMember(const char *name, const char *jsonValue)
{
    // Going through QJsonObject sorts the members by key, so the edited text is not in written
    // order. Rows that still decode therefore also show that reading does not depend on member
    // order.
    QJsonObject object = QJsonDocument::fromJson(encoded(minimalEvent())).object();
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The quotes and colon belong to the key, so searching for "name": cannot stop at
    // "nameLower":.
    const QByteArray key = QByteArray("\"") + name + "\":";
    if (object.contains(QLatin1StringView(name))) {
        const qsizetype start = bytes.indexOf(key);
        qsizetype end = start + key.size();
        int depth = 0;
        bool inString = false;
        // Walks from just after the colon to the end of the value: a comma or closing brace
        // outside any string and nested bracket. Within a string, a backslash skips the next
        // character, so an escaped quote does not end it.
        for (; end < bytes.size(); ++end) {
            const char c = bytes[end];
            if (inString) {
                if (c == '\\')
                    ++end;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        if (!jsonValue) { // remove the member and its comma
            const bool last = bytes[end] == '}';
            // The comma removed is the one before the last member, or the one after any other.
            // Either way the count is end - start + 1: the member's text plus that one comma.
            bytes.remove(last ? start - 1 : start, last ? end - start + 1 : end - start + 1);
            return bytes;
        }
        // The value is spliced in as text, not set through QJsonValue, so forms such as 202512.0,
        // 1e400 or A\/B reach the decoder exactly as spelt. For periodKey and "1.5", the six
        // characters 202512 are replaced.
        bytes.replace(start + key.size(), end - start - key.size(), jsonValue);
        return bytes;
    }
    // Removing a member that is not there changes nothing, which is how the NoOptionalMembers row
    // gets its input.
    if (!jsonValue)
        return bytes;
    // Inserts before the closing brace. The leading comma is right because the object already has
    // members.
    bytes.insert(bytes.size() - 1, "," + key + jsonValue);
    return bytes;
}

class ReadableEvent : public testing::TestWithParam<ReadRow>
{
};

TEST_P(ReadableEvent, ReadsAsStored)
{
    const auto event = Json::decode<CompanyResult>(GetParam().json);
    ASSERT_TRUE(event) << GetParam().json.constData();
    GetParam().check(*event);
}

// For the optional fields, null means absent, while 0 and [] are present values. 202512.0 counts
// as an integer because it has no fractional part. 9223372036854775807 is the largest qint64;
// passing it through a double would round it up to 2^63, which no longer fits.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadableEvent,
    testing::Values(ReadRow{"NoOptionalMembers", withMember("marketCap", nullptr),
                            [](const CompanyResult &e) {
                                EXPECT_FALSE(e.marketCap);
                                EXPECT_FALSE(e.otherPeriodKeys);
                                EXPECT_EQ(e, minimalEvent());
                            }},
                    ReadRow{"NullMarketCapIsAbsent", withMember("marketCap", "null"),
                            [](const CompanyResult &e) { EXPECT_FALSE(e.marketCap); }},
                    ReadRow{"ZeroMarketCapIsPresent", withMember("marketCap", "0"),
                            [](const CompanyResult &e) { EXPECT_EQ(e.marketCap, 0.0); }},
                    ReadRow{"EmptyKeyListIsPresent", withMember("otherPeriodKeys", "[]"),
                            [](const CompanyResult &e) { EXPECT_EQ(e.otherPeriodKeys, QList<qint64>{}); }},
                    ReadRow{"NullKeyListIsAbsent", withMember("otherPeriodKeys", "null"),
                            [](const CompanyResult &e) { EXPECT_FALSE(e.otherPeriodKeys); }},
                    ReadRow{"WholeNumberWithPointIsInteger", withMember("periodKey", "202512.0"),
                            [](const CompanyResult &e) { EXPECT_EQ(e.periodKey, 202512); }},
                    ReadRow{"LargestInteger", withMember("periodKey", "9223372036854775807"),
                            [](const CompanyResult &e) { EXPECT_EQ(e.periodKey, std::numeric_limits<qint64>::max()); }},
                    ReadRow{"EscapedSolidus", withMember("name", R"("A\/B")"),
                            [](const CompanyResult &e) { EXPECT_EQ(e.name, u"A/B"_s); }},
                    ReadRow{"UnknownMemberIgnored", withMember("sector", R"({"a":[1,2]})"),
                            [](const CompanyResult &e) { EXPECT_EQ(e, minimalEvent()); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Decoding drops members it does not know, so reading and saving again loses them.
TEST(CompanyResultReading, UnknownMemberIsNotWrittenBack)
{
    const auto event = Json::decode<CompanyResult>(withMember("sector", R"("Banks")"));
    ASSERT_TRUE(event);
    EXPECT_FALSE(encoded(*event).contains("sector"));
}

struct UnreadableRow
{
    const char *name;
    QByteArray file; // a whole events file
};

void PrintTo(const UnreadableRow &row, std::ostream *os)
{
    *os << row.name;
}

// Puts a readable event ahead of the given one, so a decoder that kept the good entries and
// skipped the bad one would be caught.
QByteArray fileOf(const QByteArray &event)
{
    return "[" + Json::encode(fullEvent()).value_or(QByteArray()) + "," + event + "]";
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    // Skipping the fill is fine because the loop overwrites each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

class UnreadableEventsFile : public testing::TestWithParam<UnreadableRow>
{
};

// One bad entry makes the whole read fail; there is no partial list.
TEST_P(UnreadableEventsFile, GivesNoEventsAtAll)
{
    EXPECT_FALSE(Json::decode<QList<CompanyResult>>(GetParam().file));
}

// 9223372036854775808 is one more than qint64 can hold, and 1e400 is beyond the range of a double.
// Chopping three characters removes the final quote, brace and bracket, leaving a string open. The
// 100000 nested arrays are balanced, so they must be turned down by an ordinary failed result, not
// by running out of stack.
INSTANTIATE_TEST_SUITE_P(
    Rows, UnreadableEventsFile,
    testing::Values(UnreadableRow{"MissingNameLower", fileOf(withMember("nameLower", nullptr))},
                    UnreadableRow{"MissingId", fileOf(withMember("id", nullptr))},
                    UnreadableRow{"NullRequiredMember", fileOf(withMember("name", "null"))},
                    UnreadableRow{"PeriodKeyAsText", fileOf(withMember("periodKey", R"("202512")"))},
                    UnreadableRow{"PeriodKeyWithFraction", fileOf(withMember("periodKey", "1.5"))},
                    UnreadableRow{"PeriodKeyBeyond64Bits", fileOf(withMember("periodKey", "9223372036854775808"))},
                    UnreadableRow{"PeriodKeyHuge", fileOf(withMember("periodKey", "1e300"))},
                    UnreadableRow{"NullInsideKeyList", fileOf(withMember("otherPeriodKeys", "[202509,null]"))},
                    UnreadableRow{"TextInsideKeyList", fileOf(withMember("otherPeriodKeys", R"([202509,"202506"])"))},
                    UnreadableRow{"FractionInsideKeyList", fileOf(withMember("otherPeriodKeys", "[2025.5]"))},
                    UnreadableRow{"KeyListAsObject", fileOf(withMember("otherPeriodKeys", R"({"a":1})"))},
                    UnreadableRow{"SymbolAsNumber", fileOf(withMember("symbol", "12"))},
                    UnreadableRow{"DateAsText", fileOf(withMember("resultDate", R"("2026-01-02")"))},
                    UnreadableRow{"MarketCapAsText", fileOf(withMember("marketCap", R"("12")"))},
                    UnreadableRow{"MarketCapAsBoolean", fileOf(withMember("marketCap", "true"))},
                    UnreadableRow{"MarketCapOutOfRange", fileOf(withMember("marketCap", "1e400"))},
                    UnreadableRow{"EventIsArray", fileOf("[]")}, UnreadableRow{"EventIsNull", fileOf("null")},
                    UnreadableRow{"FileIsObject", encoded(minimalEvent())},
                    UnreadableRow{"Truncated", fileOf(encoded(minimalEvent())).chopped(3)},
                    UnreadableRow{"Empty", QByteArray()},
                    UnreadableRow{"TrailingGarbage", fileOf(encoded(minimalEvent())) + "x"},
                    UnreadableRow{"InvalidUtf8", "[\"\xff\xfe\"]"},
                    UnreadableRow{"RandomBytes", randomBytes(5, 1 << 20)},
                    UnreadableRow{"DeepNesting", QByteArray("[").repeated(100000) + QByteArray("]").repeated(100000)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CompanyResultReading, FailedReadLeavesTargetUntouched)
{
    const CompanyResult before = fullEvent();
    CompanyResult target = before;
    // The broken event comes from the sparse sample and the target from the full one, so fields
    // assigned before the missing nameLower is noticed would show up as a difference.
    const QJsonValue broken = QJsonDocument::fromJson(withMember("nameLower", nullptr)).object();
    EXPECT_FALSE(Json::read(broken, target));
    EXPECT_EQ(target, before);

    QList<CompanyResult> list{before};
    // The first entry is readable and the second is not. A reader that appended as it went would
    // leave two entries in the list.
    const QJsonValue brokenList = QJsonDocument::fromJson(fileOf(withMember("periodKey", "1.5"))).array();
    EXPECT_FALSE(Json::read(brokenList, list));
    EXPECT_EQ(list, QList<CompanyResult>{before});
}

// Writing non-finite numbers

struct NonFiniteRow
{
    const char *name;
    // Changes one field of a complete event to a value JSON has no number for.
    std::function<void(CompanyResult &)> spoil;
};

void PrintTo(const NonFiniteRow &row, std::ostream *os)
{
    *os << row.name;
}

class NonFinite : public testing::TestWithParam<NonFiniteRow>
{
};

TEST_P(NonFinite, CannotBeWritten)
{
    CompanyResult event = fullEvent();
    GetParam().spoil(event);
    EXPECT_FALSE(Json::encode(event));
    // The bad event comes second, so encoding must fail for the whole list even after a good
    // entry.
    EXPECT_FALSE(Json::encode(QList<CompanyResult>{minimalEvent(), event}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NonFinite,
    testing::Values(NonFiniteRow{"NotANumberMarketCap",
                                 [](CompanyResult &e) { e.marketCap = std::numeric_limits<double>::quiet_NaN(); }},
                    NonFiniteRow{"InfiniteMarketCap",
                                 [](CompanyResult &e) { e.marketCap = std::numeric_limits<double>::infinity(); }},
                    NonFiniteRow{
                        "NegativeInfiniteDate",
                        [](CompanyResult &e) { e.resultDate = Date{-std::numeric_limits<double>::infinity()}; }}),
    [](const auto &info) { return std::string(info.param.name); });

// Equality, identity and hashing

TEST(CompanyResultEquality, MarketCapChangesEqualityNotIdentity)
{
    CompanyResult a = fullEvent();
    CompanyResult b = fullEvent();
    // At this size a double still resolves steps far below 1, so adding 1 gives a different value:
    // 1234567890124.25.
    b.marketCap = *a.marketCap + 1;
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a, b);
    // Each step starts again from a fresh copy, so one field at a time accounts for the
    // inequality.
    b = a;
    b.marketCap.reset();
    EXPECT_NE(a, b);
    b = a;
    b.otherPeriodKeys = QList<qint64>{202512};
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
}

// 0.0 and -0.0 compare equal but differ in their sign bit, so a hash of the raw bits would break
// the rule that equal values hash equally. The set would then hold three entries instead of two.
// The hash is tried with the default seed and with another one.
TEST(CompanyResultEquality, EqualValuesHashEqual)
{
    CompanyResult a = fullEvent();
    CompanyResult b = fullEvent();
    a.marketCap = 0.0;
    b.marketCap = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, size_t(7)), qHash(b, size_t(7)));
    const QSet<CompanyResult> set{a, b, minimalEvent()};
    EXPECT_EQ(set.size(), 2);
}

TEST(CompanyResultEquality, NotANumberEqualsNothing)
{
    CompanyResult a = fullEvent();
    a.marketCap = std::numeric_limits<double>::quiet_NaN();
    // Comparing the object with itself rules out a shortcut that treats the same address as equal;
    // NaN must make it unequal even here.
    EXPECT_NE(a, a);
}

// Equality covers the order of events, but the id does not: two buckets of the same date with
// reversed events share an id. Likewise, changing isToday makes two cells unequal and leaves their
// id alone.
TEST(DayBucketEquality, ComparesDateAndEventsInOrder)
{
    const DayBucket a{Date{100}, {fullEvent(), minimalEvent()}};
    const DayBucket b{Date{100}, {minimalEvent(), fullEvent()}};
    EXPECT_NE(a, b);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(a, (DayBucket{Date{100}, {fullEvent(), minimalEvent()}}));
    EXPECT_EQ(qHash(a), qHash(DayBucket{Date{100}, {fullEvent(), minimalEvent()}}));
    EXPECT_EQ(a.id(), b.id());
    const CalendarCell cell{Date{100}, 5, 2, true, false};
    CalendarCell other = cell;
    other.isToday = true;
    EXPECT_NE(cell, other);
    EXPECT_EQ(cell.id(), other.id());
}

// MarketCapSort

struct SortTextRow
{
    const char *name;
    QString text;
    // Holds nullopt where the text must match no case.
    std::optional<MarketCapSort> expected;
};

void PrintTo(const SortTextRow &row, std::ostream *os)
{
    *os << row.name;
}

class MarketCapSortText : public testing::TestWithParam<SortTextRow>
{
};

TEST_P(MarketCapSortText, MatchesExactly)
{
    EXPECT_EQ(enumFromRawValue<MarketCapSort>(GetParam().text), GetParam().expected);
}

// The arrow is part of the text: down for descending, up for ascending. Letter case and the blank
// before the arrow count too, so near misses give nullopt rather than a default order.
INSTANTIATE_TEST_SUITE_P(Rows, MarketCapSortText,
                         testing::Values(SortTextRow{"Descending", u"MCap \u2193"_s, MarketCapSort::descending},
                                         SortTextRow{"Ascending", u"MCap \u2191"_s, MarketCapSort::ascending},
                                         SortTextRow{"Name", u"Name"_s, MarketCapSort::name},
                                         SortTextRow{"OtherLetterCase", u"mcap \u2193"_s, std::nullopt},
                                         SortTextRow{"LowerCaseName", u"name"_s, std::nullopt},
                                         SortTextRow{"NoBlankBeforeArrow", u"MCap\u2193"_s, std::nullopt},
                                         SortTextRow{"Empty", QString(), std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks the opposite direction, from case to text, and fixes the order of the cases in
// allMarketCapSorts.
TEST(MarketCapSortCases, TextsAndOrder)
{
    EXPECT_EQ(rawValue(MarketCapSort::descending), u"MCap \u2193"_s);
    EXPECT_EQ(rawValue(MarketCapSort::ascending), u"MCap \u2191"_s);
    EXPECT_EQ(rawValue(MarketCapSort::name), u"Name"_s);
    EXPECT_EQ(allMarketCapSorts,
              (std::array{MarketCapSort::descending, MarketCapSort::ascending, MarketCapSort::name}));
}

} // namespace
