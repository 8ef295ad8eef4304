#pragma once

#include "ipo/feed/iposervice.h"
#include "ipo/ipoviewmodel.h"
#include "net/sourceaddress.h"
#include "platform/bundleinfo.h"
#include "results/calendarviewmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DataCache;
class IPOFeed;
class UpdateModel;
class UserDefaults;

// The window's part of the program: what it starts, shows and refreshes.
Q_DECLARE_LOGGING_CATEGORY(lcShell)

// The pieces the window shares, made in one place: the bundle snapshot, the
// clock, the cache, the user-defaults store the launch options are read
// from, the web clients with their hosts, and the update model. The window
// makes one for its life and hands its pieces down; nothing else makes or
// looks up one of them, and the clients are made once, so each view model
// keeps the one set it was given. Main thread only.
class AppContext
{
public:
    // Where the pieces come from. Settings() are the running program's: its
    // own bundle, the wall clock, the user's cache folder, its own
    // user-defaults store and the public sites. Tests replace what they need.
    struct Settings
    {
        BundleInfo bundle = BundleInfo::main();
        std::shared_ptr<const Clock> clock; // empty: the wall clock
        // None: the program's cache, in DataCache::defaultFolder(). A folder:
        // a cache of its own there. Either on the clock above.
        std::optional<QString> cacheFolder;
        std::shared_ptr<UserDefaults> defaults; // empty: UserDefaults::standard()
        NSEService::Hosts exchangeHosts = NSEService::Hosts::standard();
        SourceAddress scannerHost = MarketCapService::standardHost();
        IPOService::Hosts ipoHosts = IPOService::Hosts::standard();
    };

    AppContext();
    explicit AppContext(Settings settings);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const BundleInfo &bundle() const
    {
        return m_bundle;
    }
    const std::shared_ptr<const Clock> &clock() const
    {
        return m_clock;
    }
    const std::shared_ptr<DataCache> &cache() const
    {
        return m_cache;
    }
    // The store of the launch options (LaunchOptions::quarter(context.defaults()), …).
    UserDefaults &defaults() const
    {
        return *m_defaults;
    }
    // The program's update model, over the running program's update
    // environment; it checks nothing until it is started.
    UpdateModel &updates() const
    {
        return *m_updates;
    }

    // The clients, the cache, the clock, the launch option and the bundle
    // identifier of each tab.
    CalendarViewModel::Dependencies calendarDependencies() const;
    IPOViewModel::Dependencies ipoDependencies() const;

private:
    // A reader of one launch option that keeps its store alive.
    std::function<qint64()> launchOption(qint64 (*read)(const UserDefaults &)) const;

    BundleInfo m_bundle;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<DataCache> m_cache;
    std::shared_ptr<NSEService> m_exchange;
    std::shared_ptr<MarketCapService> m_scanner;
    std::shared_ptr<IPOFeed> m_ipoFeed;
    std::unique_ptr<UpdateModel> m_updates;
};
