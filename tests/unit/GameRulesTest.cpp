/*
 * Checks the game window's sizing, its answers to hit tests, and the merging of two tray tips. All
 * are tested as plain functions on numbers and values, with no window open. ApplyMode chooses
 * between the normal and maximised geometry and keeps its state in a flag the caller owns. HitTest
 * takes a maximised flag too and gives no answer while it is set.
 */
#include "GameRules.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using game::Geometry;

// Where ninety percent is a whole number, the expected size is one less: 1920 gives 1727 and 1040
// gives 935. Otherwise the fraction is dropped, so 1366 gives 1229. The offsets are five percent,
// also cut: 68.3 becomes 68.
TEST(GameSizing, NormalModeIsNinetyPercentTruncatedAndCentred) {
    EXPECT_EQ(game::NormalGeometry(1920, 1040), (Geometry{96, 52, 1727, 935}));
    EXPECT_EQ(game::NormalGeometry(1000, 700).width, 899);
    EXPECT_EQ(game::NormalGeometry(1366, 728), (Geometry{68, 36, 1229, 655}));
    EXPECT_EQ(game::NormalGeometry(0, 0), (Geometry{0, 0, 0, 0}));
}

TEST(GameSizing, MaximisedModeIsTheWorkAreaAtTheOrigin) {
    EXPECT_EQ(game::MaximisedGeometry(1920, 1040), (Geometry{0, 0, 1920, 1040}));
}

// Mode 0 is normal, 1 is maximised and 2 switches between them. The flag is passed by reference
// and carries over from call to call, so the order of these checks matters. Mode 1 given twice
// stays maximised, unlike mode 2.
TEST(GameSizing, ModesAndToggle) {
    bool maxMode = false;
    EXPECT_EQ(game::ApplyMode(0, maxMode, 1920, 1040), game::NormalGeometry(1920, 1040));
    EXPECT_FALSE(maxMode);
    EXPECT_EQ(game::ApplyMode(2, maxMode, 1920, 1040), game::MaximisedGeometry(1920, 1040));
    EXPECT_TRUE(maxMode);
    EXPECT_EQ(game::ApplyMode(2, maxMode, 1920, 1040), game::NormalGeometry(1920, 1040));
    EXPECT_FALSE(maxMode);
    EXPECT_EQ(game::ApplyMode(1, maxMode, 1920, 1040), game::MaximisedGeometry(1920, 1040));
    EXPECT_TRUE(maxMode);
    EXPECT_EQ(game::ApplyMode(1, maxMode, 1920, 1040), game::MaximisedGeometry(1920, 1040));
    // The flag is true on entry, so an unknown mode that reset it would be noticed.
    for (int other : {3, -1, 100}) {
        EXPECT_EQ(game::ApplyMode(other, maxMode, 1920, 1040), std::nullopt);
        EXPECT_TRUE(maxMode);
    }
}

// An empty expected value means that HitTest gives no answer for the point.
struct HitCase {
    const char* name;
    int x;
    int y;
    std::optional<int> expected;
};

// Corners win over edges, and the top row wins over the resize rows below it. The right and bottom
// bands are two pixels deep, starting at 898 and 648, and the corner answers there reach beyond
// the window. The left band is three columns wide, 100 to 102, and ends at the window's border.
TEST(GameHitTest, AnswersRowByRow) {
    // The window at (100, 50), 800 x 600: x from 100 to 900, y from 50 to 650.
    const frame::WindowRect w{100, 50, 800, 600};
    // Down a column in the middle, row 50 moves the window, 51 and 52 resize it, 53 to 80 move it
    // again, and from 81 there is no answer until the bottom band.
    const std::vector<HitCase> cases = {
        {"bottom right corner", 898, 648, frame::HTBOTTOMRIGHT},
        {"bottom right, outside", 950, 700, frame::HTBOTTOMRIGHT},
        {"bottom left corner", 102, 648, frame::HTBOTTOMLEFT},
        {"bottom left, left of the window", 90, 649, frame::HTBOTTOMLEFT},
        {"top left corner", 100, 50, frame::HTTOPLEFT},
        {"top left, third pixel", 102, 52, frame::HTTOPLEFT},
        {"top right corner", 898, 50, frame::HTTOPRIGHT},
        {"top right, third row", 899, 52, frame::HTTOPRIGHT},
        {"right edge", 898, 300, frame::HTRIGHT},
        {"right of the right edge", 897, 300, std::nullopt},
        {"bottom edge", 500, 648, frame::HTBOTTOM},
        {"above the bottom edge", 500, 647, std::nullopt},
        {"left band first column", 100, 300, frame::HTLEFT},
        {"left band third column", 102, 300, frame::HTLEFT},
        {"right of the left band", 103, 300, std::nullopt},
        {"left of the window", 99, 300, std::nullopt},
        {"top row moves the window", 500, 50, frame::HTCAPTION},
        {"row below it resizes", 500, 51, frame::HTTOP},
        {"third row resizes", 500, 52, frame::HTTOP},
        {"fourth row is the caption band", 500, 53, frame::HTCAPTION},
        {"thirtieth row", 500, 80, frame::HTCAPTION},
        {"below the caption band", 500, 81, std::nullopt},
        {"above the window", 500, 49, std::nullopt},
        {"inside", 500, 300, std::nullopt},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(game::HitTest({c.x, c.y}, w, false), c.expected) << c.name;
}

// Negative coordinates must go through the same sums: the right side is -1700 + 800 = -900, so its
// two-pixel band starts at -902 and the point at -901 lies in it.
TEST(GameHitTest, WorksLeftOfAndAboveThePrimaryMonitor) {
    const frame::WindowRect w{-1700, -900, 800, 600};
    const std::vector<HitCase> cases = {
        {"top row", -1300, -900, frame::HTCAPTION},
        {"second row", -1300, -899, frame::HTTOP},
        {"left band", -1699, -600, frame::HTLEFT},
        {"bottom right", -901, -301, frame::HTBOTTOMRIGHT},
        {"inside", -1300, -600, std::nullopt},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(game::HitTest({c.x, c.y}, w, false), c.expected) << c.name;
}

TEST(GameHitTest, MaximisedModeAnswersNothingItself) {
    const frame::WindowRect w{0, 0, 1920, 1040};
    // In normal mode these points would answer as two corners, the moving row, the top resize row
    // and the left band.
    for (const frame::Point p : {frame::Point{0, 0}, frame::Point{1919, 1039}, frame::Point{500, 0},
                                 frame::Point{500, 1}, frame::Point{1, 500}})
        EXPECT_EQ(game::HitTest(p, w, true), std::nullopt);
}

// Text, title and icon are merged one by one: the later tip's value if it has one, otherwise the
// earlier tip's. The show flag is true if either has it, so a later tip that only changes the text
// cannot cancel a pending request to show.
TEST(MergeTips, TheLaterSetsWhatItSetsAndEitherShows) {
    using bridge::BalloonIcon;
    using bridge::ShowTip;
    // A tip that sets nothing must leave the other unchanged from either side.
    const ShowTip none{};
    const ShowTip full{u"T1", u"X1", BalloonIcon::Info, true};
    const ShowTip textOnly{std::nullopt, u"X2", std::nullopt, false};
    const struct {
        ShowTip earlier, later, merged;
    } cases[] = {
        {full, none, full},
        {none, full, full},
        {full, textOnly, {u"T1", u"X2", BalloonIcon::Info, true}},
        {textOnly, full, full},
        {textOnly,
         {u"T3", std::nullopt, BalloonIcon::Error, false},
         {u"T3", u"X2", BalloonIcon::Error, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::MergeTips(c.earlier, c.later), c.merged);
}

} // namespace
