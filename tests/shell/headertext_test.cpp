/*
 * Checks the functions that supply the header's words: the status an update phase turns into, the
 * reload tooltip of a tab, and the lookup of a tab by its text. The statuses are a table in which
 * each row pairs a phase and an optional program version with the complete status expected, and
 * one parameterized body compares the two. No window is created, so a failure here points at the
 * text functions and not at the view.
 */
#include "shell/headertext.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Phase = UpdateModel::Phase;
using Status = HeaderText::UpdateStatus;

// The name both prints the case and becomes the suffix of the test's name, so it must be unique
// and made of letters and digits.
struct PhaseCase
{
    const char *name;
    Phase phase;
    std::optional<QString> shortVersion;
    Status want;
    friend void PrintTo(const PhaseCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class UpdateStatusTexts : public ::testing::TestWithParam<PhaseCase>
{
};

TEST_P(UpdateStatusTexts, FollowThePhase)
{
    // The fields are compared one by one so that a failure says which of them differs.
    const Status got = HeaderText::updateStatus(GetParam().phase, GetParam().shortVersion);
    EXPECT_EQ(got.visible, GetParam().want.visible);
    EXPECT_EQ(got.busy, GetParam().want.busy);
    EXPECT_EQ(got.isButton, GetParam().want.isButton);
    EXPECT_EQ(got.text, GetParam().want.text);
    EXPECT_EQ(got.tooltip, GetParam().want.tooltip);
}

// The two differ only in their notes. With notes the tooltip reads "is downloaded: Faster grid.",
// without them the sentence ends at "is downloaded." The 1.5.0 shown comes from here, not from the
// case's 1.4.
const StagedUpdate withNotes{7, u"1.5.0"_s, u"Faster grid"_s, {}};
const StagedUpdate withoutNotes{7, u"1.5.0"_s, std::nullopt, {}};

INSTANTIATE_TEST_SUITE_P(
    Phases, UpdateStatusTexts,
    ::testing::Values(
        PhaseCase{"Idle", Phase::idle(), u"1.4"_s, Status{}},
        PhaseCase{"Checking", Phase::checking(), u"1.4"_s,
                  Status{true, true, false, u"Checking for updates\u2026"_s, {}}},
        PhaseCase{"Installing", Phase::installing(), u"1.4"_s, Status{true, true, false, u"Updating\u2026"_s, {}}},
        PhaseCase{"UpToDate", Phase::upToDate(), u"1.4.2"_s,
                  Status{true, false, false, u"Up to date \u00B7 version 1.4.2"_s, {}}},
        PhaseCase{"UpToDateWithoutVersion", Phase::upToDate(), std::nullopt,
                  Status{true, false, false, u"Up to date \u00B7 version \u2014"_s, {}}},
        PhaseCase{"Failed", Phase::failed(u"Updates are not set up in this build."_s), u"1.4"_s,
                  Status{true, false, false, u"Updates are not set up in this build."_s, {}}},
        PhaseCase{"ReadyWithNotes", Phase::ready(withNotes), u"1.4"_s,
                  Status{true, false, true, u"Update ready \u00B7 Restart"_s,
                         u"Version 1.5.0 is downloaded: Faster grid. It also installs by itself when you quit."_s}},
        PhaseCase{"ReadyWithoutNotes", Phase::ready(withoutNotes), u"1.4"_s,
                  Status{true, false, true, u"Update ready \u00B7 Restart"_s,
                         u"Version 1.5.0 is downloaded. It also installs by itself when you quit."_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HeaderTexts, RefreshTooltipAndTabs)
{
    EXPECT_EQ(HeaderText::refreshTooltip(AppMainTab::results), u"Reload Tallyport"_s);
    EXPECT_EQ(HeaderText::refreshTooltip(AppMainTab::ipos), u"Reload IPO data"_s);
    EXPECT_EQ(AppMainTabs::fromText(u"Results"), AppMainTab::results);
    EXPECT_EQ(AppMainTabs::fromText(u"IPOs"), AppMainTab::ipos);
    // The lookup is case-sensitive, and an unknown text gives no tab instead of a default one.
    EXPECT_EQ(AppMainTabs::fromText(u"results"), std::nullopt);
}

} // namespace
