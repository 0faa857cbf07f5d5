#pragma once

#include "FrameHitTest.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

// Applies a frameless window's hit test: a left press where the test answers the caption moves
// the window, a press on a sizing band resizes it, and the pointer takes the shape of what lies
// under it. Where the window system cannot move a window itself (no window manager), the window
// follows the pointer directly.
class FrameDragger : public QObject {
    Q_OBJECT
public:
    // The hit test takes a screen position and the window's outer rectangle, and answers a
    // frame::HitCode, or nothing where the window's contents take the press.
    using HitTest =
        std::function<std::optional<int>(frame::Point screen, const frame::WindowRect& window)>;

    FrameDragger(QWidget* window, HitTest hitTest);

    // Moves the window with the pointer from a press at `screenPos` until the button is released.
    void StartMove(QPoint screenPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Press(QMouseEvent* event);
    // The pointer while the window follows it: moves take the window along, the left button's
    // release ends it, wherever they are delivered.
    bool Follow(QEvent* event);
    void Hover(QMouseEvent* event);
    std::optional<int> HitCodeAt(QPoint screen) const;

    QWidget* m_window;
    HitTest m_hitTest;
    bool m_following = false;
    QPoint m_grabOffset;
};
