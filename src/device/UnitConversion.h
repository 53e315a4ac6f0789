#pragma once

#include "settings/UnitKey.h"

#include <QString>

#include <functional>

namespace brenlow {

// One change of the temperature or distance unit, as every holder of values in
// the old unit applies it.
struct UnitConversion {
    enum class Quantity { temperature, distance };
    Quantity quantity = Quantity::temperature;
    // The new unit is Celsius (temperature) or centimetres (distance).
    bool toBaseUnit = true;
    // Ids whose values are converted, and the label they take.
    std::function<bool(qint64)> converts;
    std::function<double(double)> convert;
    UnitKey key = UnitKey::celsius;
    QString label;
    // Ids that only take a label (speed follows the distance unit by label only).
    std::function<bool(qint64)> relabelOnly = [](qint64) { return false; };
    UnitKey relabelKey = UnitKey::inchesPerSecond;
    QString relabelLabel;
    // A forced run whose flag did not change: only what still shows another
    // label is converted, so nothing is converted twice.
    bool unchanged = false;
    // Control-rule bounds: distance rounds to 2 decimals before truncating.
    bool roundBoundsFirst = false;
    std::function<bool(qint64)> barSensor;
    std::function<bool(qint64)> ruleSensor;
};

} // namespace brenlow
