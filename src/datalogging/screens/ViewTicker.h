#pragma once

#include <qcustomplot.h>

namespace brenlow {

// An axis' ticks at its own fixed step, made finer for a view too narrow to
// hold two of them, with the decimals the step in use needs (AxisStep). Worked
// out at every repaint from the range shown, so every zoom, pan or reset is
// labelled, whatever changed the range.
class ViewTicker : public QCPAxisTickerFixed {
public:
    ViewTicker(double ownStep, int ownDecimals);

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    int m_ownDecimals = 0;
    int m_decimals = 0; // of the step last worked out
};

} // namespace brenlow
