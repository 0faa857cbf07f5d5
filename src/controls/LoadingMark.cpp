/*
 * Paints a fixed text over its parent, put off by a single-shot timer. SetLoading(true) starts the
 * wait, the timeout sizes, shows and raises the mark, and SetLoading(false) ends either stage. An
 * event filter on the parent keeps the size in step.
 */
#include "LoadingMark.h"

#include <QEvent>
#include <QPainter>

namespace {

const QColor Ground(Qt::black);
const QColor Text(0x80, 0x80, 0x80);

QString Words() {
    return QStringLiteral("正在载入…");
}

} // namespace

LoadingMark::LoadingMark(QWidget* over) : QWidget(over) {
    setObjectName(QStringLiteral("LoadingMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Holds because paintEvent fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(Words());
    m_delay.setSingleShot(true);
    m_delay.setInterval(ShowDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        setGeometry(parentWidget()->rect());
        show();
        raise();
    });
    over->installEventFilter(this);
    hide();
}

void LoadingMark::SetLoading(bool loading) {
    if (!loading) {
        m_delay.stop();
        hide();
    } else if (!isVisible() && !m_delay.isActive()) {
        // Repeated calls leave a running wait alone; restarting it each time could keep the mark
        // from ever showing.
        m_delay.start();
    }
}

void LoadingMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ground);
    painter.setPen(Text);
    painter.drawText(rect(), Qt::AlignCenter, Words());
}

bool LoadingMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
