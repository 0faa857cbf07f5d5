#include "PageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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

PageDialogsUp& PageDialogsUp::Instance() {
    static PageDialogsUp up;
    return up;
}

void PageDialogsUp::Add(int change) {
    // Signals only the passage between none and some: of the counts 0, 1, 2, 1, 0 the first step
    // emits true, the last emits false and the two between emit nothing.
    const bool before = Any();
    m_up += change;
    if (Any() != before)
        emit Changed(Any());
}

PageDialog::PageDialog(QWidget* view, Kind kind, const QString& site, const QString& message,
                       const QString& defaultText, bool offerToStop)
    : QDialog(view), m_view(view) {
    setWindowFlags(Qt::Widget); // a part of the page's view, not a window of its own
    setObjectName(QStringLiteral("PageDialog"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#PageDialog { background: #f4f4f4; border: 1px solid #888; }"
                                 "#PageDialog QLabel { color: #202020; }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = PlainLabel(kind == Kind::Leave       ? QStringLiteral("要离开此网站吗？")
                             : kind == Kind::Downloads ? site + QStringLiteral(" 想下载") + message
                             : kind == Kind::Permission || kind == Kind::ExternalProgram
                                 ? message
                                 : site + QStringLiteral(" 显示"),
                             this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // However long the page's text, the dialog stays inside the view: the text scrolls.
    auto* text = new QScrollArea(this);
    text->setFrameShape(QFrame::NoFrame);
    text->setWidgetResizable(true);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setWidget(
        PlainLabel(kind == Kind::Leave ? QStringLiteral("系统可能不会保存您所做的更改。")
                   : kind == Kind::Downloads
                       ? QStringLiteral("此页面想下载") + message + QStringLiteral("。要允许吗？")
                   : kind == Kind::Permission ? QStringLiteral("要允许吗？你的选择会被记住，"
                                                               "清除浏览器缓存即可撤销。")
                   : kind == Kind::ExternalProgram
                       ? QStringLiteral("此页面想用你电脑上的另一个程序打开链接。要允许吗？")
                       : message,
                   text));
    text->widget()->setAutoFillBackground(false);
    text->viewport()->setAutoFillBackground(false);
    m_textArea = text;
    layout->addWidget(text, 1);
    if (kind == Kind::Prompt) {
        m_text = new QLineEdit(defaultText, this);
        layout->addWidget(m_text);
    }
    if (offerToStop) {
        m_stop = new QCheckBox(QStringLiteral("禁止此页再显示对话框"), this);
        m_stop->setObjectName(QStringLiteral("StopDialogs"));
        layout->addWidget(m_stop);
    }
    const bool asksToAllow =
        kind == Kind::Downloads || kind == Kind::Permission || kind == Kind::ExternalProgram;
    m_asksToAllow = asksToAllow;
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(kind == Kind::Leave ? QStringLiteral("离开")
                                         : asksToAllow       ? QStringLiteral("允许")
                                                             : QStringLiteral("确定"),
                                         QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton* no = kind == Kind::Alert ? nullptr
                                          : buttons->addButton(asksToAllow ? QStringLiteral("禁止")
                                                                           : QStringLiteral("取消"),
                                                               QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::clicked, this, [this] { m_chosen = true; });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    view->installEventFilter(this);
    // Files the player did not ask for are saved, and a site's request is allowed, only on
    // purpose: Enter there refuses.
    m_lastFocus = m_text ? static_cast<QWidget*>(m_text) : asksToAllow ? no : ok;
    m_lastFocus->setFocus();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != this && isAncestorOf(now))
            m_lastFocus = now;
    });
}

void PageDialog::done(int result) {
    const QWidget* focus = window()->focusWidget();
    m_hadFocus = focus && (focus == this || isAncestorOf(focus));
    QDialog::done(result);
}

void PageDialog::focusInEvent(QFocusEvent* event) {
    // Given the focus itself (the page's stop of the keyboard while it is up), it hands it on.
    QDialog::focusInEvent(event);
    if (m_lastFocus && m_lastFocus->isVisibleTo(this))
        m_lastFocus->setFocus(event->reason());
}

bool PageDialog::focusNextPrevChild(bool next) {
    // Round its own controls: the page beneath takes nothing while it waits for the player.
    if (!isVisible())
        return QDialog::focusNextPrevChild(next); // going: the focus leaves it
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops.append(w);
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_lastFocus = stops[to];
    return true;
}

void PageDialog::Present() {
    Place();
    show();
    raise();
    // The constructor chose this widget while the dialog was hidden; setting the focus again once
    // it is shown takes the keyboard from the page.
    if (QWidget* first = focusWidget())
        first->setFocus(Qt::OtherFocusReason);
}

void PageDialog::Offer(std::function<void(bool accepted)> answered) {
    Present();
    // The callback runs while the dialog still exists, so it may read Chosen(). The deletion is
    // deferred because finished is emitted from within the dialog's own code.
    connect(this, &QDialog::finished, this, [this, answered = std::move(answered)](int result) {
        answered(result == QDialog::Accepted);
        deleteLater();
    });
}

bool PageDialog::Ask() {
    Present();
    QEventLoop wait;
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    // The page beneath takes nothing while the engine waits for the answer: the keyboard that a
    // click gave it comes back here.
    connect(qApp, &QApplication::focusChanged, &wait, [this](QWidget*, QWidget* now) {
        if (now && m_view->isAncestorOf(now) && now != this && !isAncestorOf(now))
            setFocus(Qt::OtherFocusReason);
    });
    if (!isHidden()) { // not already declined
        PageDialogsUp::Instance().Add(1);
        wait.exec();
        PageDialogsUp::Instance().Add(-1);
    }
    return result() == QDialog::Accepted;
}

QString PageDialog::Text() const {
    return m_text ? m_text->text() : QString();
}

bool PageDialog::StopFurther() const {
    return m_stop && m_stop->isChecked();
}

void PageDialog::keyPressEvent(QKeyEvent* event) {
    // Enter answers yes wherever the focus is (on the tick box after a click, say), but on a
    // button, which it presses; the question of a download or a site's request it refuses, as
    // its focus on 禁止 does: those are allowed only on purpose.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        m_chosen = true;
        m_asksToAllow ? reject() : accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize)
        Place(); // the window changed its mode meanwhile
    return QDialog::eventFilter(watched, event);
}

// At the top of the view, in its middle, as a browser puts its dialogs; as tall as its text
// needs, within the view, where a longer text scrolls.
void PageDialog::Place() {
    const int width = std::min(DialogWidth, std::max(0, m_view->width() - 2 * TopMargin));
    const int available = std::max(0, m_view->height() - 2 * TopMargin);
    const QMargins margins = layout()->contentsMargins();
    const int textWidth = width - margins.left() - margins.right();
    const int needed = m_textArea->widget()->heightForWidth(textWidth);
    m_textArea->setFixedHeight(0);
    const int rest = layout()->sizeHint().height();
    const int text = std::max(fontMetrics().height(), std::min(needed, available - rest));
    m_textArea->setFixedHeight(text);
    // A text that scrolls is a stop of the keyboard, which scrolls it; a short one is not.
    m_textArea->setFocusPolicy(needed > text ? Qt::StrongFocus : Qt::NoFocus);
    setGeometry((m_view->width() - width) / 2, TopMargin, width, std::min(rest + text, available));
}

} // namespace browser
