// The detail presenter on a real view model: what the pane shows, when the
// page is built again (a new detail, a new list row, a new India-time day,
// and not otherwise), the stale-copy line, the links and the launch anchor.

#include "ipo/ipodaytimer.h"
#include "ipo/ipoviewmodel.h"
#include "ipo/page/ipodetailpresenter.h"

#include "support/ipoviewmodelharness.h"
#include "support/printers.h"

#include <QMetaEnum>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A presenter that records what it would open instead of opening it.
struct Recorded
{
    QList<QUrl> opened;

    std::unique_ptr<IPODetailPresenter> make(IPOViewModel &vm)
    {
        auto presenter = std::make_unique<IPODetailPresenter>([this](const QUrl &url) {
            opened << url;
            return true;
        });
        presenter->setModel(&vm);
        return presenter;
    }
};

IPOViewModel &listed(IPOViewModelHarness &h, const QList<IPOSummary> &items)
{
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(items));
    EXPECT_TRUE(h.finish(vm.start(false)));
    return vm;
}

QList<IPOSummary> twoIPOs()
{
    return {ipo(1, u"Acme Foods"_s, IPOBoard::mainboard, IPOLifecycle::open),
            ipo(2, u"Beta Steel"_s, IPOBoard::sme, IPOLifecycle::upcoming)};
}

// A phase by its name, for the records below.
QString phaseName(IPODetailPresenter::Phase phase)
{
    return QString::fromLatin1(QMetaEnum::fromType<IPODetailPresenter::Phase>().valueToKey(phase));
}

} // namespace

TEST(IPODetailPresenter, PhaseFollowsTheSelection)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h, twoIPOs());
    Recorded r;
    auto presenter = r.make(vm);
    QStringList phases{phaseName(presenter->phase())};
    QObject::connect(presenter.get(), &IPODetailPresenter::phaseChanged,
                     [&] { phases << phaseName(presenter->phase()); });

    vm.selectIPO(1); // nothing saved: a fetch
    ASSERT_TRUE(h.feed->waitForDetailCalls(1));
    EXPECT_FALSE(presenter->hasPage());
    h.feed->failDetail(0, offlineError());
    ASSERT_TRUE(h.finish(vm.detailTask()));

    h.saveDetail(ipoDetail(2, u"Beta Steel"_s), h.now().adding(-30)); // fresh: no fetch
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_TRUE(presenter->hasPage());
    EXPECT_EQ(presenter->pageID(), 2);
    EXPECT_EQ(presenter->header().name, u"Beta Steel"_s);

    vm.clearSelection();
    EXPECT_FALSE(presenter->hasPage());
    EXPECT_EQ(phases, (QStringList{u"Empty"_s, u"Loading"_s, u"Error"_s, u"Empty"_s, u"Detail"_s, u"Empty"_s}));
}

// A page that goes is told so while it still holds its own data; only then
// does the page change, and then the phase. The list row of the selection
// moving on first (a new selection, or none) leaves the page as it is.
TEST(IPODetailPresenter, APageThatGoesIsToldFirst)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h, twoIPOs());
    h.saveDetail(ipoDetail(1, u"Acme Foods"_s), h.now().adding(-30));
    h.saveDetail(ipoDetail(2, u"Beta Steel"_s), h.now().adding(-30));
    Recorded r;
    auto presenter = r.make(vm);
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ASSERT_EQ(presenter->pageID(), 1);

    QStringList events;
    const auto note = [&](const char *what) {
        const IPOHeaderCard header = presenter->header();
        events << QStringList{QString::fromLatin1(what), QString::number(presenter->pageID()), header.name,
                              header.chips.isEmpty() ? QString() : header.chips.last().text,
                              phaseName(presenter->phase())}
                      .join(u' ');
    };
    QObject::connect(presenter.get(), &IPODetailPresenter::pageLeaving, [&] { note("leaving"); });
    QObject::connect(presenter.get(), &IPODetailPresenter::pageChanged, [&] { note("page"); });
    QObject::connect(presenter.get(), &IPODetailPresenter::phaseChanged, [&] { note("phase"); });

    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(events, (QStringList{u"leaving 1 Acme Foods Open Detail"_s, u"page 0   Detail"_s, u"phase 0   Empty"_s,
                                   u"page 2 Beta Steel Upcoming Empty"_s, u"phase 2 Beta Steel Upcoming Detail"_s}));

    events.clear();
    vm.clearSelection();
    EXPECT_EQ(events,
              (QStringList{u"leaving 2 Beta Steel Upcoming Detail"_s, u"page 0   Detail"_s, u"phase 0   Empty"_s}));
}

TEST(IPODetailPresenter, BuildsAgainOnlyWhenItsInputsChange)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h, twoIPOs());
    IPODetail detail = ipoDetail(2, u"Beta Steel"_s);
    detail.gmpHistory << IPOGMPDay{.date = u"15 Jun"_s, .gmpText = u"₹5"_s, .isoDay = u"2026-06-15"_s};
    detail.openDate = IPOViewModelHarness::india(2026, 6, 12);
    detail.closeDate = IPOViewModelHarness::india(2026, 6, 15);
    h.saveDetail(detail, h.now().adding(-30));
    Recorded r;
    auto presenter = r.make(vm);
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(presenter->history().rows.value(0).cells.value(0).badge, u"Today"_s);
    EXPECT_EQ(presenter->timeline().reached, 1) << "closes today: not closed yet";
    EXPECT_EQ(presenter->header().chips.last().text, u"Upcoming"_s);

    QSignalSpy pages(presenter.get(), &IPODetailPresenter::pageChanged);

    // The same list again: nothing to build.
    h.clock->advance(120);
    h.feed->queueList(loaded(twoIPOs()));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_EQ(pages.count(), 0);

    // The list row changes its status: the header follows.
    QList<IPOSummary> reloaded = twoIPOs();
    reloaded[1].status = IPOLifecycle::open;
    h.feed->queueList(loaded(reloaded));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(presenter->header().chips.last().text, u"Open"_s);
    EXPECT_EQ(presenter->header().statusColor, u"progressFill"_s);

    // A later time of the same day changes nothing.
    h.clock->set(IPOViewModelHarness::india(2026, 6, 15, 23, 59));
    vm.dayTimer()->check();
    EXPECT_EQ(pages.count(), 1);

    // Past midnight in India the page moves on by itself.
    h.clock->set(IPOViewModelHarness::india(2026, 6, 16, 0, 1));
    vm.dayTimer()->check();
    EXPECT_EQ(pages.count(), 2);
    EXPECT_EQ(presenter->history().rows.value(0).cells.value(0).badge, u"Latest"_s);
    EXPECT_EQ(presenter->timeline().reached, 2);
}

TEST(IPODetailPresenter, StaleCopyLine)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h, twoIPOs());
    h.saveDetail(ipoDetail(1, u"Acme Foods"_s), IPOViewModelHarness::india(2026, 6, 15, 10, 20));
    Recorded r;
    auto presenter = r.make(vm);
    EXPECT_EQ(presenter->staleText(), QString());

    h.feed->queueDetailFailure(offlineError());
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(presenter->property("staleText").toString(), u"Could not refresh · showing details saved 10:20 am"_s);

    QSignalSpy stale(presenter.get(), &IPODetailPresenter::staleTextChanged);
    h.clock->set(IPOViewModelHarness::india(2026, 6, 16, 8, 0));
    vm.dayTimer()->check();
    EXPECT_EQ(stale.count(), 1);
    EXPECT_EQ(presenter->staleText(), u"Could not refresh · showing details saved 15 Jun, 10:20 am"_s);
}

TEST(IPODetailPresenter, OpensOnlyCheckedWebAddresses)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h, twoIPOs());
    IPODetail detail = ipoDetail(1, u"Acme Foods"_s);
    detail.allotmentURL = WebURL::from(u"https://registrar.example/status?ipo=1"_s);
    detail.links = QList<IPOLink>{{u"RHP"_s, *WebURL::from(u"file:///etc/passwd"_s)},
                                  {u"Website"_s, *WebURL::from(u"https://acme.example/"_s)}};
    h.saveDetail(detail, h.now());
    Recorded r;
    auto presenter = r.make(vm);
    EXPECT_FALSE(presenter->openStatusLink()) << "no page yet";

    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ASSERT_EQ(presenter->allotment().links.size(), 1) << "the file link shows no chip";
    EXPECT_EQ(presenter->allotment().links[0].title, u"Website"_s);

    EXPECT_TRUE(presenter->openStatusLink());
    EXPECT_TRUE(presenter->openLink(0));
    EXPECT_FALSE(presenter->openLink(1));
    EXPECT_FALSE(presenter->openLink(-1));
    EXPECT_EQ(r.opened,
              (QList<QUrl>{QUrl(u"https://registrar.example/status?ipo=1"_s), QUrl(u"https://acme.example/"_s)}));

    // A saved copy whose only address is not a web address: no link at all.
    IPODetail unsafe = ipoDetail(2, u"Beta Steel"_s);
    unsafe.allotmentURL = WebURL::from(u"smb://server/share"_s);
    h.saveDetail(unsafe, h.now());
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_FALSE(presenter->allotment().hasStatusLink);
    EXPECT_FALSE(presenter->openStatusLink());
    EXPECT_EQ(r.opened.size(), 2);
}

TEST(IPODetailPresenter, LaunchAnchorIsReadForEveryPage)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    Recorded r;
    auto presenter = r.make(vm);
    EXPECT_EQ(presenter->launchAnchor(), QString());
    h.detailAnchor = u"peers"_s;
    EXPECT_EQ(presenter->launchAnchor(), u"peers"_s);
}

TEST(IPODayTimer, FiresJustAfterIndianMidnight)
{
    auto clock = std::make_shared<FixedClock>(IPOViewModelHarness::india(2026, 6, 15, 23, 59).adding(30));
    IPODayTimer timer(clock);
    EXPECT_GE(timer.interval(), 30000);
    EXPECT_LE(timer.interval(), 31000);
    QSignalSpy days(&timer, &IPODayTimer::dayChanged);

    timer.check();
    EXPECT_EQ(days.count(), 0) << "still the same day";
    clock->set(IPOViewModelHarness::india(2026, 6, 16, 0, 0));
    timer.check();
    EXPECT_EQ(days.count(), 1);
    EXPECT_EQ(timer.today(), IPOViewModelHarness::india(2026, 6, 16));
    timer.check();
    EXPECT_EQ(days.count(), 1);

    // Far from midnight it still looks again within the hour (a clock that
    // jumps, a machine that slept).
    clock->set(IPOViewModelHarness::india(2026, 6, 16, 9, 0));
    timer.check();
    EXPECT_EQ(timer.interval(), IPODayTimer::longestWaitMs);

    // A real wait, on a real timer: a clock set 0.2 s before midnight.
    clock->set(IPOViewModelHarness::india(2026, 6, 16, 23, 59).adding(59.8));
    timer.check();
    clock->set(IPOViewModelHarness::india(2026, 6, 17, 0, 0));
    EXPECT_TRUE(days.wait(2000));
    EXPECT_EQ(days.count(), 2);
}
