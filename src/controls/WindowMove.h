#pragma once

#include <QPoint>

class QWindow;

// Hands the moving of `window` to the window system, from the pointer at `screenPos` with the
// left button held, until the button is released. False where the window system cannot move
// windows itself (no window manager), or cannot any more (the button is up already).
bool StartWindowMove(QWindow* window, QPoint screenPos);
