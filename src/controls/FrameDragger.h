#pragma once

#include "FrameHitTest.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

// Applies a frameless window's hit test: a left press where the test answers the caption moves
// the window once the pointer travels with the button held (so a click or a double click there
// stays one), a press on a sizing band resizes it, and the pointer takes the shape of what lies
// under it. Where the window system cannot move a window itself (no window manager), the window
// follows the pointer directly.
class FrameDragger : public QObject {
    Q_OBJECT
public:
    // The hit test takes a position and the window's outer rectangle, both in the same
    // coordinates (here the window's own), and answers a frame::HitCode, or nothing where the
    // window's contents take the press.
    using HitTest =
        std::function<std::optional<int>(frame::Point point, const frame::WindowRect& window)>;

    FrameDragger(QWidget* window, HitTest hitTest);

    // A left press at `screenPos` from which the window may be moved: it moves with the pointer
    // once the pointer has travelled the system's drag distance, until the button is released.
    void ArmMove(QPoint screenPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Press(QMouseEvent* event);
    // The pointer after an armed press, wherever its events are delivered: far enough, the
    // move starts; then the window goes along; the left button's release ends it.
    bool Track(QEvent* event);
    void EndDrag();
    void Hover(QMouseEvent* event);
    std::optional<int> HitCodeAt(const QMouseEvent* event) const;

    QWidget* m_window;
    HitTest m_hitTest;
    enum class Drag { None, Armed, Following };
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QPoint m_grabOffset;
};
