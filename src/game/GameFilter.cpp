#include "GameFilter.h"

#include "Messages.h"

namespace game {

void FilterMessage(const MessageRecord& msg, bool& handled, FilterHost& host,
                   void*& cachedActiveObject) {
    if (msg.message == msg::WM_SYSCOMMAND) {
        host.DebugOutput(u"调试");
        return;
    }
    if (msg.message != msg::WM_KEYDOWN)
        return; // the right-button group and all else pass as they are
    if (msg::IsCtrlN(msg.message, msg.wParam, msg.lParam, host.CtrlDown())) {
        handled = true;
        return;
    }
    if (!host.BrowserExists()) {
        handled = false;
    } else {
        handled = host.IsDialogMessage(msg);
        if (handled && !host.BrowserBusy()) {
            if (!cachedActiveObject)
                cachedActiveObject = host.QueryInPlaceActiveObject();
            const unsigned key = msg.wParam;
            if (cachedActiveObject && key != msg::VK_BACK && key != msg::VK_LEFT &&
                key != msg::VK_RIGHT)
                host.TranslateAccelerator(cachedActiveObject, msg);
        }
    }
    switch (msg.wParam) {
    case msg::VK_RETURN:
    case msg::VK_ESCAPE:
        handled = false;
        break;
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
            handled = true;
        }
        break;
    default:
        break;
    }
}

} // namespace game
