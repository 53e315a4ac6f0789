/*
 * Turns the two unit settings of the registered LandingController into unit keys and labels,
 * converts temperatures and lengths, and formats times as two-field texts. The settings are looked
 * up on each call and nothing is kept here, so a changed setting shows at the next call.
 * Whole-number conversions pass through roundTo2 before truncToInt, and both time formatters share
 * split for the rounding and the carry.
 */
#include "UnitHelpers.h"

#include "LandingController.h"
#include "UnitLabelResolver.h"

#include "core/Registry.h"

#include <cmath>
#include <limits>

namespace brenlow::Helpers {

bool temperatureUnitIsC()
{
    const LandingController *landing = Registry::find<LandingController>();
    return landing ? landing->temperatureUnitIsC() : true;
}

bool distanceIsCm()
{
    const LandingController *landing = Registry::find<LandingController>();
    return landing ? landing->distanceIsCm() : true;
}

UnitKey getUnitTemperatureKeyBySettings()
{
    return temperatureUnitIsC() ? UnitKey::celsius : UnitKey::fahrenheit;
}

UnitKey getAltUnitTemperatureKeyBySettings()
{
    return temperatureUnitIsC() ? UnitKey::fahrenheit : UnitKey::celsius;
}

UnitKey getUnitDistanceKeyBySettings() { return distanceIsCm() ? UnitKey::centimeter : UnitKey::inch; }

// Speed has no setting of its own and follows the distance setting.
UnitKey getUnitSpeedKeyBySettings()
{
    return distanceIsCm() ? UnitKey::centimetersPerSecond : UnitKey::inchesPerSecond;
}

QString getUnitTemperatureBySettings() { return UnitLabelResolver::label(getUnitTemperatureKeyBySettings()); }
QString getUnitDistanceBySettings() { return UnitLabelResolver::label(getUnitDistanceKeyBySettings()); }

double roundTo2(double value) { return std::round(value * 100.0) / 100.0; }

qint64 truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; everything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    // The two tests differ because 2^63 is one past the largest qint64 while -2^63 still fits.
    // Casting a double outside that range would be undefined behaviour.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

double celsiusToFahrenheit(double celsius) { return roundTo2(celsius * 9 / 5 + 32); }
double cmToInch(double cm) { return roundTo2(cm / 2.54); }
// Rounding comes before the cut: 5.07 cm is 1.996 inches, rounds to 2.00 and gives 2, where
// cutting alone would give 1.
qint64 cmToInch_int(double cm) { return truncToInt(cmToInch(cm)); }
qint64 inchToCm_int(double inches) { return truncToInt(roundTo2(inches * 2.54)); }

namespace {

const QString invalidValue = QStringLiteral("Invalid Value");

// Whole part and the fraction in 60ths, the fraction carried into the whole
// part when it rounds to 60.
struct Sexagesimal {
    double whole;
    qint64 sixtieths;
};

Sexagesimal split(double x)
{
    double whole = std::floor(x);
    // For 2.5 this gives whole 2 and 30 sixtieths. The fraction is below one whole, so rounding
    // reaches 60 at most and a single carry is enough.
    auto sixtieths = static_cast<qint64>(std::round((x - whole) * 60.0));
    if (sixtieths >= 60) {
        whole += 1;
        sixtieths -= 60;
    }
    return {whole, sixtieths};
}

} // namespace

QString getHourString(qint64 wholeHours)
{
    return QString::number(wholeHours % 24).rightJustified(2, QLatin1Char('0'));
}

QString getMinuteString(qint64 minutes) { return QString::number(minutes).rightJustified(2, QLatin1Char('0')); }

QString getTimeStringFromDouble_hour(double hours)
{
    if (!std::isfinite(hours) || hours < 0)
        return invalidValue;
    const Sexagesimal t = split(hours);
    // Wrapping while still a double keeps the cast in range for huge hour counts; 25.5 gives
    // "01:30".
    return getHourString(static_cast<qint64>(std::fmod(t.whole, 24.0))) + QLatin1Char(':')
        + getMinuteString(t.sixtieths);
}

QString getTimeStringFromDouble_minute(double minutes)
{
    if (!std::isfinite(minutes) || minutes < 0)
        return invalidValue;
    const Sexagesimal t = split(minutes);
    // The minutes are not wrapped and may run to many digits.
    return QString::number(t.whole, 'f', 0).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + getMinuteString(t.sixtieths);
}

} // namespace brenlow::Helpers
