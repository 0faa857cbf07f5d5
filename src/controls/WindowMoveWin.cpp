// Windows moves a window itself from any point of a drag: the toolkit's request is the way. It
// also asks each window what lies under the pointer; the sizing bands answer as the frame of a
// framed window would, and Windows does the rest.
#include "WindowMove.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <windows.h>

namespace {

// The frame's codes are Windows' own.
bool IsSizingCode(int code) {
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

class SizingBands : public QAbstractNativeEventFilter {
public:
    SizingBands(QWidget* window, SizingHitTest hitTest)
        : m_window(window), m_hitTest(std::move(hitTest)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG" || !m_window)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_NCHITTEST ||
            msg->hwnd != reinterpret_cast<HWND>(m_window->internalWinId()))
            return false;
        POINT at{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
        ScreenToClient(msg->hwnd, &at);
        RECT client;
        GetClientRect(msg->hwnd, &client);
        // The test counts in the window's own pixels, the system in the device's.
        const qreal ratio = m_window->devicePixelRatioF();
        const auto logical = [ratio](LONG v) { return static_cast<int>(v / ratio); };
        const std::optional<int> code =
            m_hitTest({logical(at.x), logical(at.y)}, {0, 0, logical(client.right - client.left),
                                                       logical(client.bottom - client.top)});
        if (!code || !IsSizingCode(*code))
            return false;
        *result = *code;
        return true;
    }

private:
    QPointer<QWidget> m_window;
    SizingHitTest m_hitTest;
};

} // namespace

bool StartWindowMove(QWindow* window, QPoint) {
    return window->startSystemMove();
}

bool AnswerSystemHitTest(QWidget* window, SizingHitTest hitTest) {
    auto* bands = new SizingBands(window, std::move(hitTest));
    QCoreApplication::instance()->installNativeEventFilter(bands);
    QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(), [bands] {
        QCoreApplication::instance()->removeNativeEventFilter(bands);
        delete bands;
    });
    return true;
}
