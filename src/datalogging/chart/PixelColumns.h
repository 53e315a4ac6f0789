#pragma once

#include <QList>
#include <QPointF>

#include <cmath>

namespace brenlow {

// Reduces a line's points (keys ascending) to what one pixel column can show:
// per column of width `columnWidth` (in key units) its lowest and highest
// point, in key order. A line through these is the same picture as through
// every point (the column's vertical stroke, joined to its neighbours), at a
// cost set by the number of columns, not of points. A value that is not a number is kept as a gap.
// Points are added in order; the last column stays open, so a live sample only
// rewrites that column's few points.
class PixelColumns {
public:
    explicit PixelColumns(double columnWidth = 1) : m_width(columnWidth > 0 ? columnWidth : 1) {}

    double columnWidth() const { return m_width; }
    void add(double key, double value);
    // Every reduced point so far, the open column's included.
    QList<QPointF> points() const;
    // The points of the open column, and how many of the closed ones there are.
    QList<QPointF> openColumn() const;
    qsizetype closedCount() const { return m_closed.size(); }
    const QList<QPointF> &closed() const { return m_closed; }
    // The key of the last closed point (what precedes the open column).
    double lastClosedKey() const { return m_closed.isEmpty() ? -INFINITY : m_closed.last().x(); }

private:
    struct Column {
        qint64 index = 0;
        QPointF low, high;
        bool empty = true;
    };
    void close();

    double m_width;
    Column m_open;
    QList<QPointF> m_closed;
};

// Scatter points reduced to one per occupied pixel (columnWidth × rowHeight).
QList<QPointF> onePointPerPixel(const QList<QPointF> &points, double columnWidth, double rowHeight);

} // namespace brenlow
