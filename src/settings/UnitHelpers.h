#pragma once

#include "UnitKey.h"

#include <QString>

namespace brenlow::Helpers {

// The unit settings of the registered LandingController; their start values
// (Celsius, centimetres) while none is registered.
bool temperatureUnitIsC();
bool distanceIsCm();

// Units and labels chosen by the settings.
UnitKey getUnitTemperatureKeyBySettings();
// The temperature unit that is not selected.
UnitKey getAltUnitTemperatureKeyBySettings();
UnitKey getUnitDistanceKeyBySettings();
UnitKey getUnitSpeedKeyBySettings();
QString getUnitTemperatureBySettings();
QString getUnitDistanceBySettings();

// round(x × 100) / 100, halves away from zero.
double roundTo2(double value);
// Toward zero, saturating at the limits of the type; 0 for NaN.
qint64 truncToInt(double value);

double celsiusToFahrenheit(double celsius);
double cmToInch(double cm);
qint64 cmToInch_int(double cm);
qint64 inchToCm_int(double inches);

// Time texts of the table of samples. A field whose fraction rounds up to 60
// carries into the field before it (1.999 h gives "02:00"). "Invalid Value" for
// a negative input and for one that is not a finite number.
QString getTimeStringFromDouble_hour(double hours);
QString getTimeStringFromDouble_minute(double minutes);
// Whole hours modulo 24, two digits.
QString getHourString(qint64 wholeHours);
// Minutes or seconds, at least two digits.
QString getMinuteString(qint64 minutes);

} // namespace brenlow::Helpers
