#include "UnitCascade.h"

#include "DeviceController.h"
#include "UnitLabelRefresh.h"

#include "control/ControlController.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "sensing/SensingController.h"
#include "protocol/SensorTables.h"
#include "settings/LandingController.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitLabelResolver.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcUnits, "brenlow.units")

namespace brenlow {

namespace {

bool isTemperature(qint64 id) { return id == 30 || id == 12 || id == 18 || id == 13 || id == 19 || id == 51; }

struct Conversion {
    // Ids whose values are converted, and the label they take.
    std::function<bool(qint64)> converts;
    std::function<double(double)> convert;
    UnitKey key = UnitKey::celsius;
    QString label;
    // Ids that only take a label (speed follows the distance unit by label only).
    std::function<bool(qint64)> relabelOnly = [](qint64) { return false; };
    UnitKey relabelKey = UnitKey::inchesPerSecond;
    QString relabelLabel;
    // A forced run whose flag did not change: only what still shows another
    // label is converted, so nothing is converted twice.
    bool unchanged = false;
    // Control-rule bounds: distance rounds to 2 decimals before truncating.
    bool roundBoundsFirst = false;
    std::function<bool(qint64)> barSensor;
    std::function<bool(qint64)> ruleSensor;
};

void convertRuleBound(std::optional<QString> &bound, const Conversion &c, qint64 sensor)
{
    if (!bound || bound->isEmpty())
        return;
    bool ok = false;
    const double v = bound->toDouble(&ok);
    if (!ok) {
        qCWarning(lcUnits) << "control bound" << *bound << "of sensor" << sensor << "is not a number, left as it is";
        return;
    }
    double converted = c.convert(v);
    if (c.roundBoundsFirst)
        converted = Helpers::roundTo2(converted);
    *bound = QString::number(Helpers::truncToInt(converted));
}

// Steps that follow the device's own relabelling, once the new flag is stored.
void cascade(const Conversion &c, const std::function<void()> &sensingRanges)
{
    if (auto *sensing = Registry::find<SensingController>()) {
        if (!SensingController::to().sensingDataInitialized)
            sensing->initData();
        sensingRanges();
        if (!c.unchanged && c.barSensor(sensing->data().barChart.id)) {
            QList<double> values = sensing->data().barChart.values;
            for (double &v : values)
                v = Helpers::roundTo2(c.convert(v));
            sensing->setBarChartValues(values);
        }
    }

    if (auto *control = Registry::find<ControlController>(); control && !c.unchanged) {
        for (auto &row : control->ifItemsRef()) {
            if (!row.chosenSensor || !c.ruleSensor(*row.chosenSensor) || !row.valueA || row.valueA->isEmpty())
                continue;
            convertRuleBound(row.valueA, c, *row.chosenSensor);
            convertRuleBound(row.valueB, c, *row.chosenSensor);
        }
        control->refreshIfItems();
    }

    auto *device = Registry::find<DeviceController>();
    if (device) {
        for (auto &row : device->onlineDataRef()) {
            for (auto &value : row.data) {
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
            }
        }
    }

    auto *dataLogging = Registry::find<DataLoggingController>();
    if (dataLogging) {
        for (auto &series : dataLogging->loggingDataRef()) {
            if (c.converts(series.id))
                series.unit = c.label;
            else if (c.relabelOnly(series.id))
                series.unit = c.relabelLabel;
        }
        // Markers and notes sit on sample values: they are converted exactly
        // when the values are (speed values keep their numbers, so do their marks).
        const qint64 active = dataLogging->getActiveLoggingData().id;
        if (c.converts(active)) {
            for (auto &marker : dataLogging->markAnnotationsRef()) {
                if (!(c.unchanged && marker.unit == c.label))
                    marker.y = Helpers::roundTo2(c.convert(marker.y));
                marker.unit = c.label;
            }
        } else if (c.relabelOnly(active)) {
            for (auto &marker : dataLogging->markAnnotationsRef())
                marker.unit = c.relabelLabel;
        }
        if (!c.unchanged) {
            for (auto *notes : {&dataLogging->noteAnnotationsRef(), &dataLogging->barNoteAnnotationsRef()})
                for (auto &note : *notes)
                    if (c.converts(note.lineId))
                        note.y = Helpers::roundTo2(c.convert(note.y));
        }
    }

    if (device)
        emit device->onlineDataChanged();
    if (dataLogging) {
        dataLogging->refreshLoggingData();
        dataLogging->refreshAnnotations();
    }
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
            Conversion c;
            c.converts = isTemperature;
            c.convert = celsius ? [](double v) { return (v - 32) * 5 / 9; } : [](double v) { return v * 9 / 5 + 32; };
            c.key = Helpers::getUnitTemperatureKeyBySettings();
            c.label = UnitLabelResolver::label(c.key);
            c.unchanged = *previousCelsius == celsius;
            c.barSensor = isTemperature;
            c.ruleSensor = isTemperature;
            cascade(c, [] {
                auto &sensing = SensingController::to();
                for (qint64 id : {51, 30})
                    sensing.setAllRanges(id, Helpers::getDefaultHardwareMinBySensorId(id),
                                         Helpers::getDefaultHardwareMaxBySensorId(id));
            });
        }});

    landing.setDistanceUnitHooks(LandingController::UnitChangeHooks{
        [previousCm, settings](bool centimetres) {
            *previousCm = settings->distanceIsCm();
            if (auto *device = Registry::find<DeviceController>())
                device->changeSensorsDataDistanceUnitBySettings(centimetres);
        },
        [previousCm](bool centimetres) {
            Conversion c;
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
            cascade(c, [centimetres] {
                SensingController::to().setAllRanges(84, 0, centimetres ? 450 : 166);
            });
        }});

    // The texts of the new language are in place when the setting announces it:
    // the held labels take them.
    QObject::connect(&landing, &LandingController::languageChanged, &landing,
                     [] { Helpers::refreshLocalizedUnitCaches(); });
}

} // namespace brenlow
