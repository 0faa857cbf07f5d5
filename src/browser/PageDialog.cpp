#include "PageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace browser {
namespace {

constexpr int DialogWidth = 440;
constexpr int TopMargin = 16;

QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // the page's text is never markup
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

} // namespace

PageDialog::PageDialog(QWidget* view, Kind kind, const QString& site, const QString& message,
                       const QString& defaultText, bool offerToStop)
    : QDialog(view), m_view(view) {
    setWindowFlags(Qt::Widget); // a part of the page's view, not a window of its own
    setObjectName(QStringLiteral("PageDialog"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#PageDialog { background: #f4f4f4; border: 1px solid #888; }"
                                 "#PageDialog QLabel { color: #202020; }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = PlainLabel(kind == Kind::Leave ? QStringLiteral("要离开此网站吗？")
                                                 : site + QStringLiteral(" 显示"),
                             this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(PlainLabel(
        kind == Kind::Leave ? QStringLiteral("系统可能不会保存您所做的更改。") : message, this));
    if (kind == Kind::Prompt) {
        m_text = new QLineEdit(defaultText, this);
        layout->addWidget(m_text);
    }
    if (offerToStop) {
        m_stop = new QCheckBox(QStringLiteral("禁止此页再显示对话框"), this);
        m_stop->setObjectName(QStringLiteral("StopDialogs"));
        layout->addWidget(m_stop);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(kind == Kind::Leave ? QStringLiteral("离开") : QStringLiteral("确定"),
                           QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    if (kind != Kind::Alert)
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    view->installEventFilter(this);
    if (m_text)
        m_text->setFocus();
    else
        ok->setFocus();
}

bool PageDialog::Ask() {
    Place();
    show();
    raise();
    if (QWidget* first = focusWidget())
        first->setFocus(Qt::OtherFocusReason);
    QEventLoop wait;
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    if (!isHidden()) // not already declined
        wait.exec();
    return result() == QDialog::Accepted;
}

QString PageDialog::Text() const {
    return m_text ? m_text->text() : QString();
}

bool PageDialog::StopFurther() const {
    return m_stop && m_stop->isChecked();
}

bool PageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize)
        Place(); // the window changed its mode meanwhile
    return QDialog::eventFilter(watched, event);
}

// At the top of the view, in its middle, as a browser puts its dialogs.
void PageDialog::Place() {
    const int width = std::min(DialogWidth, std::max(0, m_view->width() - 2 * TopMargin));
    const int height = std::min(
        heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(), m_view->height());
    setGeometry((m_view->width() - width) / 2, TopMargin, width, height);
}

} // namespace browser
