// Trays and notifications on Linux desktops, over the session's D-Bus.
#include "DesktopNotifications.h"
#include "TrayHost.h"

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
    // XEmbed otherwise. Over StatusNotifierItem it hands a balloon's text to the notification
    // service as it is, where the service may read it as markup (a live link from a page's
    // text): those balloons go through the notifications of our own, escaped where needed.
    const auto statusNotifierItem = [] {
        return ServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
    };
    host.reportsDoubleClicks = [statusNotifierItem] { return !statusNotifierItem(); };
    host.balloonsAreNotifications = statusNotifierItem;
    // Connecting to the session bus waits for it, and where there is none for its failed
    // start: left until the program asks, once its first window is up.
    host.prepare = [] { DesktopNotifications::Instance(); };
    host.notify = [](const QString& title, const QString& text, bridge::BalloonIcon icon) {
        return DesktopNotifications::Instance().Send(title, text, icon);
    };
    return host;
}
