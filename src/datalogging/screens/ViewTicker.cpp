#include "ViewTicker.h"

#include "datalogging/chart/AxisSteps.h"

namespace brenlow {

ViewTicker::ViewTicker(double ownStep, int ownDecimals) : m_ownDecimals(ownDecimals), m_decimals(ownDecimals)
{
    setTickStep(ownStep);
    setScaleStrategy(QCPAxisTickerFixed::ssNone);
}

double ViewTicker::getTickStep(const QCPRange &range)
{
    const AxisStep step = AxisStep::forView(mTickStep, m_ownDecimals, range.size());
    m_decimals = step.decimals;
    return step.step;
}

QString ViewTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    return QCPAxisTickerFixed::getTickLabel(tick, locale, formatChar, std::max(precision, m_decimals));
}

} // namespace brenlow
