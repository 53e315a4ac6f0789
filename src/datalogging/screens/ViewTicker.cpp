/*
 * Supplies an axis with ticks in three steps that the plot calls in order: getTickStep works out
 * and stores the step in m_step, createTickVector lays ticks from it, and getTickLabel reads its
 * decimals.
 */
#include "ViewTicker.h"

#include "datalogging/chart/SplineModel.h"

#include <algorithm>

namespace brenlow {

ViewTicker::ViewTicker(double ownStep, int ownDecimals, double ownOrigin, std::optional<ViewSpan> tickedSpan)
    : m_ownDecimals(ownDecimals), m_ownOrigin(ownOrigin), m_tickedSpan(tickedSpan), m_step{ownStep, ownDecimals, ownOrigin}
{
    setTickStep(ownStep);
    setScaleStrategy(QCPAxisTickerFixed::ssNone);
}

QSharedPointer<ViewTicker> ViewTicker::valueAxis(double lo, double hi, int decimals)
{
    // An empty or reversed range gets no ticked span, as clamping to it would leave no room for
    // ticks.
    const std::optional<ViewSpan> ticked = hi > lo ? std::optional<ViewSpan>(ViewSpan{lo, hi}) : std::nullopt;
    return QSharedPointer<ViewTicker>::create(SplineModel::valueAxisInterval(lo, hi), decimals, lo, ticked);
}

double ViewTicker::getTickStep(const QCPRange &range)
{
    m_step = AxisStep::forView(mTickStep, m_ownDecimals, range.size(), m_ownOrigin);
    return m_step.step;
}

QVector<double> ViewTicker::createTickVector(double tickStep, const QCPRange &range)
{
    AxisStep step = m_step;
    step.step = tickStep;
    // One tick beyond each end, as the base class gives: the plot trims them.
    double lower = range.lower - tickStep, upper = range.upper + tickStep;
    // With a span of 0 to 10, a step of 2 and a view of -1 to 11, the limits -3 and 13 shrink to 0
    // and 10.
    if (m_tickedSpan) {
        lower = std::max(lower, m_tickedSpan->lower);
        upper = std::min(upper, m_tickedSpan->upper);
    }
    const std::vector<double> ticks = step.ticksIn(lower, upper);
    return QVector<double>(ticks.begin(), ticks.end());
}

QString ViewTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    return QCPAxisTickerFixed::getTickLabel(tick, locale, formatChar, std::max(precision, m_step.decimals));
}

} // namespace brenlow
