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
        {0s, After::Reload},   {5s, After::ShowNotice}, {19s, After::ShowNotice},
        {40s, After::Reload},  {100s, After::Reload},   {101s, After::ShowNotice},
    };
    PageHealth health;
    const PageHealth::Clock::time_point start{};
    for (const auto& d : deaths)
        EXPECT_EQ(health.RendererDied(start + d.at), d.expected) << d.at.count() << " s";
}

} // namespace
