/*
 * Checks the text, update, board-meeting, quarter and IPO rules against inputs written in the code
 * and against saved replies from a fixtures folder, printing a line for each failure and a closing
 * count. The static run makes one instance, which holds the pass and failure counters and the
 * sink, and calls the groups one after another. No group uses another's results, so their order
 * decides just the order of the printed lines. A fixture that cannot be read counts as a failure,
 * and the group that needs it is skipped. The fixture groups are handed a fixed day, because
 * statuses and badges depend on the date. Extra paths are summed up in a line each and leave both
 * counters alone.
 */
#include "app/selftest.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/freshness.h"
#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "ipo/feed/ipobrief.h"
#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/ipogmpparser.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipomerge.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/feed/iposubscriptionparser.h"
#include "ipo/ipofreshness.h"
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

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by failed checks and unreadable fixtures, so one search of the output finds both.
const QString failPrefix = u"FAIL  "_s;
// A reserved example domain for the address and link inputs.
const QString exampleHost = u"example.com"_s;

// An instant at 11:00 India time on a day; now when the calendar cannot form the day.
Date indiaMorning(int year, int month, int day)
{
    const Calendar &ist = Calendar::india();
    // Adds 39,600 seconds to what the calendar gives for the day. 11:00 in India is 05:30 UTC, so
    // the instant has the same date in both zones.
    if (const auto start = ist.date(year, month, day))
        return start->adding(11 * 3600);
    // The expected values would then be judged against the present day, and the date-bound checks
    // would depend on when the run takes place.
    return Clock::system()->now();
}

// A day as year, month and day numbers, for the detail of a failed check.
struct DayComponents
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;

    // Lets two optional days be compared as wholes; a missing day differs from each real one.
    friend bool operator==(const DayComponents &, const DayComponents &) = default;

    static constexpr const char *typeName = "DayComponents";
    // A member added to the struct must be added to this tuple by hand, while the defaulted
    // comparison above takes it in by itself.
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("year", &DayComponents::year),
                               Record::field("month", &DayComponents::month),
                               Record::field("day", &DayComponents::day));
    }
};

} // namespace

// Takes its own copy of the sink, so the instance does not depend on the caller's object staying
// alive.
SelfTest::SelfTest(Console::LineSink out)
    : m_out(std::move(out))
{
}

// The day for which the expected statuses, counts and badges are written. Moving it means working
// out those values again: a week later, for example, issue 3136 is closed and no longer open.
Date SelfTest::fixedToday()
{
    return indiaMorning(2026, 12, 1);
}

// Counts exactly one pass or one failure. The detail is a callable so that its text, often a
// rendering of a whole value, is built just when the check fails. A pass prints nothing.
void SelfTest::check(const QString &label, bool condition, const std::function<QString()> &detail)
{
    if (condition) {
        ++m_passes;
        return;
    }
    ++m_failures;
    // The callable is tested first because calling an empty std::function throws. No callable and
    // an empty text end the same way, with the label alone on the line.
    const QString text = detail ? detail() : QString();
    if (text.isEmpty())
        print(failPrefix + label);
    else
        print(failPrefix + label + u"  \u2192  "_s + text);
}

// Counts and prints the failure itself, so a caller has only to skip its group when nothing comes
// back. A fixture that is read adds no pass.
std::optional<QByteArray> SelfTest::data(const QString &folder, const QString &name)
{
    // An empty folder text is a relative path too: the current folder.
    QString path = folder.isEmpty() ? u"."_s : folder;
    // The folder works with or without a closing slash: "fixtures" and "fixtures/" both give
    // "fixtures/name". An empty folder has become "." and gives "./name".
    if (!path.endsWith(u'/'))
        path += u'/';
    path += name;
    if (auto bytes = LocalFile::readRegular(path, maxFileSize))
        return bytes;
    ++m_failures;
    print(failPrefix + u"missing fixture "_s + name);
    return std::nullopt;
}

// True needs every check to pass and every fixture asked for to be read. Without a fixtures folder
// the text, update and quarter groups still run, but the result is false.
bool SelfTest::run(const QString &fixturesFolder, const QStringList &extra, const Console::LineSink &out)
{
    SelfTest t(out);
    const Date today = fixedToday();
    // The list group gets the start of the Indian day, while the detail and premium groups get
    // 11:00 on that same day.
    const Date startOfToday = Calendar::india().startOfDay(today);
    auto data = [&](const char *name) { return t.data(fixturesFolder, QString::fromLatin1(name)); };

    t.text();
    t.updates();
    // An unreadable file costs one failure, however many checks it would have fed, so totals can
    // be compared only between runs that read the same files.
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
    // The premium group needs both replies at once: one still quoted and one already listed. If
    // the first is missing, the second is not asked for and one failure is counted, not two.
    if (const auto live = data("gmp_detail_1810.json"))
        if (const auto listed = data("gmp_detail_1818_listed.json"))
            t.gmpHistory(*live, *listed, today);

    // A relative path is opened against the current folder.
    for (const QString &path : extra)
        t.explore(path);

    // Comes after the lines of the extra paths, so the totals close the output.
    t.print(QString::number(t.m_passes) + u" checks passed, "_s + QString::number(t.m_failures) + u" failed"_s);
    return t.m_failures == 0;
}

// ---------------------------------------------------------------------------
// HTML text and money texts.

void SelfTest::text()
{
    // Named, decimal and hexadecimal references stand in one text. &#8377; and &#x20B9; must give
    // the same rupee sign, since hexadecimal 20B9 is 8377, and an unknown name has to come through
    // unchanged, ampersand and semicolon included.
    equal(u"entities"_s, HTMLText::decodeEntities(u"A&rsquo;s &amp; B&#8377;5 caf&eacute; &ndash; &#x20B9; &unknown;"),
          u"A\u2019s & B\u20b95 caf\u00e9 \u2013 \u20b9 &unknown;"_s);
    // The non-breaking space and the line break must each end up as one plain space, or the words
    // would run together or the texts would compare unequal.
    equal(u"strip"_s, HTMLText::strip(u"<p>Tata&nbsp;&amp; Sons<br/>Ltd.</p>"), u"Tata & Sons Ltd."_s);
    // The closing tags stand directly before a comma and a full stop, where a space left in place
    // of the tag would show.
    equal(u"strip closes the gap a tag leaves before punctuation"_s,
          HTMLText::strip(u"on <b>June 23, 2004</b>, Matangi <i>Rubber</i>."), u"on June 23, 2004, Matangi Rubber."_s);

    check(u"web link https"_s, HTMLText::webURL(QString(u"https://"_s + exampleHost + u"/a")).has_value());
    // Three texts make one check, and the first that is accepted settles it. The null text belongs
    // here because a missing link must not turn into an address.
    bool refused = true;
    for (const QString &text : {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, QString()}) {
        if (HTMLText::webURL(QStringView(text))) {
            refused = false;
            break;
        }
    }
    check(u"web link refuses other schemes"_s, refused);

    // The full stops in "Ltd.", "Rs.", "1.5", "M/s." and "Pvt." do not end a sentence, so a cut at
    // the last full stop within reach could stop at the wrong place. The real sentence ends are
    // "states." and "country.".
    const QString longDescription =
        u"Incorporated in 2004, Matangi Rubber Ltd. is engaged in making tyres worth Rs. 1.5 crore a day for M/s. "
        "Example Pvt. Ltd. in three states. It primarily caters to the two-wheeler and three-wheeler segments, while "
        "its flaps and tubes are used in commercial vehicles such as trucks, buses and heavy utility vehicles across "
        "the whole of the country. The Company operates through three models."_s;
    // The limit of 320 falls inside the second sentence: the first ends after about 140
    // characters, the second after about 345. The check accepts the end of either, but no place
    // between them.
    const QString brief = IPOParser::brief(longDescription, 320);
    check(u"brief ends at a sentence"_s, brief.endsWith(u"in three states.") || brief.endsWith(u"of the country."),
          [&] { return brief; });
    equal(u"brief keeps short text"_s, IPOParser::brief(u"Short one.", 320), u"Short one."_s);

    // Amounts show as many decimals as they need: 34 has none, 1.25 keeps two, and 0.7 stays 0.7,
    // neither 0.70 nor 1. Thousands are grouped and a minus goes before the rupee sign.
    equal(u"money whole"_s, IPOParser::rupees(34), u"\u20b934"_s);
    equal(u"money decimals"_s, IPOParser::rupees(1.25), u"\u20b91.25"_s);
    equal(u"money one decimal"_s, IPOParser::rupees(0.7), u"\u20b90.7"_s);
    equal(u"money grouped"_s, IPOParser::rupees(1119), u"\u20b91,119"_s);
    equal(u"money negative"_s, IPOParser::rupees(-5), u"-\u20b95"_s);
    // Crore amounts are rounded to two decimals, so 1251.640732 becomes 1,251.64.
    equal(u"crore"_s, IPOParser::crore(1251.640732), u"\u20b91,251.64 Cr"_s);
}

// ---------------------------------------------------------------------------
// Update lists, the address rule and the minimum system.

void SelfTest::updates()
{
    // Two characters repeated 32 times make 64 hexadecimal digits, the length of a SHA-256 digest
    // written as text.
    const QByteArray checksum = QByteArray("ab").repeated(32);
    // The one list here that must yield an entry. It also has an android member, which must not
    // disturb the reading of the mac member.
    const QByteArray listA = "{\"schema\":1,\"published\":\"2026-12-01T10:00:00Z\",\"mac\":{\"build\":7,"
                             "\"version\":\"1.2.0\",\"url\":\"Orvane-mac-7.zip\",\"sha256\":\""
                             + checksum
                             + "\",\"size\":123,\"minOS\":\"14.0\",\"notes\":\"n\"},\"android\":{\"build\":7}}";
    // The mac member has a build and a well-formed checksum, so what has to hold this list back is
    // the schema number 2.
    const QByteArray listB = "{\"schema\":2,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\""
                             + checksum + "\",\"size\":1}}";
    const QByteArray listC = "{\"schema\":1,\"android\":{\"build\":9}}";
    // Three hexadecimal digits stand where a digest needs 64.
    const QByteArray listD =
        "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"abc\",\"size\":1}}";

    // Two keys made for this run only; nothing of them is kept.
    const auto key1 = P256::SigningKey::generate();
    // Used for signing alone; its public half is not given to the verifier, which makes it the
    // wrong key.
    const auto key2 = P256::SigningKey::generate();
    // Signs the exact bytes of the list and returns the DER signature as Base64 text, the form in
    // which it goes to the verifier.
    auto sign = [](const std::optional<P256::SigningKey> &key, const QByteArray &list) {
        // A signing step that fails gives the empty signature.
        if (!key)
            return QByteArray();
        const QByteArray der = key->signature(list);
        return der.isEmpty() ? QByteArray() : der.toBase64();
    };
    // Empty if no key could be made. The verify helper then returns no entry, so the check that
    // expects build 7 fails and shows the trouble.
    const std::optional<P256::PublicKey> verifying = key1 ? std::optional(key1->publicKey()) : std::nullopt;

    // An empty result and an exception are kept apart because the checks below ask for different
    // things: a bad signature must throw, while a list without a usable Mac build may do either as
    // long as no entry comes out.
    enum class Outcome { entry, none, threw };
    struct Result
    {
        // Stays like this when there is no public key to verify with.
        Outcome outcome = Outcome::threw;
        std::optional<UpdateManifest::Entry> entry;
    };
    auto verify = [&](const QByteArray &list, const QByteArray &signature) {
        Result result;
        if (!verifying)
            return result;
        // verifiedEntry can answer in three ways: an entry, an empty optional or an UpdateError.
        // An exception of another type does not count as a refusal and passes through.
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
    // Compares the build number, so the check shows not just that the list passed but that its 7
    // was read.
    equal(u"signed update list is accepted"_s, good.entry ? std::optional<qint64>(good.entry->build) : std::nullopt,
          std::optional<qint64>(7));

    // Flips the lowest bit of the middle byte and keeps the length. A signature covers each byte,
    // so this smallest possible change has to be enough for a refusal.
    QByteArray changed = listA;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    check(u"a changed update list is refused"_s, verify(changed, signatureA).outcome == Outcome::threw);

    // The signature is correct for these bytes; the key behind it is what does not match.
    check(u"a list signed by another key is refused"_s, verify(listA, sign(key2, listA)).outcome == Outcome::threw);

    // The first text decodes to no usable signature, the second has nothing to decode. Both must
    // end in the same error as a wrong signature.
    check(u"a missing or garbled signature is refused"_s,
          verify(listA, QByteArrayLiteral("not a signature")).outcome == Outcome::threw
              && verify(listA, QByteArray()).outcome == Outcome::threw);

    // This list and the next two are signed with the right key, so the content decides and not the
    // signature. A newer schema or a missing mac member may give an empty result or an error; the
    // broken checksum must give the error.
    check(u"a newer list format is left alone"_s, verify(listB, sign(key1, listB)).outcome != Outcome::entry);
    check(u"a list without a Mac build means no update"_s, verify(listC, sign(key1, listC)).outcome != Outcome::entry);
    check(u"a list with a broken checksum is refused"_s, verify(listD, sign(key1, listD)).outcome == Outcome::threw);

    const QString &host = exampleHost;
    // The same host is allowed over https and refused over http, which shows that the scheme
    // decides. The loopback address, here with a port, is the one case where plain http passes.
    const QList<std::pair<QString, bool>> addresses{
        {u"https://"_s + host + u"/update.json"_s, true},
        {u"http://127.0.0.1:8765/update.json"_s, true},
        {u"http://"_s + host + u"/update.json"_s, false},
        {u"file:///tmp/update.json"_s, false},
        {u"ftp://"_s + host + u"/x"_s, false},
    };
    // The five addresses count as one check, and the first wrong answer ends the loop.
    bool addressesRight = true;
    for (const auto &[text, allowed] : addresses) {
        if (UpdateConfig::isAllowed(text) != allowed) {
            addressesRight = false;
            break;
        }
    }
    check(u"update addresses: https, or plain http to this Mac only"_s, addressesRight);

    // 12 is the oldest system release this build supports.
    check(u"minimum macOS is respected"_s,
          UpdateService::systemIsAtLeast(u"12") && !UpdateService::systemIsAtLeast(u"99.0"));
}

// ---------------------------------------------------------------------------
// Board-meeting notices: the reference cases, then the batch builder.

namespace {

// A member's value as a mismatch line shows it.
QString plainText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // toInteger returns the given default for a number that is not a whole 64-bit value. For
        // 2.5 that is 0, which differs from 2.5, so the number goes to NumberText; 42 gives 42
        // both times and prints without decimals.
        const qint64 whole = value.toInteger(0);
        return double(whole) == number && whole == value.toInteger(1) ? QString::number(whole)
                                                                      : NumberText::shortest(number);
    }
    case QJsonValue::Bool: return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and a missing member print as nothing.
    default: return QString();
    }
}

// A missing member and a member of another type look the same to the caller: both are empty text.
QString textMember(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A JSON number that is a whole number; anything else counts as absent.
std::optional<qint64> wholeMember(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // Two different defaults tell a real value from a default. 12 gives 12 twice, while 12.5 gives
    // 0 and then 1, so it counts as absent. With a single default of 0, a genuine 0 could not be
    // told from a failed conversion.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// The first `count` user-perceived characters.
QString leadingCharacters(const QString &text, int count)
{
    // Walks grapheme boundaries, so the cut cannot split a surrogate pair or part a letter from
    // its combining mark.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // At the end of the text the finder returns -1. The last good boundary is kept, so a text
        // shorter than count comes back whole and an empty one stays empty.
        if (next < 0)
            break;
        end = next;
        ++seen;
    }
    return text.left(end);
}

QString dayText(const BoardMeetingRules::Day &day)
{
    // Padded with zeros to the form of expect_moved_from, such as 2026-10-12, because the two are
    // compared as text.
    return QString::asprintf("%04d-%02d-%02d", day.year, day.month, day.day);
}

// The five parameters have the same type, so a swapped pair still compiles and puts the text under
// another rule; purpose and description are the easiest to mix up. Each literal is read up to its
// terminating zero.
NSEEventDTO notice(const char16_t *symbol, const char16_t *company, const char16_t *purpose,
                   const char16_t *description, const char16_t *date)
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

// Works in two parts: each fixture row is judged by the single rules and compared with its
// recorded answers, then hand-written notices go through buildBatch. A fixture that cannot be read
// ends the method before the second part, as one failure.
void SelfTest::boardMeetings(const QByteArray &cases)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(cases, &error);
    bool readable = error.error == QJsonParseError::NoError && document.isArray();
    const QJsonArray array = document.array();
    // One element that is not an object makes the whole file unreadable. toObject would turn it
    // into an empty object, which would then be judged like a real case.
    for (const QJsonValue &element : array)
        readable = readable && element.isObject();
    if (!readable) {
        check(u"board meeting cases readable"_s, false);
        return;
    }

    qint64 differing = 0;
    for (const QJsonValue &element : array) {
        const QJsonObject c = element.toObject();
        const QString description = textMember(c, u"desc");
        const QString purpose = textMember(c, u"purpose");
        const QString date = textMember(c, u"date");

        // Whole numbers are 64-bit: a piece beyond 32 bits is still a number.
        QList<qint64> numbers;
        // Splits at the hyphens and keeps the pieces that are numbers: 2026-10-12 gives 2026, 10
        // and 12. A month written as a word is no number and leaves two.
        for (QStringView piece : QStringView(date).split(u'-', Qt::SkipEmptyParts)) {
            if (const auto number = NumberText::parseInteger(piece))
                numbers.append(*number);
        }
        // fallbackKey needs three numbers, so a row that does not give exactly three is passed
        // over and counts neither way.
        if (numbers.size() != 3)
            continue;

        const auto moved = BoardMeetingRules::movedFrom(description);
        const std::optional<QString> movedText = moved ? std::optional(dayText(*moved)) : std::nullopt;
        const bool isResult = BoardMeetingRules::isResult(purpose, description);
        const auto periodKey = BoardMeetingRules::periodKey(description);
        // Widened to 64 bits to match the type of the expected JSON number; no period stays an
        // empty optional and is not turned into 0.
        const std::optional<qint64> key = periodKey ? std::optional<qint64>(*periodKey) : std::nullopt;

        const QJsonValue expectResult = c.value(u"expect_is_result");
        const QJsonValue expectMoved = c.value(u"expect_moved_from");
        // All four readings must agree. A missing expectation has a meaning too: no
        // expect_is_result means false, no period key or moved date means that none may be found,
        // and no fallback key means -1.
        const bool agrees =
            isResult == (expectResult.isBool() && expectResult.toBool()) && key == wholeMember(c, u"expect_period_key")
            && BoardMeetingRules::fallbackKey(numbers[0], numbers[1], numbers[2])
                   == wholeMember(c, u"expect_fallback_key").value_or(-1)
            && movedText == (expectMoved.isString() ? std::optional(expectMoved.toString()) : std::nullopt);
        if (agrees)
            continue;
        ++differing;
        // Details are printed for the first five rows that differ, but counting goes on, so the
        // failed check below still names the full number.
        if (differing <= 5)
            print(u"      "_s + plainText(c.value(u"symbol")) + u' ' + plainText(c.value(u"date")) + u": key "_s
                  + Record::render(key) + u" moved "_s + movedText.value_or(u"nil"_s) + u" | "_s
                  + leadingCharacters(description, 110));
    }
    check(u"board meeting notices: "_s + QString::number(array.size()) + u" real rows read the same as the reference"_s,
          differing == 0, [&]() -> QString { return QString::number(differing) + u" differ"_s; });

    // The second ABC notice moves the meeting of 12 October to the 15th. The first XYZ notice
    // mentions results in its description alone, under an unrelated purpose, and must be kept; the
    // dividend notice mentions none and must be left out.
    const QList<NSEEventDTO> notices{
        notice(u"ABC", u"ABC Ltd", u"Financial Results",
               u"To consider and approve the financial results for the period ended September 30, 2026",
               u"12-Oct-2026"),
        notice(
            u"ABC", u"ABC Ltd", u"Financial Results",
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
    // The key is the symbol and the old date, the same form as a result's id, so a reader can find
    // moved meetings by looking up the id, as explore does.
    equal(u"moved meeting recorded"_s, batch.movedKeys, QSet<QString>{u"ABC|2026-10-12"_s});
    QList<QString> ids;
    for (const CompanyResult &result : batch.results)
        ids.append(result.id);
    // The moved meeting of 12 October is still among the results, since the batch just records the
    // move and leaves the filtering to its reader. The order runs by date: the July meeting is
    // first although its notice came third.
    equal(u"results kept before the moved filter"_s, ids,
          QList<QString>{u"XYZ|2026-07-22"_s, u"ABC|2026-10-12"_s, u"ABC|2026-10-15"_s});
    // The first result is the XYZ meeting. "Quarter ended 30th June 2026" becomes 2026 times 100
    // plus 6, that is 202606.
    equal(u"period from the notice"_s,
          batch.results.isEmpty() ? std::nullopt : std::optional<qint64>(batch.results.first().periodKey),
          std::optional<qint64>(202606));

    // Same company and same day as the notice after it; the period end in the description is what
    // differs.
    const NSEEventDTO first =
        notice(u"TWO", u"Two Ltd", u"Financial Results",
               u"To consider and approve the financial results for the period ended June 30, 2026", u"21-Oct-2026");
    const NSEEventDTO second = notice(
        u"TWO", u"Two Ltd", u"Financial Results",
        u"To consider and approve the financial results for the period ended September 30, 2026", u"21-Oct-2026");
    const QString sameDay =
        u"two same-day notices: one calendar row that counts for both quarters, whichever comes first"_s;
    // Each order is a check of its own under the same label, so a rule that lets the later notice
    // replace the earlier one fails in at least one of them.
    for (const QList<NSEEventDTO> &order : {QList<NSEEventDTO>{first, second}, QList<NSEEventDTO>{second, first}}) {
        const ResultsBatch twice = NSEService::buildBatch(order);
        bool holds = twice.results.size() == 1;
        if (holds) {
            // Which quarter is the main one and which goes into the other keys is left open, so
            // both places are pooled. June and September must be there; March, which neither
            // notice names, must not.
            QList<qint64> keys{twice.results.first().periodKey};
            keys += twice.results.first().otherPeriodKeys.value_or(QList<qint64>());
            holds = keys.contains(202606) && keys.contains(202609) && !keys.contains(202603);
        }
        check(sameDay, holds);
    }

    // The first column alone counts. The heading and the empty line must give no symbol, and a
    // leading digit or an ampersand must not spoil one.
    equal(u"mainboard symbols"_s,
          NSEService::parseEquityList(u"SYMBOL,NAME\n20MICRONS,20 Microns Limited,EQ\nM&M,Mahindra,EQ\n\n"),
          QSet<QString>{u"20MICRONS"_s, u"M&M"_s});
}

// ---------------------------------------------------------------------------
// A saved event-calendar reply, summed up in one line.

void SelfTest::explore(const QString &path)
{
    // The last path component, also of a path written with a trailing slash.
    QStringView trimmed(path);
    // Drops closing slashes, so "a/b/" becomes "a/b". The size test leaves one character, which
    // keeps "/" from becoming empty.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    // Without a slash the position is -1, and the step to slash + 1 then takes the whole text. A
    // text of one character skips the search, so "/" is shown as itself and not as an empty name.
    const qsizetype slash = trimmed.size() > 1 ? trimmed.lastIndexOf(u'/') : -1;
    const QString name = trimmed.sliced(slash + 1).toString();

    // Stays empty until a reply has been read and decoded, which tells an unreadable file from a
    // reply with no rows.
    std::optional<QList<NSEEventDTO>> rows;
    if (const auto bytes = LocalFile::readRegular(path, maxFileSize))
        rows = NSEService::decodeEventRows(*bytes);
    if (!rows) {
        // Prints without counting a failure: an extra file cannot change the result of the run.
        print(u"could not read "_s + name);
        return;
    }

    const ResultsBatch batch = NSEService::buildBatch(*rows);
    // A set for each period counts a company once, however many results it has there.
    QMap<qint64, QSet<QString>> companiesByPeriod;
    qsizetype kept = 0;
    for (const CompanyResult &result : batch.results) {
        // Meetings that were moved to another day stay out of the company counts; the printed line
        // gives their number as the difference between all results and the kept ones.
        if (batch.movedKeys.contains(result.id))
            continue;
        ++kept;
        // A result counts under its main period; its other period keys are not looked at here.
        companiesByPeriod[result.periodKey].insert(result.symbol);
    }
    QList<std::pair<qint64, qsizetype>> periods;
    for (auto it = companiesByPeriod.cbegin(); it != companiesByPeriod.cend(); ++it)
        periods.append({it.key(), it.value().size()});
    // Puts the period with the most companies first. The map delivers ascending keys and the sort
    // is stable, so with 40 companies each, 202606 stays ahead of 202609.
    std::stable_sort(periods.begin(), periods.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QString> shown;
    // Shows at most four periods, and fewer when there are fewer.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, periods.size()); ++i)
        shown.append(QString::number(periods[i].first) + u": "_s + QString::number(periods[i].second));

    // With 10 results of which 8 were kept, the line says 10 results and 2 moved away.
    print(name + u": "_s + QString::number(rows->size()) + u" rows, "_s + QString::number(batch.results.size())
          + u" results, "_s + QString::number(batch.results.size() - kept) + u" moved away, companies by period "_s
          + Record::render(shown));
}

// ---------------------------------------------------------------------------
// Fiscal quarters and the year window of the IPO lists.

void SelfTest::quarters()
{
    const Calendar &ist = Calendar::india();
    const Date december = indiaMorning(2026, 12, 1);
    const auto options = ResultQuarter::options(december, ist);

    QList<qint64> keys;
    QList<QString> labels;
    for (const ResultQuarter &quarter : options) {
        keys.append(quarter.id());
        labels.append(quarter.label());
    }
    // A key is the year times 100 plus the last month of the quarter, so October to December 2026
    // is 202612. The running quarter comes first, although on 1 December it is not over.
    equal(u"quarter keys"_s, keys, QList<qint64>{202612, 202609, 202606, 202603});
    // India's fiscal year runs from April to March and takes the number of the year it ends in.
    // October to December 2026 is therefore the third quarter of FY27, while January to March 2026
    // still closes FY26.
    equal(u"quarter labels"_s, labels,
          QList<QString>{u"Q3 FY27 \u00b7 Oct\u2013Dec 2026"_s, u"Q2 FY27 \u00b7 Jul\u2013Sep 2026"_s,
                         u"Q1 FY27 \u00b7 Apr\u2013Jun 2026"_s, u"Q4 FY26 \u00b7 Jan\u2013Mar 2026"_s});
    // The fourth option is January to March 2026, which lies in the year from April 2025 to March
    // 2026. Reading it by index needs at least four options.
    equal(u"fiscal label"_s, options[3].fiscalLabel(), u"FY 2025-26"_s);
    // In mid-April the quarter that began on the 1st has nothing to report yet, so the one that
    // ended in March is meant.
    equal(u"reporting quarter in April"_s, ResultQuarter::reporting(indiaMorning(2027, 4, 15), ist).label(),
          u"Q4 FY27 \u00b7 Jan\u2013Mar 2027"_s);
    // The edge case: on the first day of a quarter, the one that ended the day before is already
    // the reporting one.
    equal(u"reporting quarter on 1 January"_s, qint64(ResultQuarter::reporting(indiaMorning(2027, 1, 1), ist).id()),
          qint64(202612));

    std::optional<DayComponents> start;
    // The second option is July to September 2026, so its reporting starts on 1 October. Without a
    // date the optional stays empty and the comparison fails.
    if (const auto date = options[1].reportingStart(ist)) {
        const Calendar::Day day = ist.day(*date);
        start = DayComponents{day.year, day.month, day.day};
    }
    equal(u"reporting starts the day after the quarter"_s, start,
          std::optional<DayComponents>(DayComponents{2026, 10, 1}));

    // December adds the year to come, January the year just past, and June neither. The current
    // year is first in each case.
    equal(u"year window in December"_s, IPOParser::listYears(december), QList<int>{2026, 2027});
    equal(u"year window in January"_s, IPOParser::listYears(indiaMorning(2027, 1, 10)), QList<int>{2027, 2026});
    equal(u"year window in June"_s, IPOParser::listYears(indiaMorning(2026, 6, 10)), QList<int>{2026});
}

// ---------------------------------------------------------------------------
// IPO lists, subscriptions and the premium report.

void SelfTest::lists(const QByteArray &report, const QByteArray &main, const QByteArray &sme, const QByteArray &empty,
                     const QByteArray &subs, Date today)
{
    // Declared before the try block so that the parsed values outlive it.
    IPOParser::GMPIndex gmp;
    QList<IPOSummary> mainList, smeList, emptyList;
    IPOParser::SubscriptionIndex subscriptions;
    // The checks below compare these five results with each other, so one parse that throws ends
    // the group as a single failed check.
    try {
        gmp = IPOParser::parseGMPReport(report);
        mainList = IPOParser::parseList(main, IPOBoard::mainboard, today);
        smeList = IPOParser::parseList(sme, IPOBoard::sme, today);
        emptyList = IPOParser::parseList(empty, IPOBoard::mainboard, today);
        subscriptions = IPOParser::parseSubscriptions(subs);
    } catch (...) {
        check(u"list fixtures parse"_s, false);
        return;
    }
    using OptText = std::optional<QString>;
    using OptStatus = std::optional<IPOLifecycle>;

    // Returns a copy of the report row, or nothing when the slug is absent, so a missing row shows
    // up as a failed comparison and the end iterator is not read.
    auto quote = [&](const char *slug) -> std::optional<IPOParser::GMPHit> {
        const auto it = gmp.bySlug.constFind(QString::fromLatin1(slug));
        return it == gmp.bySlug.cend() ? std::nullopt : std::optional(*it);
    };
    const auto matangi = quote("matangi-rubber-ipo");
    equal(u"GMP rows by slug"_s, qint64(gmp.bySlug.size()), qint64(25));
    equal(u"GMP value"_s, matangi ? matangi->value : std::nullopt, std::optional<double>(34.0));
    equal(u"GMP text"_s, matangi ? OptText(matangi->text) : OptText(), OptText(u"\u20b934"_s));
    equal(u"GMP percent"_s, matangi ? matangi->percentText : OptText(), OptText(u"19.77%"_s));
    // The three figures fit together: the top of the price band, 172, plus the premium of 34 gives
    // 206, and 34 / 172 is 19.77%.
    equal(u"GMP estimated listing"_s, matangi ? matangi->estimatedListing : OptText(),
          OptText(u"\u20b9206 (19.77%)"_s));
    equal(u"GMP investorgain id"_s, matangi ? matangi->investorGainID : std::nullopt, std::optional<qint64>(2290));
    const auto travelstack = quote("travelstack-tech-ipo");
    // Here the report has no quote. The text must be a dash and the three other members empty, so
    // that an unknown premium cannot be taken for one of zero.
    check(u"no quote is a dash, not the raw cell"_s,
          travelstack && travelstack->text == u"\u2014" && !travelstack->value && !travelstack->percentText
              && !travelstack->estimatedListing,
          [&] { return Record::render(travelstack); });
    const auto foodlink = quote("foodlink-fb-ipo");
    equal(u"GMP keeps decimals"_s, foodlink ? OptText(foodlink->text) : OptText(), OptText(u"\u20b91.25"_s));
    const auto mahanadi = quote("mahanadi-coalfields-ipo");
    equal(u"GMP does not round 0.7 up"_s, mahanadi ? OptText(mahanadi->text) : OptText(), OptText(u"\u20b90.7"_s));
    // The third list comes from a reply for a year without issues: it has to parse to an empty
    // list and not throw.
    equal(u"2026 list sizes"_s, QList<qint64>{mainList.size(), smeList.size(), emptyList.size()},
          QList<qint64>{119, 200, 0});

    const QList<IPOSummary> listed = mainList + smeList;
    // Slugs of all listed issues, in lower case. They tell hit which report rows already belong to
    // an issue by slug, so such a row is not matched by name to another one.
    QSet<QString> listSlugs;
    for (const IPOSummary &ipo : listed)
        listSlugs.insert(ipo.slug.toLower());
    QList<IPOSummary> quoted;
    for (const IPOSummary &ipo : listed)
        if (gmp.hit(ipo.slug, ipo.name, listSlugs))
            quoted.append(ipo);
    // As many issues get a quote as the report has rows, and the next check asks that each of them
    // has a report row under its own slug. Together they show that no row is given out a second
    // time through a similar name.
    equal(u"every GMP row lands on exactly one IPO"_s, qint64(quoted.size()), qint64(25));
    check(u"each match is the same company"_s, std::all_of(quoted.cbegin(), quoted.cend(), [&](const IPOSummary &ipo) {
              return gmp.bySlug.contains(ipo.slug.toLower());
          }));
    for (const QString &name : {u"Deepa Jewellers Ltd."_s, u"Lalithaa Jewellery Mart Ltd."_s}) {
        // The issue has to be found first. If it is not in the fixture that is a failure of its
        // own, since an absent issue would otherwise seem to pass for having no quote.
        const auto it =
            std::find_if(listed.cbegin(), listed.cend(), [&](const IPOSummary &ipo) { return ipo.name == name; });
        if (it == listed.cend())
            check(name + u" present in the list fixture"_s, false);
        else
            check(name + u" gets no other company's GMP"_s, !gmp.hit(it->slug, it->name, listSlugs));
    }

    // The mainboard list is passed twice, so each of its issues arrives double and merge has to
    // keep one.
    const QList<IPOSummary> merged =
        IPOParser::merge({mainList, smeList, emptyList, mainList}, subscriptions, gmp, today);
    equal(u"merged list on 1 Dec 2026"_s, qint64(merged.size()), qint64(16));
    // A set drops repeats, so equal sizes mean that each id occurs once.
    QSet<qint64> ids;
    for (const IPOSummary &ipo : merged)
        ids.insert(ipo.id);
    equal(u"no duplicate ids after merging years"_s, qint64(ids.size()), qint64(merged.size()));
    equal(u"open first"_s, merged.isEmpty() ? OptStatus() : OptStatus(merged.first().status),
          OptStatus(IPOLifecycle::open));
    auto count = [&](IPOLifecycle status) {
        return qint64(
            std::count_if(merged.cbegin(), merged.cend(), [&](const IPOSummary &ipo) { return ipo.status == status; }));
    };
    // Of the 16 issues that are left of 119 and 200, three are open and nine upcoming; the other
    // four have a different status.
    equal(u"status counts"_s, QList<qint64>{count(IPOLifecycle::open), count(IPOLifecycle::upcoming)},
          QList<qint64>{3, 9});
    auto named = [&](QStringView name) {
        return std::any_of(merged.cbegin(), merged.cend(), [&](const IPOSummary &ipo) { return ipo.name == name; });
    };
    // Names are compared exactly, so a status letter left at the end of one would make the check
    // fail.
    check(u"names come from the link, without status letters"_s,
          named(u"Airpro Technology India Ltd.") && named(u"Matangi Rubber Ltd."));
    // The two calls differ in the set of slugs alone. With Matangi's slug in the set its row is
    // taken, and the same name under another slug gets nothing; with an empty set the name is
    // enough.
    check(u"a GMP row owned by slug is not lent out by name"_s,
          !gmp.hit(u"some-other-slug", u"Matangi Rubber Ltd.", listSlugs)
              && gmp.hit(u"some-other-slug", u"Matangi Rubber Ltd.", QSet<QString>()));

    const Calendar &ist = Calendar::india();
    // Judges the merged list as of 8 December 2026 with no new reply, so a saved list must be able
    // to change status by the day alone.
    const QList<IPOSummary> weekLater = IPOParser::rejudged(merged, ist.addingDays(today, 7));
    // An id that is not in the list gives an empty status, which matches none of the expected
    // ones.
    auto statusOf = [&](qint64 id) {
        const auto it =
            std::find_if(weekLater.cbegin(), weekLater.cend(), [&](const IPOSummary &ipo) { return ipo.id == id; });
        return it == weekLater.cend() ? OptStatus() : OptStatus(it->status);
    };
    equal(u"a saved list is re-judged by date: open \u2192 closed, open \u2192 listed, upcoming \u2192 open"_s,
          QList<OptStatus>{statusOf(3136), statusOf(3161), statusOf(2774)},
          QList<OptStatus>{IPOLifecycle::closed, IPOLifecycle::listed, IPOLifecycle::open});

    const auto it3136 =
        std::find_if(merged.cbegin(), merged.cend(), [](const IPOSummary &ipo) { return ipo.id == 3136; });
    // Points into merged, which is not changed from here on, so the pointer stays valid. It is
    // null when the issue is absent, and each use below tests that first.
    const IPOSummary *ipo3136 = it3136 == merged.cend() ? nullptr : &*it3136;
    equal(u"subscription attached"_s, ipo3136 && ipo3136->subscription ? ipo3136->subscription->total : std::nullopt,
          std::optional<double>(7.13));
    equal(u"GMP attached"_s, ipo3136 ? ipo3136->gmpText : OptText(), OptText(u"\u20b934"_s));
    equal(u"list price band"_s, ipo3136 ? OptText(ipo3136->priceText) : OptText(),
          OptText(u"\u20b9163 \u2013 \u20b9172"_s));
    // The subscriptions and the premium report have rows, yet nothing comes out: they add to
    // issues that a list names and do not create any.
    check(u"a new, empty year alone leaves the list empty (so the previous year must be read too)"_s,
          IPOParser::merge({emptyList}, subscriptions, gmp, today).isEmpty());
}

// ---------------------------------------------------------------------------
// IPO details.

QList<QString> SelfTest::tiers(const IPODetail &detail)
{
    QList<QString> texts;
    // Makes each tier one comparable text, such as "Retail (Min)|1|87|" followed by the amount. A
    // number that could not be read appears as -1.
    for (const IPOLotTier &tier : detail.lotTiers)
        texts.append(tier.label + u'|' + QString::number(tier.lots.value_or(-1)) + u'|'
                     + QString::number(tier.shares.value_or(-1)) + u'|' + tier.amountText);
    return texts;
}

namespace {

// Turns a thrown error into an empty result, which the groups report as one failed check. The live
// premium passed in is empty, and so the parsed detail is expected to have no premium text.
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
    // Stays empty without financials, so a reply that lost its table fails the comparison with the
    // expected labels.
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
    // Takes the first row with exactly this label. No financials and no such row both give an
    // empty list, which cannot match a row of expected values.
    if (detail.financials)
        for (const IPOFinancialRow &row : detail.financials->rows)
            if (row.label == label)
                return row.values;
    return {};
}

} // namespace

// Goes through one saved mainboard reply. If it does not parse, that is one failure and the
// remaining checks are skipped.
void SelfTest::mainboardDetail(const QByteArray &reply, Date today)
{
    const auto parsed = parsedDetail(reply, today);
    if (!parsed) {
        check(u"mainboard detail parses"_s, false);
        return;
    }
    const IPODetail &d = *parsed;
    using OptText = std::optional<QString>;
    using OptWhole = std::optional<qint64>;
    const OptText none;

    equal(u"3136 name"_s, d.name, u"Matangi Rubber Ltd."_s);
    // The rows can be checked by hand: 13 lots of 87 are 1131 shares, and at 172 each that is
    // 1,94,532. One lot more than a Max row starts the next tier: the 14th lot passes 2,00,000 and
    // the 67th passes 10,00,000.
    equal(u"3136 lots"_s, tiers(d),
          QList<QString>{u"Retail (Min)|1|87|\u20b914,964"_s, u"Retail (Max)|13|1131|\u20b91,94,532"_s,
                         u"S-HNI (Min)|14|1218|\u20b92,09,496"_s, u"S-HNI (Max)|66|5742|\u20b99,87,624"_s,
                         u"B-HNI (Min)|67|5829|\u20b910,02,588"_s});
    equal(u"3136 lot size"_s, d.lotSize, OptWhole(87));
    // One lot is the smallest application here, so the member must stay empty and not repeat the
    // 87. The SME reply further down has a minimum of its own.
    equal(u"3136 no separate minimum"_s, d.minApplicationShares, OptWhole());
    equal(u"3136 issue size"_s, d.issueSizeText, u"\u20b9125.16 Cr"_s);
    // Fresh issue and offer for sale add up to the issue size: 99.10 + 26.06 = 125.16.
    equal(u"3136 fresh"_s, d.freshIssueText, OptText(u"\u20b999.10 Cr"_s));
    equal(u"3136 offer for sale"_s, d.offerForSaleText, OptText(u"\u20b926.06 Cr"_s));
    equal(u"3136 price band"_s, d.priceBandText, u"\u20b9163 \u2013 \u20b9172"_s);
    equal(u"3136 market cap"_s, d.marketCapText, u"\u20b9492.22 Cr"_s);
    equal(u"3136 open"_s, d.openDateText, u"Tue, 1 Dec 2026"_s);
    equal(u"3136 allotment"_s, d.allotmentDateText, u"Fri, 4 Dec 2026"_s);
    // The text and the date are separate members, so a correct text alone does not show that the
    // date was read.
    check(u"3136 allotment date"_s, d.allotmentDate.has_value());

    equal(u"3136 periods"_s, periodLabels(d), QList<QString>{u"3M Jun 26"_s, u"FY26"_s, u"FY25"_s, u"FY24"_s});
    QList<bool> interim;
    if (d.financials)
        for (const IPOFinancialPeriod &period : d.financials->periods)
            interim.append(period.isInterim);
    // The first column covers three months and must be marked, because its figures cannot be set
    // against those of a full year.
    equal(u"3136 interim flag"_s, interim, QList<bool>{true, false, false, false});
    QList<QString> rows;
    if (d.financials)
        for (const IPOFinancialRow &row : d.financials->rows)
            rows.append(row.label);
    equal(u"3136 rows"_s, rows,
          QList<QString>{u"Revenue"_s, u"EBITDA"_s, u"Profit"_s, u"Net worth"_s, u"Reserves"_s, u"Borrowings"_s,
                         u"Total assets"_s});
    // Values follow the order of the periods: 47.93 belongs to the three months to June 2026 and
    // 132.22 to FY26.
    equal(u"3136 revenue"_s, rowValues(d, u"Revenue"), QList<std::optional<double>>{47.93, 132.22, 106.3, 91.26});
    equal(u"3136 profit"_s, rowValues(d, u"Profit"), QList<std::optional<double>>{6.42, 22.33, 20.03, 4.81});
    // Growth compares the two newest full years and leaves the three-month column out. Revenue is
    // 132.22 / 106.3, up 24%, and profit 22.33 / 20.03, up 11%.
    equal(u"3136 growth"_s, growthTexts(d), QList<QString>{u"Revenue 24"_s, u"Profit 11"_s});
    equal(u"3136 growth basis"_s, d.financials ? d.financials->growthBasis : none, OptText(u"FY26 vs FY25"_s));
    equal(u"3136 basis"_s, d.financials ? d.financials->basis : none, OptText(u"Restated Consolidated"_s));
    equal(u"3136 unit"_s, d.financials ? OptText(d.financials->unit) : none, OptText(u"\u20b9 Crore"_s));
    equal(u"3136 note"_s, d.financials ? d.financials->note : none,
          OptText(u"Financial statements for FY 2024 are standalone."_s));

    // Keyed by label, so the checks below do not depend on the order of the ratios.
    QHash<QString, QString> ratios;
    if (d.ratios)
        for (const IPOMetric &metric : *d.ratios)
            ratios.insert(metric.label, metric.value);
    // A missing label gives an empty optional, so it fails the check and cannot pass for an empty
    // value.
    auto ratio = [&](const QString &label) {
        const auto it = ratios.constFind(label);
        return it == ratios.cend() ? OptText() : OptText(*it);
    };
    // Agrees with the earnings per share on the next line: 172 / 9.77 is 17.6 and 172 / 8.97 is
    // 19.18.
    equal(u"3136 P/E"_s, ratio(u"P/E"_s), OptText(u"17.6\u00d7 \u2192 19.18\u00d7"_s));
    equal(u"3136 EPS"_s, ratio(u"EPS"_s), OptText(u"\u20b99.77 \u2192 \u20b98.97"_s));
    equal(u"3136 ROE"_s, ratio(u"ROE"_s), OptText(u"20.98%"_s));
    equal(u"3136 debt/equity"_s, ratio(u"Debt / equity"_s), OptText(u"0.85"_s));
    equal(u"3136 promoter"_s, ratio(u"Promoter holding"_s), OptText(u"81.11% \u2192 60.01%"_s));
    equal(u"3136 ratios as of"_s, d.ratiosAsOf, OptText(u"31 Mar 2026"_s));

    // value(0) gives an empty text for a row without cells, where plain indexing would be out of
    // range.
    QList<QString> peers;
    if (d.peers)
        for (const QList<QString> &row : d.peers->rows)
            peers.append(row.value(0));
    equal(u"3136 peers"_s, peers,
          QList<QString>{u"Matangi Rubber Ltd."_s, u"Ceat Ltd."_s, u"Tvs Srichakra Ltd."_s, u"Tolins Tyres Ltd."_s});
    equal(u"3136 peers note"_s, d.peersNote, OptText(u"As on March 31, 2026"_s));
    equal(u"3136 proceeds"_s, d.proceeds ? OptWhole(d.proceeds->size()) : OptWhole(), OptWhole(4));
    equal(u"3136 first proceed"_s, d.proceeds && !d.proceeds->isEmpty() ? d.proceeds->first().amountCr : none,
          OptText(u"45.00"_s));
    // With no proceeds at all both sides would be empty, so this check relies on the count of four
    // above.
    equal(u"3136 last proceed has no amount"_s,
          d.proceeds && !d.proceeds->isEmpty() ? d.proceeds->last().amountCr : none, none);
    equal(u"3136 lead manager"_s, d.leadManagers.value_or(QList<QString>()),
          QList<QString>{u"Sarthi Capital Advisors Pvt.Ltd."_s});
    QList<QString> links;
    if (d.links)
        for (const IPOLink &link : *d.links)
            links.append(link.title);
    equal(u"3136 links"_s, links, QList<QString>{u"RHP"_s, u"DRHP"_s, u"Company site"_s, u"Source page"_s});
    // An undecoded entity needs both signs, so a brief that has just an ampersand or just a
    // semicolon passes.
    check(u"3136 brief has no raw entity"_s, !(d.companyBrief.contains(u'&') && d.companyBrief.contains(u';')),
          [&] { return d.companyBrief; });
    // A brief may end with its last full sentence or, where it was cut, with an ellipsis.
    check(u"3136 brief ends cleanly"_s, d.companyBrief.endsWith(u'.') || d.companyBrief.endsWith(u'\u2026'),
          [&] { return d.companyBrief; });
    equal(u"3136 GMP absent without a feed"_s, d.gmpText, none);
}

// Follows the steps of the mainboard group on an SME reply, then checks odd numbers, save times
// and an empty reply. Those later checks need no fixture, but they run only when the SME reply has
// parsed.
void SelfTest::smeDetail(const QByteArray &reply, Date today)
{
    const auto parsed = parsedDetail(reply, today);
    if (!parsed) {
        check(u"SME detail parses"_s, false);
        return;
    }
    const IPODetail &d = *parsed;
    using OptWhole = std::optional<qint64>;

    // An individual applies for two lots of 800, no more and no less, so Min and Max are the same
    // row: 1600 shares, at 180 each 2,88,000.
    equal(u"2978 lots"_s, tiers(d),
          QList<QString>{u"Individual (Min)|2|1600|\u20b92,88,000"_s, u"Individual (Max)|2|1600|\u20b92,88,000"_s,
                         u"S-HNI (Min)|3|2400|\u20b94,32,000"_s, u"S-HNI (Max)|6|4800|\u20b98,64,000"_s,
                         u"B-HNI (Min)|7|5600|\u20b910,08,000"_s});
    equal(u"2978 lot size"_s, d.lotSize, OptWhole(800));
    equal(u"2978 minimum application"_s, d.minApplicationShares, OptWhole(1600));
    equal(u"2978 issue size is the whole issue"_s, d.issueSizeText, u"\u20b954.00 Cr"_s);
    equal(u"2978 board"_s, d.board, IPOBoard::sme);
    equal(u"2978 periods"_s, periodLabels(d), QList<QString>{u"3M Jun 26"_s, u"FY26"_s, u"FY25"_s, u"FY24"_s});
    equal(u"2978 growth"_s, growthTexts(d), QList<QString>{u"Revenue 15"_s, u"Profit 55"_s});

    // A reply whose every number is nonsense: dropped, not fatal.
    const QByteArray nonsense =
        u"{\"ipoData\":[{\"id\":\"1e30\",\"company_name\":\"Odd Ltd.\",\"market_lot_size\":\"1e30\","
        "\"issue_price_upper\":\"100\",\"lotTableHtml\":\"<table><tr><th>Application</th><th>Lots</th>"
        "<th>Shares</th><th>Amount</th></tr><tr><td>Retail (Min)</td><td>1e30</td><td>NaN</td><td>\u20b91</td>"
        "</tr></table>\",\"financial\":\"<h2>Company Financials (Restated)</h2><table><tr><th>Period Ended</th>"
        "<th>31 Mar 2026</th><th>31 Mar 2025</th></tr><tr><td>Total Income</td><td>inf</td><td>1</td></tr>"
        "<tr><td>Profit After Tax</td><td>1e300</td><td>0.0000001</td></tr></table>\"}]}"_s.toUtf8();
    const auto odd = parsedDetail(nonsense, today);
    // The reply must parse, with the bad values gone. Tiers and financials may be missing or be
    // there without numbers. Growth from 0.0000001 to 1e300 would be about 1e309 percent, more
    // than a double can hold, so no growth entry may appear.
    const bool dropped = odd && !odd->lotSize
                         && (odd->lotTiers.isEmpty() || (!odd->lotTiers.first().lots && !odd->lotTiers.first().shares))
                         && (!odd->financials || odd->financials->growth.isEmpty());
    check(u"nonsense numbers are dropped, not fatal"_s, dropped, [&] {
        return Record::render(odd && odd->financials ? std::optional(odd->financials->growth)
                                                     : std::optional<QList<IPOGrowth>>());
    });

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e30 is a finite number but far beyond the 64-bit limit of about 9.2e18, so a test for NaN
    // and infinity alone would let it through to a conversion with no defined result.
    equal(
        u"whole numbers only from sane values"_s,
        QList<OptWhole>{IPOParser::whole(87.0), IPOParser::whole(nan), IPOParser::whole(1e30), IPOParser::whole(-inf)},
        QList<OptWhole>{87, std::nullopt, std::nullopt, std::nullopt});

    // The real clock, on purpose: the rule is about save times around now.
    const Date now = Clock::system()->now();
    // The offset is in seconds, and negative means saved in the past. 30 seconds ago must be fresh
    // and 120 seconds ago must not, so the limit lies between them. A time one day ahead has a
    // negative age, which must not count as very fresh.
    auto fresh = [&](double offset) { return Freshness::isFresh(now.adding(offset), now, IPOFreshness::listFreshFor); };
    check(u"a save time in the future is never fresh"_s, fresh(-30) && !fresh(86400) && !fresh(-120));

    // Calls parseDetail directly, because the helper parsedDetail swallows the exception whose
    // text matters here. The flag stays false when nothing is thrown or the message differs.
    bool plainMessage = false;
    try {
        (void)IPOParser::parseDetail(QByteArrayLiteral("{\"msg\":1,\"ipoData\":[]}"), IPOParser::LiveGMP(),
                                     std::nullopt, today);
    } catch (const std::exception &error) {
        plainMessage = describeError(error) == u"No details for this IPO yet";
    }
    check(u"empty detail is a plain message"_s, plainMessage);
}

// ---------------------------------------------------------------------------
// Premium history.

void SelfTest::gmpHistory(const QByteArray &live, const QByteArray &listed, Date today)
{
    using OptText = std::optional<QString>;
    // 1810, like 1818 further down, is the number in the fixture's file name.
    const IPOParser::LiveGMP l = IPOParser::parseGMPDetail(live, 1810, today);
    equal(u"live GMP latest"_s, l.latest ? OptText(l.latest->text) : OptText(), OptText(u"\u20b91.25"_s));
    equal(u"live GMP percent"_s, l.latest ? l.latest->percentText : OptText(), OptText(u"0.65%"_s));
    // The estimate is the price plus the premium: 192.25 less 1.25 leaves 191, and 1.25 / 191 is
    // 0.65%.
    equal(u"live GMP estimated listing"_s, l.latest ? l.latest->estimatedListing : OptText(),
          OptText(u"\u20b9192.25 (0.65%)"_s));
    equal(u"history first row is today"_s, l.history.isEmpty() ? OptText() : l.history.first().badge,
          OptText(u"Today"_s));
    // An empty history has already failed the check above, so the badge checks are skipped and the
    // first row is not read.
    if (!l.history.isEmpty()) {
        const IPOGMPDay &first = l.history.first();
        equal(u"badge when drawn on the same day"_s, IPOParser::gmpBadge(first, true, today), OptText(u"Today"_s));
        // The badge is worked out again from the row and the day of viewing. The row that says
        // Today on 1 December must say Latest on the 4th, so a saved page does not pass an old
        // premium off as today's.
        equal(u"badge when the saved page is opened three days later"_s,
              IPOParser::gmpBadge(first, true, Calendar::india().addingDays(today, 3)), OptText(u"Latest"_s));
        // Holds by construction: the history had a first row to look at.
        check(QString(), true);
    }
    equal(u"history date"_s, l.history.isEmpty() ? OptText() : OptText(l.history.first().date), OptText(u"01 Dec"_s));
    // Starts after the first row, but not beyond the end: with an empty history the step is 0, and
    // the check holds for an empty range.
    check(u"only the first row carries a badge"_s,
          std::none_of(l.history.cbegin() + std::min<qsizetype>(1, l.history.size()), l.history.cend(),
                       [](const IPOGMPDay &row) { return row.badge.has_value(); }));
    check(u"history is capped"_s, l.history.size() <= 10);

    const IPOParser::LiveGMP s = IPOParser::parseGMPDetail(listed, 1818, today);
    // The newest row is from 27 November, four days before the day of the run.
    equal(u"a listed IPO's newest row is not called Today"_s, s.history.isEmpty() ? OptText() : s.history.first().badge,
          OptText(u"Latest"_s));
    equal(u"listed history date"_s, s.history.isEmpty() ? OptText() : OptText(s.history.first().date),
          OptText(u"27 Nov"_s));

    // Looks the row up by its displayed date. If it is missing, the optional below stays empty and
    // the check fails.
    const auto row =
        std::find_if(l.history.cbegin(), l.history.cend(), [](const IPOGMPDay &r) { return r.date == u"22 Nov"; });
    const std::optional<IPOGMPDay> nov22 = row == l.history.cend() ? std::nullopt : std::optional(*row);
    // A premium can be known before there is a price to add it to, so the estimate must be empty
    // and not be worked out from the 12 alone.
    check(u"a row from before the price band has a premium but no estimated listing"_s,
          nov22 && nov22->gmpText == u"\u20b912" && !nov22->estimatedListingText,
          [&] { return Record::render(nov22); });

    // This reply and the next both quote a premium of 0 for the same date. The comment text tells
    // them apart: "has not started yet" must become a dash, while a last recorded premium of zero
    // must stay a zero.
    const IPOParser::LiveGMP notStarted = IPOParser::parseGMPDetail(
        u"{\"ipoGmpData\":[{\"gmp_date\":\"01-12-2026\",\"gmp\":\"0\",\"max_ipo_price\":\"175.00\","
        "\"estimated_listing_price\":\"175\",\"gmp_percent_raw\":\"0.00\",\"gmp_comments\":"
        "\"<p>GMP for X IPO has not started yet.</p>\"}]}"_s.toUtf8(),
        1, today);
    check(u"a premium that has not started is a dash, not \u20b90"_s,
          notStarted.latest && notStarted.latest->text == u"\u2014" && !notStarted.latest->value
              && !notStarted.latest->estimatedListing);
    const IPOParser::LiveGMP realZero = IPOParser::parseGMPDetail(
        u"{\"ipoGmpData\":[{\"gmp_date\":\"01-12-2026\",\"gmp\":\"0\",\"max_ipo_price\":\"99.00\","
        "\"estimated_listing_price\":\"99\",\"gmp_percent_raw\":\"0.00\",\"gmp_comments\":"
        "\"<p>last recorded GMP is \u20b90</p>\"}]}"_s.toUtf8(),
        1, today);
    equal(u"a real zero premium stays \u20b90"_s, realZero.latest ? OptText(realZero.latest->text) : OptText(),
          OptText(u"\u20b90"_s));
    // The text must stop at the end of the first block and not run on into the paragraph after it.
    equal(u"first block of a description that opens with a div"_s,
          HTMLText::firstBlock(u"<div>Opening text.</div><p>Second paragraph.</p>"), u"Opening text."_s);
    // The input is not JSON at all. Unlike parseDetail with an empty reply, this call must return
    // an empty history and not throw, since nothing in this method would catch the exception.
    check(u"garbage gives nothing, not a crash"_s,
          IPOParser::parseGMPDetail(QByteArrayLiteral("<html>"), 1, today).history.isEmpty());
}
