#pragma once

#include "Forms.h"

// The launcher's application-wide message filter, apart from the window: it keeps Ctrl+N from
// every window and right-clicks and context menus from the launcher's page.
namespace launcher {

class FilterHost {
public:
    virtual ~FilterHost() = default;
    virtual bool CtrlDown() const = 0;
    // Whether the message's target lies inside the launcher's browser.
    virtual bool InsideBrowser(QObject* target) const = 0;
};

void FilterMessage(const MessageRecord& msg, bool& handled, const FilterHost& host);

} // namespace launcher
