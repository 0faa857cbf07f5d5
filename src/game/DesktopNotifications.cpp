/*
 * Sends notices over the session bus and keeps track of whether a service is there to take them. A
 * watcher on the service's name triggers a capability query when the service appears and marks it
 * absent when it goes. The query's answer sets both the presence and the markup flag, which Send
 * consults before it builds a notice. Answers arrive through the event loop, so until the first
 * one has come Send refuses.
 */
#include "DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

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

// Calls `method` on the service and hands its answer to `done` later, on this thread.
void CallLater(QObject* context, const QDBusMessage& call,
               std::function<void(const QDBusMessage& answer)> done) {
    // The context is both parent and receiver: if it is destroyed first, the watcher goes with it
    // and `done` is not called.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         done(watcher->reply());
                         // Deleted later because the watcher is still emitting the signal that
                         // runs this.
                         watcher->deleteLater();
                     });
}

} // namespace

DesktopNotifications& DesktopNotifications::Instance() {
    // Owned by the application object and destroyed with it, so the pointer must not be used after
    // that.
    static DesktopNotifications* instance = new DesktopNotifications(QCoreApplication::instance());
    return *instance;
}

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {
    auto* watcher = new QDBusServiceWatcher(Service, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &DesktopNotifications::AskCapabilities);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { m_present = false; });
    // The watcher reports only changes; a service that is already running has to be asked here.
    AskCapabilities();
}

void DesktopNotifications::AskCapabilities() {
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    CallLater(
        this,
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("GetCapabilities")),
        [this](const QDBusMessage& answer) {
            if (answer.type() == QDBusMessage::ErrorMessage) {
                // Nobody owns the name: no service. A service that answers with an error
                // is there all the same, and its text escaped to be safe.
                const QDBusError::ErrorType error = QDBusError(answer).type();
                // An access error, for example, still proves that someone answered, while
                // ServiceUnknown means that the name has no owner.
                m_present = error != QDBusError::ServiceUnknown && error != QDBusError::NoServer &&
                            error != QDBusError::Disconnected;
                m_markup = true;
                return;
            }
            m_present = true;
            // An answer without arguments gives an empty list here and so counts as no markup.
            m_markup =
                answer.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
        });
}

bool DesktopNotifications::Send(const QString& title, const QString& text,
                                bridge::BalloonIcon icon) {
    if (!m_present || m_unanswered >= MostUnanswered)
        return false;
    // After the program's name come 0 for replacing no earlier notice, the icon, the title and the
    // body, then no actions, no hints, and -1 to leave the display time to the service. The types
    // matter: the 0 must be unsigned to match the method's signature.
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    // The summary is plain text by the protocol; the body may be read as markup.
    call << QStringLiteral("Varnel") << 0u << IconName(icon) << title
         << (m_markup ? text.toHtmlEscaped() : text) << QStringList() << QVariantMap() << -1;
    // Counted before the call and taken back on an answer of either kind, errors and timeouts
    // included, so a failed notice frees its place too.
    ++m_unanswered;
    CallLater(this, call, [this](const QDBusMessage&) { --m_unanswered; });
    return true;
}
