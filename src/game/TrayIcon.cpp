#include "TrayIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace {
QSystemTrayIcon::MessageIcon MessageIconOf(bridge::BalloonIcon icon) {
    switch (icon) {
    case bridge::BalloonIcon::Info:
        return QSystemTrayIcon::Information;
    case bridge::BalloonIcon::Warning:
        return QSystemTrayIcon::Warning;
    case bridge::BalloonIcon::Error:
        return QSystemTrayIcon::Critical;
    case bridge::BalloonIcon::None:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}
} // namespace

TrayIcon::TrayIcon(TrayHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host)),
      m_tray(new QSystemTrayIcon(QIcon(QStringLiteral(":/varnel.png")), this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick ||
                    (reason == QSystemTrayIcon::Trigger && !m_host.reportsDoubleClicks()))
                    emit OnDblClick();
            });
}

void TrayIcon::SetHint(const QString& hint) {
    m_tray->setToolTip(hint);
}

QString TrayIcon::Hint() const {
    return m_tray->toolTip();
}

void TrayIcon::SetVisible(bool visible) {
    m_tray->setVisible(visible);
}

bool TrayIcon::Visible() const {
    return m_tray->isVisible();
}

void TrayIcon::ShowBalloonHint() {
    // A hidden icon has nowhere to show a balloon.
    if (!m_tray->isVisible())
        return;
    if (!m_host.available() || m_host.balloonsAreNotifications()) {
        if (m_host.notify(m_title, m_text, m_icon))
            emit BalloonShown(m_title, m_text, m_icon);
        return;
    }
    m_tray->showMessage(m_title, m_text, MessageIconOf(m_icon));
    emit BalloonShown(m_title, m_text, m_icon);
}
