// Windows: WM_SYSCOMMAND reaches the filter from the native message queue.
#include "NativeMessages.h"
#include "TApplication.h"

#include <QAbstractNativeEventFilter>
#include <windows.h>

namespace {

class SystemCommandFeed : public QAbstractNativeEventFilter {
public:
    explicit SystemCommandFeed(TApplication& app) : m_app(app) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND)
            return false;
        // A true from the application's filter stops the message here, before Qt handles it. On
        // 64-bit Windows the casts drop the upper half of both parameters.
        return m_app.FilterRecord({nullptr, WM_SYSCOMMAND, static_cast<std::uint32_t>(msg->wParam),
                                   static_cast<std::uint32_t>(msg->lParam)});
    }

private:
    TApplication& m_app;
};

} // namespace

void InstallNativeMessageFeed(TApplication& app) {
    // Static because Qt keeps only a pointer to the filter. It stays bound to the first `app`
    // passed.
    static SystemCommandFeed feed(app);
    app.installNativeEventFilter(&feed);
}
