#include "platform/datacache.h"

#include "platform/atomicfile.h"
#include "platform/bundleinfo.h"
#include "platform/cachelog.h"
#include "platform/localfile.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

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

template <class T>
void writeFile(const QString &folder, QStringView name, const T &envelope)
{
    if (folder.isEmpty())
        return;
    const auto bytes = Json::encode(envelope);
    if (!bytes) {
        qCDebug(lcCache) << name << "not written: it holds a value JSON cannot carry";
        return;
    }
    if (!AtomicFile::write(pathIn(folder, name), *bytes))
        qCDebug(lcCache) << name << "could not be written";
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

QList<QString> sorted(const QSet<QString> &set)
{
    QList<QString> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

QString DataCache::File::detail(qint64 id)
{
    return detailPrefix + QString::number(id) + u".json"_s;
}

DataCache::DataCache(const QString &folder, std::shared_ptr<const Clock> clock)
    : m_folder(folder), m_clock(std::move(clock))
{
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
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
    return privateFolder(QDir::tempPath(), name);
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
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return QString();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    return path;
}

QCoro::Task<std::optional<DataCache::CachedEvents>> DataCache::loadEvents()
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder] {
        return readFile<CachedEvents>(folder, File::events);
    }));
}

QCoro::Task<> DataCache::saveEvents(QList<CompanyResult> results, QSet<QString> movedKeys, Date loadedFrom,
                                    Date fetchedAt)
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, results = std::move(results),
                                               movedKeys = std::move(movedKeys), loadedFrom, fetchedAt] {
        // Sorted only so that the same data always gives the same file.
        writeFile(folder, File::events, CachedEvents{fetchedAt, loadedFrom, results, sorted(movedKeys)});
    }));
}

QCoro::Task<std::optional<DataCache::Caps>> DataCache::loadCaps(double maxAge)
{
    const Date now = m_clock->now();
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, now, maxAge]() -> std::optional<Caps> {
        auto cached = readFile<CachedCaps>(folder, File::caps);
        if (!cached || !(now.since(cached->savedAt) < maxAge))
            return std::nullopt;
        return Caps{std::move(cached->caps), cached->listedCount};
    }));
}

QCoro::Task<> DataCache::saveCaps(QMap<QString, double> caps, qint64 listedCount)
{
    const Date now = m_clock->now();
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, caps = std::move(caps), listedCount, now] {
        writeFile(folder, File::caps, CachedCaps{now, caps, listedCount});
    }));
}

QCoro::Task<std::optional<DataCache::CachedSymbols>> DataCache::loadMainboard()
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder] {
        return readFile<CachedSymbols>(folder, File::mainboard);
    }));
}

QCoro::Task<> DataCache::saveMainboard(QSet<QString> symbols)
{
    const Date now = m_clock->now();
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, symbols = std::move(symbols), now] {
        writeFile(folder, File::mainboard, CachedSymbols{now, sorted(symbols)});
    }));
}

QCoro::Task<std::optional<DataCache::CachedIPOs>> DataCache::loadIPOs()
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder] {
        return readFile<CachedIPOs>(folder, File::ipos);
    }));
}

QCoro::Task<> DataCache::saveIPOs(QList<IPOSummary> items, Date fetchedAt)
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, items = std::move(items), fetchedAt] {
        writeFile(folder, File::ipos, CachedIPOs{fetchedAt, items});
    }));
}

QCoro::Task<std::optional<DataCache::CachedIPODetail>> DataCache::loadIPODetail(qint64 id)
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, id] {
        return readFile<CachedIPODetail>(folder, File::detail(id));
    }));
}

QCoro::Task<> DataCache::saveIPODetail(IPODetail detail, Date fetchedAt)
{
    return awaited(QtConcurrent::run(&m_pool, [folder = m_folder, detail = std::move(detail), fetchedAt] {
        writeFile(folder, File::detail(detail.id), CachedIPODetail{fetchedAt, detail});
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
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
