/*
 * Answers from the platform name on Wayland and otherwise asks the X server, over Qt's own
 * connection, whether a compositing manager's selection has an owner. Without an X11 connection
 * the answer is no. The query waits for two replies in turn, as the second request needs the atom
 * from the first.
 */
#include "Compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Whether a compositing manager holds the selection that announces it on the default screen.
bool CompositingManagerRuns(xcb_connection_t* c, int screen) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The caller owns an xcb reply and releases it with free; a failed request gives null.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool WindowsComposited() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland"))
        return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    // The default screen is the one the display's name gives (":0.1" is screen 1).
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    // "a.b:0" has its last dot before the colon, so it gives screen 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    return CompositingManagerRuns(x11->connection(), screen);
}
