#pragma once

#include <QTimer>
#include <QWidget>

// The program's quiet word that a page is on its way: "正在载入…" in grey on black with a short
// bar sweeping beneath it, over the whole of the widget it is made in (it follows that one's
// size). Mouse presses go through it to what lies beneath. It shows only when the page takes a
// moment: a page that draws quickly never shows it.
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
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect TrackRect() const;

    QTimer m_delay;
    QTimer m_frame; // moves the bar on while it shows
    int m_step = 0;
};
