#pragma once

#include "ExperimentRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

class DataLoggingController;
class DeviceController;

// The analysis tools of the line chart (smoothing, regression, crop) and the
// statistics figures, as plain operations on the two controllers, plus the
// small rules of the tools' dialogs that need no widget.
namespace AnalysisTools {

// Rounds half away from zero to `places` decimals.
double roundTo(double value, int places);

// A real's shortest text with at least one decimal: 2 → "2.0", 1.5 → "1.5".
QString decimalText(double value);

// A sample's time value: the sample number at the manual rate "00", else the
// sample number times the rate's seconds to 5 significant digits.
double timeValue(double sampleNumber, const QString &rateCode, double secondsPerSample);

// Centred moving average of the line-active series over `smoothSize` rows,
// written back into the device's rows; markers and notes on the smoothed
// samples follow, the series' regressions go and the smoothing dialog closes.
// A window divides by the readings it finds (rows without the series' reading
// do not pull the mean down); a window without any keeps its value. False
// (nothing changed, dialog left open) when no series is line-active.
bool smooth(DataLoggingController &dataLogging, DeviceController &device);

// The least-squares line through the line-active series between the first
// two markers; none when the range holds fewer than two samples, only one x,
// or a sample without the series' reading. `id` is left 0.
std::optional<Regression> fitRegression(const DataLoggingController &dataLogging, const DeviceController &device);
// "Y= 2.0t + 0.0" for a = 2, b = 0.
QString regressionText(double a, double b);
// Fits and appends the line, numbered by the current time (one more than the
// last id when two are made within a millisecond). False when nothing fits.
bool addRegression(DataLoggingController &dataLogging, DeviceController &device);

// Keeps the rows between the first two markers, removes the markers and
// narrows the line chart's x range to the stretch they marked. False without
// two markers.
bool crop(DataLoggingController &dataLogging, DeviceController &device);

// The figures of the statistics popup, as texts.
struct Statistics {
    QString sensor;
    qint64 samples = 0;
    QString maximum;
    QString minimum;
    QString average;
    QString rate;
};
// Of the bar-active series in the view "Bars", else of the line-active one.
// Without a series or values: "—" for the three figures and 0 samples.
Statistics statistics(const DataLoggingController &dataLogging, const DeviceController &device);

// ---- axis range dialogs ----
// What a range field may hold: nothing, or an optional minus and digits.
bool rangeFieldAccepts(const QString &text);
// The text a range field shows after it gains (gained true) or loses focus,
// given the other field's text and the sensor whose bounds apply; none when
// it stays as it is.
std::optional<QString> rangeFocusRule(const QString &own, const QString &other, bool isMaximum, bool gained,
                                      qint64 sensorId);

// ---- colour dialogs ----
inline const QStringList kSeriesColours = {QStringLiteral("#ffff00"), QStringLiteral("#ff0000"),
                                           QStringLiteral("#0000ff"), QStringLiteral("#008000"),
                                           QStringLiteral("#000000")};
// The device's colourable sensors that are part of the run, in device order.
QList<qint64> colourableSensorIds(const DeviceController &device);

} // namespace AnalysisTools

} // namespace brenlow
