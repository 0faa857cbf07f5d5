// Windows always has its notification area, which reports double clicks and shows balloons
// itself.
#include "TrayHost.h"

#include <QSystemTrayIcon>

TrayHost SystemTrayHost() {
    TrayHost host;
    host.available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    host.reportsDoubleClicks = [] { return true; };
    host.balloonsAreNotifications = [] { return false; };
    host.notify = [](const QString&, const QString&, bridge::BalloonIcon) { return false; };
    return host;
}
