#pragma once

#include <QString>

namespace brenlow {

// The column chart's time axis, read from the controllers as they stand: B is
// the number of bars, lastBarX the last bar's sample number. Unlike the line
// chart, the unit is chosen by the number of bars.
class ColumnTimeAxis {
public:
    // x itself at the manual rate "00"; else x in the unit chosen for B, times
    // the rate's seconds.
    static double normalizedX(qint64 barCount, double x);
    // 13 under 13 bars, else normalizedX of the last bar.
    static double maximum(qint64 barCount, double lastBarX);
    // The fitted interval (TimeAxis::fittedInterval, as the line chart's after a
    // run) of the same base, or of rangeBarAfterZoom once a zoom ended: a base
    // of 199 s gives 50, not 49.75; never 0 or not finite.
    static double interval(qint64 barCount, double lastBarX);
    static double minimum();
    // 0 at "00", else 1.
    static int decimals();
    // "Sample" at "00", else "Time [unit]" for B bars (translated).
    static QString title(qint64 barCount);
    // Zoom end on the axis named "timeAxis" (others, or no bars: nothing): the
    // forced unit from the visible duration, then rangeBarAfterZoom.
    static void onZoomEnd(const QString &axisName, qint64 barCount, double lastBarX, double zoomFactor);
};

} // namespace brenlow
