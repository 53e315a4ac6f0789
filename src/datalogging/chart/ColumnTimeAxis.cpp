/*
 * Works out the range, step, decimals and title of the column chart's time axis from the bar count
 * and the last bar's x. It keeps no state of its own: the rate and the zoom are read from the
 * controllers on each call. The end of a zoom stores a visible span in DataLoggingController, and
 * the interval then follows that span instead of the bars.
 */
#include "ColumnTimeAxis.h"

#include "TimeAxisRules.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"

#include <cmath>

namespace brenlow {

namespace {

constexpr qint64 kMinimumBars = 13;

bool manualRate() { return DeviceController::to().onlineRate().code == QLatin1String("00"); }

// Under 13 bars the result is a plain 13, with neither the unit nor the rate applied.
double base(qint64 barCount, double lastBarX)
{
    return barCount < kMinimumBars ? double(kMinimumBars) : ColumnTimeAxis::normalizedX(barCount, lastBarX);
}

} // namespace

double ColumnTimeAxis::normalizedX(qint64 barCount, double x)
{
    if (manualRate())
        return x;
    return DataLoggingController::to().convertXBySamplesMode(double(barCount), x) * DeviceController::to().onlineRate().value;
}

double ColumnTimeAxis::maximum(qint64 barCount, double lastBarX) { return base(barCount, lastBarX); }

double ColumnTimeAxis::interval(qint64 barCount, double lastBarX)
{
    double b = base(barCount, lastBarX);
    const double zoomed = DataLoggingController::to().rangeBarAfterZoom();
    // Zero or less means no zoomed span is held, and the base from the bars stands.
    if (zoomed > 0)
        b = zoomed;
    // The line chart's fitted interval: steps that its labels write as they are.
    return TimeAxis::fittedInterval(b);
}

double ColumnTimeAxis::minimum() { return DataLoggingController::to().barChartMinimumX(); }

int ColumnTimeAxis::decimals() { return manualRate() ? 0 : 1; }

QString ColumnTimeAxis::title(qint64 barCount)
{
    if (manualRate())
        return translate(QStringLiteral("Sample"));
    return DataLoggingController::to().localizedTimeAxisTitle(barCount);
}

void ColumnTimeAxis::onZoomEnd(const QString &axisName, qint64 barCount, double lastBarX, double zoomFactor)
{
    if (axisName != QLatin1String(TimeAxis::kAxisName) || barCount <= 0)
        return;
    auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    const QString code = device.onlineRate().code;
    const QString unit = TimeAxis::zoomEndUnit(TimeAxis::totalDurationInSeconds(code, double(barCount)), zoomFactor);
    if (!unit.isEmpty())
        dataLogging.setForceSamplesMode(unit);
    // The visible span is the distance from the minimum to the last bar, scaled by the zoom: a
    // last of 60, a minimum of 10, a factor of 0.5 and 2 per sample store 50.
    const double last = dataLogging.convertNumBySamplesMode(lastBarX);
    const double perSample =
        TimeAxis::secondsPerSampleForZoom(code, device.deviceId().isEmpty(), dataLogging.lineChartMaximumX());
    dataLogging.setRangeBarAfterZoom((last - dataLogging.barChartMinimumX()) * zoomFactor * perSample);
}

} // namespace brenlow
