#pragma once

#include "Forms.h"

#include <string_view>

// The game window's application-wide message filter, apart from the window: Ctrl+N, the dialog
// and accelerator routing of key-downs into the game browser, and the hot keys F5 and F9.
namespace game {

// What the filter asks of the window and the platform.
class FilterHost {
public:
    virtual ~FilterHost() = default;
    virtual bool CtrlDown() const = 0;
    virtual bool BrowserExists() const = 0;
    // The browser's dialog routine: true when it took the message.
    virtual bool IsDialogMessage(const MessageRecord& msg) = 0;
    virtual bool BrowserBusy() const = 0;
    // The browser's in-place active object, or null when the browser gives none.
    virtual void* QueryInPlaceActiveObject() = 0;
    virtual void TranslateAccelerator(void* activeObject, const MessageRecord& msg) = 0;
    virtual bool GameStarted() const = 0;
    virtual bool WindowVisible() const = 0;
    virtual void RefreshGame() = 0;
    virtual void HideToTray() = 0;
    virtual void RestoreFromTray() = 0;
    virtual void DebugOutput(std::u16string_view line) = 0;
};

// Decides one message. `cachedActiveObject` is fetched the first time it can be and kept.
void FilterMessage(const MessageRecord& msg, bool& handled, FilterHost& host,
                   void*& cachedActiveObject);

} // namespace game
