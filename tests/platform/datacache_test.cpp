/*
 * Checks the cache on disk: which folder it takes, how its files round-trip through save and load,
 * how old or damaged files read, and what a failed write leaves and logs. Most tests drive a
 * DataCache in a temporary folder with a FixedClock, so that ages are exact, and look past it at
 * the files themselves through the small helpers. The cache's calls return tasks, which await runs
 * to their end before the test goes on. CacheLog gathers the log lines and has to exist before the
 * cache under test, because the constructor logs too. The last tests use AtomicFile directly.
 */
#include "platform/atomicfile.h"
#include "platform/cachelog.h"
#include "platform/datacache.h"
#include "support/qtprinters.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// 2026-12-05 10:00 India time.
constexpr Date testNow{818136000};

// Blocks the test until the task is done, while waitFor keeps an event loop running for it. The
// task is moved because a QCoro task cannot be copied.
template <class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// For tasks without a result; a plain function is preferred to the template when both fit.
void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// A file that is missing or cannot be opened reads as empty bytes, the same as an empty file.
// Callers that must tell these apart check the name as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces the whole content. A failed ASSERT marks the test as failed but returns just from this
// helper, so the caller goes on.
void writeAll(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
}

// Sets access and modification time alike, cut to whole seconds. Call it after the last write to
// the file, since writing sets the time anew.
void setModified(const QString &path, Date when)
{
    const double unix = when.unixSeconds();
    timespec times[2];
    times[0].tv_sec = time_t(unix);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList namesIn(const QString &folder)
{
    // Hidden names are asked for so that a leftover temporary file shows, and System so that a
    // link with no target does too. A missing folder gives an empty list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted by character code, the order in which the expected lists are sorted, so whole lists
    // can be compared.
    names.sort();
    return names;
}

// The key joins symbol and day, padded to two digits: ("ABB", 14) gives "ABB|2026-05-14" and
// ("ABB", 1) would give "ABB|2026-05-01". The moment is 800000000 + 14 × 86400 = 801209600 for day
// 14. Equal arguments give equal results, which is how the tests compare what they load with what
// they saved.
CompanyResult event(const QString &symbol, qint64 day, std::optional<double> marketCap = std::nullopt)
{
    const QString dayText = u"2026-05-%1"_s.arg(day, 2, 10, QChar(u'0'));
    return CompanyResult{symbol + u'|' + dayText,
                         symbol,
                         symbol + u" Ltd"_s,
                         Date{800000000.0 + double(day) * 86400.0},
                         u"Financial Results"_s,
                         u"To consider results"_s,
                         marketCap,
                         202603,
                         std::nullopt,
                         symbol.toLower(),
                         (symbol + u" Ltd"_s).toLower()};
}

IPOSummary ipoRow(qint64 id)
{
    IPOSummary row;
    row.id = id;
    row.name = u"Acme %1 Ltd"_s.arg(id);
    row.slug = u"acme-%1"_s.arg(id);
    row.priceText = u"₹100 to ₹105"_s;
    row.listingAt = u"BSE, NSE"_s;
    row.status = IPOLifecycle::open;
    row.nseSymbol = u"ACME"_s;
    row.subscription = IPOSubscription{};
    row.subscription->total = 2.5;
    // Called last, when the fields are filled in, so that the search keys are derived from the
    // finished row.
    row.deriveSearchKeys();
    return row;
}

// Details for different ids differ in nothing but the id. The ten text fields are set through
// pointers to the same dash, which is not ASCII and so also tests the encoding of the file.
IPODetail ipoDetail(qint64 id)
{
    IPODetail d;
    d.id = id;
    d.name = u"Acme Ltd"_s;
    d.slug = u"acme"_s;
    for (QString *text :
         {&d.openDateText, &d.closeDateText, &d.listingDateText, &d.allotmentDateText, &d.refundDateText,
          &d.priceBandText, &d.faceValueText, &d.issueSizeText, &d.marketCapText, &d.listingAt})
        *text = u"\u2014"_s;
    d.companyBrief = u"No company brief available."_s;
    d.gmpNote = u"note"_s;
    d.links = QList<IPOLink>{IPOLink{u"RHP"_s, WebURL{u"https://example.com/rhp.pdf"_s}}};
    return d;
}

// The cache's log lines while it lives, from any thread. Debug lines are
// switched on for the time, so that what would be logged shows.
class CacheLog
{
public:
    // One at a time: s_lines is a single static pointer, so a second object would take the lines
    // from the first. The pointer is set before the handler is installed, so the first message
    // already has somewhere to go.
    CacheLog()
    {
        std::lock_guard lock(s_mutex);
        s_lines = &m_lines;
        m_debug = lcCache().isDebugEnabled();
        // The category is handed out as const, but switching a level on needs a mutable one. The
        // old setting is kept in m_debug for the destructor.
        const_cast<QLoggingCategory &>(lcCache()).setEnabled(QtDebugMsg, true);
        m_previous = qInstallMessageHandler(&CacheLog::handle);
    }
    // The handler goes back first, so new messages take the old way. A thread that is already
    // inside handle waits for the lock or holds it; once the pointer is cleared under that lock,
    // it can no longer reach m_lines, which is destroyed right after.
    ~CacheLog()
    {
        qInstallMessageHandler(m_previous);
        const_cast<QLoggingCategory &>(lcCache()).setEnabled(QtDebugMsg, m_debug);
        std::lock_guard lock(s_mutex);
        s_lines = nullptr;
    }
    // A copy would restore the handler a second time and clear s_lines while the first object is
    // still collecting.
    CacheLog(const CacheLog &) = delete;
    CacheLog &operator=(const CacheLog &) = delete;

    QStringList warnings() const
    {
        return of(QtWarningMsg);
    }
    QStringList debugLines() const
    {
        return of(QtDebugMsg);
    }

private:
    struct Line
    {
        QtMsgType type;
        QString text;
    };

    // Static because Qt takes a plain function pointer, so the object is reached through s_lines.
    // Messages of other categories are dropped while this handler is installed, not passed on to
    // the previous one.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard lock(s_mutex);
        if (s_lines && context.category && qstrcmp(context.category, "orvane.cache") == 0)
            s_lines->append(Line{type, text});
    }

    // Takes the lock since other threads may be appending, and returns a copy that the caller can
    // read without it.
    QStringList of(QtMsgType type) const
    {
        std::lock_guard lock(s_mutex);
        QStringList out;
        for (const Line &line : m_lines)
            if (line.type == type)
                out.append(line.text);
        return out;
    }

    static inline std::mutex s_mutex;
    static inline QList<Line> *s_lines = nullptr;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    bool m_debug = false;
};

// Every kind of save, twice over.
void saveEverything(DataCache &cache)
{
    // The second round repeats each save on top of the first one's file, or of its failure. Five
    // saves in two rounds make ten chances to log, which is what the tests of one warning per
    // cause depend on.
    for (int round = 0; round < 2; ++round) {
        await(cache.saveEvents({event(u"ABB"_s, 14)}, {u"X"_s}, testNow, testNow));
        await(cache.saveCaps({{u"ABB"_s, 1.0}}, 1));
        await(cache.saveMainboard({u"ABB"_s}));
        await(cache.saveIPOs({ipoRow(1)}, testNow));
        await(cache.saveIPODetail(ipoDetail(1), testNow));
    }
}

class DataCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Two levels below the temporary folder, and not made here: the DataCache constructor
        // makes it, parents included.
        m_folder = m_tmp.path() + u"/caches/com.example.app"_s;
        // Shared with the cache, so a test can move the time after the cache is built.
        m_clock = std::make_shared<FixedClock>(testNow);
        m_cache = std::make_unique<DataCache>(m_folder, m_clock);
    }

    QString path(QStringView name) const
    {
        return m_folder + u'/' + name;
    }

    // Declared first and so destroyed last: the cache is gone before its folder is deleted.
    QTemporaryDir m_tmp;
    QString m_folder;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DataCache> m_cache;
};

} // namespace

TEST(DataCacheFolder, NameFollowsTheBundleIdentifier)
{
    struct Case
    {
        QString identifier;
        QString folder;
    };
    // A null and an empty identifier both give the default name. The development identifier is
    // matched in its exact case: "com.local.tallyport" becomes "Tallyport", while
    // "com.local.Tallyport" is kept as it is.
    const Case cases[] = {
        {u"com.example.app"_s, u"com.example.app"_s},
        {QString(), u"Tallyport"_s},
        {u""_s, u"Tallyport"_s},
        {u"com.local.tallyport"_s, u"Tallyport"_s},
        {u"com.local.Tallyport"_s, u"com.local.Tallyport"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataCache::folderName(c.identifier), c.folder) << qPrintable(c.identifier);
}

TEST(DataCacheFolder, DefaultFolderLivesInTheUserCacheFolder)
{
    QTemporaryDir tmp;
    // A null value means the variable was not set, and it is then removed again below; one that
    // was set but empty is put back as empty.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.path()));
    // Asked for while the variable points to the temporary folder. The comparison waits until the
    // environment is restored, so later tests in this process see it unchanged.
    const QString folder = DataCache::defaultFolder();
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
    // Tests run outside a bundle, with the compiled-in development identifier.
    EXPECT_EQ(folder, tmp.path() + u"/Tallyport"_s);
}

TEST(DataCacheFolder, MakesTheFolderAndItsParents)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + u"/a/b/com.example.app"_s;
    // Building the cache is enough to make the folder; no save is needed.
    DataCache cache(folder, std::make_shared<FixedClock>(testNow));
    EXPECT_EQ(cache.dir(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(DataCacheFolder, PrivateFolderInASharedPlace)
{
    QTemporaryDir tmp;
    const QString base = tmp.path();

    // Made fresh: private to this user.
    const QString made = DataCache::privateFolder(base, u"Tallyport"_s);
    ASSERT_EQ(made, base + u"/Tallyport"_s);
    struct stat st
    {
    };
    // lstat, not stat, so that the entry itself is looked at and a link would not pass for its
    // target.
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Already there and ours: used as it is.
    EXPECT_EQ(DataCache::privateFolder(base, u"Tallyport"_s), made);

    // Someone else's link to elsewhere, a plain file, someone else's folder: refused.
    ASSERT_TRUE(QDir().mkdir(base + u"/target"_s));
    ASSERT_TRUE(QFile::link(base + u"/target"_s, base + u"/linked"_s));
    // Link and target were both made by this user, so it is being a link that gets it refused, not
    // who owns it.
    EXPECT_EQ(DataCache::privateFolder(base, u"linked"_s), QString());
    writeAll(base + u"/plain"_s, "x");
    EXPECT_EQ(DataCache::privateFolder(base, u"plain"_s), QString());
    // Giving a folder to another user takes root, so this part is passed over for anyone else.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(base + u"/theirs"_s));
        ASSERT_EQ(::chown(QFile::encodeName(base + u"/theirs"_s).constData(), 65534, 65534), 0);
        EXPECT_EQ(DataCache::privateFolder(base, u"theirs"_s), QString());
    }
    // Just the last folder is made; a missing base is refused, unlike in the cache's constructor,
    // which makes the parents too.
    EXPECT_EQ(DataCache::privateFolder(base + u"/missing"_s, u"Tallyport"_s), QString());

    // A cache with no folder holds nothing and writes nowhere.
    DataCache none(QString(), std::make_shared<FixedClock>(testNow));
    // The save has to finish quietly although there is nowhere to put the file, and the load after
    // it finds nothing.
    await(none.saveMainboard({u"ABB"_s}));
    EXPECT_FALSE(await(none.loadMainboard()));
}

TEST_F(DataCacheTest, EventsRoundTrip)
{
    const QList<CompanyResult> results{event(u"ABB"_s, 14, 1.5e12), event(u"TCS"_s, 15)};
    // The moved keys go in with TCS before ABB and are expected back in sorted order. The two
    // dates differ, so mixing up loadedFrom and savedAt would show.
    await(m_cache->saveEvents(results, {u"TCS|2026-05-02"_s, u"ABB|2026-05-01"_s}, Date{799000000}, Date{818000000}));

    const auto loaded = await(m_cache->loadEvents());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->savedAt, Date{818000000});
    EXPECT_EQ(loaded->loadedFrom, Date{799000000});
    EXPECT_EQ(loaded->results, results);
    EXPECT_EQ(loaded->movedKeys, (QList<QString>{u"ABB|2026-05-01"_s, u"TCS|2026-05-02"_s}));

    const QJsonObject stored = QJsonDocument::fromJson(readAll(path(u"events-v3.json"))).object();
    // QJsonObject gives its keys sorted, so this fixes which keys are in the file, not the order
    // they were written in.
    EXPECT_EQ(stored.keys(), (QStringList{u"loadedFrom"_s, u"movedKeys"_s, u"results"_s, u"savedAt"_s}));
}

TEST_F(DataCacheTest, CapsLoadOnlyWhileYoungerThanTheMaximumAge)
{
    const QMap<QString, double> caps{{u"ABB"_s, 1.25e12}, {u"TCS"_s, 1.4e13}};
    // No time is passed in: the stamp comes from the cache's clock, which still stands at testNow.
    await(m_cache->saveCaps(caps, 2345));
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path(u"mcaps.json"))).object().value(u"savedAt").toDouble(),
              testNow.seconds);

    struct Case
    {
        const char *name;
        double age; // seconds from saving to loading
        bool loads;
    };
    // The maximum age itself is already too old: with 43200 allowed, 43199 loads and 43200 does
    // not. A stamp in the future has a negative age and loads.
    const Case cases[] = {
        {"43,199 s old", 43199, true},
        {"43,200 s old", 43200, false},
        {"a day old", 86400, false},
        {"just saved", 0, true},
        {"saved an hour in the future", -3600, true},
    };
    for (const Case &c : cases) {
        // Counted from testNow, the moment of the one save above, and not from the previous row.
        m_clock->set(testNow.adding(c.age));
        const auto loaded = await(m_cache->loadCaps(43200));
        EXPECT_EQ(loaded.has_value(), c.loads) << c.name;
        if (loaded) {
            EXPECT_EQ(loaded->caps, caps) << c.name;
            EXPECT_EQ(loaded->listedCount, 2345) << c.name;
        }
    }
}

TEST_F(DataCacheTest, MainboardSymbolsAreWrittenSorted)
{
    await(m_cache->saveMainboard({u"TCS"_s, u"INFY"_s, u"ABB"_s}));
    const QJsonObject stored = QJsonDocument::fromJson(readAll(path(u"mainboard-v2.json"))).object();
    // Reads the array from the file, which shows that sorting happens on saving and not just on
    // loading.
    EXPECT_EQ(stored.value(u"symbols").toArray(), (QJsonArray{u"ABB"_s, u"INFY"_s, u"TCS"_s}));
    const auto loaded = await(m_cache->loadMainboard());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->savedAt, testNow);
    EXPECT_EQ(loaded->symbols, (QList<QString>{u"ABB"_s, u"INFY"_s, u"TCS"_s}));
}

TEST_F(DataCacheTest, IPOListAndDetailsRoundTrip)
{
    // The ids are out of order on purpose of the check below: unlike the mainboard symbols, the
    // rows come back in the order given.
    const QList<IPOSummary> items{ipoRow(1234), ipoRow(77)};
    await(m_cache->saveIPOs(items, Date{818100000}));
    const auto list = await(m_cache->loadIPOs());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->savedAt, Date{818100000});
    EXPECT_EQ(list->items, items);

    await(m_cache->saveIPODetail(ipoDetail(1234), Date{818100500}));
    EXPECT_TRUE(QFileInfo::exists(path(u"ipo-detail-v3-1234.json")));
    const auto detail = await(m_cache->loadIPODetail(1234));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->savedAt, Date{818100500});
    EXPECT_EQ(detail->detail, ipoDetail(1234));
    // 77 is in the saved list, but a detail comes from its own file, and just 1234 has one.
    EXPECT_FALSE(await(m_cache->loadIPODetail(77)));
}

TEST_F(DataCacheTest, OperationsRunInTheOrderAskedFor)
{
    // The save is not awaited; the load asked for after it still sees it.
    auto save = m_cache->saveMainboard({u"ABB"_s});
    // The task of the save stays alive in its variable while the load is waited for. If the load
    // overtook it, there would be no file yet and the result would be empty.
    const auto loaded = await(m_cache->loadMainboard());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->symbols, QList<QString>{u"ABB"_s});
}

TEST_F(DataCacheTest, TidyDeletesRetiredAndStaleFilesOnly)
{
    // Looking old is not enough to be deleted: "events-v2.json" and the v1 detail are not among
    // the retired names. A leftover needs a known file name, a dot and exactly six letters or
    // digits. So "a1B2c" is too short, "a1B2c3d" too long, and "a1-2c3" has a dash.
    const QStringList stay{u"events-v3.json"_s, u"mcaps.json"_s, u"ipos-v3.json"_s, u"mainboard-v2.json"_s,
                           u"ipo-detail-v3-20.json"_s, u"notes.txt"_s, u"ipo-detail-v1-1.json"_s, u"events-v2.json"_s,
                           u".hidden"_s,
                           // not what a stopped save leaves
                           u"events-v2.json.a1B2c3"_s, u"notes.txt.a1B2c3"_s, u"ipos-v3.json.a1B2c"_s,
                           u"ipos-v3.json.a1B2c3d"_s, u"ipos-v3.json.a1-2c3"_s, u"ipo-detail-v1-1.json.a1B2c3"_s};
    const QStringList go{u"events.json"_s, u"mainboard.json"_s, u"ipos-v2.json"_s, u"ipo-detail-v2-5.json"_s,
                         u"ipo-detail-v2-99.json"_s, u"ipo-detail-v3-22.json"_s,
                         // left by saves stopped before their rename, of every name, whatever their age
                         u"ipos-v3.json.a1B2c3"_s, u"events-v3.json.ZZZZZZ"_s, u"mcaps.json.000000"_s,
                         u"mainboard-v2.json.qwErty"_s, u"ipo-detail-v3-7.json.Xy12ab"_s, u"events.json.abcdef"_s};
    for (const QString &name : stay + go)
        writeAll(path(name), "{}");
    ASSERT_TRUE(QDir().mkdir(path(u"subfolder")));

    const double day = 86400;
    // Makes everything 100 days old, far beyond the 21 passed to tidy, so whatever stays does so
    // because of its name. It has to follow the writes and come before the single dates below,
    // which would otherwise be lost.
    for (const QString &name : stay + go)
        setModified(path(name), testNow.adding(-100 * day));
    // The limit applies to current detail files: with 21 days allowed, 20 stays and 22 goes.
    setModified(path(u"ipo-detail-v3-20.json"), testNow.adding(-20 * day));
    setModified(path(u"ipo-detail-v3-22.json"), testNow.adding(-22 * day));
    setModified(path(u"ipo-detail-v2-5.json"), testNow); // v2 goes whatever its age
    setModified(path(u"ipo-detail-v3-7.json.Xy12ab"), testNow);

    await(m_cache->tidy(21));

    // The subfolder is expected too, and the whole list is compared, so a file wrongly kept shows
    // as well as one wrongly deleted.
    QStringList expected = stay;
    expected << u"subfolder"_s;
    expected.sort();
    EXPECT_EQ(namesIn(m_folder), expected);
}

TEST_F(DataCacheTest, TidyWithMissingFolderDoesNothing)
{
    // The fixture's cache has made the folder already, so it is taken away first; tidy must not
    // bring it back.
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    await(m_cache->tidy(21));
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

// Every kind of bad file reads as no cache, stays where it is, and is replaced
// by the next good save.
TEST_F(DataCacheTest, BadEventsFilesReadAsNoCacheAndAreReplacedByTheNextSave)
{
    // Encoded from the cache's own type, so the edited cases below start from a file that would
    // load.
    const QByteArray good = *Json::encode(DataCache::CachedEvents{testNow, testNow, {event(u"ABB"_s, 14)}, {}});
    // Makes one edit to the good bytes. If the encoder's text changes and the pattern is no longer
    // found, the case would quietly test a good file; the EXPECT_NE reports that.
    auto replaced = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        EXPECT_NE(bytes, good) << from.constData();
        return bytes;
    };
    // The blanks alone reach the size limit and the good bytes go beyond it, so the size is what
    // must get this file refused.
    QByteArray huge = good;
    huge.append(QByteArray(DataCache::maxFileSize, ' ')); // still valid JSON

    struct Case
    {
        const char *name;
        QByteArray bytes; // ignored when the case makes a directory
        bool directory = false;
    };
    // Some edits put in a bad value and hand the good one to an unused key: "resultDate": becomes
    // "resultDate":null,"y": and the old number then belongs to "y". The text stays well-formed,
    // so the value is what is tested and not the syntax.
    const Case cases[] = {
        {"not JSON", "events"},
        {"empty", ""},
        {"truncated", good.left(good.size() / 2)},
        {"another version without movedKeys", replaced(R"(,"movedKeys":[])", "")},
        {"an event without nameLower", replaced(R"(,"nameLower":"abb ltd")", "")},
        {"periodKey as text", replaced(R"("periodKey":202603)", R"("periodKey":"202603")")},
        {"periodKey with a fraction", replaced(R"("periodKey":202603)", R"("periodKey":202603.5)")},
        {"NaN for a number", replaced(R"("periodKey":)", R"("marketCap":NaN,"periodKey":)")},
        {"null savedAt", replaced(R"("savedAt":)" + QByteArray::number(qint64(testNow.seconds)), R"("savedAt":null)")},
        {"null resultDate", replaced(R"("resultDate":)", R"("resultDate":null,"y":)")},
        {"number too large for a double", replaced(R"("loadedFrom":)", R"("loadedFrom":1e999,"z":)")},
        {"savedAt no calendar can hold",
         replaced(R"("savedAt":)" + QByteArray::number(qint64(testNow.seconds)), R"("savedAt":1e300)")},
        {"resultDate no calendar can hold", replaced(R"("resultDate":)", R"("resultDate":-1e300,"y":)")},
        {"an array at the top", "[" + good + "]"},
        {"huge", huge},
        {"a directory in its place", {}, true},
    };
    const QString file = path(u"events-v3.json");
    for (const Case &c : cases) {
        // Clears what the previous row left. Both calls are made because it may be a file or a
        // folder; the one that does not fit fails without harm.
        QFile::remove(file);
        QDir().rmdir(file);
        if (c.directory)
            ASSERT_TRUE(QDir().mkdir(file));
        else
            writeAll(file, c.bytes);

        // The load must not delete or change what it cannot read, so the name and the size are
        // checked after it.
        EXPECT_FALSE(await(m_cache->loadEvents())) << c.name;
        EXPECT_TRUE(QFileInfo::exists(file)) << c.name;
        if (!c.directory) {
            EXPECT_EQ(QFileInfo(file).size(), c.bytes.size()) << c.name;
        }

        // Saves another event than the one in the good bytes, so the load below can only succeed
        // with the new file. For the row with a directory, the save has to replace the empty
        // folder.
        await(m_cache->saveEvents({event(u"TCS"_s, 15)}, {}, testNow, testNow));
        const auto loaded = await(m_cache->loadEvents());
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->results, QList<CompanyResult>{event(u"TCS"_s, 15)}) << c.name;
    }
    // No temporary file is left behind by any of those saves.
    EXPECT_EQ(namesIn(m_folder), QStringList{u"events-v3.json"_s});
}

TEST_F(DataCacheTest, BadFilesOfTheOtherKindsReadAsNoCache)
{
    struct Case
    {
        const char *name;
        QStringView file;
        QByteArray bytes;
    };
    // Each row is to fail for its content. The mcaps.json rows are therefore loaded with a maximum
    // age of 1e12, which rules out age as the reason.
    const Case cases[] = {
        {"caps: null cap", u"mcaps.json", R"({"savedAt":818136000,"caps":{"ABB":null},"listedCount":1})"},
        {"caps: cap as text", u"mcaps.json", R"({"savedAt":818136000,"caps":{"ABB":"1"},"listedCount":1})"},
        {"caps: count with a fraction", u"mcaps.json", R"({"savedAt":818136000,"caps":{},"listedCount":1.5})"},
        {"caps: no count", u"mcaps.json", R"({"savedAt":818136000,"caps":{}})"},
        {"symbols: null entry", u"mainboard-v2.json", R"({"savedAt":818136000,"symbols":["ABB",null]})"},
        {"symbols: no savedAt", u"mainboard-v2.json", R"({"symbols":[]})"},
        {"ipos: status in other case", u"ipos-v3.json",
         R"({"savedAt":1,"items":[{"id":1,"name":"A","slug":"a","board":"SME","priceText":"-",)"
         R"("listingAt":"SME","status":"open","nameLower":"a","symbolLower":""}]})"},
        {"ipos: items missing", u"ipos-v3.json", R"({"savedAt":1})"},
        {"ipos: savedAt no calendar can hold", u"ipos-v3.json", R"({"savedAt":1e300,"items":[]})"},
        {"detail: not an object", u"ipo-detail-v3-1234.json", R"({"savedAt":1,"detail":[]})"},
    };
    for (const Case &c : cases) {
        writeAll(path(c.file), c.bytes);
        bool loaded = true;
        if (c.file == u"mcaps.json")
            loaded = await(m_cache->loadCaps(1e12)).has_value();
        else if (c.file == u"mainboard-v2.json")
            loaded = await(m_cache->loadMainboard()).has_value();
        else if (c.file == u"ipos-v3.json")
            loaded = await(m_cache->loadIPOs()).has_value();
        else
            loaded = await(m_cache->loadIPODetail(1234)).has_value();
        EXPECT_FALSE(loaded) << c.name;
        // Compared byte for byte: a refused file is neither deleted nor rewritten.
        EXPECT_EQ(readAll(path(c.file)), c.bytes) << c.name;
    }
    // And the caps file from above does read once it is good.
    writeAll(path(u"mcaps.json"), R"({"savedAt":818136000,"caps":{"ABB":1e12},"listedCount":1,"extra":true})");
    // A key the cache does not know, "extra", does no harm. The stamp equals the clock's time, so
    // the age is 0.
    EXPECT_TRUE(await(m_cache->loadCaps(43200)));
}

// The copies read ahead at start are what the four loads give, a stale caps
// file and an unreadable file included, and one tab's are its own alone.
TEST_F(DataCacheTest, SavedCopiesAreWhatTheLoadsGive)
{
    // waitForFinished blocks this thread without running its event loop, so the reading has to
    // finish without it. takeResult moves the copies out of the future.
    const auto read = [this](DataCache::Copies which = DataCache::Copies::all) {
        QFuture<DataCache::SavedCopies> future = m_cache->readSavedCopies(43200, which);
        future.waitForFinished();
        return future.takeResult();
    };
    // Nothing has been saved yet, so each copy is empty, and that is not an error.
    const DataCache::SavedCopies none = read();
    EXPECT_FALSE(none.mainboard || none.caps || none.events || none.ipos);

    const QList<CompanyResult> results{event(u"ABB"_s, 14, 1.5e12)};
    await(m_cache->saveEvents(results, {}, Date{799000000}, testNow));
    await(m_cache->saveCaps({{u"ABB"_s, 1.25e12}}, 1));
    await(m_cache->saveMainboard({u"ABB"_s}));
    await(m_cache->saveIPOs({ipoRow(1)}, testNow));
    const DataCache::SavedCopies saved = read();
    // Checked before the copies are opened below; reading an empty optional would be undefined.
    ASSERT_TRUE(saved.mainboard && saved.caps && saved.events && saved.ipos);
    EXPECT_EQ(saved.mainboard->symbols, await(m_cache->loadMainboard())->symbols);
    EXPECT_EQ(saved.caps->caps, await(m_cache->loadCaps(43200))->caps);
    EXPECT_EQ(saved.events->results, results);
    EXPECT_EQ(saved.ipos->items, await(m_cache->loadIPOs())->items);
    // One tab's copies leave the other tab's unread.
    const struct
    {
        DataCache::Copies which;
        bool calendar, ipos;
    } tabs[] = {{DataCache::Copies::calendar, true, false}, {DataCache::Copies::ipos, false, true}};
    // The calendar takes mainboard, caps and events, the other tab the IPO list alone. All four
    // files are on disk, so an empty copy means it was not asked for.
    for (const auto &tab : tabs) {
        const DataCache::SavedCopies copies = read(tab.which);
        EXPECT_EQ(copies.mainboard.has_value(), tab.calendar);
        EXPECT_EQ(copies.caps.has_value(), tab.calendar);
        EXPECT_EQ(copies.events.has_value(), tab.calendar);
        EXPECT_EQ(copies.ipos.has_value(), tab.ipos);
        if (tab.calendar)
            EXPECT_EQ(copies.events->results, results);
        if (tab.ipos)
            EXPECT_EQ(copies.ipos->items, saved.ipos->items);
    }

    // Exactly the maximum age after the save, which is already too old for the caps. The mainboard
    // and IPO copies are just as old and still load, having no such limit.
    m_clock->set(testNow.adding(43200));
    writeAll(path(u"events-v3.json"), "{\"savedAt\":");
    const DataCache::SavedCopies later = read();
    EXPECT_FALSE(later.caps) << "too old";
    EXPECT_FALSE(later.events) << "unreadable";
    EXPECT_TRUE(later.mainboard && later.ipos);
}

TEST_F(DataCacheTest, ASaveThatCannotBeEncodedLeavesTheOldFile)
{
    await(m_cache->saveEvents({event(u"ABB"_s, 14)}, {}, testNow, testNow));
    const QByteArray before = readAll(path(u"events-v3.json"));
    // JSON has no way to write NaN, so the encoding fails. The old file must keep its bytes, and
    // no temporary may remain.
    await(m_cache->saveEvents({event(u"ABB"_s, 14, std::nan(""))}, {}, testNow, testNow));
    EXPECT_EQ(readAll(path(u"events-v3.json")), before);
    EXPECT_EQ(namesIn(m_folder), QStringList{u"events-v3.json"_s});
}

TEST(DataCacheWrites, AFolderThatCannotBeWrittenIsIgnored)
{
    // Tests run as root, so a read-only folder would still be writable: put
    // the cache under a plain file instead.
    QTemporaryDir tmp;
    // A path below a plain file cannot be made by anyone, root included.
    const QString blocker = tmp.path() + u"/file"_s;
    writeAll(blocker, "not a folder");
    DataCache cache(blocker + u"/cache"_s, std::make_shared<FixedClock>(testNow));

    saveEverything(cache);
    await(cache.tidy(21));
    EXPECT_FALSE(await(cache.loadEvents()));
    EXPECT_FALSE(await(cache.loadCaps(43200)));
    EXPECT_FALSE(await(cache.loadIPODetail(1)));
    // The blocking file must come through the saves and the tidying unchanged, as the one entry in
    // the temporary folder.
    EXPECT_EQ(readAll(blocker), "not a folder");
    EXPECT_EQ(namesIn(tmp.path()), QStringList{u"file"_s});
}

// A folder that cannot be written costs the saves and nothing else, and says
// so in one warning per cause, however many saves fail; a folder that could
// not be made is never logged as the one in use.
TEST(DataCacheWrites, AFolderThatCannotBeWrittenIsLoggedOncePerCause)
{
    struct Case
    {
        const char *name;
        // Spoils the cache folder; before the cache is made or after.
        std::function<void(const QString &folder)> before;
        std::function<void(const QString &folder)> after;
        // Permissions do not hold back root.
        bool needsPermissions;
        // Part of the expected warning. It also decides further down whether the folder counts as
        // made.
        const char *said;
    };
    const auto nothing = [](const QString &) {};
    const Case cases[] = {
        {"a file in the folder's place",
         [](const QString &folder) {
             // Makes just the parent, so that a plain file can take the folder's own name.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
             writeAll(folder, "not a folder");
         },
         nothing, false, "could not be made"},
        {"a file in a parent's place",
         [](const QString &folder) { writeAll(QFileInfo(folder).path(), "not a folder"); }, nothing, false,
         "could not be made"},
        {"the folder removed after the start", nothing,
         [](const QString &folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); }, false, "cannot be written"},
        {"the folder replaced by a file after the start", nothing,
         [](const QString &folder) {
             ASSERT_TRUE(QDir(folder).removeRecursively());
             writeAll(folder, "not a folder");
         },
         false, "cannot be written"},
        {"a read-only folder", nothing,
         [](const QString &folder) { ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0); }, true,
         "cannot be written"},
        {"a read-only parent",
         [](const QString &folder) {
             // The parent exists but takes no new entries, so the constructor fails to make the
             // folder in it.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
             ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0555), 0);
         },
         nothing, true, "could not be made"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && ::geteuid() == 0) {
            // Printed so that a run as root shows which rows it did not test.
            std::cout << "(row left out: " << c.name << "; permissions do not hold back root)\n";
            continue;
        }
        QTemporaryDir tmp;
        const QString folder = tmp.path() + u"/caches/com.example.app"_s;
        // Made before the cache, whose constructor may already log, and anew for each row, so the
        // counts start at zero.
        CacheLog log;
        c.before(folder);
        {
            DataCache cache(folder, std::make_shared<FixedClock>(testNow));
            // The folder is spoiled after the constructor has made it, so the saves are the first
            // to notice.
            c.after(folder);
            saveEverything(cache);
            // Nothing was kept, and the caller heard of nothing.
            EXPECT_FALSE(await(cache.loadEvents()));
        }
        const QStringList warnings = log.warnings();
        // Ten failed saves, and in some rows a failed start before them, must add up to a single
        // line.
        ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join(u'\n'));
        EXPECT_TRUE(warnings.first().contains(folder)) << qPrintable(warnings.first());
        EXPECT_TRUE(warnings.first().contains(QLatin1StringView(c.said))) << qPrintable(warnings.first());
        // A folder that was made is named in one debug line, even when it is spoiled later; one
        // that could not be made is not named there at all.
        const bool madeIt = QLatin1StringView(c.said) != QLatin1StringView("could not be made");
        EXPECT_EQ(log.debugLines().filter(u"cache in"_s).size(), madeIt ? 1 : 0);
        // Let the temporary folder go again.
        ::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0755);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

// Each cause is told once: a second one gets its own line.
TEST(DataCacheWrites, EachCauseIsToldOnce)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + u"/cache"_s;
    CacheLog log;
    DataCache cache(folder, std::make_shared<FixedClock>(testNow));
    // With the folder in order nothing may be logged, so the warnings counted below come from the
    // damage done next. It also writes the caps file that is removed there.
    saveEverything(cache);
    EXPECT_TRUE(log.warnings().isEmpty()) << qPrintable(log.warnings().join(u'\n'));

    // A folder with something in it where the caps file belongs: that file
    // alone cannot be written, for a reason of its own.
    ASSERT_TRUE(QFile::remove(folder + u"/mcaps.json"_s));
    // The inner folder matters: an empty folder would simply be replaced by the save. The other
    // four kinds can still be written.
    ASSERT_TRUE(QDir().mkpath(folder + u"/mcaps.json/inside"_s));
    saveEverything(cache);
    // saveCaps fails in both rounds, yet there is one line.
    EXPECT_EQ(log.warnings().size(), 1);
    // Now every save fails, for a second reason. The saves do not make the folder again, so the
    // total goes from one warning to two.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    saveEverything(cache);
    const QStringList warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 2) << qPrintable(warnings.join(u'\n'));
    EXPECT_NE(warnings[0], warnings[1]);
}

TEST(DataCacheWrites, AnInterruptedWriteLeavesThePreviousFile)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + u"/events-v3.json"_s;
    writeAll(target, "previous");
    {
        AtomicFile write(target);
        // Staging puts the new bytes in a temporary file beside the target's name. Without a
        // commit, the destructor has to remove it again.
        ASSERT_TRUE(write.stage("the new bytes, never committed"));
        // Mid-way the target is untouched.
        EXPECT_EQ(readAll(target), "previous");
    } // dropped here, as if the program stopped before the rename
    EXPECT_EQ(readAll(target), "previous");
    EXPECT_EQ(namesIn(tmp.path()), QStringList{u"events-v3.json"_s});

    // A whole write in one call still works after the dropped one.
    EXPECT_TRUE(AtomicFile::write(target, "next"));
    EXPECT_EQ(readAll(target), "next");
}

// What may stand where the file belongs. The write replaces the name itself:
// it never writes through a link, and never fails for ever on one.
TEST(DataCacheWrites, WhatStandsInTheFilesPlace)
{
    struct Case
    {
        const char *name;
        // Puts something at target, the name about to be written. The second folder is for what a
        // link points to, so that writes that went astray can be seen.
        std::function<void(const QString &target, const QString &outside)> plant;
        bool written;
    };
    // A rename replaces a link itself and leaves what it points to alone. It cannot put a file
    // over a folder, so an empty one has to be taken away first, and one with content makes the
    // write fail.
    const Case cases[] = {
        {"nothing", [](const QString &, const QString &) {}, true},
        {"an empty folder", [](const QString &target, const QString &) { ASSERT_TRUE(QDir().mkdir(target)); }, true},
        {"a folder with something in it",
         [](const QString &target, const QString &) { ASSERT_TRUE(QDir().mkpath(target + u"/inside"_s)); }, false},
        {"a link to a file outside the folder",
         [](const QString &target, const QString &outside) {
             writeAll(outside + u"/victim"_s, "not yours");
             ASSERT_TRUE(QFile::link(outside + u"/victim"_s, target));
         },
         true},
        {"a link to a folder outside",
         [](const QString &target, const QString &outside) {
             ASSERT_TRUE(QDir().mkdir(outside + u"/folder"_s));
             ASSERT_TRUE(QFile::link(outside + u"/folder"_s, target));
         },
         true},
        {"a link into a folder that does not exist",
         [](const QString &target, const QString &outside) {
             ASSERT_TRUE(QFile::link(outside + u"/missing/victim"_s, target));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir cache;
        QTemporaryDir outside;
        const QString target = cache.path() + u"/mcaps.json"_s;
        c.plant(target, outside.path());
        // Taken after planting, since some rows create entries outside themselves. Rows without a
        // victim file read it as empty both before and after.
        const QStringList outsideBefore = namesIn(outside.path());
        const QByteArray victimBefore = readAll(outside.path() + u"/victim"_s);

        EXPECT_EQ(AtomicFile::write(target, "x"), c.written);
        if (c.written) {
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_EQ(readAll(target), "x");
            // And the next save too.
            EXPECT_TRUE(AtomicFile::write(target, "y"));
            // The second write meets the ordinary file left by the first, not the planted entry.
            EXPECT_EQ(readAll(target), "y");
        } else {
            // A refused write leaves the folder and its content in place.
            EXPECT_TRUE(QFileInfo(target + u"/inside"_s).isDir());
        }
        // Nothing outside the cache folder was written, and no temporary stays.
        EXPECT_EQ(namesIn(outside.path()), outsideBefore);
        EXPECT_EQ(readAll(outside.path() + u"/victim"_s), victimBefore);
        // In rows that make no such folder the list is empty as well, so the check holds for each
        // row.
        EXPECT_EQ(namesIn(outside.path() + u"/folder"_s), QStringList());
        // The one name is there whether the write worked or not: the new file, or the folder that
        // could not be replaced.
        EXPECT_EQ(namesIn(cache.path()), QStringList{u"mcaps.json"_s});
    }
}
