/*
 * Brings names and unit labels already held in memory into line with the current language and unit
 * settings, without touching the readings. The string table's time units come first, then the
 * device's sensor catalogues, then the sample rows, and last the data-logging series. Rows are
 * rebuilt rather than edited: label entries are worked out once, shared by the rows that shared
 * them before, and paired again with each row's own values. Change signals go out only after the
 * data they announce has been replaced.
 */
#include "UnitLabelRefresh.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "device/DeviceSensorTables.h"
#include "device/hooks/DataLoggingHooks.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "protocol/Strings.h"
#include "settings/UnitLabelResolver.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace brenlow::Helpers {

namespace {
// A merged instance (above 10000) carries its instance number after the name.
QString columnName(qint64 id)
{
    // The limit itself counts as a plain id: 10000 takes the sensor's own name, 10001 the merged
    // form.
    return id <= 10000 ? Sensors::getSensorDisplayName(id) : DeviceController::idCoefficient_getDisplayName(id);
}
} // namespace

void refreshLocalizedTimeUnitStrings()
{
    if (Strings::isEmpty())
        return;
    Strings::setText(QStringLiteral("sec"), UnitLabelResolver::label(UnitKey::second));
    Strings::setText(QStringLiteral("mSec"), UnitLabelResolver::label(UnitKey::millisecond));
    Strings::setText(QStringLiteral("minute"), UnitLabelResolver::label(UnitKey::minute));
    Strings::setText(QStringLiteral("hour"), UnitLabelResolver::label(UnitKey::hour));
}

void refreshLocalizedUnitCaches()
{
    // Done ahead of the device lookup, so the time units follow the language even when no device
    // controller is registered.
    refreshLocalizedTimeUnitStrings();
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return;
    auto relabelCatalogue = [](QList<SensorData> &catalogue) {
        for (auto &entry : catalogue) {
            // An entry without an ID keeps its name but still has its unit labels refreshed; the
            // sample readings below are skipped altogether in that case.
            if (entry.ID)
                entry.name = Sensors::getSensorDisplayName(*entry.ID);
            entry.refreshLocalizedUnitLabels();
        }
    };
    relabelCatalogue(device->sensorsDataRef());
    if (QList<SensorData> *kept = device->keptSensorsDataRef())
        relabelCatalogue(*kept);
    emit device->sensorsDataChanged();

    // The readings of one column are alike but for their values: each distinct
    // reading is relabelled once and its labels shared by the others.
    struct Relabelled {
        SensorData before;
        SensorData after;
    };
    std::vector<Relabelled> seen;
    auto relabel = [&](SensorData &value) {
        if (!value.ID)
            return;
        const std::optional<double> reading = value.value;
        // The number is taken out before the comparison, so 21.5 and 22.0 from one column match
        // the same stored entry. Both halves of that entry are therefore stored without a value,
        // and the reading is put back at the end.
        value.value.reset();
        const auto it = std::find_if(seen.begin(), seen.end(), [&](const Relabelled &r) { return r.before == value; });
        if (it != seen.end()) {
            value = it->after;
        } else {
            SensorData before = value;
            value.name = columnName(*value.ID);
            value.refreshLocalizedUnitLabels();
            seen.push_back({std::move(before), value});
        }
        value.value = reading;
    };
    // Rows that share their entries are relabelled once (by where their first
    // entry lives: rows not yet done keep theirs alive) and go on sharing.
    QHash<const SensorData *, std::shared_ptr<const QList<SensorData>>> relabelled;
    for (auto &row : device->onlineDataRef()) {
        if (row.data.isEmpty())
            continue;
        const SensorData *shared = &row.data.column(0);
        auto done = relabelled.constFind(shared);
        // A list built for 3 columns cannot serve a row of 5 that begins at the same entry, so a
        // longer one is built and takes its place. Shorter rows simply use its first entries.
        if (done == relabelled.constEnd() || (*done)->size() < row.data.size()) {
            auto entries = std::make_shared<QList<SensorData>>();
            for (qsizetype k = 0; k < row.data.size(); ++k) {
                SensorData entry = row.data.column(k);
                relabel(entry);
                entries->append(std::move(entry));
            }
            done = relabelled.insert(shared, std::move(entries));
        }
        SampleReadings readings;
        readings.reserve(row.data.size());
        // The value must come from this row: the shared entries still hold the numbers of the row
        // they were built from.
        for (qsizetype k = 0; k < row.data.size(); ++k)
            readings.appendValue(*done, row.data.value(k));
        row.data = std::move(readings);
    }
    emit device->onlineDataChanged();

    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->relabelSeries();
}

QString columnDisplayName(qint64 id) { return columnName(id); }

} // namespace brenlow::Helpers
