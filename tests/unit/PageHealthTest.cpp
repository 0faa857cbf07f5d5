#include "PageHealth.h"

#include <gtest/gtest.h>

namespace {

using browser::PageHealth;
using namespace std::chrono_literals;

// A renderer that dies is brought back; one that dies again within the crash-loop time is not,
// and the player is told. Deaths further apart are each brought back.
TEST(PageHealth, ARendererThatDiesAgainSoonIsNotBroughtBack) {
    using After = PageHealth::AfterDeath;
    const struct {
        std::chrono::seconds at; // since the first death
        After expected;
    } deaths[] = {
        {0s, After::Reload},  {5s, After::ShowNotice}, {19s, After::ShowNotice},
        {40s, After::Reload}, {100s, After::Reload},   {101s, After::ShowNotice},
    };
    PageHealth health;
    const PageHealth::Clock::time_point start{};
    for (const auto& d : deaths)
        EXPECT_EQ(health.RendererDied(start + d.at), d.expected) << d.at.count() << " s";
}

// A page's dialogs: the second and later offer to stop the rest; once stopped they are answered
// at once, until the page is loaded again.
TEST(PageHealth, APageThatRaisesDialogAfterDialogCanBeStopped) {
    using D = PageHealth::Dialog;
    PageHealth health;
    EXPECT_EQ(health.DialogAsked(), D::Show);
    EXPECT_EQ(health.DialogAsked(), D::ShowAndOfferStop);
    EXPECT_EQ(health.DialogAsked(), D::ShowAndOfferStop);
    health.StopDialogs();
    EXPECT_EQ(health.DialogAsked(), D::AnswerAtOnce);
    EXPECT_EQ(health.DialogAsked(), D::AnswerAtOnce);
    health.PageLoaded();
    EXPECT_EQ(health.DialogAsked(), D::Show);
    EXPECT_EQ(health.DialogAsked(), D::ShowAndOfferStop);
    health.PageLoaded(); // loaded again before stopping: counted afresh
    EXPECT_EQ(health.DialogAsked(), D::Show);
}

} // namespace
