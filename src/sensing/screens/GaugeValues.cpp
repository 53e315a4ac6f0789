/*
 * Turns raw sensor values into the numbers, texts, colours and clip shapes that the gauges use.
 * The functions keep no state between calls, so they can be called in any order. Value texts pass
 * through valueText before a unit is joined on, and the two kilolux functions scale the number and
 * swap the unit together so that the pair stays consistent.
 */
#include "GaugeValues.h"

#include "settings/UnitText.h"

#include <algorithm>
#include <cmath>

namespace brenlow::GaugeValues {

QString valueText(qint64 sensorId, double value)
{
    if (sensorId == 82 || sensorId == 83)
        return QString::number(roundToTenth(value), 'f', 1);
    const double whole = std::round(value);
    // A value such as -0.4 rounds to negative zero, which would print as "-0"; it compares equal
    // to 0 and is replaced by plain 0.
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

QString valueWithUnit(qint64 sensorId, double value, const QString &unit)
{
    return UnitText::valueWithUnit(valueText(sensorId, value), unit);
}

QString shownWithUnit(qint64 sensorId, double value, bool measured, const QString &unit)
{
    return measured ? valueWithUnit(sensorId, value, unit) : UnitText::valueWithUnit(kNoReading, unit);
}

double roundToTenth(double value) { return std::round(value * 10) / 10; }

Scale kiloluxScale(const QString &unit, double min, double max, double value)
{
    // The span decides, not the value: 0 to 20000 lx with 5000 gives 0 to 20 klx with 5.
    if (unit == QLatin1String("lx") && max - min >= 10000)
        return {min, max / 1000, value / 1000, QStringLiteral("klx")};
    return {min, max, value, unit};
}

Scale kiloluxDigital(const QString &unit, double value)
{
    if (unit == QLatin1String("lx") && value >= 10000)
        return {0, 0, value / 1000, QStringLiteral("klx")};
    return {0, 0, value, unit};
}

QColor colorMix(double value)
{
    static const QColor blue(QStringLiteral("#2196F3"));
    static const QColor red(QStringLiteral("#F44336"));
    // A value of 50 gives t = 0.5, so the red channel is 33 + 211 * 0.5, cut to 138.
    const double t = std::clamp(value * 0.01, 0.0, 1.0);
    auto mix = [t](int a, int b) { return std::clamp(int(a + (b - a) * t), 0, 255); };
    return QColor(mix(blue.red(), red.red()), mix(blue.green(), red.green()), mix(blue.blue(), red.blue()));
}

QString axisLabel(double value)
{
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    // Two decimals are printed, so the loop stops at the point at the latest: 100.00 becomes
    // "100." and keeps its whole zeros.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QPainterPath myCustomClipper(double w, double h)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    path.lineTo(w, h / 2 - 25);
    // A bite of radius 26 into the patch's end edge, where the bar's rounded
    // end shows through.
    const double startY = h / 2 - 25;
    const double endY = h / 2 + 24.8;
    const double r = 26;
    const double half = (endY - startY) / 2;
    const double cx = w + std::sqrt(std::max(0.0, r * r - half * half));
    const double cy = (startY + endY) / 2;
    const QRectF circle(cx - r, cy - r, 2 * r, 2 * r);
    // Qt measures arc angles with y upward, hence the negated differences; they come to about 107
    // and -107 degrees here.
    const double a0 = std::atan2(-(startY - cy), w - cx) * 180 / M_PI;
    const double a1 = std::atan2(-(endY - cy), w - cx) * 180 / M_PI;
    // Counter-clockwise on the screen, the short way, bulging into the patch.
    double sweep = a1 - a0;
    if (sweep < 0)
        sweep += 360;
    path.arcTo(circle, a0, sweep);
    path.lineTo(w, endY);
    path.lineTo(w, h);
    path.lineTo(0, h / 2);
    path.closeSubpath();
    return path;
}

QPainterPath myCustomClipper2(double w, double h)
{
    QPainterPath path;
    path.moveTo(70, 0);
    path.lineTo(w, 0);
    path.lineTo(w / 2 + 25, 0);
    // An arc of radius 1 between points 49.8 apart: a straight join.
    path.lineTo(w / 2 + 74.8, 0);
    path.lineTo(w, 0);
    path.lineTo(w, h);
    path.lineTo(70, h);
    path.closeSubpath();
    return path;
}

} // namespace brenlow::GaugeValues
