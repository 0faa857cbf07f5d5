#pragma once

#include <QTimer>
#include <QWidget>

// The program's quiet word that a page is on its way: "正在载入…" in grey on black over the whole
// of the widget it is made in (it follows that one's size). Mouse presses go through it to what
// lies beneath. It shows only when the page takes a moment: a page that draws quickly never
// shows it. It stays still: over an engine's view, every frame of an animation would have the
// window composed anew, time the page's own frames need on a busy machine.
class LoadingMark : public QWidget {
public:
    // The wait before it shows.
    static constexpr int ShowDelayMs = 300;

    explicit LoadingMark(QWidget* over);

    // Whether the page beneath is on its way (shows after the delay), or has come (hides).
    void SetLoading(bool loading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_delay;
};
