// On X11 the window manager is asked directly, with the pointer where it is now: the toolkit's
// own request, made after the pointer has left the press, names a wrong spot. Elsewhere
// (Wayland) the toolkit's request is the way.
#include "WindowMove.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager says it moves windows on request.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t moveResize) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == moveResize)
            return true;
    return false;
}

// A program that lags behind its input may ask only once the button has been released: the window
// manager would then have nothing to follow, and the program moves the window itself from the
// events it still has.
bool ButtonStillDown(xcb_connection_t* c, xcb_window_t root) {
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr), &std::free);
    return reply && (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1);
}

} // namespace

bool StartWindowMove(QWindow* window, QPoint screenPos) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return window->startSystemMove();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !Supported(c, root, moveResize) || !ButtonStillDown(c, root))
        return false;
    const QPoint at = screenPos * window->devicePixelRatio();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = moveResize;
    event.data.data32[0] = static_cast<std::uint32_t>(at.x());
    event.data.data32[1] = static_cast<std::uint32_t>(at.y());
    event.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    event.data.data32[3] = XCB_BUTTON_INDEX_1;
    event.data.data32[4] = 1; // asked for by an application
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
}

bool AnswerSystemHitTest(QWidget*, SizingHitTest) {
    return false;
}
