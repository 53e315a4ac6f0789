/*
 * Keeps the fixed data of each unit in one table indexed by the enumeration's value, and turns
 * text back into units. Serialized names are matched exactly against that table. Free labels go
 * through two hashes built from a separate list of spellings: first as written, then with case
 * ignored. Distances have an entry of their own, because a bare "m" is recognised only there. The
 * lists and hashes are function-local statics, built on first use and then shared by reference.
 */
#include "UnitCatalog.h"

#include <QHash>

#include <array>

namespace brenlow {

namespace {

// The strings are literals, so a row owns nothing and the table can be checked at compile time.
struct UnitInfo {
    // Must equal the row's index, because info() reaches a row by position without searching.
    UnitKey unit;
    // The text that fromSerializedName matches. Changing it makes text that carries the old name
    // unrecognised.
    const char *name;
    const char *translationKey;
    // May hold characters outside ASCII, such as "°C" and "m/s²", so it is decoded as UTF-8,
    // unlike the name and the translation key.
    const char *fallback;
};

// One row per unit, in enumeration order (checked below).
constexpr std::array<UnitInfo, unitKeyCount> units = {{
    {UnitKey::uv, "uv", "units.generic.uv", "UV"},
    {UnitKey::ph, "ph", "units.generic.ph", "pH"},
    {UnitKey::co2, "co2", "units.gas.co2", "CO2"},
    {UnitKey::second, "second", "units.time.second", "s"},
    {UnitKey::millisecond, "millisecond", "units.time.millisecond", "ms"},
    {UnitKey::minute, "minute", "units.time.minute", "min"},
    {UnitKey::hour, "hour", "units.time.hour", "h"},
    {UnitKey::ppm, "ppm", "units.concentration.ppm", "ppm"},
    {UnitKey::millibar, "millibar", "units.pressure.millibar", "mBar"},
    {UnitKey::hectopascal, "hectopascal", "units.pressure.hectopascal", "hPa"},
    {UnitKey::celsius, "celsius", "units.temperature.celsius", "°C"},
    {UnitKey::fahrenheit, "fahrenheit", "units.temperature.fahrenheit", "°F"},
    {UnitKey::relativeHumidity, "relativeHumidity", "units.humidity.relative", "%RH"},
    {UnitKey::degree, "degree", "units.angle.degree", "°"},
    {UnitKey::kilometersPerHour, "kilometersPerHour", "units.speed.kilometersPerHour", "km/h"},
    {UnitKey::metersPerSecond, "metersPerSecond", "units.speed.metersPerSecond", "m/s"},
    {UnitKey::centimetersPerSecond, "centimetersPerSecond", "units.speed.centimetersPerSecond", "cm/s"},
    {UnitKey::inchesPerSecond, "inchesPerSecond", "units.speed.inchesPerSecond", "inch/s"},
    {UnitKey::percentTransmission, "percentTransmission", "units.percentage.transmission", "%T"},
    {UnitKey::percent, "percent", "units.percentage.percent", "%"},
    {UnitKey::luxShort, "luxShort", "units.light.luxShort", "lx"},
    {UnitKey::luxLong, "luxLong", "units.light.luxLong", "lux"},
    {UnitKey::decibel, "decibel", "units.sound.decibel", "dB"},
    {UnitKey::beatsPerMinute, "beatsPerMinute", "units.heart.beatsPerMinute", "bpm"},
    {UnitKey::volt, "volt", "units.electric.volt", "V"},
    {UnitKey::millivolt, "millivolt", "units.electric.millivolt", "mV"},
    {UnitKey::ampere, "ampere", "units.electric.ampere", "A"},
    {UnitKey::kilopascal, "kilopascal", "units.pressure.kilopascal", "kPa"},
    {UnitKey::meter, "meter", "units.distance.meter", "m"},
    {UnitKey::kilometer, "kilometer", "units.distance.kilometer", "km"},
    {UnitKey::nanometer, "nanometer", "units.distance.nanometer", "nm"},
    {UnitKey::centimeter, "centimeter", "units.distance.centimeter", "cm"},
    {UnitKey::inch, "inch", "units.distance.inch", "in"},
    {UnitKey::ntu, "ntu", "units.turbidity.ntu", "NTU"},
    {UnitKey::gForce, "gForce", "units.acceleration.gForce", "g"},
    {UnitKey::metersPerSecondSquared, "metersPerSecondSquared", "units.acceleration.metersPerSecondSquared", "m/s²"},
    {UnitKey::litersPerMinute, "litersPerMinute", "units.flow.litersPerMinute", "L/m"},
    {UnitKey::litersPerSecond, "litersPerSecond", "units.flow.litersPerSecond", "L/s"},
    {UnitKey::millitesla, "millitesla", "units.magnetism.millitesla", "mT"},
    {UnitKey::atmosphere, "atmosphere", "units.pressure.atmosphere", "atm"},
    {UnitKey::millimetersMercury, "millimetersMercury", "units.pressure.millimetersMercury", "mm Hg"},
    {UnitKey::nanoCoulomb, "nanoCoulomb", "units.charge.nanocoulomb", "nC"},
    {UnitKey::microSiemensPerCentimeter, "microSiemensPerCentimeter", "units.conductivity.microSiemensPerCentimeter", "µS/cm"},
    {UnitKey::milliSiemens, "milliSiemens", "units.conductivity.milliSiemens", "mS"},
    {UnitKey::milligramsPerLiter, "milligramsPerLiter", "units.concentration.milligramsPerLiter", "mg/L"},
    {UnitKey::hertz, "hertz", "units.frequency.hertz", "Hz"},
    {UnitKey::newton, "newton", "units.force.newton", "N"},
    {UnitKey::partsPerThousand, "partsPerThousand", "units.salinity.partsPerThousand", "ppt"},
    {UnitKey::milliwattsPerSquareMeter, "milliwattsPerSquareMeter", "units.radiation.milliwattsPerSquareMeter", "mW/m^2"},
}};

// Compares each row's unit with its index: with the rows of ph and co2 swapped, index 1 would hold
// the value 2 and the result would be false.
constexpr bool inEnumerationOrder()
{
    for (std::size_t i = 0; i < units.size(); ++i)
        if (static_cast<std::size_t>(units[i].unit) != i)
            return false;
    return true;
}
// Also stops the build when a row is missing: the array has unitKeyCount elements, so the last one
// would be filled with zeros, and its unit 0 would not match its index.
static_assert(inEnumerationOrder(), "unit table out of enumeration order");

// Does no range check: the unit must be one of the enumeration's values below unitKeyCount.
const UnitInfo &info(UnitKey unit) { return units[static_cast<std::size_t>(unit)]; }

// The lookups and the building of the folded map must both use this one function, or their keys
// would no longer meet. QString's toLower does not depend on the system locale.
QString normalised(const QString &label) { return label.trimmed().toLower(); }

// Two views of the same pairs, keyed by the trimmed label and by its lower-case form.
struct LegacyMaps {
    // Keeps case, which is all that separates "ms" (millisecond) from "mS" (milliSiemens).
    QHash<QString, UnitKey> exact;
    // Accepts other capitals, such as "KPA" for "kPa"; consulted only after the exact map has no
    // match.
    QHash<QString, UnitKey> folded;
};

// Built once, on first use. On a case collision of the folded map the first
// pair of the table is kept ("ms" stays millisecond); the exact map tells the
// two apart.
const LegacyMaps &legacyMaps()
{
    static const LegacyMaps maps = [] {
        LegacyMaps m;
        for (const auto &pair : UnitCatalog::legacyLabels()) {
            const QString label = QString::fromUtf8(pair.label);
            m.exact.insert(label.trimmed(), pair.unit);
            const QString folded = normalised(label);
            // QHash::insert would replace the earlier value: without this test "mS", later in the
            // table, would take "ms" from millisecond, and "MS" would read as milliSiemens.
            if (!m.folded.contains(folded))
                m.folded.insert(folded, pair.unit);
        }
        return m;
    }();
    return maps;
}

} // namespace

// Copied from the table, so the units come in enumeration order and a new row appears here by
// itself.
const QList<UnitKey> &UnitCatalog::all()
{
    static const QList<UnitKey> list = [] {
        QList<UnitKey> l;
        for (const auto &u : units)
            l.append(u.unit);
        return l;
    }();
    return list;
}

QString UnitCatalog::name(UnitKey unit) { return QString::fromLatin1(info(unit).name); }
QString UnitCatalog::translationKey(UnitKey unit) { return QString::fromLatin1(info(unit).translationKey); }
// Read as Latin-1, the two bytes of "°" would become two characters.
QString UnitCatalog::fallbackLabel(UnitKey unit) { return QString::fromUtf8(info(unit).fallback); }

// Compares whole names with case and spaces kept: "celsius" is found, "Celsius" and " celsius" are
// not. An unknown name gives nothing instead of a default unit.
std::optional<UnitKey> UnitCatalog::fromSerializedName(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (const auto &u : units)
        if (name == QLatin1String(u.name))
            return u.unit;
    return std::nullopt;
}

// A bare "m" or "meter" gives nothing here, since the list of pairs has neither;
// inferDistanceFromLegacyLabel handles them.
std::optional<UnitKey> UnitCatalog::inferFromLegacyLabel(const QString &label)
{
    if (label.isEmpty())
        return std::nullopt;
    const LegacyMaps &maps = legacyMaps();
    // The exact map has to be asked first: " mS " is trimmed to "mS" and gives milliSiemens,
    // whereas the folded map would answer millisecond.
    if (auto it = maps.exact.constFind(label.trimmed()); it != maps.exact.constEnd())
        return *it;
    // Reached by labels whose capitals differ from the listed ones: "MS" folds to "ms" and gives
    // millisecond.
    if (auto it = maps.folded.constFind(normalised(label)); it != maps.folded.constEnd())
        return *it;
    return std::nullopt;
}

// For callers that know the label measures a distance. It adds the metre spellings and leaves the
// rest to the general lookup, so a label such as "s" still gives second: the result is not limited
// to distances.
std::optional<UnitKey> UnitCatalog::inferDistanceFromLegacyLabel(const QString &label)
{
    if (label.isEmpty())
        return std::nullopt;
    const QString folded = normalised(label);
    // Compared after folding, so "M" and " Meters " give meter as well.
    if (folded == QLatin1String("m") || folded == QLatin1String("meter") || folded == QLatin1String("meters"))
        return UnitKey::meter;
    return inferFromLegacyLabel(label);
}

// Several spellings may lead to one unit, so this list cannot be used to find the one label of a
// unit; fallbackLabel does that.
const QList<UnitCatalog::LegacyLabel> &UnitCatalog::legacyLabels()
{
    // Order matters where two labels differ only in case and name different units: the earlier one
    // owns the folded form, so "ms" has to stay ahead of "mS". Some entries look alike but differ
    // in script: the second "Н" is the Cyrillic letter, which folding case does not turn into the
    // Latin "N".
    static const QList<LegacyLabel> pairs = {
        {"UV", UnitKey::uv},
        {"UVI", UnitKey::uv},
        {"pH", UnitKey::ph},
        {"CO2", UnitKey::co2},
        {"s", UnitKey::second},
        {"sec", UnitKey::second},
        {"ms", UnitKey::millisecond},
        {"msec", UnitKey::millisecond},
        {"min", UnitKey::minute},
        {"minute", UnitKey::minute},
        {"h", UnitKey::hour},
        {"hour", UnitKey::hour},
        {"ppm", UnitKey::ppm},
        {"mBar", UnitKey::millibar},
        {"mB", UnitKey::millibar},
        {"hPa", UnitKey::hectopascal},
        {"°C", UnitKey::celsius},
        {"°F", UnitKey::fahrenheit},
        {"%RH", UnitKey::relativeHumidity},
        {"°", UnitKey::degree},
        {"km/h", UnitKey::kilometersPerHour},
        {"m/s", UnitKey::metersPerSecond},
        {"cm/s", UnitKey::centimetersPerSecond},
        {"inch/s", UnitKey::inchesPerSecond},
        {"in/s", UnitKey::inchesPerSecond},
        {"%T", UnitKey::percentTransmission},
        {"%", UnitKey::percent},
        {"lx", UnitKey::luxShort},
        {"lux", UnitKey::luxLong},
        {"dB", UnitKey::decibel},
        {"db", UnitKey::decibel},
        {"bpm", UnitKey::beatsPerMinute},
        {"V", UnitKey::volt},
        {"mV", UnitKey::millivolt},
        {"A", UnitKey::ampere},
        {"kPa", UnitKey::kilopascal},
        {"km", UnitKey::kilometer},
        {"kilometer", UnitKey::kilometer},
        {"kilometers", UnitKey::kilometer},
        {"nm", UnitKey::nanometer},
        {"nanometer", UnitKey::nanometer},
        {"nanometers", UnitKey::nanometer},
        {"cm", UnitKey::centimeter},
        {"in", UnitKey::inch},
        {"In", UnitKey::inch},
        {"inch", UnitKey::inch},
        {"inches", UnitKey::inch},
        {"NTU", UnitKey::ntu},
        {"g", UnitKey::gForce},
        {"m/s²", UnitKey::metersPerSecondSquared},
        {"m/s^2", UnitKey::metersPerSecondSquared},
        {"м/с²", UnitKey::metersPerSecondSquared},
        {"м/с^2", UnitKey::metersPerSecondSquared},
        {"L/m", UnitKey::litersPerMinute},
        {"mT", UnitKey::millitesla},
        {"atm", UnitKey::atmosphere},
        {"mm Hg", UnitKey::millimetersMercury},
        {"nC", UnitKey::nanoCoulomb},
        {"µS/cm", UnitKey::microSiemensPerCentimeter},
        {"mS", UnitKey::milliSiemens},
        {"mg/L", UnitKey::milligramsPerLiter},
        {"Hz", UnitKey::hertz},
        {"N", UnitKey::newton},
        {"Н", UnitKey::newton},
        {"L/s", UnitKey::litersPerSecond},
        {"ppt", UnitKey::partsPerThousand},
        {"mW/m^2", UnitKey::milliwattsPerSquareMeter},
    };
    return pairs;
}

} // namespace brenlow
