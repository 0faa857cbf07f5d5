/*
 * Sets `handled` for the messages to swallow and otherwise leaves it untouched, so a true already
 * there survives.
 */
#include "LauncherFilter.h"

#include "Messages.h"

namespace launcher {

void FilterMessage(const MessageRecord& msg, bool& handled, const FilterHost& host) {
    if (msg::IsCtrlN(msg.message, msg.wParam, msg.lParam, host.CtrlDown()))
        handled = true;
    if (msg::IsRightButtonGroup(msg.message) && host.InsideBrowser(msg.target))
        handled = true;
}

} // namespace launcher
