#pragma once

#include "BridgeProtocol.h"

#include <QObject>
#include <QString>

// The desktop's notification service (org.freedesktop.Notifications on the session bus), spoken
// to without waiting: what the service is and what it can do are learnt in the background as it
// comes and goes, and a notice is sent without waiting for its answer.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // At most this many notices wait for the service's answer; more are dropped.
    static constexpr int MostUnanswered = 8;

    // The one of the process, made on first use; needs the application object.
    static DesktopNotifications& Instance();

    // Sends a notice; false, with nothing sent, while no service is known to be there or too
    // many notices wait for it. The text is escaped where the service reads markup in it.
    bool Send(const QString& title, const QString& text, bridge::BalloonIcon icon);

private:
    explicit DesktopNotifications(QObject* parent);
    // Asks the service what it can do; its answer says that it is there.
    void AskCapabilities();

    bool m_present = false;
    bool m_markup = true; // until the service says otherwise, its text is escaped
    int m_unanswered = 0;
};
