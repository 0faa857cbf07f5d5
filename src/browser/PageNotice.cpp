#include "PageNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace browser {

PageNotice::PageNotice(QWidget* over, std::function<void()> reload)
    : QWidget(over), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("PageNotice"));
    // Light on dark whatever the window around it: a style sheet of the window's (the game
    // window has some) would override colours given by palette.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#PageNotice { background: #101010; } #PageNotice QLabel { color: #cccccc; }"));
    auto* layout = new QVBoxLayout(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    auto* button = new QPushButton(QStringLiteral("重新载入"), this);
    button->setObjectName(QStringLiteral("ReloadButton"));
    connect(button, &QPushButton::clicked, this, std::move(reload));
    layout->addStretch();
    layout->addWidget(m_text);
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addStretch();
    over->installEventFilter(this);
    hide();
}

void PageNotice::Show(const QString& text) {
    m_text->setText(text);
    setGeometry(parentWidget()->rect());
    show();
    raise();
}

bool PageNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace browser
