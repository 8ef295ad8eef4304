#include "platform/datacache.h"

#include "platform/atomicfile.h"
#include "platform/bundleinfo.h"
#include "platform/cachelog.h"
#include "platform/localfile.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The coroutine holds nothing but the future, so it may outlive the cache.
template <class T>
QCoro::Task<T> awaited(QFuture<T> future)
{
    // Waits, then moves the value out of the future. Taking a copy would
    // leave a second reference to it in the future's store, dropped by the
    // worker thread whenever it lets go of its task, so large values were
    // freed on either thread at random, against each other.
    co_await QFuture<void>(future);
    co_return future.takeResult();
}

QCoro::Task<> awaited(QFuture<void> future)
{
    co_await future;
}

QString pathIn(const QString &folder, QStringView name)
{
    return folder + u'/' + name;
}

template <class T>
std::optional<T> readFile(const QString &folder, QStringView name)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = pathIn(folder, name);
    // Only a plain file: a directory cannot be read and a pipe would block.
    const auto bytes = LocalFile::readRegular(path, DataCache::maxFileSize);
    if (!bytes) {
        if (QFileInfo::exists(path))
            qCDebug(lcCache) << name << "not read: not a plain file, too large, or not readable";
        return std::nullopt;
    }
    std::optional<T> value = Json::decode<T>(*bytes);
    if (!value)
        qCDebug(lcCache) << name << "is unreadable; it counts as no cache until the next save replaces it";
    return value;
}

// 0 when written or when there was nothing to write; else the error number
// of the step that failed.
template <class T>
int writeFile(const QString &folder, QStringView name, const T &envelope)
{
    if (folder.isEmpty())
        return 0;
    const auto bytes = Json::encode(envelope);
    if (!bytes) {
        qCDebug(lcCache) << name << "not written: it holds a value JSON cannot carry";
        return 0;
    }
    AtomicFile file(pathIn(folder, name));
    if (file.stage(*bytes) && file.commit())
        return 0;
    qCDebug(lcCache) << name << "could not be written:" << qt_error_string(file.error());
    return file.error();
}

// Makes the folder and any missing parents, as "mkdir -p" does: 0, or the
// error number of the step that failed.
int makePath(const QByteArray &native)
{
    if (::mkdir(native.constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT) {
        const qsizetype slash = native.lastIndexOf('/');
        if (slash > 0) {
            if (const int parent = makePath(native.left(slash)); parent != 0)
                return parent;
            if (::mkdir(native.constData(), 0777) == 0)
                return 0;
            error = errno;
        }
    }
    if (error == EEXIST) {
        // Something is there: a folder (or a link to one) will do.
        struct stat st
        {
        };
        if (::stat(native.constData(), &st) != 0)
            return errno;
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    return error;
}

// Error numbers that tell the user the same thing count as one cause.
int causeOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ENOENT; // no folder there, or a file in its place
    case EACCES:
    case EPERM:
    case EROFS: return EACCES; // read-only
    case ENOSPC:
    case EDQUOT: return ENOSPC; // full
    default: return error;
    }
}

// The name of a file this cache writes or once wrote.
bool isCacheName(QStringView name)
{
    using File = DataCache::File;
    for (QStringView known : {File::events, File::caps, File::mainboard, File::ipos})
        if (name == known)
            return true;
    if (std::find(File::retired.begin(), File::retired.end(), name) != File::retired.end())
        return true;
    QList<QStringView> detailPrefixes{File::detailPrefix};
    detailPrefixes.append(QList<QStringView>(File::retiredPrefixes.begin(), File::retiredPrefixes.end()));
    for (QStringView prefix : std::as_const(detailPrefixes)) {
        if (!name.startsWith(prefix) || !name.endsWith(u".json"))
            continue;
        QStringView id = name.sliced(prefix.size(), name.size() - prefix.size() - 5);
        if (id.startsWith(u'-'))
            id = id.sliced(1);
        if (!id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return true;
    }
    return false;
}

// A temporary file that a save of one of the cache's files made.
bool isLeftoverOfSave(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && isCacheName(name.first(dot)) && AtomicFile::isTemporaryOf(name, name.first(dot));
}

// The caps when their file reads and was saved less than maxAge seconds
// before now (a savedAt in the future counts as fresh).
std::optional<DataCache::Caps> readCaps(const QString &folder, Date now, double maxAge)
{
    auto cached = readFile<DataCache::CachedCaps>(folder, DataCache::File::caps);
    if (!cached || !(now.since(cached->savedAt) < maxAge))
        return std::nullopt;
    return DataCache::Caps{std::move(cached->caps), cached->listedCount};
}

QList<QString> sorted(const QSet<QString> &set)
{
    QList<QString> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Why saves fail, each cause told once: a folder that cannot be written fails
// every save in the same way, and one line says all there is to say. Used on
// the worker and, once, by the constructor.
class DataCache::FailureLog
{
public:
    explicit FailureLog(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // The folder could not be made. Saves then fail for want of it, which
    // this line has already told.
    void notMade(int error)
    {
        std::lock_guard lock(m_mutex);
        m_told.insert(causeOf(error));
        m_told.insert(causeOf(ENOENT));
        qCWarning(lcCache).nospace() << "cache folder " << m_folder << " could not be made ("
                                     << qPrintable(qt_error_string(error)) << "); nothing is kept";
    }

    // What a save ended with: 0 or an error number.
    void saved(int error)
    {
        if (error == 0)
            return;
        std::lock_guard lock(m_mutex);
        if (m_told.contains(causeOf(error)))
            return;
        m_told.insert(causeOf(error));
        qCWarning(lcCache).nospace() << "cache folder " << m_folder << " cannot be written ("
                                     << qPrintable(qt_error_string(error)) << "); saves are dropped";
    }

private:
    const QString m_folder;
    std::mutex m_mutex;
    QSet<int> m_told;
};

QString DataCache::File::detail(qint64 id)
{
    return detailPrefix + QString::number(id) + u".json"_s;
}

DataCache::DataCache(const QString &folder, std::shared_ptr<const Clock> clock)
    : m_folder(folder)
    , m_clock(std::move(clock))
    , m_failures(std::make_shared<FailureLog>(folder))
{
    if (!m_folder.isEmpty()) {
        if (const int error = makePath(LocalFile::encodeName(m_folder)); error != 0)
            m_failures->notMade(error);
        else
            qCDebug(lcCache) << "cache in" << m_folder;
    }
    // One worker: operations run one at a time, in the order asked for.
    m_pool.setMaxThreadCount(1);
}

DataCache::~DataCache()
{
    m_pool.waitForDone();
}

QString DataCache::folderName(const QString &bundleIdentifier)
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier == u"com.local.tallyport")
        return u"Tallyport"_s;
    return bundleIdentifier;
}

QString DataCache::defaultFolder()
{
    const QString name = folderName(BundleInfo::main().identifier());
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!caches.isEmpty())
        return pathIn(caches, name);
    const QString folder = privateFolder(QDir::tempPath(), name);
    if (folder.isEmpty())
        qCWarning(lcCache) << "no cache folder:" << pathIn(QDir::tempPath(), name)
                           << "cannot be made private to this user; nothing is kept";
    return folder;
}

QString DataCache::privateFolder(const QString &base, const QString &name)
{
    // The temporary folder is shared by every user of the machine: anyone
    // could have made this name first, as a link into our files or as a
    // folder whose contents they control.
    const QString path = pathIn(base, name);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return QString();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    return path;
}

QCoro::Task<std::optional<DataCache::CachedEvents>> DataCache::loadEvents()
{
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder] { return readFile<CachedEvents>(folder, File::events); }));
}

QCoro::Task<> DataCache::saveEvents(QList<CompanyResult> results, QSet<QString> movedKeys, Date loadedFrom,
                                    Date fetchedAt)
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, failures = m_failures, results = std::move(results),
                                               movedKeys = std::move(movedKeys), loadedFrom, fetchedAt] {
        // Sorted only so that the same data always gives the same file.
        failures->saved(
            writeFile(folder, File::events, CachedEvents{fetchedAt, loadedFrom, results, sorted(movedKeys)}));
    }));
}

QCoro::Task<std::optional<DataCache::Caps>> DataCache::loadCaps(double maxAge)
{
    const Date now = m_clock->now();
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder, now, maxAge] { return readCaps(folder, now, maxAge); }));
}

QCoro::Task<> DataCache::saveCaps(QMap<QString, double> caps, qint64 listedCount)
{
    const Date now = m_clock->now();
    return awaited(QtConcurrent::run(
        &m_pool, [folder = m_folder, failures = m_failures, caps = std::move(caps), listedCount, now] {
            failures->saved(writeFile(folder, File::caps, CachedCaps{now, caps, listedCount}));
        }));
}

QCoro::Task<std::optional<DataCache::CachedSymbols>> DataCache::loadMainboard()
{
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder] { return readFile<CachedSymbols>(folder, File::mainboard); }));
}

QCoro::Task<> DataCache::saveMainboard(QSet<QString> symbols)
{
    const Date now = m_clock->now();
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder, failures = m_failures, symbols = std::move(symbols), now] {
            failures->saved(writeFile(folder, File::mainboard, CachedSymbols{now, sorted(symbols)}));
        }));
}

QCoro::Task<std::optional<DataCache::CachedIPOs>> DataCache::loadIPOs()
{
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder] { return readFile<CachedIPOs>(folder, File::ipos); }));
}

QCoro::Task<> DataCache::saveIPOs(QList<IPOSummary> items, Date fetchedAt)
{
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder, failures = m_failures, items = std::move(items), fetchedAt] {
            failures->saved(writeFile(folder, File::ipos, CachedIPOs{fetchedAt, items}));
        }));
}

QFuture<DataCache::SavedCopies> DataCache::readSavedCopies(double capsMaxAge, Copies which)
{
    const Date now = m_clock->now();
    return QtConcurrent::run(&m_pool, [folder = m_folder, now, capsMaxAge, which] {
        SavedCopies copies;
        if (which != Copies::ipos) {
            copies.mainboard = readFile<CachedSymbols>(folder, File::mainboard);
            copies.caps = readCaps(folder, now, capsMaxAge);
            copies.events = readFile<CachedEvents>(folder, File::events);
        }
        if (which != Copies::calendar)
            copies.ipos = readFile<CachedIPOs>(folder, File::ipos);
        return copies;
    });
}

QCoro::Task<std::optional<DataCache::CachedIPODetail>> DataCache::loadIPODetail(qint64 id)
{
    return awaited(QtConcurrent::run(
        &m_pool, [folder = m_folder, id] { return readFile<CachedIPODetail>(folder, File::detail(id)); }));
}

QCoro::Task<> DataCache::saveIPODetail(IPODetail detail, Date fetchedAt)
{
    return awaited(
        QtConcurrent::run(&m_pool, [folder = m_folder, failures = m_failures, detail = std::move(detail), fetchedAt] {
            failures->saved(writeFile(folder, File::detail(detail.id), CachedIPODetail{fetchedAt, detail}));
        }));
}

QCoro::Task<> DataCache::tidy(qint64 detailDays)
{
    const Date cutoff = m_clock->now().adding(-double(detailDays) * 86400.0);
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, cutoff] {
        if (folder.isEmpty())
            return;
        for (QStringView name : File::retired)
            QFile::remove(pathIn(folder, name));
        const QDir dir(folder);
        if (!dir.exists())
            return;
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const bool retired = std::any_of(File::retiredPrefixes.begin(), File::retiredPrefixes.end(),
                                             [&](QStringView prefix) { return name.startsWith(prefix); });
            // A save stopped between its write and its rename leaves a full
            // copy under a temporary name. None of this cache's saves is
            // half done now: they run on this same worker, one at a time.
            if (retired || isLeftoverOfSave(name)) {
                QFile::remove(pathIn(folder, name));
                continue;
            }
            if (!name.startsWith(File::detailPrefix))
                continue;
            const QFileInfo info(pathIn(folder, name));
            const QDateTime modified = info.lastModified();
            if (modified.isValid() && Date::fromDateTime(modified) < cutoff)
                QFile::remove(info.filePath());
        }
    }));
}
