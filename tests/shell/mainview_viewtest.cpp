#include "ipo/ipoviewmodel.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/shellmodule.h"

#include "support/resultsworld.h"
#include "support/viewharness.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct MainView
{
    explicit MainView(ResultsWorld &world, bool opensResults = false)
        : view(ShellModule::prepare)
    {
        AppController &app = world.makeController(opensResults);
        loaded = view.load(QString::fromLatin1(ShellModule::mainViewUrl),
                           {{u"controller"_s, QVariant::fromValue(&app)}});
    }
    bool shows(const char *page) const { return !view.visibleItems(QString::fromLatin1(page)).isEmpty(); }

    ViewHarness view;
    bool loaded = false;
};

struct OpeningCase
{
    const char *name;
    bool opensResults;
    const char *page;
    const char *hidden;
    friend void PrintTo(const OpeningCase &c, std::ostream *os) { *os << c.name; }
};

class OpeningTab : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P(OpeningTab, FollowsTheLaunchOption)
{
    ResultsWorld world;
    MainView main(world, GetParam().opensResults);
    ASSERT_TRUE(main.loaded) << main.view.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(main.shows(GetParam().page));
    // The hidden tab's page is not kept at all.
    EXPECT_TRUE(main.view.findAll(QString::fromLatin1(GetParam().hidden)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Launch, OpeningTab,
                         ::testing::Values(OpeningCase{"Default", false, "ipoTab", "resultsPage"},
                                           OpeningCase{"ResultsOption", true, "resultsPage", "ipoTab"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MainViewTabs, ClickingATabShowsItsPage)
{
    ResultsWorld world;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    main.view.click(main.view.find(u"tab_Results"_s));
    EXPECT_TRUE(main.shows("resultsPage"));
    EXPECT_EQ(world.controller()->tabText(), u"Results"_s);
    main.view.click(main.view.find(u"tab_IPOs"_s));
    EXPECT_TRUE(main.shows("ipoTab"));
}

} // namespace
