#include "FrameDragger.h"

#include "WindowMove.h"
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

// QT_LOGGING_RULES="varnel.drag.debug=true" shows what became of each press on a window's frame.
Q_LOGGING_CATEGORY(dragLog, "varnel.drag", QtWarningMsg)

namespace {

Qt::Edges EdgesOf(int code) {
    switch (code) {
    case frame::HTLEFT:
        return Qt::LeftEdge;
    case frame::HTRIGHT:
        return Qt::RightEdge;
    case frame::HTTOP:
        return Qt::TopEdge;
    case frame::HTBOTTOM:
        return Qt::BottomEdge;
    case frame::HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case frame::HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case frame::HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case frame::HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape CursorOf(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

FrameDragger::FrameDragger(QWidget* window, HitTest hitTest)
    : QObject(window), m_window(window), m_hitTest(std::move(hitTest)) {
    m_window->setMouseTracking(true);
    m_window->installEventFilter(this);
    // Where the system sizes the window from its own hit test, no press on a band reaches it.
    AnswerSystemHitTest(m_window, m_hitTest);
}

void FrameDragger::ArmMove(QPoint screenPos) {
    qCDebug(dragLog) << "armed at" << screenPos;
    // A compositor moves a window by the pointer's travel from the moment it is asked, and
    // nothing makes up what went before: it is asked at the press.
    QWindow* handle = m_window->windowHandle();
    if (WindowsMovedFromRequest() && handle && StartWindowMove(handle, screenPos)) {
        qCDebug(dragLog) << "the compositor moves from the press";
        return;
    }
    m_drag = Drag::Armed;
    m_pressAt = screenPos;
    // The release may land on any widget, and that widget may keep it from the window: the
    // whole application is watched until it comes.
    qApp->installEventFilter(this);
}

void FrameDragger::EndDrag() {
    m_drag = Drag::None;
    qApp->removeEventFilter(this);
}

bool FrameDragger::Track(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool moved = m_drag == Drag::Following;
        qCDebug(dragLog) << "release at" << mouse->globalPosition().toPoint() << "moved" << moved;
        EndDrag();
        return moved; // a press that never moved goes on as a click
    }
    if (!(mouse->buttons() & Qt::LeftButton)) { // the release went elsewhere
        qCDebug(dragLog) << "move with the button up: the release went elsewhere";
        EndDrag();
        return false;
    }
    const QPoint at = mouse->globalPosition().toPoint();
    if (m_drag == Drag::Armed) {
        if ((at - m_pressAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return false;
        m_grabOffset = m_pressAt - m_window->frameGeometry().topLeft();
        // The window catches up with the pointer, then the window system moves it on.
        m_window->move(at - m_grabOffset);
        QWindow* handle = m_window->windowHandle();
        if (handle && StartWindowMove(handle, at)) {
            qCDebug(dragLog) << "window system moves from" << at;
            EndDrag(); // the window system has the pointer until the release
            return true;
        }
        qCDebug(dragLog) << "following the pointer from" << at;
        // No window manager to move it: the window follows the pointer itself.
        m_drag = Drag::Following;
        return true;
    }
    m_window->move(at - m_grabOffset);
    return true;
}

bool FrameDragger::eventFilter(QObject* watched, QEvent* event) {
    if (m_drag != Drag::None &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease))
        return Track(event);
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return Press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        Hover(static_cast<QMouseEvent*>(event));
        return false;
    default:
        return false;
    }
}

bool FrameDragger::Press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    const std::optional<int> code = HitCodeAt(event);
    qCDebug(dragLog) << "press at" << event->position().toPoint() << "in" << m_window->size()
                     << "hit code" << (code ? *code : -1);
    if (!code)
        return false;
    if (*code == frame::HTCAPTION) {
        ArmMove(event->globalPosition().toPoint());
        return true;
    }
    const Qt::Edges edges = EdgesOf(*code);
    if (!edges)
        return false;
    if (QWindow* handle = m_window->windowHandle())
        handle->startSystemResize(edges);
    return true;
}

// `event` was sent to the window itself. The test is made in the window's own coordinates:
// where the window manager reparents windows into frames, Qt's idea of the frame can lag the
// window manager's (measured while the frame was still being set up, it can stay 1x1 for the
// window's life), but a press's position within the window and the window's size are always
// right. A frameless window is its own frame.
std::optional<int> FrameDragger::HitCodeAt(const QMouseEvent* event) const {
    const QPoint pos = event->position().toPoint();
    return m_hitTest({pos.x(), pos.y()}, {0, 0, m_window->width(), m_window->height()});
}

void FrameDragger::Hover(QMouseEvent* event) {
    const std::optional<int> code = HitCodeAt(event);
    const Qt::Edges edges = code ? EdgesOf(*code) : Qt::Edges{};
    if (edges)
        m_window->setCursor(CursorOf(edges));
    else
        m_window->unsetCursor();
}
