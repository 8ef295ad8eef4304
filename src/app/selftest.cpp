#include "app/selftest.h"

#include "models/updateerror.h"
#include "services/calendar.h"
#include "services/clock.h"
#include "services/p256.h"
#include "services/updateconfig.h"
#include "services/updateservice.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

const QString failPrefix = QStringLiteral("FAIL  ");

// An instant at 11:00 India time on a day; now when the calendar cannot form the day.
Date indiaMorning(int year, int month, int day)
{
    const Calendar &ist = Calendar::india();
    if (const auto start = ist.date(year, month, day))
        return start->adding(11 * 3600);
    return Clock::system()->now();
}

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
    const Date startOfToday = Calendar::india().startOfDay(today);
    auto data = [&](const char *name) { return t.data(fixturesFolder, QString::fromLatin1(name)); };

    t.updates();
    if (const auto cases = data("board_meeting_cases.json"))
        (void)cases;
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
                        (void)startOfToday;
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

    const QString host = QStringLiteral("example.com");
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
