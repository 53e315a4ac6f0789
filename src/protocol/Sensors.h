#pragma once

#include "SensorData.h"

#include <QStringView>

#include <optional>

namespace brenlow {

// The sensor catalogue and the conversion of raw readings, for every device
// family. Static members only.
class Sensors {
public:
    // A fresh catalogue entry for a sensor id, value absent. The entries of the
    // temperature sensors and of 84 and 85 follow the unit settings at the
    // moment of the call. An id without a row gives the blank entry (empty name
    // and unit, precision 2).
    static SensorData getSensorData(qint64 id);
    // The short translated display name of lists, legends and drop-downs; ""
    // for an id without one.
    static QString getSensorDisplayName(qint64 id);
    // Every translation key that getSensorData and getSensorDisplayName look a
    // name up by, once each (needs the string table), for the language files'
    // check.
    static QStringList nameTranslationKeys();

    // The raw reading of one sensor at offset in a reply's value text: the
    // entry's `bytes` bytes (2 when absent), most significant first, summed
    // into a double so that the 6- and 12-byte readings of the composite
    // sensors cannot overflow. Readings of 30, 51 and 85 are signed 16-bit.
    // None when the text ends inside the reading or holds a non-hex character
    // there: the reading is ignored, never read past the end.
    static std::optional<double> rawReading(QStringView text, qsizetype offset, const SensorData &entry);

    // The shown value of a raw reading, in the unit of the sensor's catalogue
    // entry. The entry's ID selects the formula; sensor 26 also reads `max`.
    // Temperatures (30, 51, and 12, 13, 18, 19) follow the temperature setting,
    // 84 the distance setting.
    static double convert(double raw, const SensorData &entry);

    // Piecewise-linear calibration tables, raw count → degrees Celsius.
    static double calibrateExtTemp(qint64 raw);       // sensor 13
    static double calibrateAmbTempNTC(qint64 raw);    // sensor 18
    static double calibrateExtTempNTC(qint64 raw);    // sensor 19
    static double calibrateCorbanelTemp(qint64 raw);  // sensor 107

private:
    static std::optional<UnitKey> _resolveUnitKeyForSensor(qint64 id, const QString &unitLabel);
};

} // namespace brenlow
