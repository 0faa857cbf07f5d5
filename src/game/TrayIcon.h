#pragma once

#include "BridgeProtocol.h"
#include "TrayHost.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

// The game window's icon in the system tray, with one balloon description that the next balloon
// shows. No menu: a double click is its only event, or, where the tray reports no double clicks,
// the activation it does report.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(TrayHost host = SystemTrayHost(), QObject* parent = nullptr);

    void SetVisible(bool visible);
    // Makes the system's icon and learns what the balloons need of the desktop, ahead of the
    // first time the icon shows (which does both if they are not done).
    void Prepare();
    bool Visible() const;
    // Whether the desktop has a tray to show the icon in.
    bool Available() const { return m_host.available(); }
    // The tip that the icon shows under the pointer.
    void SetHint(const QString& hint);
    QString Hint() const;

    // The tray keeps at most 63 characters of a title and 255 of a text.
    void SetBalloonTitle(const QString& title) { m_title = title.left(63); }
    void SetBalloonHint(const QString& text) { m_text = text.left(255); }
    void SetBalloonFlags(bridge::BalloonIcon icon) { m_icon = icon; }
    const QString& BalloonTitle() const { return m_title; }
    const QString& BalloonHint() const { return m_text; }

    // Shows the balloon at the icon; with no tray, or a tray whose balloons are notifications,
    // through the desktop's notifications where there are any. Nothing while the icon is hidden.
    void ShowBalloonHint();
    // Shows a balloon of its own in the same way, the description kept for the next one as it is.
    void ShowMessage(const QString& title, const QString& text, bridge::BalloonIcon icon);

signals:
    void OnDblClick();
    // Each balloon as it is shown; none while the icon is hidden.
    void BalloonShown(const QString& title, const QString& text, bridge::BalloonIcon icon);

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    QSystemTrayIcon* Tray();

    TrayHost m_host;
    QSystemTrayIcon* m_tray = nullptr;
    QString m_hint;
    QString m_title;
    QString m_text;
    bridge::BalloonIcon m_icon = bridge::BalloonIcon::None;
    QElapsedTimer m_lastClick; // a single click on the icon, the first of a double click perhaps
};
