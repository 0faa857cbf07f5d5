#pragma once

#include <cstdint>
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

// The screen position packed in a hit-test message: x in the low 16 bits, y in the high 16
// bits, each signed.
Point PointFromLParam(std::uint32_t lParam);

// A window's outer rectangle in screen coordinates, with the bands that both windows share.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool RightBand(int x) const { return x >= left + width - 2; }
    bool BottomBand(int y) const { return y >= top + height - 2; }
    bool LeftBand(int x) const { return left <= x && x <= left + 2; }
    bool Inside(int x, int y, int depth) const {
        return left <= x && x <= left + width && top <= y && y <= top + depth;
    }
};

} // namespace frame
