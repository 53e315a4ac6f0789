#pragma once

#include "datalogging/chart/AxisSteps.h"
#include "datalogging/chart/ViewSpan.h"

#include <qcustomplot.h>

#include <optional>

namespace brenlow {

// An axis' ticks at its own fixed step from its own origin, made finer (from
// zero) for a view too narrow to hold two of them, with the decimals the step
// in use needs (AxisStep). Worked out at every repaint from the range shown,
// so every zoom, pan or reset is labelled, whatever changed the range. Given a
// ticked span, only that span is ticked (the value axis' own range, not the
// room the chart adds beyond it).
class ViewTicker : public QCPAxisTickerFixed {
public:
    ViewTicker(double ownStep, int ownDecimals, double ownOrigin = 0, std::optional<ViewSpan> tickedSpan = {});

    // A chart's value axis from lo to hi: labelled from its minimum up to its
    // maximum every interval (SplineModel::valueAxisInterval), so that a set
    // range's both ends carry a label and the room beyond them none.
    static QSharedPointer<ViewTicker> valueAxis(double lo, double hi, int decimals);

protected:
    double getTickStep(const QCPRange &range) override;
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    int m_ownDecimals = 0;
    double m_ownOrigin = 0;
    std::optional<ViewSpan> m_tickedSpan;
    AxisStep m_step; // last worked out
};

} // namespace brenlow
