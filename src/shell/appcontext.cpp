/*
 * Builds the shared services once and lends them to the view models as shared pointers, so a view
 * model keeps what it uses alive. The clock and the defaults store are settled first, because the
 * cache, the IPO service, the update model and the launch option readers are built on them. Launch
 * options are handed out as functions that read the store when called, not as values.
 */
#include "shell/appcontext.h"

#include "foundation/clock.h"
#include "ipo/feed/ipofeed.h"
#include "platform/datacache.h"
#include "platform/launchoptions.h"
#include "platform/userdefaults.h"
#include "results/marketcapservice.h"
#include "update/updateconfig.h"
#include "update/updateenvironment.h"
#include "update/updatemodel.h"

// Info is the lowest level shown by default, so the shell's debug lines stay silent until a
// logging rule turns them on.
Q_LOGGING_CATEGORY(lcShell, "orvane.shell", QtInfoMsg)

namespace {

// The clients are QObjects that a task may still hold when the last owner
// lets go; deleting one later keeps it out of the frame its own reply resumed.
template <class Client, class... Arguments>
std::shared_ptr<Client> makeClient(Arguments &&...arguments)
{
    // make_shared would leave no room for this deleter. The object itself goes when the event loop
    // next handles deferred deletions.
    return std::shared_ptr<Client>(new Client(std::forward<Arguments>(arguments)...),
                                   [](Client *client) { client->deleteLater(); });
}

} // namespace

AppContext::AppContext()
    : AppContext(Settings())
{
}

AppContext::AppContext(Settings settings)
    : m_bundle(std::move(settings.bundle))
    , m_clock(settings.clock ? std::move(settings.clock) : Clock::system())
    , m_defaults(settings.defaults ? std::move(settings.defaults) : UserDefaults::standard())
{
    // Uses m_clock, since settings.clock is empty once it has been moved from.
    m_cache =
        std::make_shared<DataCache>(settings.cacheFolder ? *settings.cacheFolder : DataCache::defaultFolder(), m_clock);
    m_exchange = makeClient<NSEService>(std::move(settings.exchangeHosts));
    m_scanner = makeClient<MarketCapService>(std::move(settings.scannerHost));
    m_ipoFeed = std::make_shared<IPOServiceFeed>(std::make_unique<IPOService>(std::move(settings.ipoHosts), m_clock));
    const auto environment = std::make_shared<const UpdateEnvironment>(UpdateEnvironment::process());
    m_updates = std::make_unique<UpdateModel>(UpdateModel::Dependencies{
        .isEnabled = [bundle = environment->bundle] { return UpdateConfig::isEnabled(bundle); },
        .clock = m_clock,
        .environment = environment,
    });
}

// Defined here because the header only declares UpdateModel, and unique_ptr needs the full type to
// delete it.
AppContext::~AppContext() = default;

std::function<qint64()> AppContext::launchOption(qint64 (*read)(const UserDefaults &)) const
{
    // Captures the store and not `this`, so the reader stays valid even after the context is gone.
    return [store = m_defaults, read] { return read(*store); };
}

CalendarViewModel::Dependencies AppContext::calendarDependencies() const
{
    return CalendarViewModel::Dependencies{
        .nse = m_exchange,
        .mcap = m_scanner,
        .cache = m_cache,
        .clock = m_clock,
        .launchQuarter = launchOption(&LaunchOptions::quarter),
        .bundleIdentifier = m_bundle.identifier(),
    };
}

IPOViewModel::Dependencies AppContext::ipoDependencies() const
{
    return IPOViewModel::Dependencies{
        .feed = m_ipoFeed,
        .cache = m_cache,
        .clock = m_clock,
        .launchIPO = launchOption(&LaunchOptions::openIPO),
        .bundleIdentifier = m_bundle.identifier(),
        .detailAnchor = [store = m_defaults] { return LaunchOptions::detailAnchor(*store); },
    };
}
