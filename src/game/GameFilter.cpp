/*
 * Sorts one message: a system command only produces debug output, Ctrl+N is swallowed before the
 * hot keys are looked at, and other messages than key-downs leave `handled` as it came.
 */
#include "GameFilter.h"

#include "Messages.h"

namespace game {

void FilterMessage(const MessageRecord& msg, bool& handled, FilterHost& host) {
    if (msg.message == msg::WM_SYSCOMMAND) {
        host.DebugOutput(u"调试");
        return;
    }
    if (msg.message != msg::WM_KEYDOWN)
        return;
    if (msg::IsCtrlN(msg.message, msg.wParam, msg.lParam, host.CtrlDown())) {
        handled = true;
        return;
    }
    handled = false; // left to the toolkit's delivery
    switch (msg.wParam) {
    case msg::VK_F5:
        host.RefreshGame();
        handled = true;
        break;
    case msg::VK_F9:
        if (host.GameStarted()) {
            if (host.WindowVisible())
                host.HideToTray();
            else
                host.RestoreFromTray();
            // Set only once the game has started; before that F9 goes on to the page.
            handled = true;
        }
        break;
    default:
        break;
    }
}

} // namespace game
