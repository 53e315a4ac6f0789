#pragma once

// The tour's sample experiment: water warmed on a heater in a classroom, read
// by every sensor the device reports. Each sensor reads what a class would
// see: the temperatures rise from the room's, the other sensors move a little
// around an everyday value, and every reading stays inside its sensor's range.

#include "protocol/Sensors.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace brenlow::tour {

struct SampleBand {
    double low;
    double high;
    // True: the reading climbs from low to high over the run (the water
    // warming); false: it wanders around the middle of the band.
    bool warming = false;
};

// The band of a sensor's readings in the sample run, in the sensor's units.
inline SampleBand sampleBand(qint64 id)
{
    switch (id) {
    case 30: case 12: case 18: return {21, 27, true};                      // °C, the room by the heater
    case 51: case 13: case 19: case 5: case 107: return {21, 45, true};    // °C, the water
    case 20: case 54: return {320, 460};       // lx, a classroom
    case 21: return {48, 62};                  // dB
    case 33: return {0.8, 1.6};                // V
    case 23: return {1.0, 2.0};                // V
    case 24: case 114: return {72, 84};        // bpm
    case 84: return {32, 44};                  // cm
    case 25: return {0.32, 0.44};              // m
    case 85: return {-6, 6};                   // cm/s
    case 27: case 49: case 64: case 82: case 83: return {1.4, 2.6}; // V
    default: {
        const SensorData sensor = Sensors::getSensorData(id);
        const double min = sensor.min.value_or(0);
        const double max = sensor.max.value_or(100);
        return {min + 0.4 * (max - min), min + 0.6 * (max - min)};
    }
    }
}

// Sample i of a run of `samples`, rounded to two decimals; `noise` adds a
// fixed pattern of jitter (a probe that reads unsteadily).
inline double sampleReading(qint64 id, int i, int samples, bool noise = false)
{
    const SampleBand band = sampleBand(id);
    const double span = band.high - band.low;
    const double progress = samples > 1 ? double(i) / (samples - 1) : 0;
    double share;
    if (band.warming)
        share = 0.9 * (1 - std::exp(-2.2 * progress)) / (1 - std::exp(-2.2)) + 0.05 * std::sin(i / 40.0);
    else
        share = 0.5 + 0.3 * std::sin(6.0 * progress + double(id)) + 0.1 * std::sin(i * 0.9 + double(id));
    if (noise)
        share += 0.04 * std::sin(i * 2.3) * std::cos(i * 0.77) + 0.02 * std::sin(i * 5.1);
    const double value = band.low + span * std::clamp(share, 0.0, 1.0);
    return std::round(value * 100) / 100;
}

} // namespace brenlow::tour
