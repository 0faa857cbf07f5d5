#pragma once

#include <optional>

// Hit testing of the frameless windows: which part of a window the pointer is over, in the
// codes that the window system's non-client hit test uses.
namespace frame {

enum HitCode : int {
    HTCAPTION = 2,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

struct Point {
    int x = 0;
    int y = 0;
};

// How far into a window its sizing bands reach, in pixels.
inline constexpr int BandWidth = 2;

// A window's outer rectangle in screen coordinates, with the bands that both windows share.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool RightBand(int x) const { return x >= left + width - BandWidth; }
    bool BottomBand(int y) const { return y >= top + height - BandWidth; }
    bool LeftBand(int x) const { return left <= x && x <= left + BandWidth; }
    bool Inside(int x, int y, int depth) const {
        return left <= x && x <= left + width && top <= y && y <= top + depth;
    }
};

} // namespace frame
