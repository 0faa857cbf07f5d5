#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

// What the windows know of each other and of the application object. The launcher and the game
// window reach each other only through the three global window references declared here.

// One message as the application-wide filter sees it, before it is delivered.
struct MessageRecord {
    QObject* target = nullptr; // the receiving widget or window
    unsigned message = 0;      // WM_* number
    std::uint32_t wParam = 0;  // the virtual-key code for key messages
    std::uint32_t lParam = 0;  // bit 31: key transition, 1 for a key release
};

// The filter in the application's single OnMessage slot. Leaving `handled` true swallows the
// message.
using MessageFilter = std::function<void(const MessageRecord& msg, bool& handled)>;

class ApplicationObject {
public:
    virtual ~ApplicationObject() = default;
    // Replaces whichever filter is installed.
    virtual void SetOnMessage(MessageFilter filter) = 0;
    // Marks the application and every window as being destroyed; frees and ends nothing.
    virtual void Destroying() = 0;
    virtual bool IsDestroying() const = 0;
    // Ends the process at once with exit status 0: the message loop does not resume.
    virtual void EndProcess() = 0;
};

// The launcher window, as the game window sees it.
class LauncherForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void LoadStartPage() = 0;
};

// The game window, as the launcher sees it.
class GameForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The channel id is accepted and not used by the game window.
    virtual void StartGame(std::int32_t channelId, const std::u16string& url) = 0;
};

// Set by start-up: the application object first, then each window as soon as its constructor
// has returned, so a window's constructor sees the windows made before it and not itself.
// Cleared when start-up deletes the windows at the end.
extern ApplicationObject* Application;
extern LauncherForm* Form1;
extern GameForm* Form2;
extern QWidget* Form3;
