#include "LoadingMark.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int FrameMs = 40;
constexpr int Steps = 50; // a sweep of the bar across its track: two seconds
constexpr int TrackWidth = 120;
constexpr int BarWidth = 36;
const QColor Ground(Qt::black);
const QColor Text(0x80, 0x80, 0x80);
const QColor Track(0x20, 0x20, 0x20);
const QColor Bar(0x60, 0x60, 0x60);

QString Words() {
    return QStringLiteral("正在载入…");
}

} // namespace

LoadingMark::LoadingMark(QWidget* over) : QWidget(over) {
    setObjectName(QStringLiteral("LoadingMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    m_frame.setInterval(FrameMs);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Steps;
        update(TrackRect());
    });
    over->installEventFilter(this);
    hide();
}

void LoadingMark::SetLoading(bool loading) {
    if (!loading) {
        m_delay.stop();
        hide();
    } else if (!isVisible() && !m_delay.isActive()) {
        m_delay.start();
    }
}

QRect LoadingMark::TrackRect() const {
    const QFontMetrics metrics(font());
    const QPoint centre = rect().center();
    return {centre.x() - TrackWidth / 2, centre.y() + metrics.height(), TrackWidth, 2};
}

void LoadingMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ground);
    painter.setPen(Text);
    const QFontMetrics metrics(font());
    const QRect words(0, rect().center().y() - metrics.height(), width(), metrics.height());
    painter.drawText(words, Qt::AlignCenter, Words());
    const QRect track = TrackRect();
    painter.fillRect(track, Track);
    // In at the track's left end and out at its right, then in again: the bar never jumps.
    const int travel = track.width() + BarWidth;
    const int left = track.left() - BarWidth + travel * m_step / Steps;
    painter.fillRect(QRect(left, track.top(), BarWidth, track.height()).intersected(track), Bar);
}

void LoadingMark::showEvent(QShowEvent* event) {
    m_frame.start();
    QWidget::showEvent(event);
}

void LoadingMark::hideEvent(QHideEvent* event) {
    m_frame.stop();
    QWidget::hideEvent(event);
}

bool LoadingMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
