#include "PageNotice.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace browser {

PageNotice::PageNotice(QWidget* over, std::function<void()> reload)
    : QWidget(over), m_text(new QLabel(this)),
      m_button(new QPushButton(QStringLiteral("重新载入"), this)), m_reload(std::move(reload)) {
    setObjectName(QStringLiteral("PageNotice"));
    // Light on dark whatever the window around it: a style sheet of the window's (the game
    // window has some) would override colours given by palette.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#PageNotice { background: #101010; } #PageNotice QLabel { color: #cccccc; }"));
    auto* layout = new QVBoxLayout(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("ReloadButton"));
    connect(m_button, &QPushButton::clicked, this, [this] { m_reload(); });
    layout->addStretch();
    layout->addWidget(m_text);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    layout->addStretch();
    over->installEventFilter(this);
    hide();
}

void PageNotice::Show(const QString& text) {
    m_text->setText(text);
    setGeometry(parentWidget()->rect());
    // The keys that went to the page, or to nothing of the window, now go to the notice: a
    // keyboard's player reaches its button, and F5 does what it does in a browser.
    const QWidget* focus = window()->focusWidget();
    const bool takesFocus = !focus || (parentWidget()->isAncestorOf(focus) && !isAncestorOf(focus));
    show();
    raise();
    if (takesFocus)
        m_button->setFocus(Qt::OtherFocusReason);
}

void PageNotice::Hide() {
    const bool hadFocus = isAncestorOf(window()->focusWidget());
    hide();
    if (hadFocus)
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void PageNotice::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 ||
        (event->key() == Qt::Key_R && event->modifiers() == Qt::ControlModifier))
        m_reload();
    else
        QWidget::keyPressEvent(event);
}

bool PageNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace browser
