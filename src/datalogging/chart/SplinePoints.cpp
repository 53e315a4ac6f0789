/*
 * Holds chart points as an own list or as a view of another list; append() extends either in place
 * where it can, else copies the points out.
 */
#include "SplinePoints.h"

namespace brenlow {

SplinePoints::SplinePoints(QList<OnlineData> rows, qsizetype step)
    : m_own(std::move(rows)), m_step(std::max<qsizetype>(1, step))
{
    m_count = m_own.size();
}

SplinePoints SplinePoints::over(const QList<OnlineData> *rows, qsizetype count, qsizetype step)
{
    SplinePoints points;
    points.m_view = rows;
    points.m_count = count;
    points.m_step = std::max<qsizetype>(1, step);
    return points;
}

const SampleReadings &SplinePoints::readings(qsizetype i) const
{
    // Static, so the reference returned for the placeholder outlives the call.
    static const SampleReadings none;
    return noRows() ? none : row(i).data;
}

void SplinePoints::append(const QList<OnlineData> &source, qsizetype first, qsizetype count)
{
    first = std::max<qsizetype>(0, first);
    const qsizetype end = std::min(source.size(), first + std::max<qsizetype>(0, count));
    if (end <= first)
        return;
    // The new rows already lie in the viewed list, so raising the count suffices: first 100, count
    // 20 makes 100 into 120.
    if (m_view == &source && m_step == 1 && first == std::min(m_count, source.size())) {
        m_count = end;
        return;
    }
    if (!m_view && m_step == 1) {
        m_own.append(source.mid(first, end - first));
        m_count = m_own.size();
        return;
    }
    // From here on the points are a list of their own.
    QList<OnlineData> own;
    own.reserve(rowPoints() + end - first);
    // Only the thinned points are copied: 4000 rows at step 2 leave 2000, then followed by every
    // new row at step 1.
    for (qsizetype i = 0; i < rowPoints(); ++i)
        own.append(row(i));
    own.append(source.mid(first, end - first));
    *this = SplinePoints(std::move(own));
}

} // namespace brenlow
