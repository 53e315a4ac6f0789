/*
 * Strokes the frame of a regression label at the painter's origin; the pointer reaches 8 px below
 * the given size, so the caller has to leave room under it.
 */
#include "RegressionNote.h"

#include <QPainter>
#include <QPainterPath>

namespace brenlow {

void RegressionNote::paint(QPainter &painter, QSizeF size)
{
    const QColor colour(QStringLiteral("#E7A900"));
    const double w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pointer;
    pointer.moveTo(w / 2 - 7.5, h);
    pointer.lineTo(w / 2, h + 8);
    pointer.lineTo(w / 2 + 7.5, h);
    painter.fillPath(pointer, colour);
    painter.strokePath(pointer, QPen(colour, 2));
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 5, 5);
    // Drawn last, over the bottom edge where the pointer joins it: at a width of 100 the pointer
    // spans 42.5 to 57.5 and this stroke 44 to 56.
    QPainterPath base;
    base.moveTo(w / 2 + 2.5, h);
    base.lineTo(w / 2 + 6, h);
    base.lineTo(w / 2 - 6, h);
    painter.strokePath(base, QPen(colour, 2.3));
    painter.restore();
}

} // namespace brenlow
