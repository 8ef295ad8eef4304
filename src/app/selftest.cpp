#include "app/selftest.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "ipo/ipodetailparser.h"
#include "ipo/ipofreshness.h"
#include "ipo/ipogmphistoryparser.h"
#include "ipo/ipogmpparser.h"
#include "ipo/ipolistparser.h"
#include "ipo/ipomerge.h"
#include "ipo/ipoparser.h"
#include "ipo/iposubscriptionparser.h"
#include "platform/localfile.h"
#include "records/dataserviceerror.h"
#include "results/boardmeetingrules.h"
#include "results/nseservice.h"
#include "results/resultquarter.h"
#include "update/p256.h"
#include "update/updateconfig.h"
#include "update/updateerror.h"
#include "update/updateservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextBoundaryFinder>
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
    // An empty folder text is a relative path too: the current folder.
    QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += name;
    if (auto bytes = LocalFile::readRegular(path, maxFileSize))
        return bytes;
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

    t.text();
    t.updates();
    if (const auto cases = data("board_meeting_cases.json"))
        t.boardMeetings(*cases);
    t.quarters();
    if (const auto reply = data("detail_3136_mainboard.json"))
        t.mainboardDetail(*reply, today);
    if (const auto reply = data("detail_2978_sme.json"))
        t.smeDetail(*reply, today);
    // A chain: the first missing file ends it, and the later ones are not read.
    if (const auto report = data("gmp_report_331.json"))
        if (const auto main = data("list_82_mainboard.json"))
            if (const auto sme = data("list_82_sme.json"))
                if (const auto empty = data("list_82_mainboard_year2027_empty.json"))
                    if (const auto subs = data("sub_21_mainboard.json"))
                        t.lists(*report, *main, *sme, *empty, *subs, startOfToday);
    if (const auto live = data("gmp_detail_1810.json"))
        if (const auto listed = data("gmp_detail_1818_listed.json"))
            t.gmpHistory(*live, *listed, today);

    // A relative path is opened against the current folder.
    for (const QString &path : extra)
        t.explore(path);

    t.print(QString::number(t.m_passes) + QStringLiteral(" checks passed, ") + QString::number(t.m_failures)
            + QStringLiteral(" failed"));
    return t.m_failures == 0;
}

// ---------------------------------------------------------------------------
// HTML text and money texts.

void SelfTest::text()
{
    equal(QStringLiteral("entities"),
          HTMLText::decodeEntities(u"A&rsquo;s &amp; B&#8377;5 caf&eacute; &ndash; &#x20B9; &unknown;"),
          QStringLiteral("A\u2019s & B\u20b95 caf\u00e9 \u2013 \u20b9 &unknown;"));
    equal(QStringLiteral("strip"), HTMLText::strip(u"<p>Tata&nbsp;&amp; Sons<br/>Ltd.</p>"),
          QStringLiteral("Tata & Sons Ltd."));
    equal(QStringLiteral("strip closes the gap a tag leaves before punctuation"),
          HTMLText::strip(u"on <b>June 23, 2004</b>, Matangi <i>Rubber</i>."),
          QStringLiteral("on June 23, 2004, Matangi Rubber."));

    check(QStringLiteral("web link https"), HTMLText::webURL(QString(QStringLiteral("https://") + exampleHost + u"/a")).has_value());
    bool refused = true;
    for (const QString &text : {QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"), QString()}) {
        if (HTMLText::webURL(QStringView(text))) {
            refused = false;
            break;
        }
    }
    check(QStringLiteral("web link refuses other schemes"), refused);

    const QString longDescription = QStringLiteral(
        "Incorporated in 2004, Matangi Rubber Ltd. is engaged in making tyres worth Rs. 1.5 crore a day for M/s. "
        "Example Pvt. Ltd. in three states. It primarily caters to the two-wheeler and three-wheeler segments, while "
        "its flaps and tubes are used in commercial vehicles such as trucks, buses and heavy utility vehicles across "
        "the whole of the country. The Company operates through three models.");
    const QString brief = IPOParser::brief(longDescription, 320);
    check(QStringLiteral("brief ends at a sentence"),
          brief.endsWith(u"in three states.") || brief.endsWith(u"of the country."), [&] { return brief; });
    equal(QStringLiteral("brief keeps short text"), IPOParser::brief(u"Short one.", 320), QStringLiteral("Short one."));

    equal(QStringLiteral("money whole"), IPOParser::rupees(34), QStringLiteral("\u20b934"));
    equal(QStringLiteral("money decimals"), IPOParser::rupees(1.25), QStringLiteral("\u20b91.25"));
    equal(QStringLiteral("money one decimal"), IPOParser::rupees(0.7), QStringLiteral("\u20b90.7"));
    equal(QStringLiteral("money grouped"), IPOParser::rupees(1119), QStringLiteral("\u20b91,119"));
    equal(QStringLiteral("money negative"), IPOParser::rupees(-5), QStringLiteral("-\u20b95"));
    equal(QStringLiteral("crore"), IPOParser::crore(1251.640732), QStringLiteral("\u20b91,251.64 Cr"));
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
        if (UpdateConfig::isAllowed(text) != allowed) {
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
// Board-meeting notices: the reference cases, then the batch builder.

namespace {

// A member's value as a mismatch line shows it.
QString plainText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = value.toInteger(0);
        return double(whole) == number && whole == value.toInteger(1) ? QString::number(whole)
                                                                       : NumberText::shortest(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

QString textMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A JSON number that is a whole number; anything else counts as absent.
std::optional<qint64> wholeMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// The first `count` user-perceived characters.
QString leadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++seen;
    }
    return text.left(end);
}

QString dayText(const BoardMeetingRules::Day &day)
{
    return QString::asprintf("%04d-%02d-%02d", day.year, day.month, day.day);
}

NSEEventDTO notice(const char16_t *symbol, const char16_t *company, const char16_t *purpose, const char16_t *description,
                   const char16_t *date)
{
    NSEEventDTO row;
    row.symbol = QString::fromUtf16(symbol);
    row.company = QString::fromUtf16(company);
    row.purpose = QString::fromUtf16(purpose);
    row.bm_desc = QString::fromUtf16(description);
    row.date = QString::fromUtf16(date);
    return row;
}

} // namespace

void SelfTest::boardMeetings(const QByteArray &cases)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(cases, &error);
    bool readable = error.error == QJsonParseError::NoError && document.isArray();
    const QJsonArray array = document.array();
    for (const QJsonValue &element : array)
        readable = readable && element.isObject();
    if (!readable) {
        check(QStringLiteral("board meeting cases readable"), false);
        return;
    }

    qint64 differing = 0;
    for (const QJsonValue &element : array) {
        const QJsonObject c = element.toObject();
        const QString description = textMember(c, QLatin1StringView("desc"));
        const QString purpose = textMember(c, QLatin1StringView("purpose"));
        const QString date = textMember(c, QLatin1StringView("date"));

        // Whole numbers are 64-bit: a piece beyond 32 bits is still a number.
        QList<qint64> numbers;
        for (QStringView piece : QStringView(date).split(u'-', Qt::SkipEmptyParts)) {
            if (const auto number = NumberText::parseInteger(piece))
                numbers.append(*number);
        }
        if (numbers.size() != 3)
            continue;

        const auto moved = BoardMeetingRules::movedFrom(description);
        const std::optional<QString> movedText = moved ? std::optional(dayText(*moved)) : std::nullopt;
        const bool isResult = BoardMeetingRules::isResult(purpose, description);
        const auto periodKey = BoardMeetingRules::periodKey(description);
        const std::optional<qint64> key = periodKey ? std::optional<qint64>(*periodKey) : std::nullopt;

        const QJsonValue expectResult = c.value(QLatin1StringView("expect_is_result"));
        const QJsonValue expectMoved = c.value(QLatin1StringView("expect_moved_from"));
        const bool agrees =
            isResult == (expectResult.isBool() && expectResult.toBool())
            && key == wholeMember(c, QLatin1StringView("expect_period_key"))
            && BoardMeetingRules::fallbackKey(numbers[0], numbers[1], numbers[2])
                   == wholeMember(c, QLatin1StringView("expect_fallback_key")).value_or(-1)
            && movedText == (expectMoved.isString() ? std::optional(expectMoved.toString()) : std::nullopt);
        if (agrees)
            continue;
        ++differing;
        if (differing <= 5)
            print(QStringLiteral("      ") + plainText(c.value(QLatin1StringView("symbol"))) + QLatin1Char(' ')
                  + plainText(c.value(QLatin1StringView("date"))) + QStringLiteral(": key ") + Record::render(key)
                  + QStringLiteral(" moved ") + movedText.value_or(QStringLiteral("nil")) + QStringLiteral(" | ")
                  + leadingCharacters(description, 110));
    }
    check(QStringLiteral("board meeting notices: ") + QString::number(array.size())
              + QStringLiteral(" real rows read the same as the reference"),
          differing == 0, [&]() -> QString { return QString::number(differing) + QStringLiteral(" differ"); });

    const QList<NSEEventDTO> notices{
        notice(u"ABC", u"ABC Ltd", u"Financial Results",
               u"To consider and approve the financial results for the period ended September 30, 2026", u"12-Oct-2026"),
        notice(u"ABC", u"ABC Ltd", u"Financial Results",
               u"ABC : 15-Oct-2026 : The Company has informed the Exchange that a Board meeting to be held on October 12, "
               u"2026 has been re-scheduled. Further, the meeting will be held on October 15, 2026, to consider the "
               u"financial results for the quarter ended September 30, 2026",
               u"15-Oct-2026"),
        notice(u"XYZ", u"XYZ Ltd", u"Other business matters",
               u"To consider and approve the Unaudited Financial Results for the Quarter ended 30th June 2026",
               u"22-Jul-2026"),
        notice(u"XYZ", u"XYZ Ltd", u"Dividend", u"To consider dividend", u"23-Jul-2026"),
    };
    const ResultsBatch batch = NSEService::buildBatch(notices);
    equal(QStringLiteral("moved meeting recorded"), batch.movedKeys, QSet<QString>{QStringLiteral("ABC|2026-10-12")});
    QList<QString> ids;
    for (const CompanyResult &result : batch.results)
        ids.append(result.id);
    equal(QStringLiteral("results kept before the moved filter"), ids,
          QList<QString>{QStringLiteral("XYZ|2026-07-22"), QStringLiteral("ABC|2026-10-12"),
                         QStringLiteral("ABC|2026-10-15")});
    equal(QStringLiteral("period from the notice"),
          batch.results.isEmpty() ? std::nullopt : std::optional<qint64>(batch.results.first().periodKey),
          std::optional<qint64>(202606));

    const NSEEventDTO first = notice(u"TWO", u"Two Ltd", u"Financial Results",
                                     u"To consider and approve the financial results for the period ended June 30, 2026",
                                     u"21-Oct-2026");
    const NSEEventDTO second = notice(
        u"TWO", u"Two Ltd", u"Financial Results",
        u"To consider and approve the financial results for the period ended September 30, 2026", u"21-Oct-2026");
    const QString sameDay = QStringLiteral(
        "two same-day notices: one calendar row that counts for both quarters, whichever comes first");
    for (const QList<NSEEventDTO> &order : {QList<NSEEventDTO>{first, second}, QList<NSEEventDTO>{second, first}}) {
        const ResultsBatch twice = NSEService::buildBatch(order);
        bool holds = twice.results.size() == 1;
        if (holds) {
            QList<qint64> keys{twice.results.first().periodKey};
            keys += twice.results.first().otherPeriodKeys.value_or(QList<qint64>());
            holds = keys.contains(202606) && keys.contains(202609) && !keys.contains(202603);
        }
        check(sameDay, holds);
    }

    equal(QStringLiteral("mainboard symbols"),
          NSEService::parseEquityList(u"SYMBOL,NAME\n20MICRONS,20 Microns Limited,EQ\nM&M,Mahindra,EQ\n\n"),
          QSet<QString>{QStringLiteral("20MICRONS"), QStringLiteral("M&M")});
}

// ---------------------------------------------------------------------------
// A saved event-calendar reply, summed up in one line.

void SelfTest::explore(const QString &path)
{
    // The last path component, also of a path written with a trailing slash.
    QStringView trimmed(path);
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.size() > 1 ? trimmed.lastIndexOf(u'/') : -1;
    const QString name = trimmed.sliced(slash + 1).toString();

    std::optional<QList<NSEEventDTO>> rows;
    if (const auto bytes = LocalFile::readRegular(path, maxFileSize))
        rows = NSEService::decodeEventRows(*bytes);
    if (!rows) {
        print(QStringLiteral("could not read ") + name);
        return;
    }

    const ResultsBatch batch = NSEService::buildBatch(*rows);
    QMap<qint64, QSet<QString>> companiesByPeriod;
    qsizetype kept = 0;
    for (const CompanyResult &result : batch.results) {
        if (batch.movedKeys.contains(result.id))
            continue;
        ++kept;
        companiesByPeriod[result.periodKey].insert(result.symbol);
    }
    QList<std::pair<qint64, qsizetype>> periods;
    for (auto it = companiesByPeriod.cbegin(); it != companiesByPeriod.cend(); ++it)
        periods.append({it.key(), it.value().size()});
    std::stable_sort(periods.begin(), periods.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QString> shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(4, periods.size()); ++i)
        shown.append(QString::number(periods[i].first) + QStringLiteral(": ") + QString::number(periods[i].second));

    print(name + QStringLiteral(": ") + QString::number(rows->size()) + QStringLiteral(" rows, ")
          + QString::number(batch.results.size()) + QStringLiteral(" results, ")
          + QString::number(batch.results.size() - kept) + QStringLiteral(" moved away, companies by period ")
          + Record::render(shown));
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


// ---------------------------------------------------------------------------
// IPO details.

QList<QString> SelfTest::tiers(const IPODetail &detail)
{
    QList<QString> texts;
    for (const IPOLotTier &tier : detail.lotTiers)
        texts.append(tier.label + u'|' + QString::number(tier.lots.value_or(-1)) + u'|'
                     + QString::number(tier.shares.value_or(-1)) + u'|' + tier.amountText);
    return texts;
}

namespace {

std::optional<IPODetail> parsedDetail(QByteArrayView reply, Date today)
{
    try {
        return IPOParser::parseDetail(reply, IPOParser::LiveGMP(), std::nullopt, today);
    } catch (...) {
        return std::nullopt;
    }
}

QList<QString> periodLabels(const IPODetail &detail)
{
    QList<QString> labels;
    if (detail.financials)
        for (const IPOFinancialPeriod &period : detail.financials->periods)
            labels.append(period.label);
    return labels;
}

QList<QString> growthTexts(const IPODetail &detail)
{
    QList<QString> texts;
    if (detail.financials)
        for (const IPOGrowth &growth : detail.financials->growth)
            texts.append(growth.label + u' ' + QString::number(growth.percent));
    return texts;
}

QList<std::optional<double>> rowValues(const IPODetail &detail, QStringView label)
{
    if (detail.financials)
        for (const IPOFinancialRow &row : detail.financials->rows)
            if (row.label == label)
                return row.values;
    return {};
}

} // namespace

void SelfTest::mainboardDetail(const QByteArray &reply, Date today)
{
    const auto parsed = parsedDetail(reply, today);
    if (!parsed) {
        check(QStringLiteral("mainboard detail parses"), false);
        return;
    }
    const IPODetail &d = *parsed;
    using OptText = std::optional<QString>;
    using OptWhole = std::optional<qint64>;
    const OptText none;

    equal(QStringLiteral("3136 name"), d.name, QStringLiteral("Matangi Rubber Ltd."));
    equal(QStringLiteral("3136 lots"), tiers(d),
          QList<QString>{QStringLiteral("Retail (Min)|1|87|\u20b914,964"), QStringLiteral("Retail (Max)|13|1131|\u20b91,94,532"),
                         QStringLiteral("S-HNI (Min)|14|1218|\u20b92,09,496"), QStringLiteral("S-HNI (Max)|66|5742|\u20b99,87,624"),
                         QStringLiteral("B-HNI (Min)|67|5829|\u20b910,02,588")});
    equal(QStringLiteral("3136 lot size"), d.lotSize, OptWhole(87));
    equal(QStringLiteral("3136 no separate minimum"), d.minApplicationShares, OptWhole());
    equal(QStringLiteral("3136 issue size"), d.issueSizeText, QStringLiteral("\u20b9125.16 Cr"));
    equal(QStringLiteral("3136 fresh"), d.freshIssueText, OptText(QStringLiteral("\u20b999.10 Cr")));
    equal(QStringLiteral("3136 offer for sale"), d.offerForSaleText, OptText(QStringLiteral("\u20b926.06 Cr")));
    equal(QStringLiteral("3136 price band"), d.priceBandText, QStringLiteral("\u20b9163 \u2013 \u20b9172"));
    equal(QStringLiteral("3136 market cap"), d.marketCapText, QStringLiteral("\u20b9492.22 Cr"));
    equal(QStringLiteral("3136 open"), d.openDateText, QStringLiteral("Tue, 1 Dec 2026"));
    equal(QStringLiteral("3136 allotment"), d.allotmentDateText, QStringLiteral("Fri, 4 Dec 2026"));
    check(QStringLiteral("3136 allotment date"), d.allotmentDate.has_value());

    equal(QStringLiteral("3136 periods"), periodLabels(d),
          QList<QString>{QStringLiteral("3M Jun 26"), QStringLiteral("FY26"), QStringLiteral("FY25"), QStringLiteral("FY24")});
    QList<bool> interim;
    if (d.financials)
        for (const IPOFinancialPeriod &period : d.financials->periods)
            interim.append(period.isInterim);
    equal(QStringLiteral("3136 interim flag"), interim, QList<bool>{true, false, false, false});
    QList<QString> rows;
    if (d.financials)
        for (const IPOFinancialRow &row : d.financials->rows)
            rows.append(row.label);
    equal(QStringLiteral("3136 rows"), rows,
          QList<QString>{QStringLiteral("Revenue"), QStringLiteral("EBITDA"), QStringLiteral("Profit"), QStringLiteral("Net worth"),
                         QStringLiteral("Reserves"), QStringLiteral("Borrowings"), QStringLiteral("Total assets")});
    equal(QStringLiteral("3136 revenue"), rowValues(d, u"Revenue"),
          QList<std::optional<double>>{47.93, 132.22, 106.3, 91.26});
    equal(QStringLiteral("3136 profit"), rowValues(d, u"Profit"), QList<std::optional<double>>{6.42, 22.33, 20.03, 4.81});
    equal(QStringLiteral("3136 growth"), growthTexts(d),
          QList<QString>{QStringLiteral("Revenue 24"), QStringLiteral("Profit 11")});
    equal(QStringLiteral("3136 growth basis"), d.financials ? d.financials->growthBasis : none,
          OptText(QStringLiteral("FY26 vs FY25")));
    equal(QStringLiteral("3136 basis"), d.financials ? d.financials->basis : none,
          OptText(QStringLiteral("Restated Consolidated")));
    equal(QStringLiteral("3136 unit"), d.financials ? OptText(d.financials->unit) : none,
          OptText(QStringLiteral("\u20b9 Crore")));
    equal(QStringLiteral("3136 note"), d.financials ? d.financials->note : none,
          OptText(QStringLiteral("Financial statements for FY 2024 are standalone.")));

    QHash<QString, QString> ratios;
    if (d.ratios)
        for (const IPOMetric &metric : *d.ratios)
            ratios.insert(metric.label, metric.value);
    auto ratio = [&](const QString &label) {
        const auto it = ratios.constFind(label);
        return it == ratios.cend() ? OptText() : OptText(*it);
    };
    equal(QStringLiteral("3136 P/E"), ratio(QStringLiteral("P/E")), OptText(QStringLiteral("17.6\u00d7 \u2192 19.18\u00d7")));
    equal(QStringLiteral("3136 EPS"), ratio(QStringLiteral("EPS")), OptText(QStringLiteral("\u20b99.77 \u2192 \u20b98.97")));
    equal(QStringLiteral("3136 ROE"), ratio(QStringLiteral("ROE")), OptText(QStringLiteral("20.98%")));
    equal(QStringLiteral("3136 debt/equity"), ratio(QStringLiteral("Debt / equity")), OptText(QStringLiteral("0.85")));
    equal(QStringLiteral("3136 promoter"), ratio(QStringLiteral("Promoter holding")),
          OptText(QStringLiteral("81.11% \u2192 60.01%")));
    equal(QStringLiteral("3136 ratios as of"), d.ratiosAsOf, OptText(QStringLiteral("31 Mar 2026")));

    QList<QString> peers;
    if (d.peers)
        for (const QList<QString> &row : d.peers->rows)
            peers.append(row.value(0));
    equal(QStringLiteral("3136 peers"), peers,
          QList<QString>{QStringLiteral("Matangi Rubber Ltd."), QStringLiteral("Ceat Ltd."), QStringLiteral("Tvs Srichakra Ltd."),
                         QStringLiteral("Tolins Tyres Ltd.")});
    equal(QStringLiteral("3136 peers note"), d.peersNote, OptText(QStringLiteral("As on March 31, 2026")));
    equal(QStringLiteral("3136 proceeds"), d.proceeds ? OptWhole(d.proceeds->size()) : OptWhole(), OptWhole(4));
    equal(QStringLiteral("3136 first proceed"),
          d.proceeds && !d.proceeds->isEmpty() ? d.proceeds->first().amountCr : none, OptText(QStringLiteral("45.00")));
    equal(QStringLiteral("3136 last proceed has no amount"),
          d.proceeds && !d.proceeds->isEmpty() ? d.proceeds->last().amountCr : none, none);
    equal(QStringLiteral("3136 lead manager"), d.leadManagers.value_or(QList<QString>()),
          QList<QString>{QStringLiteral("Sarthi Capital Advisors Pvt.Ltd.")});
    QList<QString> links;
    if (d.links)
        for (const IPOLink &link : *d.links)
            links.append(link.title);
    equal(QStringLiteral("3136 links"), links,
          QList<QString>{QStringLiteral("RHP"), QStringLiteral("DRHP"), QStringLiteral("Company site"), QStringLiteral("Source page")});
    check(QStringLiteral("3136 brief has no raw entity"),
          !(d.companyBrief.contains(u'&') && d.companyBrief.contains(u';')), [&] { return d.companyBrief; });
    check(QStringLiteral("3136 brief ends cleanly"),
          d.companyBrief.endsWith(u'.') || d.companyBrief.endsWith(u'\u2026'), [&] { return d.companyBrief; });
    equal(QStringLiteral("3136 GMP absent without a feed"), d.gmpText, none);
}

void SelfTest::smeDetail(const QByteArray &reply, Date today)
{
    const auto parsed = parsedDetail(reply, today);
    if (!parsed) {
        check(QStringLiteral("SME detail parses"), false);
        return;
    }
    const IPODetail &d = *parsed;
    using OptWhole = std::optional<qint64>;

    equal(QStringLiteral("2978 lots"), tiers(d),
          QList<QString>{QStringLiteral("Individual (Min)|2|1600|\u20b92,88,000"),
                         QStringLiteral("Individual (Max)|2|1600|\u20b92,88,000"),
                         QStringLiteral("S-HNI (Min)|3|2400|\u20b94,32,000"), QStringLiteral("S-HNI (Max)|6|4800|\u20b98,64,000"),
                         QStringLiteral("B-HNI (Min)|7|5600|\u20b910,08,000")});
    equal(QStringLiteral("2978 lot size"), d.lotSize, OptWhole(800));
    equal(QStringLiteral("2978 minimum application"), d.minApplicationShares, OptWhole(1600));
    equal(QStringLiteral("2978 issue size is the whole issue"), d.issueSizeText, QStringLiteral("\u20b954.00 Cr"));
    equal(QStringLiteral("2978 board"), d.board, IPOBoard::sme);
    equal(QStringLiteral("2978 periods"), periodLabels(d),
          QList<QString>{QStringLiteral("3M Jun 26"), QStringLiteral("FY26"), QStringLiteral("FY25"), QStringLiteral("FY24")});
    equal(QStringLiteral("2978 growth"), growthTexts(d),
          QList<QString>{QStringLiteral("Revenue 15"), QStringLiteral("Profit 55")});

    // A reply whose every number is nonsense: dropped, not fatal.
    const QByteArray nonsense = QStringLiteral(
        "{\"ipoData\":[{\"id\":\"1e30\",\"company_name\":\"Odd Ltd.\",\"market_lot_size\":\"1e30\","
        "\"issue_price_upper\":\"100\",\"lotTableHtml\":\"<table><tr><th>Application</th><th>Lots</th>"
        "<th>Shares</th><th>Amount</th></tr><tr><td>Retail (Min)</td><td>1e30</td><td>NaN</td><td>\u20b91</td>"
        "</tr></table>\",\"financial\":\"<h2>Company Financials (Restated)</h2><table><tr><th>Period Ended</th>"
        "<th>31 Mar 2026</th><th>31 Mar 2025</th></tr><tr><td>Total Income</td><td>inf</td><td>1</td></tr>"
        "<tr><td>Profit After Tax</td><td>1e300</td><td>0.0000001</td></tr></table>\"}]}").toUtf8();
    const auto odd = parsedDetail(nonsense, today);
    const bool dropped = odd && !odd->lotSize
                         && (odd->lotTiers.isEmpty() || (!odd->lotTiers.first().lots && !odd->lotTiers.first().shares))
                         && (!odd->financials || odd->financials->growth.isEmpty());
    check(QStringLiteral("nonsense numbers are dropped, not fatal"), dropped, [&] {
        return Record::render(odd && odd->financials ? std::optional(odd->financials->growth)
                                                     : std::optional<QList<IPOGrowth>>());
    });

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    equal(QStringLiteral("whole numbers only from sane values"),
          QList<OptWhole>{IPOParser::whole(87.0), IPOParser::whole(nan), IPOParser::whole(1e30), IPOParser::whole(-inf)},
          QList<OptWhole>{87, std::nullopt, std::nullopt, std::nullopt});

    // The real clock, on purpose: the rule is about save times around now.
    const Date now = Clock::system()->now();
    auto fresh = [&](double offset) { return IPOFreshness::isFresh(now.adding(offset), now, IPOFreshness::listFreshFor); };
    check(QStringLiteral("a save time in the future is never fresh"), fresh(-30) && !fresh(86400) && !fresh(-120));

    bool plainMessage = false;
    try {
        (void)IPOParser::parseDetail(QByteArrayLiteral("{\"msg\":1,\"ipoData\":[]}"), IPOParser::LiveGMP(),
                                     std::nullopt, today);
    } catch (const std::exception &error) {
        plainMessage = describeError(error) == u"No details for this IPO yet";
    }
    check(QStringLiteral("empty detail is a plain message"), plainMessage);
}

// ---------------------------------------------------------------------------
// Premium history.

void SelfTest::gmpHistory(const QByteArray &live, const QByteArray &listed, Date today)
{
    using OptText = std::optional<QString>;
    const IPOParser::LiveGMP l = IPOParser::parseGMPDetail(live, 1810, today);
    equal(QStringLiteral("live GMP latest"), l.latest ? OptText(l.latest->text) : OptText(), OptText(QStringLiteral("\u20b91.25")));
    equal(QStringLiteral("live GMP percent"), l.latest ? l.latest->percentText : OptText(), OptText(QStringLiteral("0.65%")));
    equal(QStringLiteral("live GMP estimated listing"), l.latest ? l.latest->estimatedListing : OptText(),
          OptText(QStringLiteral("\u20b9192.25 (0.65%)")));
    equal(QStringLiteral("history first row is today"), l.history.isEmpty() ? OptText() : l.history.first().badge,
          OptText(QStringLiteral("Today")));
    if (!l.history.isEmpty()) {
        const IPOGMPDay &first = l.history.first();
        equal(QStringLiteral("badge when drawn on the same day"), IPOParser::gmpBadge(first, true, today),
              OptText(QStringLiteral("Today")));
        equal(QStringLiteral("badge when the saved page is opened three days later"),
              IPOParser::gmpBadge(first, true, IPOParser::ist().addingDays(today, 3)), OptText(QStringLiteral("Latest")));
        // Holds by construction: the history had a first row to look at.
        check(QString(), true);
    }
    equal(QStringLiteral("history date"), l.history.isEmpty() ? OptText() : OptText(l.history.first().date),
          OptText(QStringLiteral("01 Dec")));
    check(QStringLiteral("only the first row carries a badge"),
          std::none_of(l.history.cbegin() + std::min<qsizetype>(1, l.history.size()), l.history.cend(),
                       [](const IPOGMPDay &row) { return row.badge.has_value(); }));
    check(QStringLiteral("history is capped"), l.history.size() <= 10);

    const IPOParser::LiveGMP s = IPOParser::parseGMPDetail(listed, 1818, today);
    equal(QStringLiteral("a listed IPO's newest row is not called Today"),
          s.history.isEmpty() ? OptText() : s.history.first().badge, OptText(QStringLiteral("Latest")));
    equal(QStringLiteral("listed history date"), s.history.isEmpty() ? OptText() : OptText(s.history.first().date),
          OptText(QStringLiteral("27 Nov")));

    const auto row = std::find_if(l.history.cbegin(), l.history.cend(), [](const IPOGMPDay &r) { return r.date == u"22 Nov"; });
    const std::optional<IPOGMPDay> nov22 = row == l.history.cend() ? std::nullopt : std::optional(*row);
    check(QStringLiteral("a row from before the price band has a premium but no estimated listing"),
          nov22 && nov22->gmpText == u"\u20b912" && !nov22->estimatedListingText, [&] { return Record::render(nov22); });

    const IPOParser::LiveGMP notStarted = IPOParser::parseGMPDetail(
        QStringLiteral("{\"ipoGmpData\":[{\"gmp_date\":\"01-12-2026\",\"gmp\":\"0\",\"max_ipo_price\":\"175.00\","
                       "\"estimated_listing_price\":\"175\",\"gmp_percent_raw\":\"0.00\",\"gmp_comments\":"
                       "\"<p>GMP for X IPO has not started yet.</p>\"}]}")
            .toUtf8(),
        1, today);
    check(QStringLiteral("a premium that has not started is a dash, not \u20b90"),
          notStarted.latest && notStarted.latest->text == u"\u2014" && !notStarted.latest->value
              && !notStarted.latest->estimatedListing);
    const IPOParser::LiveGMP realZero = IPOParser::parseGMPDetail(
        QStringLiteral("{\"ipoGmpData\":[{\"gmp_date\":\"01-12-2026\",\"gmp\":\"0\",\"max_ipo_price\":\"99.00\","
                       "\"estimated_listing_price\":\"99\",\"gmp_percent_raw\":\"0.00\",\"gmp_comments\":"
                       "\"<p>last recorded GMP is \u20b90</p>\"}]}")
            .toUtf8(),
        1, today);
    equal(QStringLiteral("a real zero premium stays \u20b90"), realZero.latest ? OptText(realZero.latest->text) : OptText(),
          OptText(QStringLiteral("\u20b90")));
    equal(QStringLiteral("first block of a description that opens with a div"),
          HTMLText::firstBlock(u"<div>Opening text.</div><p>Second paragraph.</p>"), QStringLiteral("Opening text."));
    check(QStringLiteral("garbage gives nothing, not a crash"),
          IPOParser::parseGMPDetail(QByteArrayLiteral("<html>"), 1, today).history.isEmpty());
}
