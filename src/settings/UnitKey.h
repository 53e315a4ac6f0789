#pragma once

namespace brenlow {

// Every measurement unit the application shows. Files store a unit by its name
// (UnitCatalog::name), so the names are part of the file format; the order is
// the order of UnitCatalog::all().
enum class UnitKey {
    uv,
    ph,
    co2,
    second,
    millisecond,
    minute,
    hour,
    ppm,
    millibar,
    hectopascal,
    celsius,
    fahrenheit,
    relativeHumidity,
    degree,
    kilometersPerHour,
    metersPerSecond,
    centimetersPerSecond,
    inchesPerSecond,
    percentTransmission,
    percent,
    luxShort,
    luxLong,
    decibel,
    beatsPerMinute,
    volt,
    millivolt,
    ampere,
    kilopascal,
    meter,
    kilometer,
    nanometer,
    centimeter,
    inch,
    ntu,
    gForce,
    metersPerSecondSquared,
    litersPerMinute,
    litersPerSecond,
    millitesla,
    atmosphere,
    millimetersMercury,
    nanoCoulomb,
    microSiemensPerCentimeter,
    milliSiemens,
    milligramsPerLiter,
    hertz,
    newton,
    partsPerThousand,
    milliwattsPerSquareMeter,
};

inline constexpr int unitKeyCount = 49;

} // namespace brenlow
