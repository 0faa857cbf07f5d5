#include "ProcessSetup.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <utility>
#include <windows.h>

// Windows counts no open files per process that the program could raise, and asks a program's
// windows to close when the session ends (WM_QUERYENDSESSION, WM_CLOSE), which the windows
// answer themselves.

namespace {

// WM_ENDSESSION reaches every top-level window of the program; the first one ends it. Qt would
// only emit aboutToQuit and quit, and the system ends the process as soon as the message is
// answered, before the message loop could return.
class SessionEndWatch : public QObject, public QAbstractNativeEventFilter {
public:
    SessionEndWatch(QObject* context, std::function<void()> endNow)
        : QObject(context), m_endNow(std::move(endNow)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE) // FALSE: the end was called off
            return false;
        if (!std::exchange(m_ended, true)) {
            m_endNow();
            QCoreApplication::quit();
        }
        *result = 0;
        return true;
    }

private:
    std::function<void()> m_endNow;
    bool m_ended = false;
};

} // namespace

void RaiseDescriptorLimit() {}

void OnEndRequest(QObject*, std::function<void()>) {}

void OnSessionEnd(QObject* context, std::function<void()> endNow) {
    new SessionEndWatch(context, std::move(endNow));
}
