#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class TGraphicButton;
class QWidget;

// The keys that take a window's focus from its page to its own skinned buttons and back, as
// browsers use F6 between their page and their bar: F6 goes to the first button, and from any
// button back to the page; among the buttons Tab and Shift+Tab go to the next one and the one
// before (all the way round), Space and Enter press the one with the focus, Esc goes back to
// the page. Every other key, and F6's own release, is left as it was; the page never hears F6.
class KeyboardWalk : public QObject {
public:
    // `buttons` in the order the keys go through them; `page` gives the widget of the page, which
    // may change.
    KeyboardWalk(QWidget* window, std::function<QWidget*()> page, QList<TGraphicButton*> buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qsizetype FocusedButton() const;
    void ToPage();

    QWidget* m_window;
    std::function<QWidget*()> m_page;
    QList<TGraphicButton*> m_buttons;
};
