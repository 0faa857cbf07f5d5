/*
 * Runs a table of cases through PopupPlace::For, which gets the wanted rectangle, the corners
 * already taken and the work area, and returns the top left corner for the next popup. The rows
 * share no state, and the name of a failing one is printed with the place it got.
 */
#include "PopupPlace.h"

#include <gtest/gtest.h>

namespace {

using browser::PopupPlace;

// Popups cascade from where they are wanted, inside the work area, as window managers place
// new windows; none lands on another.
TEST(PopupPlace, TheNextPopupStepsAwayFromTheOnesThere) {
    const QRect work(0, 0, 1920, 1040);
    // Centred in the work area: (1920 - 480) / 2 = 720 and (1040 - 600) / 2 = 220. A popup of this
    // size fits down to 1920 - 480 = 1440 and 1040 - 600 = 440, the corner that the rows at the
    // screen's edge expect.
    const QRect centred(720, 220, 480, 600);
    constexpr int s = PopupPlace::Step;
    const struct {
        const char* name;
        QRect wanted;
        QList<QPoint> taken;
        QPoint expected;
    } cases[] = {
        {"the first where it is wanted", centred, {}, {720, 220}},
        {"the second a step on", centred, {{720, 220}}, {720 + s, 220 + s}},
        {"the third two steps on, in any order",
         centred,
         {{720 + s, 220 + s}, {720, 220}},
         {720 + 2 * s, 220 + 2 * s}},
        {"a place the window manager shifted by its frame is still taken",
         centred,
         {{724, 230}},
         {720 + s, 220 + s}},
        {"a place apart leaves it free", centred, {{100, 100}}, {720, 220}},
        {"wanted beyond the screen: inside it", QRect(1700, 900, 480, 600), {}, {1440, 440}},
        {"at the bottom right corner the next starts at the top left",
         QRect(1440, 440, 480, 600),
         {{1440, 440}},
         {0, 0}},
        {"larger than the work area: at its corner", QRect(10, 10, 2500, 1200), {{0, 0}}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QPoint place = PopupPlace::For(c.wanted, c.taken, work);
        EXPECT_EQ(place, c.expected) << c.name << ": " << place.x() << "," << place.y();
    }
}

} // namespace
