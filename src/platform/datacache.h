#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/record.h"
#include "records/companyresult.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QThreadPool>

#include <array>
#include <memory>
#include <optional>

// The last good copy of each kind of fetched data, kept as JSON files in one
// folder, so both tabs can show something at once and keep showing it when a
// source fails.
//
// Nothing here reports an error to its caller: a missing or unreadable file is
// no cache, and a failed write is dropped. A folder that cannot be made or
// written is logged as a warning (orvane.cache), once for each cause. An unreadable file is left where it is; the next
// save of that kind replaces it. Freshness is the callers' business, except
// for the market caps, whose load takes a maximum age.
//
// File work runs on one worker thread of the cache's own, one operation at a
// time in the order they were asked for, so the window never waits on the
// disk. Every operation returns a task to co_await; a save may also be left
// unawaited, it still runs. "Now" (for savedAt, the caps' age and the tidy
// cutoff) is read from the clock when the operation is asked for.
//
// The program uses one, made and handed out by its AppContext: two caches on
// one folder would write the same files from two workers.
class DataCache
{
public:
    // The envelope of each file. Every member is required.
    struct CachedEvents
    {
        Date savedAt;    // when the events were fetched
        Date loadedFrom; // the first day the held events cover
        QList<CompanyResult> results;
        QList<QString> movedKeys; // moved-meeting keys, in no particular order

        static constexpr const char *typeName = "DataCache.CachedEvents";
        static constexpr auto fields()
        {
            using R = CachedEvents;
            return std::make_tuple(Record::field("savedAt", &R::savedAt), Record::field("loadedFrom", &R::loadedFrom),
                                   Record::field("results", &R::results), Record::field("movedKeys", &R::movedKeys));
        }
    };

    struct CachedCaps
    {
        Date savedAt;
        QMap<QString, double> caps; // symbol → market cap in rupees
        qint64 listedCount = 0;     // listed stocks reported with the caps

        static constexpr const char *typeName = "DataCache.CachedCaps";
        static constexpr auto fields()
        {
            using R = CachedCaps;
            return std::make_tuple(Record::field("savedAt", &R::savedAt), Record::field("caps", &R::caps),
                                   Record::field("listedCount", &R::listedCount));
        }
    };

    struct CachedSymbols
    {
        Date savedAt;
        QList<QString> symbols; // sorted ascending

        static constexpr const char *typeName = "DataCache.CachedSymbols";
        static constexpr auto fields()
        {
            using R = CachedSymbols;
            return std::make_tuple(Record::field("savedAt", &R::savedAt), Record::field("symbols", &R::symbols));
        }
    };

    struct CachedIPOs
    {
        Date savedAt; // when the list was fetched
        QList<IPOSummary> items;

        static constexpr const char *typeName = "DataCache.CachedIPOs";
        static constexpr auto fields()
        {
            using R = CachedIPOs;
            return std::make_tuple(Record::field("savedAt", &R::savedAt), Record::field("items", &R::items));
        }
    };

    struct CachedIPODetail
    {
        Date savedAt; // when the detail was fetched
        IPODetail detail;

        static constexpr const char *typeName = "DataCache.CachedIPODetail";
        static constexpr auto fields()
        {
            using R = CachedIPODetail;
            return std::make_tuple(Record::field("savedAt", &R::savedAt), Record::field("detail", &R::detail));
        }
    };

    // What loadCaps gives back.
    struct Caps
    {
        QMap<QString, double> caps;
        qint64 listedCount = 0;
    };

    // What both tabs show first, read in one go (see readSavedCopies).
    struct SavedCopies
    {
        std::optional<CachedSymbols> mainboard;
        std::optional<Caps> caps; // only when younger than the maximum age asked for
        std::optional<CachedEvents> events;
        std::optional<CachedIPOs> ipos;
    };

    // The file names, current and retired.
    struct File
    {
        static constexpr QStringView events = u"events-v3.json";
        static constexpr QStringView caps = u"mcaps.json";
        static constexpr QStringView mainboard = u"mainboard-v2.json";
        static constexpr QStringView ipos = u"ipos-v3.json";
        static constexpr QStringView detailPrefix = u"ipo-detail-v3-";
        // "ipo-detail-v3-<id>.json"
        static QString detail(qint64 id);

        // Names this program once wrote and no longer does.
        static constexpr std::array<QStringView, 3> retired{u"events.json", u"mainboard.json", u"ipos-v2.json"};
        static constexpr std::array<QStringView, 1> retiredPrefixes{u"ipo-detail-v2-"};
    };

    // A file larger than this is not read at all: no file the program writes
    // comes near it, and reading one would only hold the worker up.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // A cache in `folder` (made, with any missing parents, when it does not
    // exist; a failure there only means nothing will be found or kept). An
    // empty folder is a cache that never holds anything.
    DataCache(const QString &folder, std::shared_ptr<const Clock> clock);
    // Waits for the operations already asked for.
    ~DataCache();
    DataCache(const DataCache &) = delete;
    DataCache &operator=(const DataCache &) = delete;

    // The folder; empty when there is none to use.
    QString dir() const
    {
        return m_folder;
    }

    QCoro::Task<std::optional<CachedEvents>> loadEvents();
    QCoro::Task<> saveEvents(QList<CompanyResult> results, QSet<QString> movedKeys, Date loadedFrom, Date fetchedAt);

    // The caps when the file reads and is younger than maxAge seconds (a
    // savedAt in the future counts as fresh).
    QCoro::Task<std::optional<Caps>> loadCaps(double maxAge);
    QCoro::Task<> saveCaps(QMap<QString, double> caps, qint64 listedCount);

    QCoro::Task<std::optional<CachedSymbols>> loadMainboard();
    // Written sorted ascending.
    QCoro::Task<> saveMainboard(QSet<QString> symbols);

    QCoro::Task<std::optional<CachedIPOs>> loadIPOs();
    QCoro::Task<> saveIPOs(QList<IPOSummary> items, Date fetchedAt);

    // Whose copies readSavedCopies reads: both tabs', the calendar's (the
    // mainboard list, the caps and the events) or the IPO list.
    enum class Copies {
        all,
        calendar,
        ipos,
    };
    // The mainboard list, the caps (as loadCaps(capsMaxAge)), the events and
    // the IPO list, or those of one tab, read on the worker as one operation,
    // for a start that asks for them before its window is made and takes
    // them, waiting if it must, before the window's first frame. Each is what
    // its own load would give: missing or unreadable files, and those not
    // asked for, are empty.
    QFuture<SavedCopies> readSavedCopies(double capsMaxAge, Copies which = Copies::all);

    QCoro::Task<std::optional<CachedIPODetail>> loadIPODetail(qint64 id);
    QCoro::Task<> saveIPODetail(IPODetail detail, Date fetchedAt);

    // Deletes the retired files, every "ipo-detail-v2-" file, and every
    // "ipo-detail-v3-" file last modified more than detailDays days ago.
    // Nothing else in the folder is touched.
    QCoro::Task<> tidy(qint64 detailDays);

    // The folder's name for a bundle identifier: the identifier itself, or
    // "Tallyport" when it is empty or the development build's default.
    static QString folderName(const QString &bundleIdentifier);
    // The user's cache folder (XDG, ~/.cache) joined with folderName() of the
    // running bundle; when there is no cache location, a private folder in
    // the temporary folder (see privateFolder). Empty when neither is usable.
    static QString defaultFolder();
    // `base` joined with `name` for a cache that lives in a folder other
    // users can write to: made with mode 0700 when missing, and refused
    // (empty result) when what is there is a symbolic link, not a directory,
    // or not owned by this user.
    static QString privateFolder(const QString &base, const QString &name);

private:
    class FailureLog;

    QString m_folder;
    std::shared_ptr<const Clock> m_clock;
    // Shared with the operations on the worker, which may log a failure.
    std::shared_ptr<FailureLog> m_failures;
    QThreadPool m_pool;
};
