/*
 * Answers questions about how a sensor is shown, from its id alone: icon, colour, display range,
 * measuring range and scale step. Most lookups first reduce the id to a Group through groupOf and
 * then switch on that, so sensors of one kind stay alike. getInterval and getValueByUnits switch
 * on the id itself. The unit settings are read at the time of the call, so a result that depends
 * on them is stale once they change.
 */
#include "SensorTables.h"

#include "Sensors.h"

#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <cmath>

namespace brenlow::Helpers {

namespace {

// Ids share a group when the lookups below treat them alike. HeartRate114 stands apart from
// HeartRate because its measuring maximum is 100, not 240.
enum class Group { Ambient, External, Light, Sound21, Sound33, Pulse, HeartRate, HeartRate114, Distance, Voltage,
                   VoltageLeft, VoltageRight, Other5V, Speed, Default };

Group groupOf(qint64 id)
{
    switch (id) {
    case 30: case 12: case 18: return Group::Ambient;
    case 13: case 19: case 51: return Group::External;
    case 20: case 54: return Group::Light;
    case 21: return Group::Sound21;
    case 33: return Group::Sound33;
    case 23: return Group::Pulse;
    case 24: return Group::HeartRate;
    case 114: return Group::HeartRate114;
    case 25: case 84: return Group::Distance;
    case 27: case 64: return Group::Voltage;
    case 82: return Group::VoltageLeft;
    case 83: return Group::VoltageRight;
    case 49: case 103: case 110: return Group::Other5V;
    case 85: return Group::Speed;
    default: return Group::Default;
    }
}

// Gathers the groups that share the voltage display maximum. Other5V counts here, but the icon,
// colour and measuring-range lookups give it their default.
bool isVoltageDefault(Group g)
{
    return g == Group::Voltage || g == Group::VoltageLeft || g == Group::VoltageRight || g == Group::Other5V;
}

const QString kSensorIcons = QStringLiteral("assets/svg/Control/sensors/");
const QString kPictographs = QStringLiteral("assets/svg/Sensing/pictographs/");

} // namespace

QString getIconStrBySensorId(qint64 id)
{
    switch (groupOf(id)) {
    case Group::Ambient: return kSensorIcons + "temperatureInner.svg";
    case Group::External: return kSensorIcons + "temperature.svg";
    case Group::Light: return kSensorIcons + "light.svg";
    case Group::Sound21: case Group::Sound33: return kSensorIcons + "sound.svg";
    case Group::Pulse: return kSensorIcons + "pulse.svg";
    case Group::Distance: return kSensorIcons + "distance.svg";
    case Group::Voltage: return kSensorIcons + "voltage.svg";
    case Group::VoltageLeft: return kSensorIcons + "voltageLeft.svg";
    case Group::VoltageRight: return kSensorIcons + "voltageRight.svg";
    case Group::Speed: return QStringLiteral("assets/svg/DataLogging/subToolbar/speed.svg");
    // Heart rate sensors land here on purpose, together with Other5V and ids of no group.
    default: return kSensorIcons + "heartRate.svg";
    }
}

QString getColorById(qint64 id)
{
    switch (groupOf(id)) {
    case Group::Ambient: case Group::External: return QStringLiteral("#E7A900");
    case Group::Light: return QStringLiteral("#006D4E");
    case Group::Sound21: return QStringLiteral("#FD9A9E");
    case Group::Sound33: return QStringLiteral("#008000");
    case Group::Pulse: case Group::HeartRate: case Group::HeartRate114: return QStringLiteral("#569FA8");
    case Group::Distance: return QStringLiteral("#D679B3");
    // The voltage groups and Speed take this colour along with unknown ids.
    default: return QStringLiteral("#565380");
    }
}

double getDefaultSoftwareMaxBySensorId(qint64 id, bool isDataLogging)
{
    const Group g = groupOf(id);
    // Tested before the switch because these groups alone depend on isDataLogging: id 27 gives 5,
    // or 3 when logging.
    if (isVoltageDefault(g))
        return isDataLogging ? 3 : 5;
    switch (g) {
    case Group::Ambient: case Group::External: return 50;
    case Group::Light: return 1000;
    case Group::Sound21: case Group::Sound33: return 100;
    case Group::Pulse: return 3.3;
    case Group::HeartRate: case Group::HeartRate114: return 240;
    case Group::Distance: return 450;
    case Group::Speed: return 1100;
    default: return 100;
    }
}

double getDefaultSoftwareMinBySensorId(qint64 id)
{
    switch (groupOf(id)) {
    case Group::Sound21: case Group::Sound33: return 20;
    case Group::Speed: return -1100;
    default: return 0;
    }
}

double getDefaultHardwareMaxBySensorId(qint64 id)
{
    switch (groupOf(id)) {
    // Both figures are the same limit: 125 * 9 / 5 + 32 = 257.
    case Group::Ambient: case Group::External: return temperatureUnitIsC() ? 125 : 257;
    case Group::Light: return 60000;
    case Group::Sound21: case Group::Sound33: return 93;
    case Group::Pulse: return 3.3;
    case Group::HeartRate: return 240;
    case Group::HeartRate114: return 100;
    case Group::Distance: return distanceIsCm() ? 450 : 166;
    case Group::Voltage: case Group::VoltageLeft: case Group::VoltageRight: return 5;
    case Group::Speed: return 1100;
    default: return 100;
    }
}

double getDefaultHardwareMinBySensorId(qint64 id)
{
    switch (groupOf(id)) {
    // No unit test is needed here, since -40 is the same temperature in Celsius and Fahrenheit.
    case Group::Ambient: case Group::External: return -40;
    case Group::Sound21: case Group::Sound33: return 20;
    case Group::Speed: return -1100;
    default: return 0;
    }
}

// Switches on the id, not the group, so 24 has a fixed step while 114 takes a tenth of its range.
// With min 20 and max 100 the default gives 8; equal bounds give 0, which a caller that divides by
// the step must allow for.
double getInterval(qint64 id, double min, double max)
{
    switch (id) {
    case 24: return 20;
    case 25: case 84: return 50;
    case 27: case 64: case 82: case 83: return 1;
    default: return (max - min) * 0.1;
    }
}

QString getIconPictographBySensorId(qint64 id)
{
    switch (groupOf(id)) {
    case Group::Ambient: case Group::External: return kPictographs + "rectangle.svg";
    case Group::Sound21: case Group::Sound33: return kPictographs + "hourglass.svg";
    case Group::HeartRate: case Group::HeartRate114: return kPictographs + "hexagon.svg";
    case Group::Distance: return kPictographs + "triangular.svg";
    case Group::Voltage: case Group::VoltageLeft: case Group::VoltageRight: return kPictographs + "star.svg";
    default: return kPictographs + "circle.svg";
    }
}

QStringList getNumberOfSamplesList() { return {"10", "100", "1000", "10000"}; }

// The flags say that the stored number is in the other unit, and the current setting says which
// unit to convert to. Ids that are neither temperature nor distance come back unchanged.
QString getValueByUnits(qint64 id, const QString &value, const QString &flags)
{
    // The size tests let a short or empty flags text count as "no difference" without reading past
    // its end.
    const bool temperatureDiffers = flags.size() > 0 && flags[0] == QLatin1Char('1');
    const bool distanceDiffers = flags.size() > 1 && flags[1] == QLatin1Char('1');
    bool ok = false;
    switch (id) {
    case 30: case 12: case 18: case 13: case 19: case 51: {
        if (!temperatureDiffers)
            return value;
        const double v = value.toDouble(&ok);
        // A text that is not a number is handed back as it is, not turned into 0.
        if (!ok)
            return value;
        // With Celsius in force a differing bound must be Fahrenheit: "77" gives (77 - 32) * 5 / 9
        // = 25. The other way, "25" gives 25 * 9 / 5 + 32 = 77.
        const double converted = temperatureUnitIsC() ? (v - 32) * 5 / 9 : v * 9 / 5 + 32;
        return QString::number(truncToInt(converted));
    }
    case 25: case 84: {
        if (!distanceDiffers)
            return value;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value;
        // The setting names the target, so centimetres in force means the stored number was in
        // inches.
        return QString::number(distanceIsCm() ? inchToCm_int(v) : cmToInch_int(v));
    }
    default:
        return value;
    }
}

} // namespace brenlow::Helpers
