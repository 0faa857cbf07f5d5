#include "TrayIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QStyleHints>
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

TrayIcon::TrayIcon(TrayHost host, QObject* parent) : QObject(parent), m_host(std::move(host)) {}

// The system's icon comes with the first thing that needs it: making one asks the desktop
// over D-Bus which tray it has, which the window that owns the icon need not wait for.
QSystemTrayIcon* TrayIcon::Tray() {
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/varnel.png")), this);
        m_tray->setToolTip(m_hint);
        connect(m_tray, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    }
    return m_tray;
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return;
    // A tray that reports no double clicks reports each click once, as Trigger. One that does
    // can still miss one (the second click taken for a first by the tray's own window): two
    // single clicks within the desktop's double-click time are a double click all the same.
    const bool second =
        m_lastClick.isValid() &&
        m_lastClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (reason == QSystemTrayIcon::DoubleClick || !m_host.reportsDoubleClicks() || second) {
        m_lastClick.invalidate();
        emit OnDblClick();
        return;
    }
    m_lastClick.start();
}

void TrayIcon::SetHint(const QString& hint) {
    m_hint = hint;
    if (m_tray)
        m_tray->setToolTip(hint);
}

QString TrayIcon::Hint() const {
    return m_hint;
}

void TrayIcon::SetVisible(bool visible) {
    if (visible)
        Prepare(); // makes the icon
    if (m_tray)
        m_tray->setVisible(visible);
}

void TrayIcon::Prepare() {
    Tray();
    if (m_host.prepare)
        m_host.prepare();
}

bool TrayIcon::Visible() const {
    return m_tray && m_tray->isVisible();
}

void TrayIcon::ShowBalloonHint() {
    ShowMessage(m_title, m_text, m_icon);
}

void TrayIcon::ShowMessage(const QString& title, const QString& text, bridge::BalloonIcon icon) {
    // A hidden icon has nowhere to show a balloon.
    if (!Visible())
        return;
    if (!m_host.available() || m_host.balloonsAreNotifications()) {
        if (m_host.notify(title, text, icon))
            emit BalloonShown(title, text, icon);
        return;
    }
    m_tray->showMessage(title, text, MessageIconOf(icon));
    emit BalloonShown(title, text, icon);
}
