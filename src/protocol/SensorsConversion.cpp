// Raw readings of the device replies and their conversion into shown values.

#include "Sensors.h"

#include "core/Hex.h"

#include "settings/UnitHelpers.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// An empty id equals none of these numbers, so an entry without an ID is read as unsigned.
bool isSignedSensor(std::optional<qint64> id) { return id == 30 || id == 51 || id == 85; }

// The longest reading a catalogue entry has (the GPS sensor's 12 bytes) bounds
// what a corrupt entry can make the reader consume.
constexpr qint64 maxReadingBytes = 12;

// Takes degrees Celsius, so each caller finishes its formula or table lookup first and the unit
// changes last.
double temperatureBySettings(double celsius)
{
    return Helpers::temperatureUnitIsC() ? celsius : Helpers::celsiusToFahrenheit(celsius);
}

// The calibration tables index by integer counts; readings far outside 16 bits
// are clamped first, so no double reaches an integer it cannot fit.
qint64 countOf(double raw)
{
    // NaN would pass through std::clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(raw))
        return 0;
    return static_cast<qint64>(std::clamp(raw, -1e15, 1e15));
}

} // namespace

std::optional<double> Sensors::rawReading(QStringView text, qsizetype offset, const SensorData &entry)
{
    const qint64 bytes = entry.bytes.value_or(2);
    // Each byte takes two hex characters: a 2-byte reading at offset 4 needs a text of at least 8.
    // Bounding `bytes` first keeps the doubling from overflowing.
    if (bytes <= 0 || bytes > maxReadingBytes || offset < 0 || offset > text.size()
        || text.size() - offset < bytes * 2)
        return std::nullopt;
    double raw = 0;
    for (qsizetype i = 0; i < bytes * 2; ++i) {
        const int digit = Hex::digitValue(text[offset + i]);
        if (digit < 0)
            return std::nullopt;
        // "0A1F" runs through 0, 10, 161 to 2591. Beyond 2^53 a double rounds the low digits, so
        // the longest readings are approximate.
        raw = raw * 16 + digit;
    }
    // Two's complement by hand: FFF6 is 65526 and becomes -10, which convert turns into -1.0
    // degrees Celsius for sensor 30.
    if (isSignedSensor(entry.ID) && raw >= 0x8000 && raw <= 0xFFFF)
        raw -= 65536;
    return raw;
}

double Sensors::convert(double raw, const SensorData &entry)
{
    const double r = raw;
    // Zero point shared by several cases below: a raw count of 27306 gives 0, and smaller counts
    // give negative values.
    const double c = r - 27306;
    // A missing ID becomes -1, which matches no case and ends in the default scaling.
    switch (entry.ID.value_or(-1)) {
    case 0:
        return 0;
    case 1: {
        // Raw 31845 gives 10000 × 458 × 150 / 1e6 / 100 = 6.87; counts below 21845 would be
        // negative and are shown as 0.
        const double v = (r - 21845) * 458 * 150 / 1e6 / 100;
        return v < 0 ? 0 : v;
    }
    case 2: case 3:
        return r / 1000;
    case 4: case 6: case 10: case 11: case 21: case 31:
        return r / 10;
    case 5:
        // Stays in Celsius whatever the temperature setting: raw 15000 gives 26.85.
        return r / 50 - 273.15;
    case 12:
        return temperatureBySettings(r * 0.01 - 39.7);
    case 13:
        return temperatureBySettings(calibrateExtTemp(countOf(r)));
    case 15: case 16: case 17: case 40: case 41: case 47:
        return r / 100;
    case 18:
        return temperatureBySettings(calibrateAmbTempNTC(countOf(r)));
    case 19:
        return temperatureBySettings(calibrateExtTempNTC(countOf(r)));
    case 20: case 24: case 54:
        return r;
    case 23:
        return r * 3.3 / 65536;
    case 25:
        return r <= 10000 ? r / 1000 : 0;
    case 26: {
        const double v = r / 10;
        // Without a `max` in the entry the value is not capped.
        return entry.max && v > *entry.max ? *entry.max : v;
    }
    case 27: case 64: case 82: case 83:
        return r / 1000;
    case 28:
        return (r - 32768) * 542 / 1e4 / 1000;
    case 29:
        // Clamping before the subtraction keeps the result between 0 and about 99.81.
        return (std::clamp(r, 12288.0, 56848.0) - 12288) * 224 / 1e4 / 10;
    case 30: case 51:
        return temperatureBySettings(r / 10);
    case 32: case 39: case 106: case 112: case 113:
        return r * 92 / 1e4 / 100;
    case 33:
        return r * 3.3 / 65535;
    case 34:
        return (r - 32768) * 2840 / 1e4 / 10;
    case 36: case 37: case 38: case 101: case 252: case 253:
        return c * 1161 / 1e4 / 10;
    case 42: case 48: case 111:
        return r / 10;
    case 49:
        return (r - 32768) * 1084 / 1e4 / 100;
    case 50:
        return r * 0.5 / 28558;
    case 84: {
        // The limit applies to the raw count, before any unit change: 10000 still gives 1000 cm,
        // 10001 gives 0.
        if (r > 10000)
            return 0;
        const double cm = r / 10;
        return Helpers::distanceIsCm() ? cm : Helpers::cmToInch(cm);
    }
    case 85:
        return r / 10;
    case 102:
        return c * 805 / 1e4 / 10;
    case 103:
        return c * 415 / 1e4 / 100;
    case 104:
        return c * 458 / 1e4 / 100;
    case 105:
        return c * 77 / 1e4 / 1000;
    case 107:
        return calibrateCorbanelTemp(countOf(r));
    case 108:
        // The cap takes effect from raw 27323 upwards.
        return std::min(r * 0.183, 5000.0);
    case 109:
        return c * 505 / 1e4 / 100;
    case 110:
        return c * 119 / 1e4 / 10;
    case 114:
        return r > 1000 ? 0 : r;
    case 250:
        return std::clamp(r / 28.5, -50.0, 50.0);
    case 251:
        return std::clamp(r / 285, -5.0, 5.0);
    default:
        return r / 100;
    }
}

} // namespace brenlow
