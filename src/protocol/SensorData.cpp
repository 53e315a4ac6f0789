/*
 * Converts a sensor entry to and from its JSON map and keeps its derived texts in step with its
 * units. fromJson reads the map through small readers that treat null as absent, and the typed
 * ones throw FormatError on a value of another kind. "ID" picks the name and takes part in picking
 * the unit key; refreshLocalizedUnitLabels must run last, since it builds on the name, the units
 * and both unit keys.
 */
#include "SensorData.h"

#include "settings/FormatError.h"
#include "settings/Translations.h"
#include "settings/UnitCatalog.h"
#include "settings/UnitLabelResolver.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace brenlow {

using OJson = nlohmann::ordered_json;

namespace {

std::optional<QString> keyName(const std::optional<UnitKey> &unit)
{
    if (!unit)
        return std::nullopt;
    return UnitCatalog::name(*unit);
}

// Marked noreturn because integerOrNull ends with this call and returns nothing after it.
[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw FormatError(QStringLiteral("sensor entry: \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// A missing key and an explicit null both give a null pointer. The result points into the map, so
// it holds only while the map lives unchanged.
const OJson *field(const OJson &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<double> realOrNull(const OJson &map, const char *key)
{
    const OJson *v = field(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number or null");
    return v->get<double>();
}

std::optional<qint64> integerOrNull(const OJson &map, const char *key)
{
    const OJson *v = field(map, key);
    if (!v)
        return std::nullopt;
    // The library counts an unsigned number as an integer too, so those are kept out here and
    // range-checked below: 9223372036854775808 is one above the qint64 maximum and is refused. A
    // real such as 5.0 passes neither test and is refused as well.
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<qint64>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
    }
    wrongKind(key, "a 64-bit integer or null");
}

std::optional<bool> boolOrNull(const OJson &map, const char *key)
{
    const OJson *v = field(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongKind(key, "a boolean or null");
    return v->get<bool>();
}

std::optional<QString> textOrNull(const OJson &map, const char *key)
{
    const OJson *v = field(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "a text or null");
    return QString::fromStdString(v->get_ref<const std::string &>());
}

// The text of any value ("celsius", or "5" for a number); none for null or absent.
std::optional<QString> anyText(const OJson &map, const char *key)
{
    const OJson *v = field(map, key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return QString::fromStdString(v->get_ref<const std::string &>());
    return QString::fromStdString(v->dump());
}

// The fixed name key of the sensors that a file can name.
QString nameKeyForId(qint64 id)
{
    // An id without a case, 12 for one, reads back under the placeholder key.
    switch (id) {
    case 21: return QStringLiteral("Sound");
    case 23: return QStringLiteral("Pulse");
    case 24: return QStringLiteral("Heart_rate");
    case 30: return QStringLiteral("Amb._Temperature");
    case 33: return QStringLiteral("Microphone");
    case 51: return QStringLiteral("Ext._Temperature");
    case 54: return QStringLiteral("Light");
    case 82: return QStringLiteral("Voltage_left");
    case 83: return QStringLiteral("Voltage_right");
    case 84: return QStringLiteral("Distance");
    case 85: return QStringLiteral("Speed");
    default: return QStringLiteral("___");
    }
}

// The separator brings the opening bracket: "Light", " [" and "lx" give "Light [lx]". An absent or
// empty unit leaves the bare name, so no empty brackets appear.
QString bracketed(const QString &name, const std::optional<QString> &unit, const char *separator)
{
    if (!unit || unit->isEmpty())
        return name;
    return name + QLatin1String(separator) + *unit + QLatin1Char(']');
}

} // namespace

JsonObject SensorData::toJson() const
{
    return JsonObject{
        {"min", min},
        {"max", max},
        {"typical", typical},
        {"name", name},
        {"unit", unit},
        {"unitKey", keyName(unitKey)},
        {"nameUnit", nameUnit},
        {"nameNlUnit", nameNlUnit},
        {"iconID", iconID},
        {"splitCount", splitCount},
        {"precision", precision},
        {"isAndroid", isAndroid},
        {"ID", ID},
        {"isTemperature", isTemperature},
        {"altUnit", altUnit},
        {"altUnitKey", keyName(altUnitKey)},
        {"nameAltUnit", nameAltUnit},
        {"nameNlAltUnit", nameNlAltUnit},
        {"value", value},
        {"bytes", bytes},
    };
}

SensorData SensorData::fromJson(const OJson &map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("sensor entry: not an object"));
    SensorData d;
    d.min = realOrNull(map, "min");
    d.max = realOrNull(map, "max");
    d.typical = realOrNull(map, "typical");
    // Read ahead of its place in the field order because the name and the unit key below depend on
    // it.
    const std::optional<qint64> id = integerOrNull(map, "ID");
    if (!id)
        throw FormatError(QStringLiteral("sensor entry: \"ID\" is missing"));
    d.name = translate(nameKeyForId(*id));
    d.unit = textOrNull(map, "unit");
    // Needs d.unit, so it must follow that read; when a key is found, the refresh below replaces
    // d.unit with the key's label.
    d.unitKey = _resolveUnitKey(id, anyText(map, "unitKey"), d.unit);
    d.nameUnit = textOrNull(map, "nameUnit");
    d.nameNlUnit = textOrNull(map, "nameNlUnit");
    d.iconID = integerOrNull(map, "iconID");
    d.splitCount = integerOrNull(map, "splitCount");
    d.precision = integerOrNull(map, "precision");
    d.isAndroid = boolOrNull(map, "isAndroid");
    d.ID = id;
    d.isTemperature = boolOrNull(map, "isTemperature");
    d.altUnit = textOrNull(map, "altUnit");
    // An absent key is looked up as an empty text. When the lookup gives no unit, the stored label
    // is tried instead.
    d.altUnitKey = UnitCatalog::fromSerializedName(anyText(map, "altUnitKey").value_or(QString()));
    if (!d.altUnitKey)
        d.altUnitKey = UnitCatalog::inferFromLegacyLabel(d.altUnit.value_or(QString()));
    d.nameAltUnit = textOrNull(map, "nameAltUnit");
    d.nameNlAltUnit = textOrNull(map, "nameNlAltUnit");
    d.value = realOrNull(map, "value");
    d.bytes = integerOrNull(map, "bytes");
    // Overwrites the four combined names read above, so an entry saved in another language shows
    // current labels.
    d.refreshLocalizedUnitLabels();
    return d;
}

void SensorData::refreshLocalizedUnitLabels()
{
    // Without a key the stored label stays, so a unit that could not be matched keeps its text.
    if (unitKey)
        unit = UnitLabelResolver::label(unitKey);
    if (altUnitKey)
        altUnit = UnitLabelResolver::label(altUnitKey);
    const QString n = name.value_or(QString());
    nameUnit = bracketed(n, unit, " [");
    nameNlUnit = bracketed(n, unit, "\n[");
    nameAltUnit = bracketed(n, altUnit, " [");
    nameNlAltUnit = bracketed(n, altUnit, "\n[");
}

std::optional<UnitKey> SensorData::_resolveUnitKey(std::optional<qint64> id, const std::optional<QString> &unitKeyText,
                                                   const std::optional<QString> &unitLabel)
{
    // A key text that matches no unit is not an error: the label decides then.
    if (unitKeyText) {
        if (auto unit = UnitCatalog::fromSerializedName(*unitKeyText))
            return unit;
    }
    const QString label = unitLabel.value_or(QString());
    // An absent id equals neither number and takes the general lookup.
    if (id == 25 || id == 84)
        return UnitCatalog::inferDistanceFromLegacyLabel(label);
    return UnitCatalog::inferFromLegacyLabel(label);
}

} // namespace brenlow
