// The spreadsheet export of a large experiment: 100,000 rows of 8 sensors,
// headed, timed and rounded from a complete application core and written as
// an .xlsx file. The goal is at most two seconds on a desktop machine of
// today, Release build.

#include "BriefRun.h"
#include "BenchSupport.h"

#include "datalogging/export/ExperimentWorkbook.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace brenlow;

namespace {

constexpr int kRows = 100000;
const QList<qint64> kSensors{30, 51, 54, 21, 33, 82, 83, 84};

struct Core : bench::ExperimentCore {
    Core() : ExperimentCore(kRows, kSensors, QStringLiteral("06"), 0.1234567, true) {}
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
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.message));
            break;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["rows"] = double(kRows);
}

} // namespace

BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(bench::briefInTests);
BENCHMARK_MAIN();
