#pragma once

#include "BridgeProtocol.h"
#include "FrameHitTest.h"

#include <optional>

// The game window's decisions, apart from the window: its two sizing modes, its hit test, and
// the balloons that wait to show.
namespace game {

// One "showTip" that does what `earlier` and then `later` would have done, shown once: what
// `later` sets wins, what it leaves is kept, and it shows if either shows. Balloons that arrive
// faster than the window shows them wait as one.
bridge::ShowTip MergeTips(const bridge::ShowTip& earlier, const bridge::ShowTip& later);

// The share of the work area that the normal mode takes: 0.9 as a 32-bit float, a hair below.
inline constexpr float SizeFactor = 0.9f;

struct Geometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Geometry&) const = default;
};

// 90 % of the work area, centred; measured from the screen's origin.
Geometry NormalGeometry(int workWidth, int workHeight);
// The whole work area at the screen's origin.
Geometry MaximisedGeometry(int workWidth, int workHeight);

// A mode change: 0 normal, 1 maximised, 2 the other one of the two. Updates `maxMode` and gives
// the geometry; any other mode changes nothing and gives none.
std::optional<Geometry> ApplyMode(int mode, bool& maxMode, int workWidth, int workHeight);

// The frame's hit test: three-pixel left and top bands, two-pixel right and bottom ones, the top
// row a caption. Nothing in maximised mode, nor where no band answers.
std::optional<int> HitTest(frame::Point screen, const frame::WindowRect& window, bool maxMode);

} // namespace game
