#include "UnitCascade.h"

#include "DeviceController.h"
#include "UnitConversion.h"
#include "UnitLabelRefresh.h"

#include "core/Registry.h"
#include "device/hooks/ControlHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/hooks/SensingHooks.h"
#include "settings/LandingController.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitLabelResolver.h"

#include <memory>

namespace brenlow {

namespace {

bool isTemperature(qint64 id) { return id == 30 || id == 12 || id == 18 || id == 13 || id == 19 || id == 51; }

// Steps that follow the device's own relabelling, once the new flag is stored:
// the sensing pages and the control rules, the device's sample rows, then the
// data-logging records; the rows are announced before the data-logging views
// redraw.
void cascade(const UnitConversion &c)
{
    if (auto *sensing = SensingHooks::find())
        sensing->convertUnits(c);
    if (auto *control = ControlHooks::find(); control && !c.unchanged)
        control->convertUnits(c);

    auto *device = Registry::find<DeviceController>();
    if (device) {
        for (auto &row : device->onlineDataRef()) {
            row.data.edit([&](SensorData &value) {
                const qint64 id = value.ID.value_or(0);
                // The unit key moves with the value, so that later label
                // refreshes keep showing the unit the value is in.
                if (c.converts(id)) {
                    const bool alreadyThere = value.unitKey ? *value.unitKey == c.key : value.unit == c.label;
                    if (value.value && !(c.unchanged && alreadyThere))
                        value.value = Helpers::roundTo2(c.convert(*value.value));
                    value.unitKey = c.key;
                    value.unit = c.label;
                } else if (c.relabelOnly(id)) {
                    value.unitKey = c.relabelKey;
                    value.unit = c.relabelLabel;
                }
            });
        }
    }

    auto *dataLogging = DataLoggingHooks::find();
    if (dataLogging)
        dataLogging->convertUnits(c);
    if (device)
        emit device->onlineDataChanged();
    if (dataLogging)
        dataLogging->unitsConverted();
}

} // namespace

void installUnitCascade(LandingController &landing)
{
    // The flag before the change, recorded by the device step that runs first.
    auto previousCelsius = std::make_shared<bool>(landing.temperatureUnitIsC());
    auto previousCm = std::make_shared<bool>(landing.distanceIsCm());
    LandingController *settings = &landing;

    landing.setTemperatureUnitHooks(LandingController::UnitChangeHooks{
        [previousCelsius, settings](bool celsius) {
            *previousCelsius = settings->temperatureUnitIsC();
            if (auto *device = Registry::find<DeviceController>())
                device->changeSensorsDataTempUnitBySettings(celsius);
        },
        [previousCelsius](bool celsius) {
            UnitConversion c;
            c.quantity = UnitConversion::Quantity::temperature;
            c.toBaseUnit = celsius;
            c.converts = isTemperature;
            c.convert = celsius ? [](double v) { return (v - 32) * 5 / 9; } : [](double v) { return v * 9 / 5 + 32; };
            c.key = Helpers::getUnitTemperatureKeyBySettings();
            c.label = UnitLabelResolver::label(c.key);
            c.unchanged = *previousCelsius == celsius;
            c.barSensor = isTemperature;
            c.ruleSensor = isTemperature;
            cascade(c);
        }});

    landing.setDistanceUnitHooks(LandingController::UnitChangeHooks{
        [previousCm, settings](bool centimetres) {
            *previousCm = settings->distanceIsCm();
            if (auto *device = Registry::find<DeviceController>())
                device->changeSensorsDataDistanceUnitBySettings(centimetres);
        },
        [previousCm](bool centimetres) {
            UnitConversion c;
            c.quantity = UnitConversion::Quantity::distance;
            c.toBaseUnit = centimetres;
            c.converts = [](qint64 id) { return id == 84; };
            c.convert = centimetres ? [](double v) { return v * 2.54; } : [](double v) { return v / 2.54; };
            c.key = Helpers::getUnitDistanceKeyBySettings();
            c.label = UnitLabelResolver::label(c.key);
            c.relabelOnly = [](qint64 id) { return id == 85; };
            c.relabelKey = Helpers::getUnitSpeedKeyBySettings();
            c.relabelLabel = UnitLabelResolver::label(c.relabelKey);
            c.unchanged = *previousCm == centimetres;
            c.roundBoundsFirst = true;
            c.barSensor = [](qint64 id) { return id == 84; };
            c.ruleSensor = [](qint64 id) { return id == 84; };
            cascade(c);
        }});

    // The texts of the new language are in place when the setting announces it:
    // the held labels take them.
    QObject::connect(&landing, &LandingController::languageChanged, &landing,
                     [] { Helpers::refreshLocalizedUnitCaches(); });
}

} // namespace brenlow
