#include "SensorSignals.h"

#include <cmath>
#include <numbers>

namespace brenlow::devsim::SensorSignals {

namespace {

struct Band {
    quint8 id;
    int low;
    int high;
};

// Raw bands chosen by inverting each sensor's conversion over a comfortable part
// of its range, inside the range that the live screens show by default (light
// 0..1000 lx, temperatures 0..50 °C): value in brackets.
constexpr Band kBands[] = {
    {1, 23301, 33490},  // UV index 1..8
    {2, 4000, 10000},   // pH 4..10
    {5, 14408, 15407},  // infrared temperature 15..35 °C
    {12, 5470, 7470},   // ambient temperature 15..35 °C
    {13, 34422, 37430}, // external temperature, calibration table, 20..25 °C
    {18, 32769, 36021}, // ambient temperature, calibration table, 20..25 °C
    {19, 34422, 37927}, // external temperature, calibration table, 20..25 °C
    {20, 150, 650},     // light 150..650 lx
    {21, 450, 750},     // sound 45..75 dB
    {23, 9930, 49648},  // pulse 0.5..2.5 V
    {24, 60, 100},      // heart rate 60..100 bpm
    {25, 300, 2000},    // distance 0.3..2 m
    {27, 500, 4500},    // voltage 0.5..4.5 V
    {30, 180, 280},     // ambient temperature 18..28 °C
    {33, 11916, 39718}, // microphone 0.6..2 V
    {42, 200, 800},     // thermocouple 20..80 °C
    {49, 33229, 36919}, // voltage 0.5..4.5 V
    {51, 150, 300},     // external temperature 15..30 °C
    {54, 150, 650},     // light 150..650 lx
    {64, 500, 5000},    // 5 V output 0.5..5 V
    {82, 500, 5000},    // left voltage 0.5..5 V
    {83, 500, 5000},    // right voltage 0.5..5 V
    {84, 200, 2000},    // distance 20..200 cm
    {85, -500, 500},    // speed -50..50 cm/s
    {103, 15258, 39354}, // voltage -5..5 V
    {107, 30450, 33111}, // temperature probe, calibration table, 20..25 °C
    {110, 18903, 35709}, // voltage -10..10 V
    {111, 200, 800},     // thermocouple 20..80 °C
    {114, 60, 100},      // heart rate 60..100 bpm
};

} // namespace

int readingBytes(quint8 id)
{
    switch (id) {
    case 7: // GPS: latitude, longitude, speed, angle
        return 12;
    case 8:
    case 9:
        return 4;
    case 14: // colorimeter: red, green, blue
    case 35: // acceleration: x, y, z
        return 6;
    default:
        return 2;
    }
}

bool band(quint8 id, int &rawLow, int &rawHigh)
{
    for (const Band &b : kBands) {
        if (b.id == id) {
            rawLow = b.low;
            rawHigh = b.high;
            return true;
        }
    }
    return false;
}

QByteArray reading(quint8 id, int position, qint64 ms)
{
    const int bytes = readingBytes(id);
    QByteArray out(bytes, '\0');
    int low = 0;
    int high = 0;
    if (!band(id, low, high))
        return out;
    // Each position gets its own period and phase so the sensors do not move in step.
    const double periodS = 6.0 + 1.5 * position;
    const double phase = position;
    const double t = double(ms) / 1000.0;
    const double unit = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * t / periodS + phase);
    const long raw = std::lround(low + (high - low) * unit);
    const auto word = quint32(raw) & 0xffffu; // two's complement for the signed sensors
    out[bytes - 2] = char(word >> 8);
    out[bytes - 1] = char(word & 0xff);
    return out;
}

} // namespace brenlow::devsim::SensorSignals
