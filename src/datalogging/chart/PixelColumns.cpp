/*
 * Thins plotted points to what pixel columns can show, keeping a column's lowest and highest point
 * in key order. Points gather in one open column, which close() moves to the closed list. The
 * pyramid stores only its finest level and works out a coarser one when asked.
 */
#include "PixelColumns.h"

#include <QSet>

#include <algorithm>

namespace brenlow {

// The open column is closed first, so the gap point follows that column's points and is not merged
// into them.
void PixelColumns::addGap(double key, double value)
{
    close();
    m_closed.append(QPointF(key, value));
}

QList<QPointF> PixelColumns::openColumn() const
{
    QList<QPointF> out;
    if (m_open.empty)
        return out;
    // The lowest and the highest point in key order: the column's vertical
    // stroke; the neighbouring columns join onto them.
    const QPointF &a = m_open.low.x() <= m_open.high.x() ? m_open.low : m_open.high;
    const QPointF &b = m_open.low.x() <= m_open.high.x() ? m_open.high : m_open.low;
    out.append(a);
    if (b != a)
        out.append(b);
    return out;
}

void PixelColumns::close()
{
    if (!m_open.empty) {
        const bool lowFirst = m_open.low.x() <= m_open.high.x();
        m_closed.append(lowFirst ? m_open.low : m_open.high);
        if (m_open.low != m_open.high)
            m_closed.append(lowFirst ? m_open.high : m_open.low);
    }
    m_open = Column();
}

QList<QPointF> PixelColumns::points() const { return m_closed + openColumn(); }

PixelPyramid::PixelPyramid(double baseWidth, int levels) : m_finest(baseWidth), m_levels(std::max(1, levels)) {}

// The 2 added covers part columns at both ends: a span of 100 at width 0.5 gives 202 columns, so
// room for 404 points at most.
void PixelPyramid::reserve(qsizetype points, double keySpan)
{
    // At most two points a column, and no more than the points fed.
    const double columns = std::isfinite(keySpan) && keySpan >= 0 ? keySpan / m_finest.columnWidth() + 2 : double(points);
    m_finest.reserve(qsizetype(std::min(2 * columns, double(points))));
}

// Searches from the widest level down. With widths 1, 2 and 4, a wanted 5 gives level 2, while a
// wanted 10 gives -1 because 4 is not over half of it.
int PixelPyramid::levelFor(double wanted) const
{
    for (int k = levels() - 1; k >= 0; --k) {
        const double w = width(k);
        if (w <= wanted * 1.001)
            return w > wanted / 2 ? k : -1;
    }
    return -1;
}

// A level of -1 from levelFor also gets the finest columns.
PixelColumns PixelPyramid::columns(int level) const
{
    if (level <= 0)
        return m_finest;
    // The finest level's points, the open column's last, reduced again.
    PixelColumns out(width(level));
    out.reserve(m_finest.closedCount() >> (level - 1));
    for (const QPointF &p : m_finest.closed())
        out.add(p.x(), p.y());
    for (const QPointF &p : m_finest.openColumn())
        out.add(p.x(), p.y());
    return out;
}

// The first point to land in a cell is kept and later ones are dropped, so the input order holds.
QList<QPointF> onePointPerPixel(const QList<QPointF> &points, double columnWidth, double rowHeight)
{
    QList<QPointF> out;
    QSet<QPair<qint64, qint64>> taken;
    const double w = columnWidth > 0 ? columnWidth : 1, h = rowHeight > 0 ? rowHeight : 1;
    for (const QPointF &p : points) {
        if (!std::isfinite(p.y()) || !std::isfinite(p.x()))
            continue;
        if (!taken.contains({PixelColumns::columnOf(p.x(), w), PixelColumns::columnOf(p.y(), h)})) {
            taken.insert({PixelColumns::columnOf(p.x(), w), PixelColumns::columnOf(p.y(), h)});
            out.append(p);
        }
    }
    return out;
}

} // namespace brenlow
