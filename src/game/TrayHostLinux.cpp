// Trays and notifications on Linux desktops, over the session's D-Bus.
#include "TrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

bool ServiceRegistered(const QString& name) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(name);
}

QString IconName(bridge::BalloonIcon icon) {
    switch (icon) {
    case bridge::BalloonIcon::Info:
        return QStringLiteral("dialog-information");
    case bridge::BalloonIcon::Warning:
        return QStringLiteral("dialog-warning");
    case bridge::BalloonIcon::Error:
        return QStringLiteral("dialog-error");
    case bridge::BalloonIcon::None:
        break;
    }
    return QString();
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
    host.notify = [](const QString& title, const QString& text, bridge::BalloonIcon icon) {
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        if (!ServiceRegistered(service))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/Notifications"), service,
            QStringLiteral("Notify"));
        call << QStringLiteral("Varnel") << 0u << IconName(icon) << title << text << QStringList()
             << QVariantMap() << -1;
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 2000).type() ==
               QDBusMessage::ReplyMessage;
    };
    return host;
}
