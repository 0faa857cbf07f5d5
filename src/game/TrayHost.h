#pragma once

#include "BridgeProtocol.h"

#include <QString>
#include <functional>

// What the desktop offers the game's tray icon. Desktops differ: a tray speaking XEmbed reports
// double clicks, one speaking StatusNotifierItem reports every click as a single activation, and
// some desktops have no tray at all.
struct TrayHost {
    // Whether there is a tray to show the icon in.
    std::function<bool()> available;
    // Whether the tray reports a double click as such.
    std::function<bool()> reportsDoubleClicks;
    // Whether the tray's balloons are the desktop's notifications (a StatusNotifierItem host):
    // the program then sends them itself, through `notify`, which reads them as plain text.
    std::function<bool()> balloonsAreNotifications;
    // Shows a balloon's title and text, as plain text, through the desktop's notification
    // service; false where there is none.
    std::function<bool(const QString& title, const QString& text, bridge::BalloonIcon icon)> notify;
    // Learns ahead of the first balloon what `notify` needs (whether a notification service
    // is there, and whether it reads markup), without waiting for the answer; none: nothing
    // to learn.
    std::function<void()> prepare;
};

// The desktop the program runs on.
TrayHost SystemTrayHost();
