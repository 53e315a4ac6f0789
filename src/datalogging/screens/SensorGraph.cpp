/*
 * Draws a sensor's line by filling the outline of its pen, and during the plot's own repaint
 * through one image shared by the outlined graphs. draw() tries in order: QCPGraph's own drawing
 * if the line cannot be filled, the shared picture if it accepts the graph, else a direct fill.
 * The first graph of the group updates the image and lays it down for all; the others then draw
 * nothing in that repaint. Data changes have to be reported through dataChangedFrom before the
 * repaint, because unreported columns are reused as they are.
 */
#include "SensorGraph.h"

#include "datalogging/chart/StrokeOutline.h"

#include <QPainterPath>

namespace brenlow {

SensorGraph::SensorGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, SeriesPicture *picture)
    : QCPGraph(keyAxis, valueAxis), m_picture(picture)
{
}

void SensorGraph::dataChangedFrom(double key)
{
    if (m_picture)
        m_picture->dataChangedFrom(key);
}

bool SensorGraph::plainLine() const
{
    // With phFastPolylines QCustomPlot strokes a solid line segment by segment, which is the look
    // the outline reproduces. Scatter, dashes, another cap or a fill under the line would not be
    // in that outline.
    return lineStyle() == lsLine && scatterStyle().isNone() && pen().style() == Qt::SolidLine
           && pen().capStyle() == Qt::FlatCap && brush().style() == Qt::NoBrush
           && mParentPlot->plottingHints().testFlag(QCP::phFastPolylines);
}

bool SensorGraph::fillable() const
{
    // Two points make the first segment, and an empty key range has no scale from keys to pixels.
    return m_outlined && plainLine() && dataCount() >= 2 && keyAxis() && valueAxis() && keyAxis()->range().size() > 0;
}

void SensorGraph::draw(QCPPainter *painter)
{
    if (!fillable()) {
        QCPGraph::draw(painter);
        return;
    }
    if (m_picture && m_picture->draw(this, painter))
        return;
    applyDefaultAntialiasingHint(painter);
    fillOutline(painter, -INFINITY);
}

void SensorGraph::fillOutline(QCPPainter *painter, double from) const
{
    const double half = pen().widthF() / 2;
    const QRect area = clipRect();
    // The outline runs past the clip by half the pen and 2 px, so that its cut ends stay out of
    // sight: a pen of 3 adds 3.5 px on each side.
    double left = area.left() - half - 2;
    const double right = area.right() + half + 2;
    QCPDataRange range(0, dataCount());
    // A from of -INFINITY fails this test and keeps every point.
    if (from > left) {
        // The points that reach the outline from that left on: those from
        // the last one a pen's width before it.
        left = std::max(left, outlineStartBefore(from));
        // findBegin also takes the point before the key by default, so a segment crossing the left
        // edge keeps its start.
        const auto first = mDataContainer->findBegin(keyAxis()->pixelToCoord(left - half - 2));
        range.setBegin(int(first - mDataContainer->constBegin()));
    }
    QVector<QPointF> lines;
    getLines(&lines, range);
    if (rasterize(painter, lines, half, left, right))
        return;
    const QList<QPolygonF> outlines = strokeOutline(lines, half, left, right);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen().color());
    if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
        // A vector picture gets one shape: pieces that only meet could show hairline seams.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const QPolygonF &outline : outlines)
            path.addPolygon(outline);
        painter->drawPath(path);
        return;
    }
    for (const QPolygonF &outline : outlines)
        painter->drawPolygon(outline);
}

bool SensorGraph::rasterize(QCPPainter *painter, const QVector<QPointF> &lines, double half, double left,
                            double right) const
{
    // Pixels: an antialiased painter over an image or pixmap, the line only
    // scaled and shifted on its way to them.
    const QTransform toDevice = painter->deviceTransform();
    QPaintDevice *device = painter->device();
    // Writing pixels directly bypasses the painter, so nothing it would add may be in force: no
    // blending mode or opacity, no rotation, shear or mirroring, and no clip of several
    // rectangles, because the clip is handed on as a single one.
    if (painter->modes().testFlag(QCPPainter::pmVectorized) || !painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1
        || toDevice.type() > QTransform::TxScale || !(toDevice.m11() > 0) || !(toDevice.m22() > 0)
        || (painter->hasClipping() && painter->clipRegion().rectCount() > 1))
        return false;
    const auto clipIn = [&](const QRect &bounds) {
        return painter->hasClipping() ? toDevice.mapRect(painter->clipBoundingRect()).toAlignedRect() & bounds : bounds;
    };
    if (device->devType() == QInternal::Image) {
        auto *image = static_cast<QImage *>(device);
        if (image->format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        fillStrokeOutline(*image, clipIn(image->rect()), lines, half, left, right, toDevice, pen().color());
        return true;
    }
    // Elsewhere (a pixmap) through an image of the clipped area, laid over it
    // pixel for pixel.
    if (device->devicePixelRatioF() != 1)
        return false;
    const QRect clip = clipIn(QRect(0, 0, device->width(), device->height()));
    // Everything is clipped away, so the work counts as done; false would only send the caller
    // through the polygons for nothing.
    if (clip.isEmpty())
        return true;
    QImage image(clip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The extra shift puts the clip's corner at the image's corner: with a clip starting at column
    // 40, device column 40 lands in image column 0.
    fillStrokeOutline(image, image.rect(), lines, half, left, right,
                      toDevice * QTransform::fromTranslate(-clip.left(), -clip.top()), pen().color());
    painter->save();
    // The image is already in device pixels and cut to the clip, so applying the transform again
    // would scale and shift it twice.
    painter->resetTransform();
    painter->setClipping(false);
    painter->drawImage(clip.topLeft(), image);
    painter->restore();
    return true;
}

SeriesPicture::SeriesPicture(QCustomPlot *plot) : QObject(plot), m_plot(plot)
{
    // m_drawn holds for one repaint only; left set, it would let a later graph skip its drawing on
    // the strength of an earlier repaint.
    connect(plot, &QCustomPlot::beforeReplot, this, [this] {
        m_replotting = true;
        m_drawn = false;
    });
    connect(plot, &QCustomPlot::afterReplot, this, [this] { m_replotting = false; });
}

QList<SensorGraph *> SeriesPicture::members(const SensorGraph *graph) const
{
    // The visible outlined graphs of the layer, in drawing order, with no
    // other drawing between them (it would have to lie between them in the picture).
    QList<SensorGraph *> out;
    // A partial redraw runs from the changed key to the right edge, which covers the later keys
    // only on a horizontal axis that grows to the right.
    if (!graph->layer() || graph->keyAxis()->rangeReversed() || graph->keyAxis()->orientation() != Qt::Horizontal)
        return out;
    bool ended = false;
    for (QCPLayerable *child : graph->layer()->children()) {
        if (!child->realVisibility())
            continue;
        auto *g = dynamic_cast<SensorGraph *>(child);
        const bool member = g && g->m_picture == this && g->fillable() && g->keyAxis() == graph->keyAxis()
                            && g->valueAxis() == graph->valueAxis() && g->clipRect() == graph->clipRect();
        // Something visible lies between two members, which one flat image cannot show, so the
        // whole group is refused. The order A, B, other gives A and B; A, other, B gives none.
        if (member && ended)
            return {};
        if (member)
            out.append(g);
        else if (!out.isEmpty())
            ended = true;
    }
    return out;
}

bool SeriesPicture::draw(SensorGraph *graph, QCPPainter *painter)
{
    // Only the plot's own repaint, into its pixel buffer: the layer has
    // shifted the painter by at most the half pixel of antialiasing.
    const QTransform shift = painter->transform();
    if (!m_replotting || painter->modes().testFlag(QCPPainter::pmVectorized) || shift.type() > QTransform::TxTranslate
        || std::abs(shift.dx()) > 0.5 || std::abs(shift.dy()) > 0.5 || !painter->hasClipping())
        return false;
    const QList<SensorGraph *> graphs = members(graph);
    if (graphs.isEmpty())
        return false;
    // A later graph is already in the image if the first one came through here in this repaint;
    // otherwise it has to draw itself.
    if (graph != graphs.first())
        return m_drawn;
    update(graphs, painter);
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(m_look.area.topLeft()), m_image);
    painter->restore();
    m_drawn = true;
    return true;
}

// Brings the image up to date for this repaint. A different look or size remakes it whole, an
// unchanged look with no reported change redraws nothing, and otherwise only the columns from the
// changed key to the right edge are cleared and filled again.
void SeriesPicture::update(const QList<SensorGraph *> &graphs, QCPPainter *painter)
{
    Look look;
    look.area = painter->clipBoundingRect().toAlignedRect();
    look.ratio = painter->device()->devicePixelRatioF();
    look.keys = graphs.first()->keyAxis()->range();
    look.values = graphs.first()->valueAxis()->range();
    double half = 0;
    for (const SensorGraph *g : graphs) {
        look.graphs.append(g);
        look.pens.append(g->pen());
        look.antialiased.append(g->antialiased());
        half = std::max(half, g->pen().widthF() / 2);
    }
    // The plot-wide antialiasing overrides and the pen mode change the pixels as well, so a change
    // in them has to remake the image.
    look.antialiased.append(m_plot->antialiasedElements().testFlag(QCP::aePlottables));
    look.antialiased.append(m_plot->notAntialiasedElements().testFlag(QCP::aePlottables));
    look.antialiased.append(painter->modes().testFlag(QCPPainter::pmNonCosmetic));

    const QRect area = look.area;
    const QSize pixels = (QSizeF(area.size()) * look.ratio).toSize();
    double from = -INFINITY;
    if (look == m_look && m_image.size() == pixels) {
        if (m_changedFrom == INFINITY)
            from = INFINITY;
        else if (m_changedFrom > -INFINITY)
            from = std::floor(graphs.first()->keyAxis()->coordToPixel(m_changedFrom) - half - 2);
    } else {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(look.ratio);
        m_look = look;
    }
    // INFINITY stands for no change, and std::min in dataChangedFrom lowers it from there to the
    // leftmost key reported before the next update.
    m_changedFrom = INFINITY;
    // With an area from 50 to 449, a pen of 3 and the changed key at pixel 300, from is
    // floor(296.5) = 296, and 154 columns are redrawn. With no change from is INFINITY, left
    // becomes 450 and no column is left.
    const int left = from > area.left() ? int(std::min<double>(from, area.right() + 1)) : area.left();
    m_redrawnColumns = area.right() + 1 - left;
    if (m_redrawnColumns <= 0)
        return;
    const QRect dirty(left, area.top(), m_redrawnColumns, area.height());
    QCPPainter p(&m_image);
    p.setModes(painter->modes());
    p.translate(-area.left(), -area.top());
    // Source replaces the old pixels with transparent ones; SourceOver would leave the old line in
    // place.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(dirty, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The outlines may start left of the dirty columns; the clip keeps them off the pixels that
    // are kept, where a second coat would darken the antialiased edges.
    p.setClipRect(dirty);
    for (const SensorGraph *g : graphs) {
        p.save();
        g->applyDefaultAntialiasingHint(&p);
        g->fillOutline(&p, left == area.left() ? -INFINITY : double(left));
        p.restore();
    }
}

} // namespace brenlow
