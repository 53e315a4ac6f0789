/*
 * Turns a ring of fading lines one line further every 80 ms, a full turn in 960 ms. A timer
 * started by the show event and stopped by the hide event advances m_step and asks for a repaint;
 * paintEvent draws the whole ring afresh from that one number.
 */
#include "ActivitySpinner.h"

#include <QPainter>
#include <QTimer>

namespace brenlow {

namespace {
constexpr int kLines = 12;
constexpr int kStepMs = 80;
} // namespace

ActivitySpinner::ActivitySpinner(QColor color, QWidget *parent) : QWidget(parent), m_color(color), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ActivitySpinner"));
    setAccessibleName(QStringLiteral("Loading"));
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kLines;
        update();
    });
}

bool ActivitySpinner::isSpinning() const { return m_timer->isActive(); }

void ActivitySpinner::showEvent(QShowEvent *) { m_timer->start(); }

void ActivitySpinner::hideEvent(QHideEvent *) { m_timer->stop(); }

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal radius = std::min<qreal>(side / 2, 30);
    p.translate(rect().center());
    for (int i = 0; i < kLines; ++i) {
        QColor c = m_color;
        // The head line is opaque, the tail fades.
        const int age = (m_step - i + kLines) % kLines;
        // Opacity falls evenly from 1.0 at age 0 to 0.2 at age 11, so the line just ahead of the
        // head is the faintest yet still shows.
        c.setAlphaF(1.0 - 0.8 * age / (kLines - 1));
        p.setPen(QPen(c, std::max<qreal>(2, radius / 8), Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(360.0 * i / kLines);
        p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.95));
        p.restore();
    }
}

} // namespace brenlow
