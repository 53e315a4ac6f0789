#include "FocusRing.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace brenlow {

bool FocusRing::follow(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    const bool fromKeyboard = event->gotFocus() && reason != Qt::MouseFocusReason;
    const bool changed = fromKeyboard != m_fromKeyboard;
    m_fromKeyboard = fromKeyboard;
    return changed;
}

bool FocusRing::shownOn(const QWidget *control) const { return m_fromKeyboard && control->hasFocus(); }

void FocusRing::paint(QPainter &painter, const QRectF &box, qreal radius)
{
    const qreal half = kWidth / 2;
    const QRectF line = box.adjusted(half, half, -half, -half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setPen(QPen(kColour, kWidth));
    painter.setBrush(Qt::NoBrush);
    if (radius < 0)
        painter.drawEllipse(line);
    else
        painter.drawRoundedRect(line, std::max<qreal>(0, radius - half), std::max<qreal>(0, radius - half));
    painter.restore();
}

} // namespace brenlow
