#include "TGraphicBtn.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>

namespace {

// A skinned button as assistive technology sees it: a push button that can be pressed.
class AccessibleGraphicButton : public QAccessibleWidget {
public:
    explicit AccessibleGraphicButton(TGraphicButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Pressed a moment later, as Qt's own buttons are: a click that opens a modal box (the
        // exit's question) would keep the screen reader waiting for the action's answer.
        if (action == pressAction())
            QMetaObject::invokeMethod(
                static_cast<TGraphicButton*>(widget()),
                [button = QPointer(static_cast<TGraphicButton*>(widget()))] {
                    if (button)
                        button->Click();
                },
                Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* AccessibleFace(const QString& className, QObject* object) {
    if (className == QLatin1String("TGraphicButton"))
        return new AccessibleGraphicButton(static_cast<TGraphicButton*>(object));
    return nullptr;
}

} // namespace

TGraphicButton::TGraphicButton(QWidget* parent) : QWidget(parent) {
    [[maybe_unused]] static const bool faceInstalled = [] {
        QAccessible::installFactory(AccessibleFace);
        return true;
    }();
    setGeometry(0, 0, 50, 50);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TGraphicButton::SetSkinNormal(const QPixmap* picture) {
    if (!picture)
        return;
    m_skinNormal = *picture;
    GlyphChanged();
}

void TGraphicButton::SetSkinOver(const QPixmap* picture) {
    if (picture)
        m_skinOver = *picture;
}

void TGraphicButton::SetSkinDown(const QPixmap* picture) {
    if (picture)
        m_skinDown = *picture;
}

void TGraphicButton::GlyphChanged() {
    update();
}

void TGraphicButton::drawBmp(const QPixmap& skin) {
    m_drawing = &skin;
    repaint();
    m_drawing = nullptr;
}

void TGraphicButton::paintEvent(QPaintEvent* event) {
    // With the keyboard's focus the button shows its skin under the pointer, ringed in the
    // skins' gold, so that a player without a mouse sees where the keys are.
    const bool focused = hasFocus() && !m_drawing;
    const QPixmap& skin = m_drawing                           ? *m_drawing
                          : focused && !m_skinOver.isNull() ? m_skinOver
                                                            : m_skinNormal;
    QPainter painter(this);
    if (!skin.isNull())
        painter.drawPixmap(event->rect(), skin);
    if (focused) {
        QPen ring(QColor(0xf0, 0xc8, 0x6e), 2, Qt::DotLine);
        painter.setPen(ring);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TGraphicButton::focusInEvent(QFocusEvent*) {
    update();
}

void TGraphicButton::focusOutEvent(QFocusEvent*) {
    update();
}

void TGraphicButton::enterEvent(QEnterEvent*) {
    drawBmp(m_skinOver);
}

void TGraphicButton::leaveEvent(QEvent*) {
    drawBmp(m_skinNormal);
}

void TGraphicButton::mousePressEvent(QMouseEvent* event) {
    // Taken whatever the button, so a press on the button never reaches the window beneath.
    event->accept();
    if (event->button() == Qt::LeftButton)
        drawBmp(m_skinDown);
}

void TGraphicButton::mouseReleaseEvent(QMouseEvent* event) {
    drawBmp(m_skinOver);
    if (event->button() != Qt::LeftButton)
        return;
    // Both bounds inclusive, on the normal skin's size rather than the button's.
    const QPoint at = event->position().toPoint();
    if (at.x() < 0 || at.y() < 0 || at.x() > m_skinNormal.width() || at.y() > m_skinNormal.height())
        return;
    Click();
}
