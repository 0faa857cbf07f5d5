/*
 * Computes the window's geometry, hit test and merged balloons from plain values, without touching
 * a window. The caller owns the mode flag: ApplyMode updates it, and HitTest reads it to switch
 * the frame off while maximised.
 */
#include "GameRules.h"

namespace game {
namespace {
// How far down from the window's top edge a press moves the window in normal mode.
constexpr int CaptionDepth = 30;

// The product of an integer and the 32-bit factor, formed exactly and cut toward zero.
int Scaled(int value, float factor) {
    // In double the product is exact: 1920 times the factor is just under 1728 and gives 1727,
    // where a float product would round up to 1728.
    return static_cast<int>(static_cast<double>(value) * static_cast<double>(factor));
}
} // namespace

Geometry NormalGeometry(int workWidth, int workHeight) {
    Geometry g;
    g.width = Scaled(workWidth, SizeFactor);
    g.height = Scaled(workHeight, SizeFactor);
    // For 1920 and 1727 the halved rest is 96.5, cut to 96, so the odd pixel falls on the right.
    g.left = static_cast<int>((workWidth - g.width) * 0.5);
    g.top = static_cast<int>((workHeight - g.height) * 0.5);
    return g;
}

Geometry MaximisedGeometry(int workWidth, int workHeight) {
    return {0, 0, workWidth, workHeight};
}

std::optional<Geometry> ApplyMode(int mode, bool& maxMode, int workWidth, int workHeight) {
    // The toggle is resolved to 0 or 1 first, so the flag is set in one place per mode.
    if (mode == 2)
        mode = maxMode ? 0 : 1;
    if (mode == 0) {
        maxMode = false;
        return NormalGeometry(workWidth, workHeight);
    }
    if (mode == 1) {
        maxMode = true;
        return MaximisedGeometry(workWidth, workHeight);
    }
    return std::nullopt;
}

std::optional<int> HitTest(frame::Point p, const frame::WindowRect& w, bool maxMode) {
    if (maxMode)
        return std::nullopt;
    const int x = p.x;
    const int y = p.y;
    const bool right = w.RightBand(x);
    const bool bottom = w.BottomBand(y);
    // These two tests have no outer limit and serve only the corners; the single edges below use
    // bounded ones.
    const bool leftEdge = x <= w.left + frame::BandWidth;
    const bool topEdge = y <= w.top + frame::BandWidth;
    // Corners come before sides, since a corner point also lies in a side's band and would
    // otherwise resize one way only.
    if (right && bottom)
        return frame::HTBOTTOMRIGHT;
    if (leftEdge && bottom)
        return frame::HTBOTTOMLEFT;
    if (leftEdge && topEdge)
        return frame::HTTOPLEFT;
    if (right && topEdge)
        return frame::HTTOPRIGHT;
    if (right)
        return frame::HTRIGHT;
    if (bottom)
        return frame::HTBOTTOM;
    if (w.LeftBand(x))
        return frame::HTLEFT;
    if (w.top < y && y <= w.top + frame::BandWidth)
        return frame::HTTOP;
    if (w.Inside(x, y, CaptionDepth))
        return frame::HTCAPTION;
    return std::nullopt;
}

bridge::ShowTip MergeTips(const bridge::ShowTip& earlier, const bridge::ShowTip& later) {
    return {later.title ? later.title : earlier.title, later.text ? later.text : earlier.text,
            later.icon ? later.icon : earlier.icon, earlier.show || later.show};
}

} // namespace game
