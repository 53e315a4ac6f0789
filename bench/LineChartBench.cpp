// The line chart under load, offscreen at 1400 × 760.
//
// BM_LineChartAppendRepaint/N: an experiment of N samples of four sensors on
// the shown chart; each iteration appends one sample (through the device
// store, as a reply does) and repaints the chart. The goal is at most 16 ms a
// repaint at 1,000,000 samples.
//
// BM_LiveRecordingBusy: a run at 100 samples a second: a 0x84 reply every
// 10 ms through the reply parser into the shown data-logging page, for five
// seconds of wall time. The counter busy_fraction is the UI thread's CPU time
// over the wall time; the goal is under 0.3.

#include "BenchSupport.h"

#include "core/ManualScheduler.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/SplineChart.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <qcustomplot.h>

#include <cmath>
#include <ctime>

using namespace brenlow;

namespace {

const QList<qint64> kSensors = {54, 21, 30, 84};

Rate rate05()
{
    Rate r;
    r.value = 0.01;
    r.str = QStringLiteral("10 ms");
    r.code = QStringLiteral("05");
    return r;
}

SensorData reading(qint64 id, double value)
{
    SensorData s;
    s.ID = id;
    s.value = value;
    return s;
}

OnlineData sample(qint64 n)
{
    OnlineData row;
    row.sampleNumber = n;
    for (qint64 id : kSensors)
        row.data.append(reading(id, 20 + 10 * std::sin(n / 500.0 + id) + (n * 7919 % 13) * 0.2));
    return row;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A connected device recording kSensors every 0.5 s.
void connectSensors(DeviceController &device)
{
    device.setDevice(QStringLiteral("bench"), QStringLiteral("usb"), QStringLiteral("USB"));
    device.setSensorsId(kSensors);
    for (qint64 id : kSensors)
        device.appendSensorData(Sensors::getSensorData(id));
    device.setOnlineSensorsIdList(kSensors);
    device.setOnlineRate(rate05());
}

void BM_LineChartAppendRepaint(benchmark::State &state)
{
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device);
    dataLogging.initLoggingData();
    dataLogging.setDefaultActiveLoggingData();
    const qint64 n = state.range(0);
    auto &rows = device.onlineDataRef();
    rows.reserve(n + 100000);
    for (qint64 i = 0; i < n; ++i)
        rows.append(sample(i));
    // The automatic ranges as the recording left them.
    for (qint64 i = 0; i < std::min<qint64>(n, 4000); ++i)
        for (const auto &reading : rows[i].data)
            dataLogging.setLineItemById(reading, i);

    SplineChart chart;
    chart.resize(1400, 760);
    chart.show();
    // Settle: the first layout tells the plot's width, and the graphs are reduced for it.
    for (int i = 0; i < 3; ++i) {
        chart.buildNow();
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    const int fillsBefore = chart.graphFills();
    qint64 next = n;
    int replots = 0;
    QObject::connect(chart.plot(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    QElapsedTimer split;
    qint64 appendNs = 0, replotNs = 0;
    for (auto _ : state) {
        split.start();
        device.addOnlineData(sample(next++));
        QCoreApplication::processEvents(); // the coalesced build appends the sample
        appendNs += split.nsecsElapsed();
        split.start();
        chart.replotNow();
        replotNs += split.nsecsElapsed();
    }
    // Where the time goes: appending and building, and the repaint itself (ms an iteration).
    state.counters["append_ms"] = double(appendNs) / 1e6 / double(state.iterations());
    state.counters["replot_ms"] = double(replotNs) / 1e6 / double(state.iterations());
    state.counters["replots"] = double(replots) / double(state.iterations());
    state.counters["points"] = double(chart.activeGraphPoints());
    state.counters["refills"] = chart.graphFills() - fillsBefore;
}

// A 0x84 reply of the four sensors (two bytes each) for sample `number`.
QString sampleReply(int number)
{
    QString body = QStringLiteral("000f") + QString::number(number & 0xffff, 16).rightJustified(4, QLatin1Char('0'));
    for (int k = 0; k < 4; ++k)
        body += QString::number(300 + (number * (k + 3)) % 500, 16).rightJustified(4, QLatin1Char('0'));
    const int length = int(body.size() / 2) + 5;
    return *SenderParser::withChecksum(QStringLiteral("2e6984") + QString::number(length, 16).rightJustified(2, '0') +
                                       body);
}

void BM_LiveRecordingBusy(benchmark::State &state)
{
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    ManualScheduler &scheduler = bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &parser = Registry::get<ResponseParser>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device);
    device.setOnlineSamples(60000);
    dataLogging.initLoggingData();
    dataLogging.setDefaultActiveLoggingData();
    auto &rows = device.onlineDataRef();
    for (qint64 i = 0; i < state.range(0); ++i)
        rows.append(sample(i));

    DataLoggingPage page;
    page.resize(1400, 760);
    page.show();
    device.setMainMode(QStringLiteral("01"));
    QCoreApplication::processEvents();

    const int seconds = 5;
    for (auto _ : state) {
        int sent = 0;
        QElapsedTimer wall;
        QTimer feed;
        feed.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            // Replies due by now (a late tick catches up, as a burst from the port would).
            const qint64 due = wall.elapsed() / 10;
            while (sent < due && sent < seconds * 100) {
                parser.pushBuffer(sampleReply(int(state.range(0)) + sent));
                scheduler.advance(10);
                ++sent;
            }
            if (sent >= seconds * 100)
                QCoreApplication::exit();
        });
        const double cpu0 = threadCpuSeconds();
        wall.start();
        feed.start(10);
        QCoreApplication::exec();
        const double busy = (threadCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        state.counters["busy_fraction"] = busy;
        state.counters["samples"] = sent;
    }
    state.counters["rows"] = double(device.onlineData().size());
    device.setMainMode(QStringLiteral("00"));
}

} // namespace

BENCHMARK(BM_LineChartAppendRepaint)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveRecordingBusy)->Arg(0)->Arg(60000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
