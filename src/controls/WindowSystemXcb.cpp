#include "WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The server's atom of that name, or none where no client has named it yet (nothing can then be
// owned or set under it).
xcb_atom_t ExistingAtom(xcb_connection_t* c, const QByteArray& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_NONE);
}

// Whether a compositing manager holds the selection that announces it on the default screen.
bool CompositingManagerRuns(xcb_connection_t* c, int screen) {
    const xcb_atom_t atom = ExistingAtom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    if (atom == XCB_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool OnWayland() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the X server is a Wayland compositor's: newer ones announce themselves by an extension,
// all name their outputs after themselves.
bool OnXWayland(xcb_connection_t* c) {
    static const bool xwayland = [c] {
        const char name[] = "XWAYLAND";
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr),
            &std::free);
        const QScreen* screen = QGuiApplication::primaryScreen();
        return (reply && reply->present) ||
               (screen && screen->name().startsWith(QLatin1String(name)));
    }();
    return xwayland;
}

// Whether the window manager announces the work area on the root window.
bool WorkAreaAnnounced(xcb_connection_t* c) {
    const xcb_atom_t atom = ExistingAtom(c, "_NET_WORKAREA");
    if (atom == XCB_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    return property && property->value_len >= 4;
}

} // namespace

bool WindowsComposited() {
    if (OnWayland())
        return true;
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    // The default screen is the one the display's name gives (":0.1" is screen 1).
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    return CompositingManagerRuns(c, screen);
}

bool WindowsPlacedByProgram() {
    return !OnWayland();
}

bool WindowsMaximisedBySystem() {
    if (OnWayland())
        return true;
    xcb_connection_t* c = X11Connection();
    return c && OnXWayland(c) && !WorkAreaAnnounced(c);
}

bool WindowsMovedFromRequest() {
    if (OnWayland())
        return true;
    xcb_connection_t* c = X11Connection();
    return c && OnXWayland(c);
}
