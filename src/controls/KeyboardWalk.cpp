/*
 * Filters the whole application's key events and takes those that walk one window's buttons.
 * FocusedButton looks the position up afresh from the current focus, so none is stored, and ToPage
 * gives the focus back. Returning true swallows an event; false lets it travel on.
 */
#include "KeyboardWalk.h"

#include "TGraphicBtn.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyboardWalk::KeyboardWalk(QWidget* window, std::function<QWidget*()> page,
                           QList<TGraphicButton*> buttons)
    : QObject(window), m_window(window), m_page(std::move(page)), m_buttons(std::move(buttons)) {
    // Before the widget the key goes to: the engine's view takes every key it is given.
    qApp->installEventFilter(this);
}

qsizetype KeyboardWalk::FocusedButton() const {
    QWidget* focus = QApplication::focusWidget();
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == focus)
            return i;
    return -1;
}

void KeyboardWalk::ToPage() {
    if (QWidget* page = m_page ? m_page() : nullptr)
        page->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
}

bool KeyboardWalk::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The type check must come before the cast: a QWindow gets key events through this filter too.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window || m_buttons.isEmpty())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F6 && key->modifiers() == Qt::NoModifier) {
        // The release and the repeats of a held F6 are swallowed as well, but move no focus.
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            if (FocusedButton() >= 0)
                ToPage();
            else
                m_buttons.first()->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    const qsizetype at = FocusedButton();
    if (at < 0 || type != QEvent::KeyPress)
        return false;
    const qsizetype count = m_buttons.size();
    switch (key->key()) {
    case Qt::Key_Tab:
        if (!(key->modifiers() & Qt::ShiftModifier)) {
            m_buttons[(at + 1) % count]->setFocus(Qt::TabFocusReason);
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Backtab:
        // Adding count keeps the index from going negative: with three buttons, 0 steps to (0 + 3
        // - 1) % 3 = 2.
        m_buttons[(at + count - 1) % count]->setFocus(Qt::BacktabFocusReason);
        return true;
    case Qt::Key_Escape:
        ToPage();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once; its repeats are swallowed.
        if (!key->isAutoRepeat())
            m_buttons[at]->Click();
        return true;
    default:
        return false;
    }
}
