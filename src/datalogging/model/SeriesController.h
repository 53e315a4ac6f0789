#pragma once

#include <QPointF>

namespace brenlow {

// The line chart's handle of one drawn series: converts between the series'
// chart points (x on the chart's axis, value) and pixels of the plot. The chart
// implements it; the logic keeps only this interface, so it stays free of widgets.
class SeriesController {
public:
    virtual ~SeriesController() = default;
    virtual QPointF pointToPixel(const QPointF &point) const = 0;
    virtual QPointF pixelToPoint(const QPointF &pixel) const = 0;
};

// A sensor computed from others. Nothing creates one yet; the list that holds
// them is kept and refreshed with the experiment.
struct ComputationalSensor {
    qint64 id = 0;
    bool operator==(const ComputationalSensor &) const = default;
};

} // namespace brenlow
