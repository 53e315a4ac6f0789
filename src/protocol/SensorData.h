#pragma once

#include "core/Json.h"
#include "settings/UnitKey.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace brenlow {

// One sensor's catalogue entry together with its latest converted reading.
// Every field may be absent. The field order is the order of the map form.
struct SensorData {
    std::optional<double> min;
    std::optional<double> max;
    // Carried and stored; nothing computes with it.
    std::optional<double> typical;
    std::optional<QString> name;
    std::optional<QString> unit;
    // When present, unit is its label.
    std::optional<UnitKey> unitKey;
    std::optional<QString> nameUnit;
    std::optional<QString> nameNlUnit;
    // 0 in a catalogue entry; the column id in rows read back from a file.
    std::optional<qint64> iconID;
    // Component readings of a composite sensor (GPS, colorimeter,
    // acceleration); 0 for a plain sensor. Carried and stored only.
    std::optional<qint64> splitCount;
    std::optional<qint64> precision;
    std::optional<bool> isAndroid;
    // Sensor id; a joined column of a merged experiment carries its column id
    // above 10000.
    std::optional<qint64> ID;
    std::optional<bool> isTemperature;
    std::optional<QString> altUnit;
    std::optional<UnitKey> altUnitKey;
    std::optional<QString> nameAltUnit;
    std::optional<QString> nameNlAltUnit;
    // In the unit of `unit`; absent in a fresh catalogue entry.
    std::optional<double> value;
    // Bytes one reading takes in a device reply.
    std::optional<qint64> bytes;

    // The 20 fields in order; unit keys by their names, absent fields null.
    JsonObject toJson() const;

    // Builds an entry from its map form. The stored name is not read: the name
    // is the translation of a fixed key chosen by "ID", and the unit labels and
    // combined names are derived again in the language in force. Throws
    // FormatError for a map that is not an object, a missing or non-integer
    // "ID", or a value of the wrong kind.
    static SensorData fromJson(const nlohmann::ordered_json &map);

    // unit and altUnit become the labels of their keys (when present) and the
    // four combined names are rebuilt from name and the units.
    void refreshLocalizedUnitLabels();

    bool operator==(const SensorData &) const = default;

private:
    static std::optional<UnitKey> _resolveUnitKey(std::optional<qint64> id, const std::optional<QString> &unitKeyText,
                                                  const std::optional<QString> &unitLabel);
};

} // namespace brenlow
