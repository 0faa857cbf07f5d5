// Trays and notifications on Linux desktops, over the session's D-Bus.
#include "DesktopNotifications.h"
#include "TrayHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

namespace {

bool ServiceRegistered(const QString& name) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(name);
}

} // namespace

TrayHost SystemTrayHost() {
    TrayHost host;
    host.available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Qt speaks StatusNotifierItem wherever a watcher is registered on the session bus, and
    // XEmbed otherwise.
    host.reportsDoubleClicks = [] {
        return !ServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
    };
    // Learns of the notification service from the start, so that the first balloon finds it.
    if (QCoreApplication::instance())
        DesktopNotifications::Instance();
    host.notify = [](const QString& title, const QString& text, bridge::BalloonIcon icon) {
        return DesktopNotifications::Instance().Send(title, text, icon);
    };
    return host;
}
