/*
 * Answers questions about sensors by id, and builds the sampling rates and the sensor mask for a
 * recording. Index and full entry come from the device's own list, precision and unit from that of
 * the experiment on screen. Nothing is cached: the controller is looked up through Registry at
 * each call, and its absence gives a fallback value.
 */
#include "DeviceSensorTables.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"

namespace brenlow::Helpers {

namespace {
const SensorData *deviceEntry(qint64 id)
{
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return nullptr;
    for (const auto &entry : device->sensorsData())
        if (entry.ID == id)
            return &entry;
    return nullptr;
}

// The entry in the catalogue of the experiment on screen, which stays that
// experiment's while placeholder sensors stand in for a device.
const SensorData *experimentEntry(qint64 id)
{
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return nullptr;
    for (const auto &entry : device->onlineSensorsData())
        if (entry.ID == id)
            return &entry;
    return nullptr;
}
} // namespace

int getSensorIndex(qint64 id)
{
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return -1;
    const auto &list = device->sensorsData();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].ID == id)
            return i;
    return -1;
}

SensorData getSensorDataSensing(qint64 id)
{
    const SensorData *entry = deviceEntry(id);
    return entry ? *entry : Sensors::getSensorData(id);
}

qint64 getPrecisionNumBySensorId(qint64 id)
{
    const SensorData *entry = experimentEntry(id);
    // Zero stands alike for no controller, an unknown id and an entry without a precision.
    return entry ? entry->precision.value_or(0) : 0;
}

QString getSensorUnitBySensorId(qint64 id)
{
    const SensorData *entry = experimentEntry(id);
    return entry ? entry->unit.value_or(QString()) : QString();
}

QString getSensorUnitBySensorId_coefficient(qint64 id)
{
    // Ids above 10000 are turned into the real sensor's id first; 10000 itself is looked up
    // unchanged.
    return getSensorUnitBySensorId(id > 10000 ? DeviceController::idCoefficient_getRealId(id) : id);
}

QList<Rate> getRateList()
{
    struct Row {
        const char *code;
        const char *key;
        double value;
    };
    // The value is the seconds between two samples, so 10_Sec, ten samples a second, is 0.1.
    static const Row rows[] = {{"00", "Manual", 0},       {"01", "1_Min", 60},     {"02", "1_Sec", 1},
                               {"03", "10_Sec", 0.1},     {"04", "25_Sec", 0.04},  {"05", "100_Sec", 0.01}};
    bool manual = false;
    if (auto *device = Registry::find<DeviceController>(); device && device->onlineSensorsId().size() == 1) {
        const qint64 only = device->onlineSensorsId().first();
        // A lone sensor 21 yields six rates, Manual first; 21 together with 30 yields only the
        // five timed ones.
        manual = only == 21 || only == 30 || only == 51 || only == 54 || only == 84;
    }
    QList<Rate> rates;
    for (const auto &row : rows) {
        if (QLatin1String(row.code) == QLatin1String("00") && !manual)
            continue;
        rates.append(Rate{row.value, translate(QString::fromLatin1(row.key)), QString::fromLatin1(row.code)});
    }
    return rates;
}

QStringList getRateStrList()
{
    QStringList labels;
    for (const auto &rate : getRateList())
        labels.append(translate(rate.str));
    return labels;
}

QString getSensValueBySensorsID(const QList<qint64> &ids)
{
    quint64 mask = 0;
    if (auto *device = Registry::find<DeviceController>()) {
        const auto &sensors = device->sensorsId();
        // Bits follow the order of sensorsId(), not that of sensorsData(). Stopping at 32 keeps
        // the text at 8 digits, since padding never shortens a longer number. Sensors 5, 9, 12
        // with ids 5 and 12 set bits 0 and 2: 00000005.
        for (qsizetype i = 0; i < sensors.size() && i < 32; ++i)
            if (ids.contains(sensors[i]))
                mask |= quint64(1) << i;
    }
    return QString::number(mask, 16).rightJustified(8, QLatin1Char('0'));
}

} // namespace brenlow::Helpers
