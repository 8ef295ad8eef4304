#include "app/selftest.h"

#include "models/updateerror.h"
#include "services/calendar.h"
#include "services/ipogmpparser.h"
#include "services/ipolistparser.h"
#include "services/ipomerge.h"
#include "services/ipoparser.h"
#include "services/iposubscriptionparser.h"
#include "services/resultquarter.h"
#include "services/clock.h"
#include "services/p256.h"
#include "services/updateconfig.h"
#include "services/updateservice.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

const QString failPrefix = QStringLiteral("FAIL  ");
// A reserved example domain for the address and link inputs.
const QString exampleHost = QStringLiteral("example.com");

// An instant at 11:00 India time on a day; now when the calendar cannot form the day.
Date indiaMorning(int year, int month, int day)
{
    const Calendar &ist = IPOParser::ist();
    if (const auto start = ist.date(year, month, day))
        return start->adding(11 * 3600);
    return Clock::system()->now();
}

// A day as year, month and day numbers, for the detail of a failed check.
struct DayComponents
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;

    friend bool operator==(const DayComponents &, const DayComponents &) = default;

    static constexpr const char *typeName = "DayComponents";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("year", &DayComponents::year),
                               Record::field("month", &DayComponents::month), Record::field("day", &DayComponents::day));
    }
};

} // namespace

SelfTest::SelfTest(Console::LineSink out)
    : m_out(std::move(out))
{
}

Date SelfTest::fixedToday()
{
    return indiaMorning(2026, 12, 1);
}

void SelfTest::check(const QString &label, bool condition, const std::function<QString()> &detail)
{
    if (condition) {
        ++m_passes;
        return;
    }
    ++m_failures;
    const QString text = detail ? detail() : QString();
    if (text.isEmpty())
        print(failPrefix + label);
    else
        print(failPrefix + label + QStringLiteral("  \u2192  ") + text);
}

std::optional<QByteArray> SelfTest::data(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    ++m_failures;
    print(failPrefix + QStringLiteral("missing fixture ") + name);
    return std::nullopt;
}

bool SelfTest::run(const QString &fixturesFolder, const QStringList &extra, const Console::LineSink &out)
{
    SelfTest t(out);
    const Date today = fixedToday();
    const Date startOfToday = IPOParser::ist().startOfDay(today);
    auto data = [&](const char *name) { return t.data(fixturesFolder, QString::fromLatin1(name)); };

    t.updates();
    if (const auto cases = data("board_meeting_cases.json"))
        (void)cases;
    t.quarters();
    if (const auto reply = data("detail_3136_mainboard.json"))
        (void)reply;
    if (const auto reply = data("detail_2978_sme.json"))
        (void)reply;
    // A chain: the first missing file ends it, and the later ones are not read.
    if (const auto report = data("gmp_report_331.json"))
        if (const auto main = data("list_82_mainboard.json"))
            if (const auto sme = data("list_82_sme.json"))
                if (const auto empty = data("list_82_mainboard_year2027_empty.json"))
                    if (const auto subs = data("sub_21_mainboard.json"))
                        t.lists(*report, *main, *sme, *empty, *subs, startOfToday);
    if (const auto live = data("gmp_detail_1810.json"))
        if (const auto listed = data("gmp_detail_1818_listed.json"))
            (void)today;

    (void)extra;

    t.print(QString::number(t.m_passes) + QStringLiteral(" checks passed, ") + QString::number(t.m_failures)
            + QStringLiteral(" failed"));
    return t.m_failures == 0;
}

// ---------------------------------------------------------------------------
// Update lists, the address rule and the minimum system.

void SelfTest::updates()
{
    const QByteArray checksum = QByteArray("ab").repeated(32);
    const QByteArray listA = "{\"schema\":1,\"published\":\"2026-12-01T10:00:00Z\",\"mac\":{\"build\":7,"
                             "\"version\":\"1.2.0\",\"url\":\"Orvane-mac-7.zip\",\"sha256\":\""
                             + checksum
                             + "\",\"size\":123,\"minOS\":\"14.0\",\"notes\":\"n\"},\"android\":{\"build\":7}}";
    const QByteArray listB = "{\"schema\":2,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\""
                             + checksum + "\",\"size\":1}}";
    const QByteArray listC = "{\"schema\":1,\"android\":{\"build\":9}}";
    const QByteArray listD =
        "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"abc\",\"size\":1}}";

    // Two keys made for this run only; nothing of them is kept.
    const auto key1 = P256::SigningKey::generate();
    const auto key2 = P256::SigningKey::generate();
    auto sign = [](const std::optional<P256::SigningKey> &key, const QByteArray &list) {
        // A signing step that fails gives the empty signature.
        if (!key)
            return QByteArray();
        const QByteArray der = key->signature(list);
        return der.isEmpty() ? QByteArray() : der.toBase64();
    };
    const std::optional<P256::PublicKey> verifying =
        key1 ? std::optional(key1->publicKey()) : std::nullopt;

    enum class Outcome { entry, none, threw };
    struct Result
    {
        Outcome outcome = Outcome::threw;
        std::optional<UpdateManifest::Entry> entry;
    };
    auto verify = [&](const QByteArray &list, const QByteArray &signature) {
        Result result;
        if (!verifying)
            return result;
        try {
            result.entry = UpdateService::verifiedEntry(list, signature, *verifying);
            result.outcome = result.entry ? Outcome::entry : Outcome::none;
        } catch (const UpdateError &) {
            result.outcome = Outcome::threw;
        }
        return result;
    };

    const QByteArray signatureA = sign(key1, listA);

    const Result good = verify(listA, signatureA);
    equal(QStringLiteral("signed update list is accepted"),
          good.entry ? std::optional<qint64>(good.entry->build) : std::nullopt, std::optional<qint64>(7));

    QByteArray changed = listA;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    check(QStringLiteral("a changed update list is refused"), verify(changed, signatureA).outcome == Outcome::threw);

    check(QStringLiteral("a list signed by another key is refused"),
          verify(listA, sign(key2, listA)).outcome == Outcome::threw);

    check(QStringLiteral("a missing or garbled signature is refused"),
          verify(listA, QByteArrayLiteral("not a signature")).outcome == Outcome::threw
              && verify(listA, QByteArray()).outcome == Outcome::threw);

    check(QStringLiteral("a newer list format is left alone"),
          verify(listB, sign(key1, listB)).outcome != Outcome::entry);
    check(QStringLiteral("a list without a Mac build means no update"),
          verify(listC, sign(key1, listC)).outcome != Outcome::entry);
    check(QStringLiteral("a list with a broken checksum is refused"),
          verify(listD, sign(key1, listD)).outcome == Outcome::threw);

    const QString &host = exampleHost;
    const QList<std::pair<QString, bool>> addresses{
        {QStringLiteral("https://") + host + QStringLiteral("/update.json"), true},
        {QStringLiteral("http://127.0.0.1:8765/update.json"), true},
        {QStringLiteral("http://") + host + QStringLiteral("/update.json"), false},
        {QStringLiteral("file:///tmp/update.json"), false},
        {QStringLiteral("ftp://") + host + QStringLiteral("/x"), false},
    };
    bool addressesRight = true;
    for (const auto &[text, allowed] : addresses) {
        const QUrl url(text, QUrl::StrictMode);
        if (UpdateConfig::isAllowed(url) != allowed) {
            addressesRight = false;
            break;
        }
    }
    check(QStringLiteral("update addresses: https, or plain http to this Mac only"), addressesRight);

    // 12 is the oldest system release this build supports.
    check(QStringLiteral("minimum macOS is respected"),
          UpdateService::systemIsAtLeast(u"12") && !UpdateService::systemIsAtLeast(u"99.0"));
}

// ---------------------------------------------------------------------------
// Fiscal quarters and the year window of the IPO lists.

void SelfTest::quarters()
{
    const Calendar &ist = IPOParser::ist();
    const Date december = indiaMorning(2026, 12, 1);
    const auto options = ResultQuarter::options(december, ist);

    QList<qint64> keys;
    QList<QString> labels;
    for (const ResultQuarter &quarter : options) {
        keys.append(quarter.id());
        labels.append(quarter.label());
    }
    equal(QStringLiteral("quarter keys"), keys, QList<qint64>{202612, 202609, 202606, 202603});
    equal(QStringLiteral("quarter labels"), labels,
          QList<QString>{QStringLiteral("Q3 FY27 \u00b7 Oct\u2013Dec 2026"), QStringLiteral("Q2 FY27 \u00b7 Jul\u2013Sep 2026"),
                         QStringLiteral("Q1 FY27 \u00b7 Apr\u2013Jun 2026"), QStringLiteral("Q4 FY26 \u00b7 Jan\u2013Mar 2026")});
    equal(QStringLiteral("fiscal label"), options[3].fiscalLabel(), QStringLiteral("FY 2025-26"));
    equal(QStringLiteral("reporting quarter in April"), ResultQuarter::reporting(indiaMorning(2027, 4, 15), ist).label(),
          QStringLiteral("Q4 FY27 \u00b7 Jan\u2013Mar 2027"));
    equal(QStringLiteral("reporting quarter on 1 January"),
          qint64(ResultQuarter::reporting(indiaMorning(2027, 1, 1), ist).id()), qint64(202612));

    std::optional<DayComponents> start;
    if (const auto date = options[1].reportingStart(ist)) {
        const Calendar::Day day = ist.day(*date);
        start = DayComponents{day.year, day.month, day.day};
    }
    equal(QStringLiteral("reporting starts the day after the quarter"), start,
          std::optional<DayComponents>(DayComponents{2026, 10, 1}));

    equal(QStringLiteral("year window in December"), IPOParser::listYears(december), QList<int>{2026, 2027});
    equal(QStringLiteral("year window in January"), IPOParser::listYears(indiaMorning(2027, 1, 10)),
          QList<int>{2027, 2026});
    equal(QStringLiteral("year window in June"), IPOParser::listYears(indiaMorning(2026, 6, 10)), QList<int>{2026});
}

// ---------------------------------------------------------------------------
// IPO lists, subscriptions and the premium report.

void SelfTest::lists(const QByteArray &report, const QByteArray &main, const QByteArray &sme, const QByteArray &empty,
                     const QByteArray &subs, Date today)
{
    IPOParser::GMPIndex gmp;
    QList<IPOSummary> mainList, smeList, emptyList;
    IPOParser::SubscriptionIndex subscriptions;
    try {
        gmp = IPOParser::parseGMPReport(report);
        mainList = IPOParser::parseList(main, IPOBoard::mainboard, today);
        smeList = IPOParser::parseList(sme, IPOBoard::sme, today);
        emptyList = IPOParser::parseList(empty, IPOBoard::mainboard, today);
        subscriptions = IPOParser::parseSubscriptions(subs);
    } catch (...) {
        check(QStringLiteral("list fixtures parse"), false);
        return;
    }
    using OptText = std::optional<QString>;
    using OptStatus = std::optional<IPOLifecycle>;

    auto quote = [&](const char *slug) -> std::optional<IPOParser::GMPHit> {
        const auto it = gmp.bySlug.constFind(QString::fromLatin1(slug));
        return it == gmp.bySlug.cend() ? std::nullopt : std::optional(*it);
    };
    const auto matangi = quote("matangi-rubber-ipo");
    equal(QStringLiteral("GMP rows by slug"), qint64(gmp.bySlug.size()), qint64(25));
    equal(QStringLiteral("GMP value"), matangi ? matangi->value : std::nullopt, std::optional<double>(34.0));
    equal(QStringLiteral("GMP text"), matangi ? OptText(matangi->text) : OptText(), OptText(QStringLiteral("\u20b934")));
    equal(QStringLiteral("GMP percent"), matangi ? matangi->percentText : OptText(), OptText(QStringLiteral("19.77%")));
    equal(QStringLiteral("GMP estimated listing"), matangi ? matangi->estimatedListing : OptText(),
          OptText(QStringLiteral("\u20b9206 (19.77%)")));
    equal(QStringLiteral("GMP investorgain id"), matangi ? matangi->investorGainID : std::nullopt,
          std::optional<qint64>(2290));
    const auto travelstack = quote("travelstack-tech-ipo");
    check(QStringLiteral("no quote is a dash, not the raw cell"),
          travelstack && travelstack->text == u"\u2014" && !travelstack->value && !travelstack->percentText
              && !travelstack->estimatedListing,
          [&] { return Record::render(travelstack); });
    const auto foodlink = quote("foodlink-fb-ipo");
    equal(QStringLiteral("GMP keeps decimals"), foodlink ? OptText(foodlink->text) : OptText(),
          OptText(QStringLiteral("\u20b91.25")));
    const auto mahanadi = quote("mahanadi-coalfields-ipo");
    equal(QStringLiteral("GMP does not round 0.7 up"), mahanadi ? OptText(mahanadi->text) : OptText(),
          OptText(QStringLiteral("\u20b90.7")));
    equal(QStringLiteral("2026 list sizes"), QList<qint64>{mainList.size(), smeList.size(), emptyList.size()},
          QList<qint64>{119, 200, 0});

    const QList<IPOSummary> listed = mainList + smeList;
    QSet<QString> listSlugs;
    for (const IPOSummary &ipo : listed)
        listSlugs.insert(ipo.slug.toLower());
    QList<IPOSummary> quoted;
    for (const IPOSummary &ipo : listed)
        if (gmp.hit(ipo.slug, ipo.name, listSlugs))
            quoted.append(ipo);
    equal(QStringLiteral("every GMP row lands on exactly one IPO"), qint64(quoted.size()), qint64(25));
    check(QStringLiteral("each match is the same company"),
          std::all_of(quoted.cbegin(), quoted.cend(),
                      [&](const IPOSummary &ipo) { return gmp.bySlug.contains(ipo.slug.toLower()); }));
    for (const QString &name : {QStringLiteral("Deepa Jewellers Ltd."), QStringLiteral("Lalithaa Jewellery Mart Ltd.")}) {
        const auto it = std::find_if(listed.cbegin(), listed.cend(), [&](const IPOSummary &ipo) { return ipo.name == name; });
        if (it == listed.cend())
            check(name + QStringLiteral(" present in the list fixture"), false);
        else
            check(name + QStringLiteral(" gets no other company's GMP"), !gmp.hit(it->slug, it->name, listSlugs));
    }

    const QList<IPOSummary> merged = IPOParser::merge({mainList, smeList, emptyList, mainList}, subscriptions, gmp, today);
    equal(QStringLiteral("merged list on 1 Dec 2026"), qint64(merged.size()), qint64(16));
    QSet<qint64> ids;
    for (const IPOSummary &ipo : merged)
        ids.insert(ipo.id);
    equal(QStringLiteral("no duplicate ids after merging years"), qint64(ids.size()), qint64(merged.size()));
    equal(QStringLiteral("open first"), merged.isEmpty() ? OptStatus() : OptStatus(merged.first().status),
          OptStatus(IPOLifecycle::open));
    auto count = [&](IPOLifecycle status) {
        return qint64(std::count_if(merged.cbegin(), merged.cend(), [&](const IPOSummary &ipo) { return ipo.status == status; }));
    };
    equal(QStringLiteral("status counts"), QList<qint64>{count(IPOLifecycle::open), count(IPOLifecycle::upcoming)},
          QList<qint64>{3, 9});
    auto named = [&](QStringView name) {
        return std::any_of(merged.cbegin(), merged.cend(), [&](const IPOSummary &ipo) { return ipo.name == name; });
    };
    check(QStringLiteral("names come from the link, without status letters"),
          named(u"Airpro Technology India Ltd.") && named(u"Matangi Rubber Ltd."));
    check(QStringLiteral("a GMP row owned by slug is not lent out by name"),
          !gmp.hit(u"some-other-slug", u"Matangi Rubber Ltd.", listSlugs)
              && gmp.hit(u"some-other-slug", u"Matangi Rubber Ltd.", QSet<QString>()));

    const Calendar &ist = IPOParser::ist();
    const QList<IPOSummary> weekLater = IPOParser::rejudged(merged, ist.addingDays(today, 7));
    auto statusOf = [&](qint64 id) {
        const auto it = std::find_if(weekLater.cbegin(), weekLater.cend(), [&](const IPOSummary &ipo) { return ipo.id == id; });
        return it == weekLater.cend() ? OptStatus() : OptStatus(it->status);
    };
    equal(QStringLiteral("a saved list is re-judged by date: open \u2192 closed, open \u2192 listed, upcoming \u2192 open"),
          QList<OptStatus>{statusOf(3136), statusOf(3161), statusOf(2774)},
          QList<OptStatus>{IPOLifecycle::closed, IPOLifecycle::listed, IPOLifecycle::open});

    const auto it3136 = std::find_if(merged.cbegin(), merged.cend(), [](const IPOSummary &ipo) { return ipo.id == 3136; });
    const IPOSummary *ipo3136 = it3136 == merged.cend() ? nullptr : &*it3136;
    equal(QStringLiteral("subscription attached"),
          ipo3136 && ipo3136->subscription ? ipo3136->subscription->total : std::nullopt, std::optional<double>(7.13));
    equal(QStringLiteral("GMP attached"), ipo3136 ? ipo3136->gmpText : OptText(), OptText(QStringLiteral("\u20b934")));
    equal(QStringLiteral("list price band"), ipo3136 ? OptText(ipo3136->priceText) : OptText(),
          OptText(QStringLiteral("\u20b9163 \u2013 \u20b9172")));
    check(QStringLiteral("a new, empty year alone leaves the list empty (so the previous year must be read too)"),
          IPOParser::merge({emptyList}, subscriptions, gmp, today).isEmpty());
}

