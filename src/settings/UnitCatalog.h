#pragma once

#include "UnitKey.h"

#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

// The fixed facts of each unit (name, translation key, fallback label) and the
// readers that map stored unit names and old unit labels back to units.
class UnitCatalog {
public:
    // All 49 units in their enumeration order.
    static const QList<UnitKey> &all();

    // The name that files store ("celsius", "centimeter").
    static QString name(UnitKey unit);
    // The key of the unit's label in the translation files ("units.temperature.celsius").
    static QString translationKey(UnitKey unit);
    // The label shown when the language has no text for the unit ("°C").
    static QString fallbackLabel(UnitKey unit);

    // The unit whose name equals the text exactly; none for an empty text or one
    // that names no unit.
    static std::optional<UnitKey> fromSerializedName(const QString &name);

    // Maps a unit label of files written before unit keys existed back to its
    // unit. The trimmed label is first matched with its case, then without it,
    // so that "ms" (millisecond) and "mS" (millisiemens), which differ only in
    // case, are both read right. None for an empty label or an unknown one.
    // "m" is not a general label: only the distance reader knows it.
    static std::optional<UnitKey> inferFromLegacyLabel(const QString &label);
    // As inferFromLegacyLabel, and "m", "meter" and "meters" (any case) give meter.
    static std::optional<UnitKey> inferDistanceFromLegacyLabel(const QString &label);

    // The label-and-unit pairs of the legacy map, in table order.
    struct LegacyLabel {
        const char *label;
        UnitKey unit;
    };
    static const QList<LegacyLabel> &legacyLabels();
};

} // namespace brenlow
