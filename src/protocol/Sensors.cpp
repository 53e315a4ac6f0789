/*
 * Holds the sensor catalogue as a compile-time table and builds SensorData entries from it.
 * getSensorData finds the row by binary search, adapts unit and maximum to the unit settings,
 * resolves the texts and the unit key, and lets refreshLocalizedUnitLabels derive the combined
 * names. A second, smaller table in displayNameKey gives short names for some ids.
 * nameTranslationKeys walks both tables, so a name added to either is listed without further work.
 * Entries are snapshots: one built before a change of units or language keeps its old texts.
 */
#include "Sensors.h"

#include "Strings.h"

#include "settings/Translations.h"
#include "settings/UnitCatalog.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitLabelResolver.h"

#include <algorithm>
#include <array>

namespace brenlow {

namespace {

// One row of the catalogue. name and unit are keys of the string table, except
// where name is a translation key; a sensor without a unit has none.
struct Row {
    // The search key: unique and rising from row to row. The rows use designated initializers,
    // which C++ requires in declaration order, so a new field must be placed where the rows can
    // name it in turn.
    qint64 id;
    // getSensorData turns this into a translation key, by way of the string table unless
    // translationKeyName is set.
    const char *name;
    // Null in the rows of the composite sensors 7, 14 and 35, whose component rows carry the
    // units.
    const char *unit;
    // Stays as the row states it whatever the unit settings are, unlike max.
    double min = 0;
    // getSensorData replaces it for ids 30, 51 and 84 when the settings ask for the other unit.
    double max = 100;
    double typical = 50;
    // A row that leaves this out gets 1, whereas an id without a row gets 2.
    int precision = 1;
    // A composite's size is the sum of its components: row 7 has 12, which is 4 + 4 for rows 8 and
    // 9 and 2 + 2 for rows 10 and 11. Change them together.
    int bytes = 2;
    // The number of component rows that follow a composite: 4 for row 7 (rows 8 to 11), 3 for row
    // 14 (rows 15 to 17) and 3 for row 35 (rows 36 to 38).
    int splitCount = 0;
    // Besides being copied to isTemperature, this decides whether the entry gets an alternative
    // unit.
    bool temperature = false;
    // Set when name is already what translate expects, so that the string table is skipped.
    bool translationKeyName = false;
};

// Sorted by id (checked below). Rows that state only keys take the default
// range, precision and size.
constexpr Row rows[] = {
    {.id = 1, .name = "sensor_name_uv", .unit = "sensor_unit_uv", .max = 12.5, .typical = 1.5, .precision = 2},
    {.id = 2, .name = "sensor_name_ph", .unit = "sensor_unit_ph", .max = 14, .typical = 7, .precision = 2},
    {.id = 3, .name = "sensor_name_co", .unit = "sensor_unit_co"},
    {.id = 4, .name = "sensor_name_barometer", .unit = "sensor_unit_barometer"},
    {.id = 5, .name = "sensor_name_ir", .unit = "sensor_unit_ir", .min = -70, .max = 380, .typical = 22.5, .temperature = true},
    {.id = 6, .name = "sensor_name_humidity", .unit = "sensor_unit_humidity"},
    {.id = 7, .name = "sensor_name_gps", .unit = nullptr, .precision = 2, .bytes = 12, .splitCount = 4},
    {.id = 8, .name = "sensor_name_gps_latitude", .unit = "sensor_unit_gps_longlat", .min = -90, .max = 90, .typical = 32, .precision = 8, .bytes = 4},
    {.id = 9, .name = "sensor_name_gps_longitude", .unit = "sensor_unit_gps_longlat", .min = -180, .max = 180, .typical = 34, .precision = 8, .bytes = 4},
    {.id = 10, .name = "sensor_name_gps_speed", .unit = "sensor_unit_gps_speed"},
    {.id = 11, .name = "sensor_name_gps_angle", .unit = "sensor_unit_gps_angle"},
    {.id = 12, .name = "sensor_name_amb_temp", .unit = "sensor_unit_temperature", .min = -10, .max = 50, .typical = 23, .temperature = true},
    {.id = 13, .name = "sensor_name_ext_temp", .unit = "sensor_unit_temperature", .min = -20, .max = 125, .typical = 30, .temperature = true},
    {.id = 14, .name = "sensor_name_colorimeter", .unit = nullptr, .precision = 2, .bytes = 6, .splitCount = 3},
    {.id = 15, .name = "sensor_name_colorimeter_red", .unit = "sensor_unit_colorimeter"},
    {.id = 16, .name = "sensor_name_colorimeter_green", .unit = "sensor_unit_colorimeter"},
    {.id = 17, .name = "sensor_name_colorimeter_blue", .unit = "sensor_unit_colorimeter"},
    {.id = 18, .name = "sensor_name_amb_temp", .unit = "sensor_unit_temperature", .min = -40, .max = 125, .typical = 23, .temperature = true},
    {.id = 19, .name = "sensor_name_ext_temp", .unit = "sensor_unit_temperature", .min = -20, .max = 125, .typical = 30, .temperature = true},
    {.id = 20, .name = "sensor_name_light", .unit = "sensor_unit_light", .max = 60000, .typical = 10000, .precision = 0},
    {.id = 21, .name = "sensor_name_sound", .unit = "sensor_unit_sound", .min = 40, .max = 93, .typical = 20, .precision = 0},
    {.id = 23, .name = "pulse", .unit = "sensor_unit_heart_pulse", .max = 3.3, .typical = 1.5, .precision = 2},
    {.id = 24, .name = "Heart_rate", .unit = "sensor_unit_heart_rate", .max = 240, .typical = 80, .precision = 0, .translationKeyName = true},
    {.id = 25, .name = "sensor_name_distance", .unit = "sensor_unit_distance", .max = 4},
    {.id = 26, .name = "sensor_name_air_pressure", .unit = "sensor_unit_air_pressure"},
    {.id = 27, .name = "sensor_name_voltage", .unit = "sensor_unit_voltage", .max = 5, .typical = 5, .precision = 2},
    {.id = 28, .name = "sensor_name_current", .unit = "sensor_unit_current"},
    {.id = 29, .name = "sensor_name_humidity", .unit = "sensor_unit_humidity"},
    {.id = 30, .name = "Amb._Temperature", .unit = "sensor_unit_temperature", .min = -40, .max = 125, .typical = 23, .temperature = true, .translationKeyName = true},
    {.id = 31, .name = "sensor_name_turbidity", .unit = "sensor_unit_turbidity"},
    {.id = 32, .name = "sensor_name_external_analog", .unit = "sensor_unit_external_analog"},
    {.id = 33, .name = "sensor_name_microphone", .unit = "sensor_unit_microphone", .max = 3.3, .typical = 1.2, .precision = 2},
    {.id = 34, .name = "sensor_name_voltage_low", .unit = "sensor_unit_voltage"},
    {.id = 35, .name = "sensor_name_acceleration", .unit = nullptr, .precision = 2, .bytes = 6, .splitCount = 3},
    {.id = 36, .name = "sensor_name_acceleration_x", .unit = "sensor_unit_acceleration"},
    {.id = 37, .name = "sensor_name_acceleration_y", .unit = "sensor_unit_acceleration"},
    {.id = 38, .name = "sensor_name_acceleration_z", .unit = "sensor_unit_acceleration"},
    {.id = 39, .name = "sensor_name_external_analog", .unit = "sensor_unit_external_analog"},
    {.id = 40, .name = "sensor_name_dissolved_oxygen", .unit = "sensor_unit_dissolved_oxygen"},
    {.id = 41, .name = "sensor_name_conductivity", .unit = "sensor_unit_conductivity"},
    {.id = 42, .name = "sensor_name_thermocouple", .unit = "sensor_unit_temperature", .min = -200, .max = 1300, .typical = 25, .temperature = true},
    {.id = 47, .name = "sensor_name_barometer", .unit = "sensor_unit_barometer_kpa"},
    {.id = 49, .name = "sensor_name_voltage", .unit = "sensor_unit_voltage", .max = 5, .typical = 5, .precision = 2},
    {.id = 50, .name = "sensor_name_current", .unit = "sensor_unit_current"},
    {.id = 51, .name = "Ext._Temperature", .unit = "sensor_unit_ext_temperature", .min = -40, .max = 125, .typical = 30, .temperature = true, .translationKeyName = true},
    {.id = 54, .name = "sensor_name_Light", .unit = "sensor_unit_light", .max = 60000, .typical = 10000, .precision = 0},
    {.id = 64, .name = "sensor_name_voltage_5v", .unit = "sensor_unit_voltage_5v", .max = 5.5, .typical = 0, .precision = 2},
    {.id = 82, .name = "Voltage_left", .unit = "sensor_unit_voltage_5v", .max = 5.5, .typical = 0, .precision = 2, .translationKeyName = true},
    {.id = 83, .name = "Voltage_right", .unit = "sensor_unit_voltage_5v", .max = 5.5, .typical = 0, .precision = 2, .translationKeyName = true},
    {.id = 84, .name = "sensor_name_distance", .unit = "sensor_unit_distance_cm", .max = 420},
    {.id = 85, .name = "Speed", .unit = "speed_unit_cm", .min = -1100, .max = 1100, .typical = 0, .precision = 2, .translationKeyName = true},
    {.id = 90, .name = "sensor_name_android_light", .unit = "sensor_unit_light"},
    {.id = 91, .name = "sensor_name_android_temperature", .unit = "sensor_unit_temperature"},
    {.id = 92, .name = "sensor_name_android_sound_level", .unit = "sensor_unit_sound"},
    {.id = 93, .name = "sensor_name_android_pitch", .unit = "sensor_unit_android_pitch"},
    {.id = 94, .name = "sensor_name_android_acceleration_x", .unit = "sensor_unit_acceleration"},
    {.id = 95, .name = "sensor_name_android_acceleration_y", .unit = "sensor_unit_acceleration"},
    {.id = 96, .name = "sensor_name_android_acceleration_z", .unit = "sensor_unit_acceleration"},
    {.id = 101, .name = "sensor_name_current", .unit = "sensor_unit_current"},
    {.id = 102, .name = "sensor_name_respiration", .unit = "sensor_unit_respiration"},
    {.id = 103, .name = "sensor_name_voltage", .unit = "sensor_unit_voltage", .min = -10, .max = 10, .typical = 5, .precision = 2},
    {.id = 104, .name = "sensor_name_magnetic_field_10", .unit = "sensor_unit_magnetic_field"},
    {.id = 105, .name = "sensor_name_magnetic_field_0_2", .unit = "sensor_unit_magnetic_field", .min = -0.3, .max = 0.3, .typical = 0.1, .precision = 4},
    {.id = 106, .name = "sensor_name_heart_wave", .unit = "sensor_unit_heart_wave"},
    {.id = 107, .name = "sensor_name_temperature", .unit = "sensor_unit_temperature", .min = -10, .max = 110, .typical = 23, .temperature = true},
    {.id = 108, .name = "sensor_name_co2", .unit = "sensor_unit_co2"},
    {.id = 109, .name = "sensor_name_current12", .unit = "sensor_unit_current12"},
    {.id = 110, .name = "sensor_name_voltage", .unit = "sensor_unit_voltage", .min = -30, .max = 30, .typical = 5},
    {.id = 111, .name = "sensor_name_thermocouple", .unit = "sensor_unit_temperature", .min = -50, .max = 950, .typical = 25, .temperature = true},
    {.id = 112, .name = "sensor_name_photogate", .unit = "sensor_unit_photogate"},
    {.id = 113, .name = "sensor_name_photogate", .unit = "sensor_unit_photogate"},
    {.id = 114, .name = "sensor_name_heart_rate", .unit = "sensor_unit_heart_rate", .max = 200, .typical = 80, .precision = 0},
    {.id = 250, .name = "sensor_name_force_50", .unit = "sensor_unit_force"},
    {.id = 251, .name = "sensor_name_force_5", .unit = "sensor_unit_force"},
    {.id = 252, .name = "sensor_name_acceleration_x", .unit = "sensor_unit_acceleration"},
    {.id = 253, .name = "sensor_name_acceleration_y", .unit = "sensor_unit_acceleration"},
    {.id = 254, .name = "sensor_name_acceleration_z", .unit = "sensor_unit_acceleration"},
    {.id = 300, .name = "sensor_name_3d_accelerometer", .unit = "sensor_unit_3d_accelerometer"},
    {.id = 301, .name = "sensor_name_anemometer", .unit = "sensor_unit_anemometer"},
    {.id = 302, .name = "sensor_name_barometer", .unit = "sensor_unit_barometer_atm"},
    {.id = 303, .name = "sensor_name_blood_pressure", .unit = "sensor_unit_blood_pressure"},
    {.id = 304, .name = "sensor_name_charge_100", .unit = "sensor_unit_charge_100"},
    {.id = 305, .name = "sensor_name_co2_10000", .unit = "sensor_unit_co2_ppm"},
    {.id = 306, .name = "sensor_name_co2_100000", .unit = "sensor_unit_co2_ppm", .max = 125000, .typical = 350, .precision = 2},
    {.id = 307, .name = "sensor_name_colorimeter", .unit = "sensor_unit_colorimeter"},
    {.id = 308, .name = "sensor_name_conductivity_200", .unit = "sensor_unit_conductivity_us"},
    {.id = 309, .name = "sensor_name_conductivity_2000", .unit = "sensor_unit_conductivity_us"},
    {.id = 310, .name = "sensor_name_conductivity_20000", .unit = "sensor_unit_conductivity_us"},
    {.id = 311, .name = "sensor_name_current", .unit = "sensor_unit_current"},
    {.id = 312, .name = "sensor_name_dissolved_oxygen", .unit = "sensor_unit_dissolved_oxygen_mg_L"},
    {.id = 313, .name = "sensor_name_ekg", .unit = "sensor_unit_ekg"},
    {.id = 314, .name = "sensor_name_electrode_amplifier", .unit = "sensor_unit_electrode_amplifier"},
    {.id = 315, .name = "sensor_name_flow_rate", .unit = "sensor_unit_flow_rate"},
    {.id = 316, .name = "sensor_name_force_10", .unit = "sensor_unit_force"},
    {.id = 317, .name = "sensor_name_force_50", .unit = "sensor_unit_force"},
    {.id = 318, .name = "sensor_name_gas_pressure", .unit = "sensor_unit_gas_pressure"},
    {.id = 319, .name = "sensor_name_light_600", .unit = "sensor_unit_light_lux"},
    {.id = 320, .name = "sensor_name_light_6000", .unit = "sensor_unit_light_lux"},
    {.id = 321, .name = "sensor_name_light_15000", .unit = "sensor_unit_light_lux"},
    {.id = 322, .name = "sensor_name_magnetic_field_0_3", .unit = "sensor_unit_magnetic_field"},
    {.id = 323, .name = "sensor_name_magnetic_field_6_4", .unit = "sensor_unit_magnetic_field"},
    {.id = 324, .name = "sensor_name_microphone", .unit = "sensor_unit_microphone"},
    {.id = 325, .name = "sensor_name_O2_gas", .unit = "sensor_unit_O2_gas"},
    {.id = 326, .name = "sensor_name_ORP", .unit = "sensor_unit_ORP"},
    {.id = 327, .name = "sensor_name_ph", .unit = "sensor_unit_ph"},
    {.id = 328, .name = "sensor_name_photogate", .unit = "sensor_unit_photogate"},
    {.id = 329, .name = "sensor_name_relative_humidity", .unit = "sensor_unit_humidity"},
    {.id = 330, .name = "sensor_name_respiration", .unit = "sensor_unit_respiration"},
    {.id = 331, .name = "sensor_name_salnity", .unit = "sensor_unit_salinity"},
    {.id = 332, .name = "sensor_name_spirometer", .unit = "sensor_unit_spirometer"},
    {.id = 333, .name = "sensor_name_sound_level", .unit = "sensor_unit_sound"},
    {.id = 334, .name = "sensor_name_soil_moisture", .unit = "sensor_unit_soil_moisture"},
    {.id = 335, .name = "sensor_name_uva", .unit = "sensor_unit_uv_vernier"},
    {.id = 336, .name = "sensor_name_uvb", .unit = "sensor_unit_uv_vernier"},
    {.id = 337, .name = "sensor_name_voltage", .unit = "sensor_unit_voltage", .min = -6.25, .max = 6.25, .typical = 1.2, .precision = 2},
};

// Runs at compile time. The comparison is strict, so a repeated id fails as well; findRow could
// reach only the first of two equal rows.
constexpr bool sortedById()
{
    // Starts at 1 because each row is compared with the one before it. Gaps are allowed: 21
    // followed by 23 passes.
    for (std::size_t i = 1; i < std::size(rows); ++i)
        if (rows[i - 1].id >= rows[i].id)
            return false;
    return true;
}
// Stops the build on a misplaced row, which at run time would make the binary search miss ids that
// are in the table.
static_assert(sortedById(), "catalogue rows out of order");

// Returns null for an id outside the catalogue. The pointer leads into the constant table and
// stays valid for the whole run.
const Row *findRow(qint64 id)
{
    // Finds the first row whose id is not below the one asked for, which need not be a match: 22
    // stops at row 23, and 400 runs to the end.
    const auto it = std::lower_bound(std::begin(rows), std::end(rows), id,
                                     [](const Row &row, qint64 key) { return row.id < key; });
    // The end test must come first, because the end position has no row to read. For 22 the id
    // test then turns row 23 into null.
    return it != std::end(rows) && it->id == id ? it : nullptr;
}

} // namespace

// Builds a fresh entry without a value. For id 51 with Fahrenheit in force, the unit text comes
// from "sensor_altunit_temperature", the range becomes -40 to 257, and the unit key comes from the
// settings; the refresh then replaces the unit text with that key's label if there is one.
SensorData Sensors::getSensorData(qint64 id)
{
    // These starting values are what an id without a row keeps, apart from precision. For a known
    // id the row overwrites them, except iconID, isAndroid and ID, which have no column in the
    // table.
    SensorData d;
    d.min = 0;
    d.max = 100;
    d.typical = 50;
    d.precision = 1;
    d.splitCount = 0;
    d.bytes = 2;
    d.iconID = 0;
    d.isAndroid = false;
    d.ID = id;
    d.isTemperature = false;

    const Row *row = findRow(id);
    // An unknown id is not an error: the caller gets a usable entry that carries the id, with the
    // range 0 to 100 and an empty name. To tell it from a known sensor, look at the name.
    if (!row) {
        // Name and unit are set to empty texts, not left absent, so code that reads them through
        // the optional finds a value.
        d.name = QString();
        d.unit = QString();
        d.precision = 2;
        d.unitKey = _resolveUnitKeyForSensor(id, QString());
        d.refreshLocalizedUnitLabels();
        return d;
    }

    // This is a key of the string table, not the UnitKey stored in d.unitKey. It stays empty for a
    // row without a unit.
    QString unitKey = row->unit ? QString::fromLatin1(row->unit) : QString();
    double max = row->max;
    // The row is constant, so the other unit is applied to local copies. Only the maximum needs
    // converting: 125 becomes 257, while the minimum of -40 reads the same on both scales.
    if ((id == 30 || id == 51) && !Helpers::temperatureUnitIsC()) {
        unitKey = QStringLiteral("sensor_altunit_temperature");
        max = 257;
    } else if (id == 84 && !Helpers::distanceIsCm()) {
        unitKey = QStringLiteral("sensor_unit_distance_inch");
        // The row's 420 cm is about 165.4 inches; 166 is the next whole number above it.
        max = 166;
    } else if (id == 85 && !Helpers::distanceIsCm()) {
        // Only the unit text is switched in this branch; the unit key for id 85 is taken from the
        // settings further down.
        unitKey = QStringLiteral("speed_unit_inch");
    }

    d.min = row->min;
    // Takes the adjusted local, not row->max, or the change of unit above would be lost.
    d.max = max;
    d.typical = row->typical;
    d.precision = row->precision;
    d.bytes = row->bytes;
    d.splitCount = row->splitCount;
    d.isTemperature = row->temperature;
    const QString nameKey = QString::fromLatin1(row->name);
    // Both forms end in translate. They differ in where the key comes from: "Heart_rate" is used
    // directly, while "sensor_name_ph" is first looked up in the string table.
    d.name = translate(row->translationKeyName ? nameKey : Strings::text(nameKey));
    // The unit text is not translated here, because the next step has to recognise the unit from
    // it.
    d.unit = unitKey.isEmpty() ? QString() : Strings::text(unitKey);
    // Must follow the line above, which sets d.unit in either case and so makes the dereference
    // valid.
    d.unitKey = _resolveUnitKeyForSensor(id, *d.unit);
    // Other sensors keep altUnit and altUnitKey absent, and the refresh then gives them
    // alternative names without brackets.
    if (row->temperature) {
        d.altUnitKey = Helpers::getAltUnitTemperatureKeyBySettings();
        d.altUnit = UnitLabelResolver::label(d.altUnitKey);
    }
    // Comes last because it reads the name, the units and both keys. Where a key is present, the
    // unit text set above gives way to that key's label.
    d.refreshLocalizedUnitLabels();
    return d;
}

// Chooses between the settings and the label as the source of the unit key. The label must be the
// string table's text, before any translation.
std::optional<UnitKey> Sensors::_resolveUnitKeyForSensor(qint64 id, const QString &unitLabel)
{
    switch (id) {
    // For these temperature ids the settings decide and the label is ignored. Other temperature
    // rows, such as 42 and 107, go by their label in the default case.
    case 30: case 12: case 18: case 13: case 19: case 51:
        return Helpers::getUnitTemperatureKeyBySettings();
    // The same two ids that SensorData::_resolveUnitKey sends to the distance lookup, so an entry
    // built here and one read from a file are resolved alike. Keep both lists in step.
    case 25: case 84:
        return UnitCatalog::inferDistanceFromLegacyLabel(unitLabel);
    // Follows the settings like the temperatures, which agrees with the unit text that
    // getSensorData picks for this id.
    case 85:
        return Helpers::getUnitSpeedKeyBySettings();
    default:
        return UnitCatalog::inferFromLegacyLabel(unitLabel);
    }
}

namespace {

// The key of a sensor's short display name; null for an id without one.
const char *displayNameKey(qint64 id)
{
    const char *key = nullptr;
    // Kept apart from the catalogue names because several ids share one short name here: 12, 18
    // and 30 have one key, although their rows do not all name the same one.
    switch (id) {
    case 30: case 12: case 18: key = "Amb._Temperature"; break;
    case 13: case 19: case 51: key = "Ext._Temperature"; break;
    // This key and the one for id 54 differ in the case of the first letter, so they are two
    // separate keys; merging them would change what is looked up.
    case 20: key = "light"; break;
    case 54: key = "Light"; break;
    case 21: key = "Sound"; break;
    case 33: key = "Microphone"; break;
    case 23: key = "Pulse"; break;
    case 24: case 114: key = "Heart_rate"; break;
    case 25: case 84: key = "Distance"; break;
    case 27: case 49: case 103: case 110: key = "Voltage"; break;
    // Id 64 has a key of its own, while 27, 49, 103 and 110 share the plain voltage key.
    case 64: key = "Voltage_5V"; break;
    case 82: key = "Voltage_left"; break;
    case 83: key = "Voltage_right"; break;
    case 85: key = "Speed"; break;
    // Many catalogue ids end here, 2 for one: being in the catalogue does not give a sensor a
    // short name.
    default: return nullptr;
    }
    return key;
}

} // namespace

// Gives a null text for an id without a short name. It does not fall back to the catalogue name,
// so a caller that wants one must ask getSensorData.
QString Sensors::getSensorDisplayName(qint64 id)
{
    const char *key = displayNameKey(id);
    return key ? translate(QString::fromLatin1(key)) : QString();
}

// Lists the keys that the two name lookups pass to translate, without repeats: catalogue names
// first in id order, then the short names not yet seen. Unit texts are not among them.
QStringList Sensors::nameTranslationKeys()
{
    QStringList keys;
    // Drops repeats, since several rows share a name: 12 and 18 both use "sensor_name_amb_temp".
    // It searches the list anew for each key, which is cheap at this table size.
    auto add = [&keys](const QString &key) {
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    };
    for (const Row &row : rows) {
        const QString nameKey = QString::fromLatin1(row.name);
        // Must pick the key in the same way as getSensorData, or the list would name keys that are
        // never looked up and miss those that are.
        add(row.translationKeyName ? nameKey : Strings::text(nameKey));
    }
    // The switch in displayNameKey cannot be listed, so its ids are probed one by one. Its highest
    // case is 114; a case added above 255 would be missed unless this bound is raised.
    for (qint64 id = 0; id <= 255; ++id)
        if (const char *key = displayNameKey(id))
            add(QString::fromLatin1(key));
    return keys;
}

} // namespace brenlow
