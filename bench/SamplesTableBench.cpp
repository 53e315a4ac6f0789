// One live sample appended to the table of samples while it shows 100,000
// rows of 8 sensors: the device store takes the row, the table model inserts
// it, and the turn's pending work runs. The goal is at most 1 ms per sample.

#include "BriefRun.h"
#include "core/ManualScheduler.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "support/AppCore.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>

using namespace brenlow;

namespace {

constexpr int kRows = 100000;
// The order matters: row() pairs position k here with entry k of the device's sensor data.
const QList<qint64> kSensors{30, 51, 54, 21, 33, 82, 83, 84};

// Accepts each write and reports success without sending anything, so no device is needed.
struct NullLink : DeviceLink {
    bool writeValue(const QString &, bool) override { return true; }
};

// Copies the device's own sensor entries and replaces only their values, so the device must
// already hold an entry for each of kSensors.
OnlineData row(const DeviceController &device, qint64 number)
{
    OnlineData out;
    out.sampleNumber = number;
    for (qsizetype k = 0; k < kSensors.size(); ++k) {
        SensorData entry = device.sensorsData()[k];
        // Sample 100003 at k = 2 gives 20 + 2 + 3 * 0.125 = 22.375; the values repeat every 1000
        // samples.
        entry.value = 20.0 + k + (number % 1000) * 0.125;
        out.data.append(entry);
    }
    return out;
}

void BM_AppendOneSampleTo100kTable(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    test::loadStringTable();
    // Declared before the registry, so it is destroyed after it; the core is given pointers to it.
    NullLink link;
    Registry registry;
    ManualScheduler &scheduler = test::registerCore(&link, &link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    device.setDevice("usb", "usb", "USB");
    device.setSensorsId(kSensors);
    for (qint64 id : kSensors)
        device.appendSensorData(Sensors::getSensorData(id));
    device.setOnlineSensorsIdList(kSensors);
    device.setOnlineRate(CommonFunctions::getRate("05"));
    dataLogging.setDefaultLoggingDataArray();
    dataLogging.setDefaultActiveLoggingData();
    dataLogging.setActiveFunction(QStringLiteral("Table"));
    QList<OnlineData> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.append(row(device, i));
    device.replaceOnlineDataList(rows);
    SamplesTableModel model;
    // Runs what the setup left pending, so that the first timed sample does not pay for it.
    scheduler.runDue();
    if (model.rowCount() != kRows) {
        state.SkipWithError("the table does not show the rows");
        return;
    }
    // Setup used numbers 0 to 99999. With one row added per iteration, next is also the expected
    // row count: 100003 after three.
    qint64 next = kRows;
    for (auto _ : state) {
        // Building the row is timed too, and the table keeps growing across iterations.
        device.addOnlineData(row(device, next++));
        scheduler.runDue();
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != next)
        state.SkipWithError("a sample was not inserted");
}
BENCHMARK(BM_AppendOneSampleTo100kTable)->Unit(benchmark::kMicrosecond)->Apply(bench::briefInTests);

} // namespace

BENCHMARK_MAIN();
