#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace browser {

// The program's own word over a page that cannot be shown (its renderer keeps dying, its site
// cannot be reached): a line of text, light on dark whatever the window around it, and a
// "重新载入" button that calls `reload`. It covers the widget it is made in, as that one resizes.
class PageNotice : public QWidget {
public:
    PageNotice(QWidget* over, std::function<void()> reload);

    void Show(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_text;
};

} // namespace browser
