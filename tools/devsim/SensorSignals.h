#pragma once

#include <QByteArray>

namespace brenlow::devsim {

// Synthetic readings: for each sensor id a smooth wave over a band of raw values
// that the host's conversion turns into plausible values inside the sensor's
// range (room temperatures, indoor light, a few volts...). Readings are raw
// integers of the sensor's width, most significant byte first; the signed
// sensors (temperatures 30 and 51, speed 85) travel in two's complement.
namespace SensorSignals {

// Bytes per reading of a sensor id (2 unless the sensor is a composite one).
int readingBytes(quint8 id);
// The reading of the sensor at `position` of the device's list at time `ms`.
// Ids without a band read as zero.
QByteArray reading(quint8 id, int position, qint64 ms);
// The band of raw values of an id, as signed integers; false when it has none.
bool band(quint8 id, int &rawLow, int &rawHigh);

} // namespace SensorSignals

} // namespace brenlow::devsim
