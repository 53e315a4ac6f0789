#pragma once

#include <QString>

#include <optional>

namespace brenlow {

// The time axis that the line chart and the column chart share: how a rate code
// scales a count of samples into seconds, how an interval is found for a
// maximum, and which unit a zoom shows. Plain functions: the charts feed them
// the controllers' values.
namespace TimeAxis {

// The axis name of both charts' time axes.
inline constexpr const char *kAxisName = "timeAxis";
// The component's default name of the line chart's value axis.
inline constexpr const char *kValueAxisName = "primaryYAxis";

// v scaled by the rate code: × 60 at "01", ÷ 10 at "03" … ÷ 100000 at "08";
// "00", "02" and unknown codes leave v as it is.
double scaleByRate(const QString &rateCode, double v);
// True when the code is one of "00" to "08".
bool isKnownRate(const QString &rateCode);
// The duration of n samples in seconds; 0 at the manual rate "00".
double totalDurationInSeconds(const QString &rateCode, double n);
// Seconds per sample as the column chart's zoom uses them; for an unknown code,
// 1 without a device, else the line chart's x maximum.
double secondsPerSampleForZoom(const QString &rateCode, bool noDevice, double lineChartMaximumX);

// v / d for the first d of 4, 5, 6, 7, 8, 9 that divides v; none: nothing.
std::optional<double> divisorInterval(double v);
// The interval of a fitted axis: v bumped (whole v + 1, a fraction up to the
// next whole number) until one of 4 … 9 divides it. 0, a negative or a value
// that is not finite gives 1, so labels are never spaced 0 apart.
double fittedInterval(double v);

// The interval of a growing axis of maximum m: divisorInterval, else m / 4.
// `advance` tells that the caller must grow the stored maximum by one step (no
// divisor, and a rate code "00" to "04") so that a later build finds one.
struct LiveInterval {
    double value = 1;
    bool advance = false;
};
LiveInterval liveInterval(const QString &rateCode, double m);

// The unit a zoom shows for a visible duration of totalSeconds × zoomFactor:
// "second" under 180 s, "hour" from 10800 s, else "minute"; empty (unit left
// alone) when the total is not positive.
QString zoomEndUnit(double totalSeconds, double zoomFactor);

} // namespace TimeAxis

} // namespace brenlow
