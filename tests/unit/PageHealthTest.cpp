#include "PageHealth.h"

#include <gtest/gtest.h>
#include <vector>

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

// The hang watch's clock: the renderer has HangTime from the player's first unanswered action;
// later actions inherit that time, an answer clears it, and time while a page dialog is up is
// not counted, with at least AfterDialogTime left once the dialog closes.
TEST(PageHealth, TheRendererHasItsTimeToAnswerWithoutTheDialogs) {
    using namespace std::chrono;
    enum Event { Ask, Answer, DialogUp, DialogDown, Look };
    const struct {
        milliseconds at;
        Event event;
        std::optional<milliseconds> left; // what TimeToAnswer says then
    } steps[] = {
        {0ms, Look, std::nullopt},
        {0ms, Ask, 7000ms},
        {3000ms, Ask, 4000ms},
        {3000ms, DialogUp, std::nullopt},
        {60000ms, Look, std::nullopt},
        {60000ms, DialogDown, 4000ms},
        {64000ms, Look, 0ms},
        {65000ms, Look, -1000ms},
        {65000ms, Answer, std::nullopt},
        {70000ms, Ask, 7000ms},
        {76500ms, DialogUp, std::nullopt},
        {90000ms, DialogDown, 2000ms},
        {91000ms, Look, 1000ms},
        {91000ms, Answer, std::nullopt},
        {92000ms, DialogUp, std::nullopt},
        {93000ms, Ask, std::nullopt},
        {95000ms, DialogDown, 7000ms},
    };
    PageHealth health;
    const PageHealth::Clock::time_point start{};
    for (const auto& s : steps) {
        const auto now = start + s.at;
        switch (s.event) {
        case Ask:
            health.Asked(now);
            break;
        case Answer:
            health.Answered();
            break;
        case DialogUp:
            health.DialogsShown(true, now);
            break;
        case DialogDown:
            health.DialogsShown(false, now);
            break;
        case Look:
            break;
        }
        const auto left = health.TimeToAnswer(now);
        EXPECT_EQ(left.has_value(), s.left.has_value()) << s.at.count() << " ms";
        if (left && s.left) {
            EXPECT_EQ(duration_cast<milliseconds>(*left), *s.left) << s.at.count() << " ms";
        }
    }
}

// The time a renderer has grows with its slowest recent answer: three times that on top of
// HangTime, 30 s at most; an answer slow long ago no longer counts once five others came.
TEST(PageHealth, ARendererThatAnsweredSlowlyHasLongerToAnswer) {
    using namespace std::chrono;
    const struct {
        std::vector<milliseconds> answers;
        milliseconds allowed;
    } cases[] = {
        {{}, 7000ms},
        {{5ms, 20ms}, 7060ms},
        {{200ms, 3000ms, 400ms}, 16000ms},
        {{9000ms}, 30000ms},
        {{60000ms}, 30000ms},
        {{6000ms, 10ms, 10ms, 10ms, 10ms}, 25000ms},
        {{6000ms, 10ms, 10ms, 10ms, 10ms, 10ms}, 7030ms},
    };
    for (const auto& c : cases) {
        PageHealth health;
        for (const milliseconds took : c.answers)
            health.AnswerTook(took);
        EXPECT_EQ(duration_cast<milliseconds>(health.TimeAllowed()), c.allowed)
            << c.answers.size() << " answers";
        const PageHealth::Clock::time_point t{};
        health.Asked(t);
        EXPECT_EQ(duration_cast<milliseconds>(*health.TimeToAnswer(t + 1000ms)),
                  c.allowed - 1000ms);
    }
}

// A site that cannot be reached is tried again after 2, 4, 8... seconds, 10 s at most;
// once a page has loaded, the next failure starts again at 2 s.
TEST(PageHealth, ASiteThatIsDownIsTriedAgainLessAndLessOften) {
    using namespace std::chrono;
    PageHealth health;
    const seconds expected[] = {2s, 4s, 8s, 10s, 10s, 10s, 10s, 10s, 10s, 10s, 10s, 10s, 10s};
    for (const seconds pause : expected)
        EXPECT_EQ(duration_cast<seconds>(health.LoadFailed()), pause);
    health.LoadSucceeded();
    EXPECT_EQ(duration_cast<seconds>(health.LoadFailed()), 2s);
}

// One download for each press of the player's within its time; the others are the player's to
// allow or refuse, asked once, the answer kept until the page is loaded again: refused, no press
// of the player's gives the page another.
TEST(PageHealth, APageDownloadsOneFileAPressAndMoreAsThePlayerAllows) {
    using D = PageHealth::Download;
    const PageHealth::Clock::time_point t{};
    {
        PageHealth health; // no press: asked, refused, refused until loaded again
        EXPECT_FALSE(health.SavedADownload());
        EXPECT_EQ(health.DownloadAsked(t), D::Ask);
        health.DownloadsAnswered(false);
        EXPECT_EQ(health.DownloadAsked(t + 1s), D::Refuse);
        for (int press = 2; press < 12; ++press) { // the player plays on, the page tries on
            health.Gesture(t + std::chrono::seconds(press));
            EXPECT_EQ(health.DownloadAsked(t + std::chrono::seconds(press)), D::Refuse);
        }
        health.PageLoaded();
        EXPECT_EQ(health.DownloadAsked(t + 20s), D::Ask);
        health.Gesture(t + 21s);
        EXPECT_EQ(health.DownloadAsked(t + 21s), D::Save); // loaded again, a press gives one
    }
    {
        PageHealth health; // a press: one saved, the rest asked once and allowed
        health.Gesture(t);
        EXPECT_EQ(health.DownloadAsked(t + 1s), D::Save);
        EXPECT_TRUE(health.SavedADownload()); // the question is of more than one
        EXPECT_EQ(health.DownloadAsked(t + 1s), D::Ask);
        health.DownloadsAnswered(true);
        EXPECT_EQ(health.DownloadAsked(t + 1s), D::Save);
        EXPECT_EQ(health.DownloadAsked(t + 1s), D::Save);
    }
    {
        PageHealth health; // a press that is too old gives nothing
        health.Gesture(t);
        EXPECT_EQ(health.DownloadAsked(t + PageHealth::GestureTime + 1s), D::Ask);
    }
    {
        PageHealth health; // a new document counts its downloads afresh
        health.Gesture(t);
        EXPECT_EQ(health.DownloadAsked(t), D::Save);
        health.PageLoaded();
        EXPECT_FALSE(health.SavedADownload());
    }
}

} // namespace
