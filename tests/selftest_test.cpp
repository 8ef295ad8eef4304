/*
 * Checks the exact text and the counts a SelfTest produces, by pointing its output at a list. Each
 * report test gives a SelfTest the sink of a Lines collector, makes its checks and then looks at
 * the collected lines, mostly through sameLines, which compares by position. Passed checks should
 * leave no line, so an empty list means something only together with the pass count. The last test
 * stands apart and pins the fixed date.
 */
#include "app/selftest.h"
#include "models/ipodetail.h"
#include "models/iposummary.h"
#include "models/updatemanifest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Collects what the self-test prints.
struct Lines
{
    QStringList lines;
    // The returned function holds a bare pointer to this object, so a Lines must outlive the
    // SelfTest it feeds. That is why the tests declare it first.
    Console::LineSink sink()
    {
        return [this](const QString &line) { lines.append(line); };
    }
};

// A readable diff of two sets of lines.
::testing::AssertionResult sameLines(const QStringList &got, const QStringList &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // Runs to the longer length so that a missing or surplus line shows too: with two lines got
    // and three wanted, row 2 reads "(none)" against the wanted text.
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString g = i < got.size() ? got[i] : u"(none)"_qs;
        const QString w = i < want.size() ? want[i] : u"(none)"_qs;
        failure << (g == w ? "   " : " ≠ ") << "line " << i << "\n      got:  " << g.toStdString()
                << "\n      want: " << w.toStdString() << "\n";
    }
    return failure;
}

} // namespace

TEST(SelfTestReport, PassedChecksPrintNothingFailedOnesOneLine)
{
    Lines out;
    SelfTest t(out.sink());
    int detailsMade = 0;
    t.check(u"passes"_qs, true, [&] {
        ++detailsMade;
        return u"never shown"_qs;
    });
    t.check(u"fails without detail"_qs, false);
    // An empty detail must print like no detail at all, with no arrow left dangling. This function
    // leaves the counter alone, so the count of 1 below comes from the last check.
    t.check(u"fails with an empty detail"_qs, false, [] { return QString(); });
    t.check(u"fails with detail"_qs, false, [&] {
        ++detailsMade;
        return u"3 differ"_qs;
    });
    EXPECT_TRUE(sameLines(out.lines, {u"FAIL  fails without detail"_qs, u"FAIL  fails with an empty detail"_qs,
                                      u"FAIL  fails with detail  \u2192  3 differ"_qs}));
    EXPECT_EQ(detailsMade, 1) << "a detail is made only for a failed check";
    EXPECT_EQ(t.passes(), 1);
    EXPECT_EQ(t.failures(), 3);
}

// The renderings of values in the details of failed equality checks.
TEST(SelfTestReport, RenderingsOfValues)
{
    Lines out;
    SelfTest t(out.sink());
    using OptText = std::optional<QString>;
    using OptInt = std::optional<qint64>;
    using OptStatus = std::optional<IPOLifecycle>;
    const double inf = std::numeric_limits<double>::infinity();

    // Every pair here is unequal, since only a failed check prints its values. An absent optional
    // reads nil; a present one is wrapped in Optional(), with text inside it quoted.
    t.equal(u"optional text"_qs, OptText(), OptText(u"₹1.25"_qs));
    t.equal(u"numbers"_qs, 34.0, 1e30);
    // The two values sit on either side of the change to exponent form: 0.0001 stays plain,
    // -0.00001 becomes -1e-05.
    t.equal(u"small and negative numbers"_qs, 0.0001, -0.00001);
    t.equal(u"fractions"_qs, 1.25, 0.1);
    t.equal(u"infinities"_qs, inf, -inf);
    // NaN equals nothing, itself included, so this fails whatever number is wanted.
    t.equal(u"not a number"_qs, std::nan(""), 0.0);
    // The casts pick the integer rendering, 24; a double would keep its fraction, as 34.0 does
    // above.
    t.equal(u"whole numbers"_qs, qint64(24), qint64(-25));
    t.equal(u"optional whole numbers"_qs, OptInt(86), OptInt(87));
    // Bare text is printed raw, so its own quotes appear unescaped; inside an optional, text is
    // quoted and escaped.
    t.equal(u"plain texts"_qs, u"got \"it\""_qs, u"₹1,251.64 Cr"_qs);
    t.equal(u"truth values"_qs, true, false);
    t.equal(u"enumeration"_qs, IPOBoard::mainboard, IPOBoard::sme);
    // Wrapping changes the form: a bare enumeration value prints just its case name, one in an
    // optional its full type name.
    t.equal(u"optional enumeration"_qs, OptStatus(IPOLifecycle::upcoming), OptStatus(IPOLifecycle::open));
    t.equal(u"absent enumeration"_qs, OptStatus(), OptStatus(IPOLifecycle::open));
    t.equal(u"lists of texts"_qs, QList<QString>{}, QList<QString>{u"XYZ|2026-07-22"_qs, u"ABC|2026-10-12"_qs});
    t.equal(u"lists of optional numbers"_qs, QList<std::optional<double>>{47.93, std::nullopt},
            QList<std::optional<double>>{47.93, 132.22});
    t.equal(u"lists of optional whole numbers"_qs, QList<OptInt>{87, 87, std::nullopt, std::nullopt},
            QList<OptInt>{87, std::nullopt, std::nullopt, std::nullopt});
    t.equal(u"lists of optional statuses"_qs, QList<OptStatus>{IPOLifecycle::closed, std::nullopt},
            QList<OptStatus>{IPOLifecycle::closed, IPOLifecycle::listed});
    // QSet has no fixed iteration order, so the rendering must settle one for this line to be
    // repeatable: B and A go in, A and B are expected.
    t.equal(u"sets"_qs, QSet<QString>{u"B"_qs, u"A"_qs}, QSet<QString>{});
    // The g after the NUL shows that the text isn't cut there; _qs takes the literal's length and
    // doesn't look for a terminator. é, ₹ and the dash must come out unescaped.
    t.equal(u"escapes inside"_qs, OptText(u"a\"b\\c'd\ne\tf\r\u0001\u0000g"_qs), OptText(u"é ₹ \u2014"_qs));

    IPOGMPDay day;
    day.date = u"22 Nov"_qs;
    day.gmp = 12;
    day.gmpText = u"₹12"_qs;
    day.isoDay = u"2026-11-22"_qs;
    t.equal(u"optional record"_qs, std::optional<IPOGMPDay>(day), std::optional<IPOGMPDay>());
    // Outside an optional or a list, the record's name has no Tallyport prefix, unlike in the next
    // check.
    t.equal(u"record"_qs, IPOGrowth{u"Revenue"_qs, 24}, IPOGrowth{u"Profit"_qs, -11});
    t.equal(u"optional list of records"_qs, std::optional<QList<IPOGrowth>>(QList<IPOGrowth>{{u"Revenue"_qs, 24}}),
            std::optional<QList<IPOGrowth>>());
    t.equal(u"nested type name"_qs,
            std::optional(UpdateManifest::Entry{8, u"1.2.0"_qs, u"x.zip"_qs, u"ab"_qs, 123, std::nullopt, u"n"_qs}),
            std::optional<UpdateManifest::Entry>());

    const QString arrow = u"  \u2192  "_qs;
    // Keep the order of the calls above, since lines are compared by position; a new check needs
    // its line at the matching place.
    const QStringList want{
        u"FAIL  optional text"_qs + arrow + u"got nil, want Optional(\"₹1.25\")"_qs,
        u"FAIL  numbers"_qs + arrow + u"got 34.0, want 1e+30"_qs,
        u"FAIL  small and negative numbers"_qs + arrow + u"got 0.0001, want -1e-05"_qs,
        u"FAIL  fractions"_qs + arrow + u"got 1.25, want 0.1"_qs,
        u"FAIL  infinities"_qs + arrow + u"got inf, want -inf"_qs,
        u"FAIL  not a number"_qs + arrow + u"got nan, want 0.0"_qs,
        u"FAIL  whole numbers"_qs + arrow + u"got 24, want -25"_qs,
        u"FAIL  optional whole numbers"_qs + arrow + u"got Optional(86), want Optional(87)"_qs,
        u"FAIL  plain texts"_qs + arrow + u"got got \"it\", want ₹1,251.64 Cr"_qs,
        u"FAIL  truth values"_qs + arrow + u"got true, want false"_qs,
        u"FAIL  enumeration"_qs + arrow + u"got mainboard, want sme"_qs,
        u"FAIL  optional enumeration"_qs + arrow
            + u"got Optional(Tallyport.IPOLifecycle.upcoming), want Optional(Tallyport.IPOLifecycle.open)"_qs,
        u"FAIL  absent enumeration"_qs + arrow + u"got nil, want Optional(Tallyport.IPOLifecycle.open)"_qs,
        u"FAIL  lists of texts"_qs + arrow + u"got [], want [\"XYZ|2026-07-22\", \"ABC|2026-10-12\"]"_qs,
        u"FAIL  lists of optional numbers"_qs + arrow
            + u"got [Optional(47.93), nil], want [Optional(47.93), Optional(132.22)]"_qs,
        u"FAIL  lists of optional whole numbers"_qs + arrow
            + u"got [Optional(87), Optional(87), nil, nil], want [Optional(87), nil, nil, nil]"_qs,
        u"FAIL  lists of optional statuses"_qs + arrow
            + u"got [Optional(Tallyport.IPOLifecycle.closed), nil], want [Optional(Tallyport.IPOLifecycle.closed), "
              u"Optional(Tallyport.IPOLifecycle.listed)]"_qs,
        u"FAIL  sets"_qs + arrow + u"got [\"A\", \"B\"], want []"_qs,
        u"FAIL  escapes inside"_qs + arrow
            + u"got Optional(\"a\\\"b\\\\c\\'d\\ne\\tf\\r\\u{1}\\0g\"), want Optional(\"é ₹ \u2014\")"_qs,
        u"FAIL  optional record"_qs + arrow
            + u"got Optional(Tallyport.IPOGMPDay(date: \"22 Nov\", gmp: Optional(12.0), gmpText: \"₹12\", "
              u"subscriptionText: nil, estimatedListingText: nil, estProfitText: nil, lastUpdated: nil, "
              u"isLatest: false, badge: nil, isoDay: Optional(\"2026-11-22\"))), want nil"_qs,
        u"FAIL  record"_qs + arrow
            + u"got IPOGrowth(label: \"Revenue\", percent: 24), want IPOGrowth(label: \"Profit\", percent: -11)"_qs,
        u"FAIL  optional list of records"_qs + arrow
            + u"got Optional([Tallyport.IPOGrowth(label: \"Revenue\", percent: 24)]), want nil"_qs,
        u"FAIL  nested type name"_qs + arrow
            + u"got Optional(Tallyport.UpdateManifest.Entry(build: 8, version: \"1.2.0\", url: \"x.zip\", "
              u"sha256: \"ab\", size: 123, minOS: nil, notes: Optional(\"n\"))), want nil"_qs,
    };
    EXPECT_TRUE(sameLines(out.lines, want));
    EXPECT_EQ(t.failures(), want.size());
    EXPECT_EQ(t.passes(), 0);
}

TEST(SelfTestReport, EqualValuesPass)
{
    Lines out;
    SelfTest t(out.sink());
    t.equal(u"optional"_qs, std::optional<QString>(u"₹1.25"_qs), std::optional<QString>(u"₹1.25"_qs));
    t.equal(u"sets in any order"_qs, QSet<QString>{u"A"_qs, u"B"_qs}, QSet<QString>{u"B"_qs, u"A"_qs});
    // Two absent values count as equal, so nil against nil passes.
    t.equal(u"absent"_qs, std::optional<qint64>(), std::optional<qint64>());
    EXPECT_TRUE(out.lines.isEmpty());
    EXPECT_EQ(t.passes(), 3);
}

// India is five and a half hours ahead of UTC, so 05:30 UTC is 11:00 there.
TEST(SelfTestReport, FixedTodayIsElevenInTheMorningInIndia)
{
    // 2026-12-01 05:30:00 UTC.
    EXPECT_EQ(SelfTest::fixedToday(), Date::fromUnixSeconds(1796103000));
}
