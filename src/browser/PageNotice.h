#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace browser {

// The program's own word over a page that cannot be shown (its renderer keeps dying, its site
// cannot be reached): a line of text, light on dark whatever the window around it, and a
// "重新载入" button that calls `reload`, as F5 and Ctrl+R do while it has the focus. It covers
// the widget it is made in, as that one resizes, and takes the focus from the page it covers.
class PageNotice : public QWidget {
public:
    PageNotice(QWidget* over, std::function<void()> reload);

    void Show(const QString& text);
    // Gone, the focus it had going back to the page.
    void Hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_button;
    std::function<void()> m_reload;
};

} // namespace browser
