/*
 * Decoding of a report reply is checked from the envelope down to single cells. A reply of the
 * wrong overall shape must throw, while odd rows and cells inside a good envelope are kept as
 * empty rows or null cells. The later tests build cells and a row by hand, without decoding, and
 * check how they turn into text and numbers.
 */
#include "ipo/feed/chrreportresponse.h"
#include "records/dataserviceerror.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets just the member that belongs to the kind; the others stay empty, zero or false. The order
// of the initialisers is that of the struct's members.
CHRJSONValue number(double x)
{
    return CHRJSONValue{CHRJSONValue::Kind::number, {}, x, false};
}

CHRJSONValue text(const QString &s)
{
    return CHRJSONValue{CHRJSONValue::Kind::string, s, 0, false};
}

TEST(CHRReportResponse, Envelope)
{
    // A missing key and a null one both leave the optional unset, whereas an empty array gives a
    // list that is set and empty.
    EXPECT_FALSE(CHRReportResponse::decode("{}").reportTableData);
    EXPECT_FALSE(CHRReportResponse::decode(R"({"reportTableData": null})").reportTableData);
    const auto empty = CHRReportResponse::decode(R"({"reportTableData": [], "other": 1})");
    ASSERT_TRUE(empty.reportTableData);
    EXPECT_TRUE(empty.reportTableData->isEmpty());

    for (const char *bad : {R"({"reportTableData": {}})", R"({"reportTableData": "rows"})", "[1, 2]", "not json", "",
                            R"({"reportTableData": [)"})
        EXPECT_THROW(CHRReportResponse::decode(bad), JsonDecodeError) << bad;
}

TEST(CHRReportResponse, OddRowsAndCellsAreAbsorbed)
{
    const auto reply = CHRReportResponse::decode(
        R"({"reportTableData": [5, "text", [1], null,
            {"a": {"x": 1}, "b": [1, 2], "c": null, "d": true, "e": 0, "f": "12", "g": 2290.0}]})");
    ASSERT_TRUE(reply.reportTableData);
    ASSERT_EQ(reply.reportTableData->size(), 5);
    // Rows that aren't objects keep their place as empty rows, so the real row stays at index 4.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(reply.reportTableData->at(i).raw().isEmpty()) << i;
    const CHRReportRow &row = reply.reportTableData->at(4);
    // All seven keys survive; the nested object and array are reduced to null cells.
    EXPECT_EQ(row.raw().size(), 7);
    EXPECT_EQ(row.raw().value(u"a"_s).kind, CHRJSONValue::Kind::null);
    EXPECT_EQ(row.raw().value(u"b"_s).kind, CHRJSONValue::Kind::null);
    EXPECT_EQ(row.raw().value(u"c"_s).kind, CHRJSONValue::Kind::null);
    EXPECT_EQ(row.raw().value(u"d"_s).kind, CHRJSONValue::Kind::boolean);
    EXPECT_EQ(row.raw().value(u"e"_s).kind, CHRJSONValue::Kind::number); // 0 stays a number
    EXPECT_EQ(row.raw().value(u"f"_s).kind, CHRJSONValue::Kind::string); // quoted numbers stay texts
    EXPECT_EQ(row.string(u"a"), std::nullopt);
    EXPECT_EQ(row.string(u"missing"), std::nullopt);
    EXPECT_EQ(row.string(u"g"), u"2290"_s);
    EXPECT_EQ(row.string(u"d"), u"true"_s);
}

TEST(CHRJSONValue, StringValue)
{
    // Whole numbers below 1e15 print without a fraction: 999999999999999 stays as it is, and 1e15
    // already gets ".0".
    const std::pair<CHRJSONValue, std::optional<QString>> cases[] = {
        {number(2290), u"2290"_s},
        {number(-5.0), u"-5"_s},
        {number(0.7), u"0.7"_s},
        {number(12.5), u"12.5"_s},
        {number(1e15), u"1000000000000000.0"_s}, // not the integer text: the limit is strict
        {number(0.0001), u"0.0001"_s},
        {number(999999999999999), u"999999999999999"_s},
        {CHRJSONValue{CHRJSONValue::Kind::boolean, {}, 0, true}, u"true"_s},
        {CHRJSONValue{CHRJSONValue::Kind::boolean, {}, 0, false}, u"false"_s},
        {text(u" as is "_s), u" as is "_s},
        {CHRJSONValue{}, std::nullopt},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(value.stringValue(), want);
}

TEST(CHRJSONValue, DoubleValue)
{
    // Grouping commas, a trailing x and a leading multiplication sign are ignored, as are blanks
    // around the number, but not a line break: " 7 " is 7 and "7\n" is absent. 1e400 overflows a
    // double and is absent too. A boolean true doesn't count as 1.
    const std::pair<CHRJSONValue, std::optional<double>> cases[] = {
        {text(u"1,234.5"_s), 1234.5},
        {text(u"12.5x"_s), 12.5},
        {text(u"12.5 X"_s), 12.5},
        {text(u"\u00D712.5"_s), 12.5},
        {text(u" 7 "_s), 7},
        {text(u"7\n"_s), std::nullopt},
        {text(u""_s), std::nullopt},
        {text(u"\u2014"_s), std::nullopt},
        {text(u"1e400"_s), std::nullopt},
        // A feed figure that reads as infinity or not-a-number can be neither
        // shown nor saved: it counts as absent.
        {text(u"inf"_s), std::nullopt},
        {text(u"NaN"_s), std::nullopt},
        {text(u"-Infinity"_s), std::nullopt},
        {number(std::numeric_limits<double>::infinity()), std::nullopt},
        {number(3.25), 3.25},
        {CHRJSONValue{CHRJSONValue::Kind::boolean, {}, 0, true}, std::nullopt},
        {CHRJSONValue{}, std::nullopt},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(value.doubleValue(), want) << value.string.toStdString() << " " << value.number;
}

TEST(CHRReportRow, StringTrimsButKeepsBlankCells)
{
    CHRReportRow row;
    row.object.insert(u"blank"_s, u"  \n"_s);
    row.object.insert(u"id"_s, 3136);
    row.object.insert(u"Name"_s, u"\n Matangi Rubber Ltd. \t"_s);
    // Comparing the optional with QString() holds only if it is set, so a blank cell is told apart
    // from a missing one, which gives nullopt.
    EXPECT_EQ(row.string(u"blank"), QString());
    EXPECT_EQ(row.string(u"id"), u"3136"_s);
    EXPECT_EQ(row.string(u"Name"), u"Matangi Rubber Ltd."_s);
    EXPECT_EQ(row.string(u"name"), std::nullopt); // titles match exactly
}

} // namespace
