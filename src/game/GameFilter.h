#pragma once

#include "Forms.h"

#include <string_view>

// The game window's application-wide message filter, apart from the window: it keeps Ctrl+N
// from every window and gives the game window its hot keys, F5 and F9.
namespace game {

// What the filter asks of the window and the platform.
class FilterHost {
public:
    virtual ~FilterHost() = default;
    virtual bool CtrlDown() const = 0;
    virtual bool GameStarted() const = 0;
    virtual bool WindowVisible() const = 0;
    virtual void RefreshGame() = 0;
    virtual void HideToTray() = 0;
    virtual void RestoreFromTray() = 0;
    virtual void DebugOutput(std::u16string_view line) = 0;
};

// Decides one message.
//
// Keys reach the page by the toolkit's own delivery here, once each. So the routing of a
// key-down through the browser's dialog routine and its accelerator table, which on Windows
// delivers the key itself and then reports it handled, comes down to leaving the key to that
// delivery: every key-down ends unhandled, Enter and Escape included, unless Ctrl+N or a hot
// key took it. Right clicks and context menus pass as they are.
void FilterMessage(const MessageRecord& msg, bool& handled, FilterHost& host);

} // namespace game
