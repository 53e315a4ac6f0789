/*
 * Paints a grid whose cell boxes and colours are worked out at paint time: paintEvent gives the
 * shared grid painter one callback for a cell's rectangle and one for its colour. Nothing is
 * cached here, so a controller change or a new mode needs only a repaint. Download mode has its
 * own geometry, a centred square of 16 by 16 equal cells.
 */
#include "ArtRunCanvas.h"

#include "ArtGridPaint.h"

#include "art/ArtController.h"

namespace brenlow {

ArtRunCanvas::ArtRunCanvas(ArtController &art, ArtCanvasRunMode mode, QWidget *parent)
    : QWidget(parent), m_art(art), m_mode(mode)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (mode.isMain)
        setObjectName(QStringLiteral("ArtRunCanvasMain"));
    // A stateless view of the controller: it follows every change.
    connect(&art, &ArtController::changed, this, qOverload<>(&QWidget::update));
}

void ArtRunCanvas::setMode(const ArtCanvasRunMode &mode)
{
    m_mode = mode;
    update();
}

double ArtRunCanvas::columnWidth() const
{
    if (m_mode.isDownload)
        return ArtGridLayout::downloadThumbnailSide(width(), height()) / 16;
    return ArtGridLayout::columnWidth(width());
}

double ArtRunCanvas::rowHeight() const
{
    if (m_mode.isDownload)
        return ArtGridLayout::downloadThumbnailSide(width(), height()) / 16;
    // The width follows the widget and the height the screen, so a cell need not be square here.
    const double h = artScreenHeight(this);
    return m_mode.isMain ? ArtGridLayout::mainRowHeight(h) : ArtGridLayout::stripRowHeight(h);
}

QRectF ArtRunCanvas::cellRect(int row, int column) const
{
    if (m_mode.isDownload) {
        const double s = ArtGridLayout::downloadThumbnailSide(width(), height());
        const double cell = s / 16;
        // The leftover space is halved: a side of 160 in a 200×180 widget starts at (20, 10), and
        // row 2, column 3 lands at (50, 30).
        const QPointF origin((width() - s) / 2, (height() - s) / 2);
        return QRectF(origin.x() + column * cell, origin.y() + row * cell, cell, cell);
    }
    return ArtGridLayout::cellBoxes(QPointF(0, 0), columnWidth(), rowHeight())(row, column);
}

QString ArtRunCanvas::cellColor(int row, int column) const { return m_mode.getColor(m_art, row, column); }

void ArtRunCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const CellBorder border = m_mode.border();
    paintArtGrid(p, [this](int r, int c) { return cellRect(r, c); },
                 [this](int r, int c) { return cellColor(r, c); }, [border](int, int) { return border; });
}

} // namespace brenlow
