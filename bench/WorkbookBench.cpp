// The spreadsheet export of a large experiment: 100,000 rows of 8 sensors,
// headed, timed and rounded from a complete application core and written as
// an .xlsx file. The goal is at most two seconds on a desktop machine of
// today, Release build.

#include "core/Registry.h"
#include "datalogging/export/ExperimentWorkbook.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "support/AppCore.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

using namespace brenlow;

namespace {

constexpr int kRows = 100000;
const QList<qint64> kSensors{30, 51, 54, 21, 33, 82, 83, 84};

struct NullLink : DeviceLink {
    bool writeValue(const QString &, bool) override { return true; }
};

struct Core {
    Core()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
        test::loadStringTable();
        test::registerCore(&link, &link);
        device = &Registry::get<DeviceController>();
        device->setDevice("usb", "usb", "USB");
        device->setSensorsId(kSensors);
        for (qint64 id : kSensors)
            device->appendSensorData(Sensors::getSensorData(id));
        device->setOnlineSensorsIdList(kSensors);
        device->setOnlineRate(CommonFunctions::getRate("06"));
        QList<OnlineData> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (qsizetype k = 0; k < kSensors.size(); ++k) {
                SensorData entry = device->sensorsData()[k];
                entry.value = 20.0 + k + (i % 1000) * 0.1234567;
                row.data.append(entry);
            }
            rows.append(std::move(row));
        }
        device->replaceOnlineDataList(rows);
    }
    Registry registry;
    NullLink link;
    DeviceController *device = nullptr;
};

Core &core()
{
    static Core c;
    return c;
}

void BM_ExportWorkbook(benchmark::State &state)
{
    core();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("experiment.xlsx"));
    for (auto _ : state) {
        const auto result = ExperimentWorkbook::write(ExperimentWorkbook::ofHeldExperiment(), path);
        if (!result.ok)
            state.SkipWithError(qPrintable(result.message));
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["rows"] = double(kRows);
}

} // namespace

BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
