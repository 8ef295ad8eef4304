/*
 * Checks the self-test on three levels: the lines and counters of a SelfTest object, a whole
 * SelfTest::run over a fixtures folder, and the built program started with --selftest. The
 * in-process tests pass a sink that gathers the printed lines in a Lines object, then compare them
 * with the exact expected text and look at the counters or the returned value. Folder tests work
 * on temporary copies with some fixtures left out, replaced or made unreadable, so the project's
 * own files stay as they are. The expected totals hang together: a full run has 129 checks, and
 * the smaller totals are what remains when a group or chain ends early. Adding or removing a check
 * in the self-test therefore means changing the totals in several tests here.
 */
#include "app/selftest.h"
#include "platform/localfile.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"
#include "support/appprocess.h"
#include "update/updatemanifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Collects what the self-test prints.
struct Lines
{
    QStringList lines;
    // The returned function holds a pointer to this object, so the Lines must stay in place and
    // outlive the SelfTest that prints to it. The tests declare it before the SelfTest for that
    // reason.
    Console::LineSink sink()
    {
        return [this](const QString &line) { lines.append(line); };
    }
};

// A readable diff of two sets of lines.
::testing::AssertionResult sameLines(const QStringList &got, const QStringList &want)
{
    // Order counts as well as content, because the two lists are compared position by position.
    if (got == want)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // Runs to the end of the longer list, so surplus and absent lines both appear in the message;
    // the shorter side shows "(none)" there.
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString g = i < got.size() ? got[i] : u"(none)"_s;
        const QString w = i < want.size() ? want[i] : u"(none)"_s;
        // Equal lines are listed too, without the mark, so that a difference can be read in its
        // context.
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
    // Counts how often a detail function is called. The passing check and the last failing one
    // both raise it, so a final value of 1 proves that the passing check never called its
    // function.
    int detailsMade = 0;
    t.check(u"passes"_s, true, [&] {
        ++detailsMade;
        return u"never shown"_s;
    });
    t.check(u"fails without detail"_s, false);
    // An empty detail must give the same line as no detail at all, with no arrow after the name.
    t.check(u"fails with an empty detail"_s, false, [] { return QString(); });
    t.check(u"fails with detail"_s, false, [&] {
        ++detailsMade;
        return u"3 differ"_s;
    });
    EXPECT_TRUE(sameLines(out.lines, {u"FAIL  fails without detail"_s, u"FAIL  fails with an empty detail"_s,
                                      u"FAIL  fails with detail  \u2192  3 differ"_s}));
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

    // The two values of each pair below differ, so each call must fail and print one line. That is
    // what makes the number of failures equal to the number of expected lines at the end.
    t.equal(u"optional text"_s, OptText(), OptText(u"₹1.25"_s));
    t.equal(u"numbers"_s, 34.0, 1e30);
    // These two sit on either side of the change of notation: 0.0001 is still written out, while
    // -0.00001 becomes -1e-05. Above, 34.0 keeps its ".0" and 1e30 is printed as 1e+30.
    t.equal(u"small and negative numbers"_s, 0.0001, -0.00001);
    t.equal(u"fractions"_s, 1.25, 0.1);
    t.equal(u"infinities"_s, inf, -inf);
    // NaN equals no number, so this fails whatever stands on the other side; the point is that it
    // prints as "nan".
    t.equal(u"not a number"_s, std::nan(""), 0.0);
    t.equal(u"whole numbers"_s, qint64(24), qint64(-25));
    t.equal(u"optional whole numbers"_s, OptInt(86), OptInt(87));
    // A text on its own is printed bare, with its quotes untouched. Inside an optional, a list or
    // a record it is put in quotes and escaped.
    t.equal(u"plain texts"_s, u"got \"it\""_s, u"₹1,251.64 Cr"_s);
    t.equal(u"truth values"_s, true, false);
    // An enumeration value on its own prints just its name. Within an optional, as in the next
    // call, it carries the full type name in front.
    t.equal(u"enumeration"_s, IPOBoard::mainboard, IPOBoard::sme);
    t.equal(u"optional enumeration"_s, OptStatus(IPOLifecycle::upcoming), OptStatus(IPOLifecycle::open));
    t.equal(u"absent enumeration"_s, OptStatus(), OptStatus(IPOLifecycle::open));
    t.equal(u"lists of texts"_s, QList<QString>{}, QList<QString>{u"XYZ|2026-07-22"_s, u"ABC|2026-10-12"_s});
    t.equal(u"lists of optional numbers"_s, QList<std::optional<double>>{47.93, std::nullopt},
            QList<std::optional<double>>{47.93, 132.22});
    t.equal(u"lists of optional whole numbers"_s, QList<OptInt>{87, 87, std::nullopt, std::nullopt},
            QList<OptInt>{87, std::nullopt, std::nullopt, std::nullopt});
    t.equal(u"lists of optional statuses"_s, QList<OptStatus>{IPOLifecycle::closed, std::nullopt},
            QList<OptStatus>{IPOLifecycle::closed, IPOLifecycle::listed});
    // A QSet has no fixed order, so the printed elements have to be sorted for the line to be the
    // same in each run: B and A print as ["A", "B"].
    t.equal(u"sets"_s, QSet<QString>{u"B"_s, u"A"_s}, QSet<QString>{});
    t.equal(u"escapes inside"_s, OptText(u"a\"b\\c'd\ne\tf\r\u0001\u0000g"_s), OptText(u"é ₹ \u2014"_s));

    // The members not set here show how a record prints its defaults: absent optionals as nil and
    // isLatest as false. The whole number 12 comes out as Optional(12.0) because gmp is printed as
    // a fraction.
    IPOGMPDay day;
    day.date = u"22 Nov"_s;
    day.gmp = 12;
    day.gmpText = u"₹12"_s;
    day.isoDay = u"2026-11-22"_s;
    t.equal(u"optional record"_s, std::optional<IPOGMPDay>(day), std::optional<IPOGMPDay>());
    // A record on its own is printed without the "Tallyport." prefix that it gets inside an
    // optional or a list.
    t.equal(u"record"_s, IPOGrowth{u"Revenue"_s, 24}, IPOGrowth{u"Profit"_s, -11});
    t.equal(u"optional list of records"_s, std::optional<QList<IPOGrowth>>(QList<IPOGrowth>{{u"Revenue"_s, 24}}),
            std::optional<QList<IPOGrowth>>());
    t.equal(u"nested type name"_s,
            std::optional(UpdateManifest::Entry{8, u"1.2.0"_s, u"x.zip"_s, u"ab"_s, 123, std::nullopt, u"n"_s}),
            std::optional<UpdateManifest::Entry>());

    const QString arrow = u"  \u2192  "_s;
    // Lines stand in the order of the calls above. A new call needs its line at the same position
    // here.
    const QStringList want{
        u"FAIL  optional text"_s + arrow + u"got nil, want Optional(\"₹1.25\")"_s,
        u"FAIL  numbers"_s + arrow + u"got 34.0, want 1e+30"_s,
        u"FAIL  small and negative numbers"_s + arrow + u"got 0.0001, want -1e-05"_s,
        u"FAIL  fractions"_s + arrow + u"got 1.25, want 0.1"_s,
        u"FAIL  infinities"_s + arrow + u"got inf, want -inf"_s,
        u"FAIL  not a number"_s + arrow + u"got nan, want 0.0"_s,
        u"FAIL  whole numbers"_s + arrow + u"got 24, want -25"_s,
        u"FAIL  optional whole numbers"_s + arrow + u"got Optional(86), want Optional(87)"_s,
        u"FAIL  plain texts"_s + arrow + u"got got \"it\", want ₹1,251.64 Cr"_s,
        u"FAIL  truth values"_s + arrow + u"got true, want false"_s,
        u"FAIL  enumeration"_s + arrow + u"got mainboard, want sme"_s,
        u"FAIL  optional enumeration"_s + arrow
            + u"got Optional(Tallyport.IPOLifecycle.upcoming), want Optional(Tallyport.IPOLifecycle.open)"_s,
        u"FAIL  absent enumeration"_s + arrow + u"got nil, want Optional(Tallyport.IPOLifecycle.open)"_s,
        u"FAIL  lists of texts"_s + arrow + u"got [], want [\"XYZ|2026-07-22\", \"ABC|2026-10-12\"]"_s,
        u"FAIL  lists of optional numbers"_s + arrow
            + u"got [Optional(47.93), nil], want [Optional(47.93), Optional(132.22)]"_s,
        u"FAIL  lists of optional whole numbers"_s + arrow
            + u"got [Optional(87), Optional(87), nil, nil], want [Optional(87), nil, nil, nil]"_s,
        u"FAIL  lists of optional statuses"_s + arrow
            + u"got [Optional(Tallyport.IPOLifecycle.closed), nil], want [Optional(Tallyport.IPOLifecycle.closed), "
              u"Optional(Tallyport.IPOLifecycle.listed)]"_s,
        u"FAIL  sets"_s + arrow + u"got [\"A\", \"B\"], want []"_s,
        u"FAIL  escapes inside"_s + arrow
            + u"got Optional(\"a\\\"b\\\\c\\'d\\ne\\tf\\r\\u{1}\\0g\"), want Optional(\"é ₹ \u2014\")"_s,
        u"FAIL  optional record"_s + arrow
            + u"got Optional(Tallyport.IPOGMPDay(date: \"22 Nov\", gmp: Optional(12.0), gmpText: \"₹12\", "
              u"subscriptionText: nil, estimatedListingText: nil, estProfitText: nil, lastUpdated: nil, "
              u"isLatest: false, badge: nil, isoDay: Optional(\"2026-11-22\"))), want nil"_s,
        u"FAIL  record"_s + arrow
            + u"got IPOGrowth(label: \"Revenue\", percent: 24), want IPOGrowth(label: \"Profit\", percent: -11)"_s,
        u"FAIL  optional list of records"_s + arrow
            + u"got Optional([Tallyport.IPOGrowth(label: \"Revenue\", percent: 24)]), want nil"_s,
        u"FAIL  nested type name"_s + arrow
            + u"got Optional(Tallyport.UpdateManifest.Entry(build: 8, version: \"1.2.0\", url: \"x.zip\", "
              u"sha256: \"ab\", size: 123, minOS: nil, notes: Optional(\"n\"))), want nil"_s,
    };
    EXPECT_TRUE(sameLines(out.lines, want));
    EXPECT_EQ(t.failures(), want.size());
    EXPECT_EQ(t.passes(), 0);
}

TEST(SelfTestReport, EqualValuesPass)
{
    Lines out;
    SelfTest t(out.sink());
    t.equal(u"optional"_s, std::optional<QString>(u"₹1.25"_s), std::optional<QString>(u"₹1.25"_s));
    // Built in opposite orders on purpose: equality of sets must not depend on the order of
    // insertion.
    t.equal(u"sets in any order"_s, QSet<QString>{u"A"_s, u"B"_s}, QSet<QString>{u"B"_s, u"A"_s});
    // Two absent values count as equal, so this is a pass and not a failed comparison.
    t.equal(u"absent"_s, std::optional<qint64>(), std::optional<qint64>());
    EXPECT_TRUE(out.lines.isEmpty());
    EXPECT_EQ(t.passes(), 3);
}

// India is 5 hours 30 minutes ahead of UTC, so 11:00 there is 05:30 UTC. In seconds, the UTC day
// begins at 1796083200, and adding 19800 gives 1796103000.
TEST(SelfTestReport, FixedTodayIsElevenInTheMorningInIndia)
{
    // 2026-12-01 05:30:00 UTC.
    EXPECT_EQ(SelfTest::fixedToday(), Date::fromUnixSeconds(1796103000));
}

// ---------------------------------------------------------------------------
// The whole run over a fixtures folder.

namespace {

// The files that fixturesWithout copies. A fixture that the self-test reads but that is not named
// here would be missing from each temporary folder and would change the totals expected below.
const QStringList fixtureNames{
    u"board_meeting_cases.json"_s,
    u"detail_3136_mainboard.json"_s,
    u"detail_2978_sme.json"_s,
    u"gmp_report_331.json"_s,
    u"list_82_mainboard.json"_s,
    u"list_82_sme.json"_s,
    u"list_82_mainboard_year2027_empty.json"_s,
    u"sub_21_mainboard.json"_s,
    u"gmp_detail_1810.json"_s,
    u"gmp_detail_1818_listed.json"_s,
};

// A folder with copies of the project's fixtures, less the ones named.
std::unique_ptr<QTemporaryDir> fixturesWithout(const QStringList &left)
{
    // The folder is deleted together with this object, so a caller must keep the returned pointer
    // until its run has ended.
    auto dir = std::make_unique<QTemporaryDir>();
    for (const QString &name : fixtureNames)
        if (!left.contains(name))
            QFile::copy(QStringLiteral(ORVANE_FIXTURES_DIR "/") + name, dir->filePath(name));
    return dir;
}

QString testData(const char *name)
{
    // The macro must expand to a string literal, since it is joined to the next literal at compile
    // time.
    return QStringLiteral(ORVANE_TEST_DATA_DIR "/selftest/") + QString::fromUtf8(name);
}

} // namespace

TEST(SelfTestRun, EveryFixturePasses)
{
    Lines out;
    EXPECT_TRUE(SelfTest::run(QStringLiteral(ORVANE_FIXTURES_DIR), {}, out.sink()));
    // The exact total matters as much as the zero: a group that was silently skipped would still
    // report no failure, but would lower the 129.
    EXPECT_TRUE(sameLines(out.lines, {u"129 checks passed, 0 failed"_s}));
}

TEST(SelfTestRun, EmptyFolderReportsTheFiveChainHeads)
{
    QTemporaryDir empty;
    Lines out;
    EXPECT_FALSE(SelfTest::run(empty.path(), {}, out.sink()));
    // Half of the ten fixtures are named here. The others are read later in a chain whose earlier
    // file is already missing, so they are not reported. The 31 passes are the checks that need no
    // fixture.
    EXPECT_TRUE(sameLines(out.lines, {
                                         u"FAIL  missing fixture board_meeting_cases.json"_s,
                                         u"FAIL  missing fixture detail_3136_mainboard.json"_s,
                                         u"FAIL  missing fixture detail_2978_sme.json"_s,
                                         u"FAIL  missing fixture gmp_report_331.json"_s,
                                         u"FAIL  missing fixture gmp_detail_1810.json"_s,
                                         u"31 checks passed, 5 failed"_s,
                                     }));
}

TEST(SelfTestRun, MissingFileEndsItsChainOnly)
{
    struct Case
    {
        // Names of the fixtures that are not copied into the folder.
        QStringList left;
        // The whole output of the run, the line with the totals included.
        QStringList want;
    };
    // The difference from 129 is what each chain loses: 129 - 104 = 25 checks without the SME list
    // or the sub_21 file, and 129 - 112 = 17 without either of the gmp_detail files. The last row
    // leaves out files of two separate chains, so both are reported and 129 - 66 = 63 checks are
    // lost.
    const QList<Case> cases{
        {{u"list_82_sme.json"_s}, {u"FAIL  missing fixture list_82_sme.json"_s, u"104 checks passed, 1 failed"_s}},
        {{u"sub_21_mainboard.json"_s},
         {u"FAIL  missing fixture sub_21_mainboard.json"_s, u"104 checks passed, 1 failed"_s}},
        {{u"gmp_detail_1810.json"_s},
         {u"FAIL  missing fixture gmp_detail_1810.json"_s, u"112 checks passed, 1 failed"_s}},
        {{u"gmp_detail_1818_listed.json"_s},
         {u"FAIL  missing fixture gmp_detail_1818_listed.json"_s, u"112 checks passed, 1 failed"_s}},
        {{u"detail_3136_mainboard.json"_s, u"list_82_mainboard.json"_s},
         {u"FAIL  missing fixture detail_3136_mainboard.json"_s, u"FAIL  missing fixture list_82_mainboard.json"_s,
          u"66 checks passed, 2 failed"_s}},
    };
    for (const Case &c : cases) {
        const auto dir = fixturesWithout(c.left);
        Lines out;
        EXPECT_FALSE(SelfTest::run(dir->path(), {}, out.sink()));
        EXPECT_TRUE(sameLines(out.lines, c.want)) << c.left.join(u',').toStdString();
    }
}

TEST(SelfTestRun, AFolderOrAPipeInPlaceOfAFixtureIsMissing)
{
    const QString name = u"board_meeting_cases.json"_s;
    // Each function puts something at the fixture's path that exists but is no regular file, and
    // returns whether that worked. Opening a pipe without a writer would block, and /dev/zero has
    // no end, so a reader that did not look at the kind of file first would hang here.
    const std::pair<const char *, std::function<bool(const QString &)>> cases[] = {
        {"a folder", [](const QString &path) { return QDir().mkdir(path); }},
        {"a pipe no one writes to",
         [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to an endless device", [](const QString &path) { return QFile::link(u"/dev/zero"_s, path); }},
    };
    for (const auto &[what, plant] : cases) {
        // The real fixture is left out because the three functions need a name that is still free.
        const auto dir = fixturesWithout({name});
        ASSERT_TRUE(plant(dir->filePath(name))) << what;
        Lines out;
        EXPECT_FALSE(SelfTest::run(dir->path(), {}, out.sink()));
        // The board meeting group holds seven checks, hence 129 - 7 = 122. The other groups run on
        // as usual.
        EXPECT_TRUE(sameLines(out.lines,
                              {u"FAIL  missing fixture board_meeting_cases.json"_s, u"122 checks passed, 1 failed"_s}))
            << what;
    }
}

TEST(SelfTestRun, UnparsableFixturesFailTheirGroupOnce)
{
    const auto dir = fixturesWithout({u"detail_2978_sme.json"_s, u"list_82_sme.json"_s, u"board_meeting_cases.json"_s});
    for (const QString &name : {u"detail_2978_sme.json"_s, u"list_82_sme.json"_s, u"board_meeting_cases.json"_s}) {
        QFile f(dir->filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file object goes out of scope at the end of each round, which closes it, so the
        // bytes are written before the run reads them.
        f.write("<html>");
    }
    Lines out;
    EXPECT_FALSE(SelfTest::run(dir->path(), {}, out.sink()));
    // The files are present, so the lines name the check that could not parse them and not a
    // missing fixture. They follow the order of the groups, not that of the loop above. The rest
    // of each group is dropped: 129 - 43 = 86 checks still pass.
    EXPECT_TRUE(sameLines(out.lines, {u"FAIL  board meeting cases readable"_s, u"FAIL  SME detail parses"_s,
                                      u"FAIL  list fixtures parse"_s, u"86 checks passed, 3 failed"_s}));
}

// Saved event-calendar replies are explored after every group and before the
// last line; they add no check.
TEST(SelfTestRun, ExtraFilesAreExploredInOrder)
{
    QTemporaryDir empty;
    // A second folder, so that the things planted for exploring do not lie in the fixtures folder
    // of the run.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir(u"adir"_s));
    const QString pipe = other.filePath(u"pipe.json"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A copy of the sample under a name whose bytes are not UTF-8.
    const QByteArray rawName = QFile::encodeName(other.path()) + "/events-\xff.json";
    // Copied under a plain name first, because QFile takes a QString. The system's rename then
    // sets the raw bytes, among them 0xFF, which never occurs in valid UTF-8.
    ASSERT_TRUE(QFile::copy(testData("events_sample.json"), other.filePath(u"sample"_s)));
    ASSERT_EQ(::rename(QFile::encodeName(other.filePath(u"sample"_s)).constData(), rawName.constData()), 0);

    Lines out;
    // The result is false because of the five missing fixtures. Files that cannot be explored get
    // a line of their own but do not raise the number of failures, which stays at 5.
    EXPECT_FALSE(
        SelfTest::run(empty.path(),
                      {testData("events_sample.json"), testData("events_number_date.json"),
                       testData("events_not_array.json"), testData("no_such_file.json"), testData("events_empty.json"),
                       other.filePath(u"adir/"_s), pipe, u"/dev/zero"_s, LocalFile::decodeName(rawName)},
                      out.sink()));
    // Five missing fixtures, nine explored files and the totals make 15 lines. Checked first
    // because the comparison below skips the five lines at the start.
    ASSERT_EQ(out.lines.size(), 15);
    // Shared by the two copies of the sample. The one with the raw name gives the same figures
    // only if the decoded name leads back to the same bytes on disk.
    const QString sample = u": 9 rows, 5 results, 1 moved away, companies by period [\"202609: 2\", \"202606: 1\"]"_s;
    EXPECT_TRUE(
        sameLines(out.lines.mid(5), {
                                        u"events_sample.json"_s + sample,
                                        u"could not read events_number_date.json"_s,
                                        u"could not read events_not_array.json"_s,
                                        u"could not read no_such_file.json"_s,
                                        u"events_empty.json: 0 rows, 0 results, 0 moved away, companies by period []"_s,
                                        u"could not read adir"_s,
                                        u"could not read pipe.json"_s,
                                        u"could not read zero"_s,
                                        LocalFile::decodeName("events-\xff.json") + sample,
                                        u"31 checks passed, 5 failed"_s,
                                    }));
}

TEST(SelfTestRun, ExploreShowsTheFourLargestPeriods)
{
    // Five periods with 5, 4, 3, 2 and 1 companies; each company meets on two
    // days, and counts once in its period.
    const std::pair<const char *, int> periods[]{
        {"31.03.2025", 5}, {"30.06.2025", 4}, {"30.09.2025", 3}, {"31.12.2025", 2}, {"31.03.2024", 1}};
    QJsonArray rows;
    // Runs on across the periods, so each company has a symbol of its own, S0 to S14. Starting
    // again at zero would put the same symbols into several periods.
    int serial = 0;
    for (const auto &[end, companies] : periods) {
        for (int i = 0; i < companies; ++i, ++serial) {
            // Two rows for each of the 15 companies make the 30 rows reported. Counting rows in
            // place of companies would double the figures by period.
            for (const char *date : {"2026-01-05", "2026-01-06"}) {
                QJsonObject row;
                row.insert(u"symbol"_s, QString(u"S"_s + QString::number(serial)));
                row.insert(u"purpose"_s, u"Financial Results"_s);
                // The date in the text decides the period: "31.03.2025" gives 202503.
                row.insert(u"bm_desc"_s, QString(u"Results for the quarter ended "_s + QString::fromLatin1(end)));
                row.insert(u"date"_s, QString::fromLatin1(date));
                rows.append(row);
            }
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"many.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(rows).toJson());
    // Closed before exploring, as the written text may still be in the buffer until then.
    f.close();

    Lines out;
    SelfTest t(out.sink());
    t.explore(path);
    // Ordered by the number of companies, largest first. The fifth period, 202403 with one
    // company, is cut off.
    EXPECT_TRUE(sameLines(out.lines, {u"many.json: 30 rows, 30 results, 0 moved away, companies by period "
                                      u"[\"202503: 5\", \"202506: 4\", \"202509: 3\", \"202512: 2\"]"_s}));
    EXPECT_EQ(t.passes() + t.failures(), 0);
}

// ---------------------------------------------------------------------------
// The reference cases of the notice rules.

TEST(SelfTestBoardMeetings, CasesFileAgainstTheRules)
{
    // The first mark takes the number of rows, the second the number that differ. The tests fill
    // both with arg, which replaces the lowest mark that is left.
    const QString label =
        u"FAIL  board meeting notices: %1 real rows read the same as the reference  \u2192  %2 differ"_s;
    // The fallback key is the year times 100 plus the last month of the quarter that ended before
    // the meeting: for 2026-10-12 that is 2026 * 100 + 9 = 202609. The row expects exactly this,
    // so nothing is printed.
    const QByteArray agrees = R"({"symbol":"ABC","date":"2026-10-12","purpose":"Financial Results","desc":"",
        "expect_is_result":true,"expect_fallback_key":202609})";
    // The same row without the expected key. The absent value is read as -1, which differs from
    // the computed 202609.
    const QByteArray noFallback = R"({"symbol":"ABC","date":"2026-10-12","purpose":"Financial Results","desc":"",
        "expect_is_result":true})";
    // Longer than 110 characters, to show where the printed description is cut.
    const QString longDesc = u"To consider and approve the financial results for the quarter ended June 30, 2026, "
                             u"together with the limited review report of the auditors, and other business"_s;
    // The rules read the quarter ended June 30, 2026 from the description and give the key 202606.
    // The row states no expectation for that, so it differs and its line is printed, with the
    // numeric symbol written as text.
    const QByteArray numericSymbol = R"({"symbol":500325,"date":"2026-08-10","purpose":"Board Meeting","desc":")"
                                     + longDesc.toUtf8() + R"(","expect_fallback_key":202606})";
    // The day "5th May 2026" is found in the description and reported as the day moved from. The
    // row does not expect one, so it is a mismatch.
    const QByteArray moved =
        R"({"symbol":"M","date":"2026-05-05","desc":"Cancellation of the board meeting scheduled on 5th May 2026",
        "expect_fallback_key":202603})";
    struct Case
    {
        const char *name;
        QByteArray file;
        QStringList lines;
        // 7 when the whole group passes, 6 when the comparison of the rows fails, and 0 when the
        // file cannot be read, since the group then ends at once.
        qint64 passes;
    };
    // Dates are split at the hyphens and pieces that are no numbers are dropped: "2026-x-10--12"
    // leaves 2026, 10 and 12, which is compared, while "2026-10" has two pieces and is skipped.
    // Pieces need more than 32 bits: 5000000000 * 100 + 9 = 500000000009, and 4294967308 is 2^32 +
    // 12, which must not shrink to 12 or be refused. In "12-10-2026" the first piece is the year,
    // giving 12 * 100 + 9 = 1209.
    const QList<Case> cases{
        {"not JSON", "<html>", {u"FAIL  board meeting cases readable"_s}, 0},
        {"an object", "{}", {u"FAIL  board meeting cases readable"_s}, 0},
        {"an element that is no object", "[" + agrees + ",1]", {u"FAIL  board meeting cases readable"_s}, 0},
        {"empty list", "[]", {}, 7},
        {"a case that agrees", "[" + agrees + "]", {}, 7},
        {"no fallback key expects -1",
         "[" + noFallback + "]",
         {u"      ABC 2026-10-12: key nil moved nil | "_s, label.arg(1).arg(1)},
         6},
        {"symbol as a number, key and a long description",
         "[" + numericSymbol + "]",
         {u"      500325 2026-08-10: key Optional(202606) moved nil | "_s + longDesc.left(110), label.arg(1).arg(1)},
         6},
        {"moved-from day in the line",
         "[" + moved + "]",
         {u"      M 2026-05-05: key nil moved 2026-05-05 | Cancellation of the board meeting scheduled on 5th May 2026"_s,
          label.arg(1).arg(1)},
         6},
        {"dates that are not three numbers are skipped but counted",
         R"([{"date":"2026-10"},{"date":"2026-10-12-1"},{"desc":"x"},{"date":20261012}])",
         {},
         7},
        {"pieces that are no numbers are dropped", R"([{"date":"2026-x-10--12","expect_fallback_key":202609}])", {}, 7},
        {"pieces beyond 32 bits are numbers",
         R"([{"date":"5000000000-10-12","expect_fallback_key":500000000009}])",
         {},
         7},
        {"a case with a piece beyond 32 bits is compared, not skipped",
         R"([{"date":"2026-10-4294967308"}])",
         {u"       2026-10-4294967308: key nil moved nil | "_s, label.arg(1).arg(1)},
         6},
        {"a day-first date is read as written",
         R"([{"date":"12-10-2026","purpose":"Financial Results","expect_is_result":true,"expect_fallback_key":1209}])",
         {},
         7},
        {"a value of the wrong kind takes the default",
         R"([{"symbol":"W","date":"2026-10-12","purpose":"Financial Results","expect_is_result":"true","expect_fallback_key":202609}])",
         {u"      W 2026-10-12: key nil moved nil | "_s, label.arg(1).arg(1)},
         6},
    };
    for (const Case &c : cases) {
        Lines out;
        // A new object for each case, because the counters add up over the life of a SelfTest.
        SelfTest t(out.sink());
        t.boardMeetings(c.file);
        EXPECT_TRUE(sameLines(out.lines, c.lines)) << c.name;
        EXPECT_EQ(t.passes(), c.passes) << c.name;
    }
}

TEST(SelfTestBoardMeetings, OnlyFiveMismatchesArePrinted)
{
    QByteArray file = "[";
    // None of the six rows states a fallback key, so each expects -1 where 202609 is computed, and
    // all six differ.
    for (int i = 0; i < 6; ++i)
        file += (i ? "," : "") + QByteArray(R"({"symbol":"S)") + QByteArray::number(i) + R"(","date":"2026-10-12"})";
    file += "]";
    Lines out;
    SelfTest t(out.sink());
    t.boardMeetings(file);
    // Five rows and the line of the failed check. The sixth row, S5, shows up only in the count "6
    // differ".
    ASSERT_EQ(out.lines.size(), 6);
    EXPECT_EQ(out.lines[4], u"      S4 2026-10-12: key nil moved nil | "_s);
    EXPECT_EQ(out.lines[5],
              u"FAIL  board meeting notices: 6 real rows read the same as the reference  \u2192  6 differ"_s);
}

TEST(SelfTestBoardMeetings, ProjectCasesAgree)
{
    QFile file(QStringLiteral(ORVANE_FIXTURES_DIR "/board_meeting_cases.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An empty list passes all seven checks as well, so the size is tested apart to catch a cases
    // file that has lost its rows.
    EXPECT_GE(QJsonDocument::fromJson(bytes).array().size(), 40);
    Lines out;
    SelfTest t(out.sink());
    t.boardMeetings(bytes);
    EXPECT_TRUE(sameLines(out.lines, {}));
    EXPECT_EQ(t.passes(), 7);
}

// ---------------------------------------------------------------------------
// The built program.

TEST(SelfTestProcess, ProjectFixturesFromARelativeFolder)
{
    // The folder that contains the fixtures, used as the working directory so that the relative
    // name "fixtures" resolves. This needs the macro's path to end in that name, without a slash
    // after it.
    const QString root = QFileInfo(QStringLiteral(ORVANE_FIXTURES_DIR)).absolutePath();
    const AppRun run = runApp({u"--selftest"_s, u"fixtures"_s}, root);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(sameLines(run.lines(), {u"129 checks passed, 0 failed"_s}));
    EXPECT_EQ(run.exitCode, 0);
    // A run without failures writes its totals to standard output and nothing to standard error.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
}

TEST(SelfTestProcess, AnEmptyFolderArgumentIsTheCurrentFolder)
{
    const QString root = QStringLiteral(ORVANE_FIXTURES_DIR);
    // The empty argument must lead to the working directory, which is the fixtures folder itself
    // here. The full total of 129 shows that the files were found.
    const AppRun run = runApp({u"--selftest"_s, QString()}, root);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(sameLines(run.lines(), {u"129 checks passed, 0 failed"_s}));
    EXPECT_EQ(run.exitCode, 0);
}

TEST(SelfTestProcess, EmptyCurrentFolderFailsWithStatusOne)
{
    QTemporaryDir empty;
    // Without any folder argument the working directory is used too, so this gives the result of
    // an empty fixtures folder.
    const AppRun run = runApp({u"--selftest"_s}, empty.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.lines().size(), 6);
    // Reading with value gives an empty text when there are fewer lines, so a short output fails
    // the comparison and does not stop the test program.
    EXPECT_EQ(run.lines().value(5), u"31 checks passed, 5 failed"_s);
    EXPECT_EQ(run.exitCode, 1);
}
