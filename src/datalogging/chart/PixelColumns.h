#pragma once

#include <QList>
#include <QPointF>

#include <cmath>
#include <vector>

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

// The same line reduced at once to several column widths, each twice the one
// before: level k is what a PixelColumns of width baseWidth × 2^k holds after
// every point, exactly (a column of a level is two whole columns of the level
// below, so its lowest and highest points are among theirs). A zoom then
// takes the level that fits its pixels instead of going over every point
// again. Points are added in order, as to PixelColumns; each level is fed
// only the points the level below closes.
class PixelPyramid {
public:
    PixelPyramid(double baseWidth, int levels);

    void add(double key, double value);
    qsizetype added() const { return m_added; }
    int levels() const { return int(m_levels.size()); }
    double width(int level) const { return m_levels[size_t(level)].columnWidth(); }
    // The level of the widest columns no wider than `wanted` (a thousandth
    // more allowed) and more than half as wide; -1 when none is.
    int levelFor(double wanted) const;
    // What a PixelColumns of the level's width fed every point holds.
    PixelColumns columns(int level) const;

private:
    void feed(size_t level, double key, double value);

    std::vector<PixelColumns> m_levels;
    qsizetype m_added = 0;
};

// Scatter points reduced to one per occupied pixel (columnWidth × rowHeight).
QList<QPointF> onePointPerPixel(const QList<QPointF> &points, double columnWidth, double rowHeight);

} // namespace brenlow
