/*
 * Paints the 16×16 grid and supplies the measures that the art widgets size themselves by. The
 * painter gets each cell's box, colour and border through callbacks, so it holds no grid data of
 * its own.
 */
#include "ArtGridPaint.h"

#include <QWidget>

namespace brenlow {

QColor artColor(const QString &text)
{
    // QColor reads "#aarrggbb" as alpha first, as the grids store it.
    QColor c(text);
    // Text that QColor cannot read is painted black.
    return c.isValid() ? c : QColor(Qt::black);
}

void paintArtGrid(QPainter &p, const ArtCanvasState::CellBoxes &boxes,
                  const std::function<QString(int, int)> &colour, const std::function<CellBorder(int, int)> &border)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QRectF box = boxes(row, column);
            p.fillRect(box, artColor(colour(row, column)));
            const CellBorder b = border(row, column);
            // The sides lie over the fill and inside the box: a 2 px bottom side of a 20 px box
            // starts 18 px down. Left and right come last, so the corners take their colours.
            p.fillRect(QRectF(box.left(), box.top(), box.width(), b.top.width), artColor(b.top.color));
            p.fillRect(QRectF(box.left(), box.bottom() - b.bottom.width, box.width(), b.bottom.width),
                       artColor(b.bottom.color));
            p.fillRect(QRectF(box.left(), box.top(), b.left.width, box.height()), artColor(b.left.color));
            p.fillRect(QRectF(box.right() - b.right.width, box.top(), b.right.width, box.height()),
                       artColor(b.right.color));
        }
    }
    p.restore();
}

double artScreenHeight(const QWidget *widget)
{
    // The fallback sizes apply only to a null widget, as a widget without a parent is its own
    // window.
    const QWidget *w = widget ? widget->window() : nullptr;
    return w ? w->height() : 760;
}

double artScreenWidth(const QWidget *widget)
{
    const QWidget *w = widget ? widget->window() : nullptr;
    return w ? w->width() : 1400;
}

} // namespace brenlow
