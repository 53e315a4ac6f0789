#pragma once

#include <QString>

namespace brenlow {

// Labels of the time units "second", "minute" and "hour" of the charts.
class SamplesMode {
public:
    // "minute" and "hour" give their unit labels, any other text the second label.
    static QString localizedUnitLabel(const QString &unit);
    // The translation of "Time", then " [", the unit's label and "]"; as shown,
    // so under a right-to-left language the label is isolated (UnitText). A
    // file takes it through UnitText::plain.
    static QString localizedTimeAxisTitle(const QString &unit);
};

} // namespace brenlow
