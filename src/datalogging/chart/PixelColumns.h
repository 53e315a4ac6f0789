#pragma once

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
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
    // Room for this many closed points (each closed column keeps one or two).
    void reserve(qsizetype points) { m_closed.reserve(points); }
    // Inline: a long line's every point passes here.
    void add(double key, double value)
    {
        if (std::isfinite(key))
            addAt(columnOf(key, m_width), key, value);
    }
    // add() for a finite key whose column columnOf(key, columnWidth()) is known
    // (lines of the same keys and width share it).
    void addAt(qint64 index, double key, double value)
    {
        if (std::isnan(value)) {
            addGap(key, value);
            return;
        }
        if (!m_open.empty) {
            if (index == m_open.index) {
                if (value < m_open.low.y())
                    m_open.low = QPointF(key, value);
                if (value > m_open.high.y())
                    m_open.high = QPointF(key, value);
                return;
            }
            close();
        }
        m_open.index = index;
        m_open.low = m_open.high = QPointF(key, value);
        m_open.empty = false;
    }
    // A break of the line at `key` (no sample there: the line stops and starts again).
    void addBreak(double key) { add(key, std::numeric_limits<double>::quiet_NaN()); }
    static qint64 columnOf(double key, double width)
    {
        return qint64(std::clamp(std::floor(key / width), -9.0e18, 9.0e18));
    }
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
    void addGap(double key, double value);

    double m_width;
    Column m_open;
    QList<QPointF> m_closed;
};

// The same line ready to be reduced to several column widths, each twice the
// one before: level k is what a PixelColumns of width baseWidth × 2^k holds
// after every point, exactly (a column of a level is whole columns of the
// finest level, so its lowest and highest points are among theirs). Only the
// finest level is kept, as its points are fed: a zoom then reduces those
// (a few per pixel) instead of every point again. Points are added in order,
// as to PixelColumns.
class PixelPyramid {
public:
    PixelPyramid(double baseWidth, int levels);

    // Room for a line of `points` points over `keySpan` key units.
    void reserve(qsizetype points, double keySpan);
    void add(double key, double value)
    {
        ++m_added;
        m_finest.add(key, value);
    }
    // add() for a finite key whose column at the finest level is known.
    void addAt(qint64 finestColumn, double key, double value)
    {
        ++m_added;
        m_finest.addAt(finestColumn, key, value);
    }
    // A break of the line at `key`; not a point (added() leaves it out).
    void addBreak(double key) { m_finest.addBreak(key); }
    qsizetype added() const { return m_added; }
    int levels() const { return m_levels; }
    double width(int level) const { return std::ldexp(m_finest.columnWidth(), level); }
    // The level of the widest columns no wider than `wanted` (a thousandth
    // more allowed) and more than half as wide; -1 when none is.
    int levelFor(double wanted) const;
    // True when `wanted` is narrower than the finest level (zoomed in deeper).
    bool coarserThan(double wanted) const { return wanted * 1.001 < m_finest.columnWidth(); }
    // What a PixelColumns of the level's width fed every point holds.
    PixelColumns columns(int level) const;

private:
    PixelColumns m_finest;
    int m_levels = 1;
    qsizetype m_added = 0;
};

// Scatter points reduced to one per occupied pixel (columnWidth × rowHeight).
QList<QPointF> onePointPerPixel(const QList<QPointF> &points, double columnWidth, double rowHeight);

} // namespace brenlow
