// Saving and opening a large experiment: 100,000 rows of 8 sensors with every
// series and a few annotations, through the whole-file writer and reader of a
// complete application core. The goal is at most one second for each on a
// desktop machine of today, Release build.

#include "BenchSupport.h"

#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"

#include <benchmark/benchmark.h>

using namespace brenlow;

namespace {

constexpr int kRows = 100000;
const QList<qint64> kSensors{30, 51, 54, 21, 33, 82, 83, 84};

struct Core : bench::ExperimentCore {
    Core() : ExperimentCore(kRows, kSensors, QStringLiteral("06"), 0.125, false)
    {
        dataLogging->setDefaultLoggingDataArray();
        dataLogging->setDefaultActiveLoggingData();
        dataLogging->addMarkAnnotations(CropData(10, 0.01, 0.01, 21, "°C", 0, 30));
        dataLogging->addRegressionList(Regression{1700000000000, 30, 1, 2, 0, 1, 2, 2, 3, 4, "y = 1x + 2"});
    }
};

Core &core()
{
    static Core c;
    return c;
}

void BM_SaveExperiment(benchmark::State &state)
{
    Core &c = core();
    ExperimentFile file(*c.device, *c.dataLogging);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray utf8 = file.text()->toUtf8();
        bytes = utf8.size();
        benchmark::DoNotOptimize(utf8.constData());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_OpenExperiment(benchmark::State &state)
{
    Core &c = core();
    ExperimentFile file(*c.device, *c.dataLogging);
    const QByteArray utf8 = file.text()->toUtf8();
    for (auto _ : state) {
        const auto result = file.open(utf8);
        if (!result.ok)
            state.SkipWithError(qPrintable(result.message));
    }
    state.counters["rows"] = double(c.device->onlineData().size());
}

} // namespace

BENCHMARK(BM_SaveExperiment)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenExperiment)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
