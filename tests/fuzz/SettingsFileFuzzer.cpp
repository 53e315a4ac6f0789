// Reads arbitrary bytes as the settings file (read at every start) and as the
// units part of a file: neither reader may crash, and a refused units part
// leaves the units as they were.

#include "FuzzCore.h"

#include "core/JsonRead.h"
#include "settings/FormatError.h"
#include "settings/LandingController.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::FuzzCore core;
    static LandingController &landing = LandingController::to();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    (void)SettingsFile::language(bytes);

    const auto units = JsonRead::parse(bytes);
    if (units.is_discarded())
        return 0;
    const bool celsius = landing.temperatureUnitIsC();
    const bool centimetres = landing.distanceIsCm();
    try {
        (void)landing.getDataFromFile(units);
    } catch (const FormatError &) {
        if (landing.temperatureUnitIsC() != celsius || landing.distanceIsCm() != centimetres)
            std::abort();
    }
    landing.setTemperatureUnitIsC(true);
    landing.setDistanceIsCm(true);
    core.settle();
    return 0;
}
