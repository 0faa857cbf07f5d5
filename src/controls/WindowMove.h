#pragma once

#include "FrameHitTest.h"

#include <QPoint>
#include <functional>
#include <optional>

class QWidget;
class QWindow;

// Hands the moving of `window` to the window system, from the pointer at `screenPos` with the
// left button held, until the button is released. False where the window system cannot move
// windows itself (no window manager), or cannot any more (the button is up already).
bool StartWindowMove(QWindow* window, QPoint screenPos);

// Where the window system asks a window itself what lies under the pointer (Windows' non-client
// hit test), `hitTest` answers for `window`'s sizing bands, in the window's own coordinates, and
// the system then sizes the window and shows the sizing pointers itself: true. Elsewhere nothing
// is installed: false, and the window's own presses start the sizing.
using SizingHitTest =
    std::function<std::optional<int>(frame::Point point, const frame::WindowRect& window)>;
bool AnswerSystemHitTest(QWidget* window, SizingHitTest hitTest);
