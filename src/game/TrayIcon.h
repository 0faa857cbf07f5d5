#pragma once

#include "BridgeProtocol.h"

#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The game window's icon in the system tray, with one balloon description that the next balloon
// shows. No menu: a double click is its only event.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);

    void SetVisible(bool visible);
    bool Visible() const;

    // The tray keeps at most 63 characters of a title and 255 of a text.
    void SetBalloonTitle(const QString& title) { m_title = title.left(63); }
    void SetBalloonHint(const QString& text) { m_text = text.left(255); }
    void SetBalloonFlags(bridge::BalloonIcon icon) { m_icon = icon; }
    const QString& BalloonTitle() const { return m_title; }
    const QString& BalloonHint() const { return m_text; }

    void ShowBalloonHint();

signals:
    void OnDblClick();
    // Each balloon as it is shown; none while the icon is hidden.
    void BalloonShown(const QString& title, const QString& text, bridge::BalloonIcon icon);

private:
    QSystemTrayIcon* m_tray;
    QString m_title;
    QString m_text;
    bridge::BalloonIcon m_icon = bridge::BalloonIcon::None;
};
