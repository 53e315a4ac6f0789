// Saving and opening a large experiment: 100,000 rows of 8 sensors with every
// series and a few annotations.
//
// BM_SaveExperiment: the timed region is the whole save to a file (the text
// built, written and committed), from a freshly recorded state: each iteration
// first records the rows outside the timed region as the reply path does (a
// catalogue entry per reading, the controllers told of every sample). The
// goal is at most 300 ms.
//
// BM_OpenExperimentFirst: each run is a fresh process (this executable with
// --open-once) showing the data-logging page with nothing open; its timed
// region is the open of the file and the page's rebuild up to its repaint (the
// fixed pause of the steps after an open runs on the manual scheduler and is
// not counted). The goal is at most 400 ms; cpu_ms is the UI thread's CPU time
// of the same region. The counter rss_above_empty_MB is
// the process' resident size after the open over its size before it, with
// the page shown both times (goal: at most 120 MB); peak_above_empty_MB is
// the same for the peak.
//
// --write-once <path> saves the benchmark's experiment to a file and ends, so
// that an open can be profiled on its own (--open-once <path>).

#include "BriefRun.h"
#include "BenchSupport.h"

#include "core/ManualScheduler.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/screens/ToolbarActions.h"
#include "device/DeviceController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <optional>

using namespace brenlow;

namespace {

constexpr int kRows = 100000;
const QList<qint64> kSensors{30, 51, 54, 21, 33, 82, 83, 84};

// A recording of kRows samples as the reply path leaves it: every reading a
// catalogue entry of its own with its value, every sample told to the controllers.
struct RecordedCore : bench::ExperimentCore {
    RecordedCore() : ExperimentCore(0, kSensors, QStringLiteral("06"), 0.125, true)
    {
        dataLogging->setDefaultLoggingDataArray();
        dataLogging->setDefaultActiveLoggingData();
        for (int i = 0; i < kRows; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (qsizetype k = 0; k < kSensors.size(); ++k) {
                SensorData entry = Sensors::getSensorData(kSensors[k]);
                entry.value = 20.0 + double(k) + (i % 1000) * 0.125;
                row.data.append(entry);
            }
            device->addOnlineData(row);
        }
        dataLogging->addMarkAnnotations(CropData(10, 0.01, 0.01, 21, "°C", 0, 30));
        dataLogging->addRegressionList(Regression{1700000000000, 30, 1, 2, 0, 1, 2, 2, 3, 4, "y = 1x + 2"});
    }
};

QString &experimentPath()
{
    static QTemporaryDir dir;
    static QString path = dir.filePath(QStringLiteral("experiment.json"));
    return path;
}

void BM_SaveExperiment(benchmark::State &state)
{
    std::optional<RecordedCore> core;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core.reset();
        core.emplace();
        state.ResumeTiming();
        const auto result = ExperimentFile(*core->device, *core->dataLogging).save(experimentPath());
        if (!result.ok) {
            // No timing call may follow an error.
            state.SkipWithError(qPrintable(result.message));
            break;
        }
        state.PauseTiming();
        bytes = QFileInfo(experimentPath()).size();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_OpenExperimentFirst(benchmark::State &state)
{
    if (!QFile::exists(experimentPath())) {
        RecordedCore core;
        ExperimentFile(*core.device, *core.dataLogging).save(experimentPath());
    }
    double rss = 0, peak = 0, cpu = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-once"), experimentPath()});
        child.waitForFinished(-1);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || fields.size() != 4) {
            state.SkipWithError("the opening process failed");
            break;
        }
        state.SetIterationTime(fields[0].toDouble() / 1000.0);
        cpu += fields[1].toDouble();
        rss = fields[2].toDouble();
        peak = fields[3].toDouble();
    }
    // On a loaded machine the wall time also holds the waits for a core.
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["rss_above_empty_MB"] = rss;
    state.counters["peak_above_empty_MB"] = peak;
}

// One open in this fresh process; prints "<ms> <CPU ms> <MB above empty> <peak MB above empty>".
int openOnce(const QString &path)
{
    bench::startApplication("experiment_file_bench");
    Registry registry;
    bench::NullLink link;
    ManualScheduler &scheduler = bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    DataLoggingPage page;
    page.resize(1400, 760);
    page.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    page.repaint();
    auto *chart = page.findChild<SplineChart *>();
    if (!chart)
        return 2;
    const double emptyRss = bench::residentMB();
    const double emptyPeak = bench::peakResidentMB();

    QElapsedTimer timer;
    const double cpu0 = bench::threadCpuSeconds() * 1e3;
    timer.start();
    if (!ExperimentFile(device, dataLogging).openFile(path).ok)
        return 3;
    auto steps = ToolbarActions::afterOpen();
    QCoreApplication::processEvents();
    scheduler.advance(1000); // the pause, on virtual time
    while (chart->isBlank() || chart->activeGraphPoints() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    page.repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %.1f %.1f\n", ms, bench::threadCpuSeconds() * 1e3 - cpu0, bench::residentMB() - emptyRss, bench::peakResidentMB() - emptyPeak);
    return device.onlineData().size() == kRows ? 0 : 4;
}

} // namespace

BENCHMARK(BM_SaveExperiment)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(bench::briefInTests);
BENCHMARK(BM_OpenExperimentFirst)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime()->Apply(bench::briefInTests);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--write-once") == 0) {
        bench::startApplication("experiment_file_bench");
        RecordedCore core;
        return ExperimentFile(*core.device, *core.dataLogging).save(QString::fromLocal8Bit(argv[2])).ok ? 0 : 1;
    }
    // QProcess and the file paths need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
