#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

namespace brenlow {

// The numbers and texts that the gauge styles show, apart from drawing.
namespace GaugeValues {

// Rounded half away from zero: one decimal for the left and right voltages (82
// and 83), whole numbers for every other sensor.
QString valueText(qint64 sensorId, double value);
// The value text followed by a space and the unit, reading number first in
// every language (UnitText::valueWithUnit).
QString valueWithUnit(qint64 sensorId, double value, const QString &unit);
// What a gauge shows in place of a value while its sensor has no reading.
inline const QString kNoReading = QStringLiteral("\u2013");
// The value text with its unit, or kNoReading with it without a reading.
QString shownWithUnit(qint64 sensorId, double value, bool measured, const QString &unit);
// One decimal, half away from zero (bar and colour gauges with inches).
double roundToTenth(double value);

// What a dial or bar shows: a light range of 10000 lx or more is drawn in klx
// (maximum and value divided by 1000; the minimum of a light range is 0).
struct Scale {
    double min = 0;
    double max = 0;
    double value = 0;
    QString unit;
    bool operator==(const Scale &) const = default;
};
Scale kiloluxScale(const QString &unit, double min, double max, double value);
// The digital gauge: a light value of 10000 lx or more is shown in klx.
Scale kiloluxDigital(const QString &unit, double value);

// The colour circle: blue at 0 and below, red at 100 and above, mixed between.
QColor colorMix(double value);

// The axis labels of a dial: "#.##" (up to two decimals, no trailing zeros).
QString axisLabel(double value);

// The patches in the card colour that hide the start of the bar gauge's track:
// across the start of a horizontal bar, and along the bottom of a vertical one.
QPainterPath myCustomClipper(double w, double h);
QPainterPath myCustomClipper2(double w, double h);

} // namespace GaugeValues

} // namespace brenlow
