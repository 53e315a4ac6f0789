#include "PixelColumns.h"

#include <QSet>

namespace brenlow {

namespace {

qint64 bucket(double v, double width)
{
    const double b = std::floor(v / width);
    return qint64(std::clamp(b, -9.0e18, 9.0e18));
}

} // namespace

void PixelColumns::add(double key, double value)
{
    if (!std::isfinite(key))
        return;
    if (std::isnan(value)) {
        close();
        m_closed.append(QPointF(key, value));
        return;
    }
    const qint64 index = bucket(key, m_width);
    if (!m_open.empty && index != m_open.index)
        close();
    const QPointF p(key, value);
    if (m_open.empty) {
        m_open.index = index;
        m_open.low = m_open.high = p;
        m_open.empty = false;
        return;
    }
    if (value < m_open.low.y())
        m_open.low = p;
    if (value > m_open.high.y())
        m_open.high = p;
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

PixelPyramid::PixelPyramid(double baseWidth, int levels)
{
    double width = baseWidth > 0 ? baseWidth : 1;
    for (int k = 0; k < std::max(1, levels); ++k, width *= 2)
        m_levels.emplace_back(width);
}

void PixelPyramid::add(double key, double value)
{
    ++m_added;
    feed(0, key, value);
}

void PixelPyramid::feed(size_t level, double key, double value)
{
    PixelColumns &columns = m_levels[level];
    const qsizetype before = columns.closedCount();
    columns.add(key, value);
    if (level + 1 < m_levels.size())
        for (qsizetype i = before; i < columns.closedCount(); ++i)
            feed(level + 1, columns.closed()[i].x(), columns.closed()[i].y());
}

int PixelPyramid::levelFor(double wanted) const
{
    for (int k = levels() - 1; k >= 0; --k) {
        const double w = width(k);
        if (w <= wanted * 1.001)
            return w > wanted / 2 ? k : -1;
    }
    return -1;
}

PixelColumns PixelPyramid::columns(int level) const
{
    // The level holds what the levels below have closed; their open columns
    // (each after the one above in key order) are still to come.
    PixelColumns out = m_levels[size_t(level)];
    for (int k = level - 1; k >= 0; --k)
        for (const QPointF &p : m_levels[size_t(k)].openColumn())
            out.add(p.x(), p.y());
    return out;
}

QList<QPointF> onePointPerPixel(const QList<QPointF> &points, double columnWidth, double rowHeight)
{
    QList<QPointF> out;
    QSet<QPair<qint64, qint64>> taken;
    const double w = columnWidth > 0 ? columnWidth : 1, h = rowHeight > 0 ? rowHeight : 1;
    for (const QPointF &p : points) {
        if (!std::isfinite(p.y()) || !std::isfinite(p.x()))
            continue;
        if (!taken.contains({bucket(p.x(), w), bucket(p.y(), h)})) {
            taken.insert({bucket(p.x(), w), bucket(p.y(), h)});
            out.append(p);
        }
    }
    return out;
}

} // namespace brenlow
