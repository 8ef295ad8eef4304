/*
 * Pins down how NumberText turns numbers into text and text back into numbers, mostly through
 * tables of rows run by one parameterised test per function. Reading covers the whole text: a
 * blank, a stray sign or a digit of another script makes the result empty rather than partial.
 * Writing rounds the exact binary value, with ties going to the even digit. The last fixture
 * switches the C locale of the whole process to show that neither direction depends on it, and
 * puts the old one back afterwards.
 */
#include "foundation/numbertext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// GoogleTest builds the test's name from this, so a row's name must be unique in its suite and
// hold only letters, digits and underscores.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

struct FixedRow
{
    const char *name;
    double value;
    int decimals;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failure would print the row as raw bytes.
void PrintTo(const FixedRow &row, std::ostream *os)
{
    *os << row.name;
}

class Fixed : public testing::TestWithParam<FixedRow>
{
};

TEST_P(Fixed, WritesLikePrintf)
{
    EXPECT_EQ(NumberText::fixed(GetParam().value, GetParam().decimals), GetParam().expected);
}

// 1.25 and -0.125 are exact ties in binary and go to the even digit, 1.2 and -0.12. 2.675 is no
// tie: the nearest double lies slightly below it, which gives 2.67. Large values are written out
// without an exponent, and negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Rows, Fixed,
    testing::Values(FixedRow{"OneDecimal", 1234.56, 1, u"1234.6"_s},
                    FixedRow{"ExactHalfRoundsToEven", 1.25, 1, u"1.2"_s},
                    FixedRow{"NearestBinaryValue", 2.675, 2, u"2.67"_s}, FixedRow{"NoDecimals", 2.5, 0, u"2"_s},
                    FixedRow{"NegativeZero", -0.0, 1, u"-0.0"_s}, FixedRow{"Negative", -0.125, 2, u"-0.12"_s},
                    FixedRow{"Large", 1e21, 2, u"1000000000000000000000.00"_s}, FixedRow{"Infinity", inf, 1, u"inf"_s},
                    FixedRow{"MinusInfinity", -inf, 1, u"-inf"_s}, FixedRow{"NotANumber", nan, 1, u"nan"_s}),
    rowName<FixedRow>);

struct ShortestRow
{
    const char *name;
    double value;
    QString expected;
};

void PrintTo(const ShortestRow &row, std::ostream *os)
{
    *os << row.name;
}

class Shortest : public testing::TestWithParam<ShortestRow>
{
};

TEST_P(Shortest, WritesShortestTextThatReadsBack)
{
    const QString text = NumberText::shortest(GetParam().value);
    EXPECT_EQ(text, GetParam().expected);
    // Reading back must give the very same double, not a near one. An empty result would fail here
    // too, since it never equals a number.
    EXPECT_EQ(NumberText::parseDouble(text), GetParam().value);
}

// The exponent has at least two digits, as in 1.5e-07, while 123456789012.5 stays in plain
// notation. The smallest denormal has to survive both directions without being flushed to zero.
INSTANTIATE_TEST_SUITE_P(Rows, Shortest,
                         testing::Values(ShortestRow{"Whole", 12, u"12"_s}, ShortestRow{"Tenth", 0.1, u"0.1"_s},
                                         ShortestRow{"Large", 1e30, u"1e+30"_s},
                                         ShortestRow{"Small", 1.5e-7, u"1.5e-07"_s},
                                         ShortestRow{"Rupees", 123456789012.5, u"123456789012.5"_s},
                                         ShortestRow{"Negative", -2.75, u"-2.75"_s},
                                         ShortestRow{"SmallestDenormal", 5e-324, u"5e-324"_s}),
                         rowName<ShortestRow>);

struct ParseDoubleRow
{
    const char *name;
    QString text;
    // Empty means that the text is refused. A number too large for a double is not refused but
    // expected as infinity.
    std::optional<double> expected;
};

void PrintTo(const ParseDoubleRow &row, std::ostream *os)
{
    *os << row.name;
}

class ParseDouble : public testing::TestWithParam<ParseDoubleRow>
{
};

TEST_P(ParseDouble, ReadsCGrammarOverWholeText)
{
    const auto value = NumberText::parseDouble(GetParam().text);
    const auto &expected = GetParam().expected;
    // This has to stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(value.has_value(), expected.has_value());
    if (!value)
        return;
    // NaN is unequal to itself, so a plain comparison would fail even for the right answer.
    if (std::isnan(*expected)) {
        EXPECT_TRUE(std::isnan(*value));
        return;
    }
    EXPECT_EQ(*value, *expected);
    // -0.0 == 0.0 holds, so only the sign bit shows that "-0" kept its minus.
    EXPECT_EQ(std::signbit(*value), std::signbit(*expected));
}

// Out of range is not an error here: 1e400 reads as infinity and 1e-400 as zero, also when plain
// digits rather than an exponent make the size. Length is limited all the same: 401 digits give
// infinity, but 1,048,576 digits are refused. In the invalid UTF-8 row, fromUtf8 has already put a
// replacement character in place of the bad byte, so it is refused as trailing text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseDouble,
    testing::Values(
        ParseDoubleRow{"Decimal", u"1.5"_s, 1.5}, ParseDoubleRow{"Negative", u"-2"_s, -2.0},
        ParseDoubleRow{"PlusSign", u"+3"_s, 3.0}, ParseDoubleRow{"LeadingPoint", u".5"_s, 0.5},
        ParseDoubleRow{"TrailingPoint", u"5."_s, 5.0}, ParseDoubleRow{"Exponent", u"2.5E3"_s, 2500.0},
        ParseDoubleRow{"NegativeZero", u"-0"_s, -0.0}, ParseDoubleRow{"Infinity", u"inf"_s, inf},
        ParseDoubleRow{"InfinityWord", u"-Infinity"_s, -inf}, ParseDoubleRow{"NotANumber", u"nan"_s, nan},
        ParseDoubleRow{"Hexadecimal", u"0x1p3"_s, 8.0}, ParseDoubleRow{"NegativeHex", u"-0X1.8p1"_s, -3.0},
        ParseDoubleRow{"OverflowIsInfinity", u"1e400"_s, inf}, ParseDoubleRow{"NegativeOverflow", u"-1e400"_s, -inf},
        ParseDoubleRow{"UnderflowIsZero", u"1e-400"_s, 0.0},
        ParseDoubleRow{"LongFractionUnderflowIsZero", u"0."_s + QString(400, u'0') + u"1"_s, 0.0},
        ParseDoubleRow{"ManyDigitsOverflow", u"1"_s + QString(400, u'0'), inf},
        ParseDoubleRow{"HexOverflowIsInfinity", u"0x1p99999"_s, inf},
        ParseDoubleRow{"LeadingBlank", u" 1"_s, std::nullopt}, ParseDoubleRow{"TrailingBlank", u"1 "_s, std::nullopt},
        ParseDoubleRow{"Empty", QString(), std::nullopt}, ParseDoubleRow{"SignOnly", u"-"_s, std::nullopt},
        ParseDoubleRow{"TwoSigns", u"+-1"_s, std::nullopt}, ParseDoubleRow{"CommaDecimal", u"1,5"_s, std::nullopt},
        ParseDoubleRow{"ExponentWithoutDigits", u"1e"_s, std::nullopt},
        ParseDoubleRow{"HexWithoutDigits", u"0x"_s, std::nullopt}, ParseDoubleRow{"Word", u"abc"_s, std::nullopt},
        ParseDoubleRow{"DigitsOfAnotherScript", u"\u0663"_s, std::nullopt},
        ParseDoubleRow{"FullWidthDigit", u"\uff11"_s, std::nullopt},
        ParseDoubleRow{"LoneSurrogate", u"1\xd800"_s, std::nullopt},
        ParseDoubleRow{"InvalidUtf8", QString::fromUtf8("1\xff"), std::nullopt},
        ParseDoubleRow{"MegabyteOfDigits", QString(1 << 20, u'7'), std::nullopt}),
    rowName<ParseDoubleRow>);

struct ParseIntegerRow
{
    const char *name;
    QString text;
    std::optional<qint64> expected;
};

void PrintTo(const ParseIntegerRow &row, std::ostream *os)
{
    *os << row.name;
}

class ParseInteger : public testing::TestWithParam<ParseIntegerRow>
{
};

TEST_P(ParseInteger, ReadsWholeDecimalText)
{
    EXPECT_EQ(NumberText::parseInteger(GetParam().text), GetParam().expected);
}

// Unlike parseDouble, a value outside the range is refused and not clamped: 9223372036854775807 is
// read, one more is not. The same holds at the negative end, whose magnitude is one larger than
// the positive one. Leading zeros and a single sign are accepted; fractions, exponents and
// hexadecimal are not. The last literal is split because 1 would otherwise be read as part of the
// \x28 escape.
INSTANTIATE_TEST_SUITE_P(Rows, ParseInteger,
                         testing::Values(ParseIntegerRow{"Zero", u"0"_s, 0},
                                         ParseIntegerRow{"LeadingZeros", u"00012"_s, 12},
                                         ParseIntegerRow{"Plus", u"+5"_s, 5}, ParseIntegerRow{"MinusZero", u"-0"_s, 0},
                                         ParseIntegerRow{"Largest", u"9223372036854775807"_s, int64Max},
                                         ParseIntegerRow{"Smallest", u"-9223372036854775808"_s, int64Min},
                                         ParseIntegerRow{"OneAboveLargest", u"9223372036854775808"_s, std::nullopt},
                                         ParseIntegerRow{"OneBelowSmallest", u"-9223372036854775809"_s, std::nullopt},
                                         ParseIntegerRow{"Fraction", u"1.0"_s, std::nullopt},
                                         ParseIntegerRow{"Exponent", u"1e3"_s, std::nullopt},
                                         ParseIntegerRow{"LeadingBlank", u" 1"_s, std::nullopt},
                                         ParseIntegerRow{"TrailingBlank", u"1 "_s, std::nullopt},
                                         ParseIntegerRow{"Empty", QString(), std::nullopt},
                                         ParseIntegerRow{"SignOnly", u"+"_s, std::nullopt},
                                         ParseIntegerRow{"TwoSigns", u"--1"_s, std::nullopt},
                                         ParseIntegerRow{"Hexadecimal", u"0x10"_s, std::nullopt},
                                         ParseIntegerRow{"DigitsOfAnotherScript", u"\u0661\u0662"_s, std::nullopt},
                                         ParseIntegerRow{"VeryLong", QString(100000, u'9'), std::nullopt},
                                         ParseIntegerRow{"LoneSurrogate", u"1\xdc00"_s, std::nullopt},
                                         ParseIntegerRow{"InvalidUtf8",
                                                         QString::fromUtf8("\xc3\x28"
                                                                           "1"),
                                                         std::nullopt}),
                         rowName<ParseIntegerRow>);

// The fixed-width digit fields of dates take bare ASCII digits only.
TEST(Digits, ReadsBareAsciiDigitRuns)
{
    // The limit is on length, not value: 1234567890 would fit a 32-bit int but has ten digits.
    // Nine digits reach 999999999 at most, which fits. Leading zeros are allowed, signs are not.
    const struct
    {
        QString text;
        std::optional<int> expected;
    } cases[] = {
        {u"7"_s, 7},
        {u"007"_s, 7},
        {u"2026"_s, 2026},
        {u"999999999"_s, 999999999},
        {u"1234567890"_s, std::nullopt}, // ten digits could overflow
        {QString(), std::nullopt},
        {u"+1"_s, std::nullopt},
        {u"-1"_s, std::nullopt},
        {u"1 "_s, std::nullopt},
        {u"1a"_s, std::nullopt},
        {u"\u0661\u0662"_s, std::nullopt},
    };
    // All cases share one test, so the text is added to the message to tell which one failed.
    for (const auto &c : cases)
        EXPECT_EQ(NumberText::digits(c.text), c.expected) << qPrintable(c.text);
}

struct GroupedRow
{
    const char *name;
    double value;
    // Bounds on the digits after the point: 5 with a minimum of 2 is padded to 5.00, while 999
    // with 0 to 2 gets no fraction at all.
    int minDigits, maxDigits;
    QString expected;
};

void PrintTo(const GroupedRow &row, std::ostream *os)
{
    *os << row.name;
}

class IndianGrouped : public testing::TestWithParam<GroupedRow>
{
};

TEST_P(IndianGrouped, GroupsByLakhAndCrore)
{
    const GroupedRow &row = GetParam();
    EXPECT_EQ(NumberText::indianGrouped(row.value, row.minDigits, row.maxDigits), row.expected);
}

// The last three digits form one group and those before them go in pairs, so 12345678.9 becomes
// 1,23,45,678.9. The minus sign stands outside the grouping, and 0.125 is a tie that goes to the
// even 0.12.
INSTANTIATE_TEST_SUITE_P(Rows, IndianGrouped,
                         testing::Values(GroupedRow{"Crore", 12345678.9, 1, 1, u"1,23,45,678.9"_s},
                                         GroupedRow{"Thousand", 1000, 0, 0, u"1,000"_s},
                                         GroupedRow{"Small", 999, 0, 2, u"999"_s},
                                         GroupedRow{"HalfToEven", 0.125, 2, 2, u"0.12"_s},
                                         GroupedRow{"MinimumDigitsPad", 5, 2, 2, u"5.00"_s},
                                         GroupedRow{"Negative", -1234567, 0, 0, u"-12,34,567"_s}),
                         rowName<GroupedRow>);

// QCoreApplication takes the C library's locale from the environment; a
// German one writes "1,5" through printf and reads "1.5" as 1.
class GermanLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        // A null locale only asks for the current one. The answer is copied into a string because
        // the next setlocale call may overwrite the buffer it points to.
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    }
    void TearDown() override
    {
        // The locale belongs to the process, so later tests would inherit the German one. This
        // also runs after a skip in SetUp, when m_saved is already filled.
        std::setlocale(LC_ALL, m_saved.c_str());
    }

private:
    std::string m_saved;
};

TEST_F(GermanLocale, NumbersStayInPointNotation)
{
    EXPECT_EQ(NumberText::fixed(1.5, 1), u"1.5"_s);
    EXPECT_EQ(NumberText::shortest(1234.5), u"1234.5"_s);
    EXPECT_EQ(NumberText::parseDouble(u"1.5"), 1.5);
    // German notation must not be accepted just because the C library would now read it.
    EXPECT_EQ(NumberText::parseDouble(u"1,5"), std::nullopt);
    EXPECT_EQ(NumberText::parseDouble(u"1e400"), inf);
    // The comma is the group separator here and the point still marks the fraction.
    EXPECT_EQ(NumberText::indianGrouped(1234.5, 1, 1), u"1,234.5"_s);
}

} // namespace
