#include "shell/appcontext.h"

#include "foundation/clock.h"
#include "ipo/ipofeed.h"
#include "platform/datacache.h"
#include "platform/launchoptions.h"
#include "platform/userdefaults.h"
#include "results/marketcapservice.h"

Q_LOGGING_CATEGORY(lcShell, "orvane.shell", QtInfoMsg)

namespace {

// The clients are QObjects that a task may still hold when the last owner
// lets go; deleting one later keeps it out of the frame its own reply resumed.
template <class Client, class... Arguments>
std::shared_ptr<Client> makeClient(Arguments &&...arguments)
{
    return std::shared_ptr<Client>(new Client(std::forward<Arguments>(arguments)...),
                                   [](Client *client) { client->deleteLater(); });
}

} // namespace

AppContext::AppContext() : AppContext(Settings()) {}

AppContext::AppContext(Settings settings)
    : m_bundle(std::move(settings.bundle))
    , m_clock(settings.clock ? std::move(settings.clock) : Clock::system())
    , m_ownDefaults(std::move(settings.defaults))
    , m_defaults(m_ownDefaults ? m_ownDefaults.get() : &UserDefaults::standard())
{
    m_cache = settings.cacheFolder ? std::make_shared<DataCache>(*settings.cacheFolder, m_clock) : DataCache::shared();
    m_exchange = makeClient<NSEService>(std::move(settings.exchangeHosts));
    m_scanner = makeClient<MarketCapService>(std::move(settings.scannerHost));
    m_ipoFeed = std::make_shared<IPOServiceFeed>(std::make_unique<IPOService>(std::move(settings.ipoHosts), m_clock));
}

AppContext::~AppContext() = default;

std::function<qint64()> AppContext::launchOption(qint64 (*read)(const UserDefaults &)) const
{
    return [owner = m_ownDefaults, store = m_defaults, read] { return read(*store); };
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
        .detailAnchor = [owner = m_ownDefaults, store = m_defaults] { return LaunchOptions::detailAnchor(*store); },
    };
}
