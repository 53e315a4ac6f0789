// The line chart under load, offscreen at 1400 × 760.
//
// BM_LineChartAppendRepaint/N: an experiment of N samples of four sensors on
// the shown chart; each iteration appends one sample (through the device
// store, as a reply does) and repaints the chart. The goal is at most 16 ms a
// repaint at 10,000, 100,000 and 1,000,000 samples.
//
// BM_LineChartFirstPicture/N: N samples of four sensors stored; the timed
// region creates the chart, shows it at 1400 × 760, builds its model and
// graphs and paints them until the picture on screen is the final one (built
// for the plot's laid-out width, with no rebuild asked for after it). The goal
// is at most 100 ms at 1,000,000 samples.
//
// BM_LineChartZoomStep/N: the shown chart of N samples of four sensors; each
// iteration is one zoom step of the time axis (in, in, out, out around the
// middle, as a wheel does) and the repaint that shows it. The goal is at most
// 16 ms at 1,000,000 samples.
//
// BM_LineChartWheelNotch/N: the same chart in its own top-level window; each
// iteration is one notch of the mouse wheel over the plot's centre (in, in,
// out, out), delivered through the window system as a mouse delivers it. The
// timed region runs from handing the event to the window system until the plot
// shows the final picture for the new span: the chart has built for the zoom,
// no build or repaint is pending (the chart's frame timer and the plot's
// queued replot included, waited for as the user waits for them), and the plot
// has been painted after its last replot. The goal is at most 16 ms at
// 1,000,000 samples. The counters: replots and paints of the plot a notch.
//
// The counter peak_rss_MB is the process' peak resident size after the case
// (the goal for 1,000,000 samples of four sensors is at most 400 MB).
//
// BM_LiveRecordingBusy/view: a run of all eleven sensors of the robotics
// device at 100 samples a second, on the data-logging page showing the line
// chart (view 0), the table (view 1) or the column chart (view 2). Outside the
// timed region, 60,000 samples are recorded through the same reply path with
// the page shown. The timed region is five seconds of wall time in which a
// 0x84 reply arrives every 10 ms through the reply parser; the counter
// busy_fraction is the UI thread's CPU time over the wall time; the goal is
// at most 0.2.

#include "BriefRun.h"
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
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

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

// A connected device recording kSensors every 0.5 s.
void connectSensors(DeviceController &device, const QList<qint64> &sensors = kSensors)
{
    device.setDevice(QStringLiteral("bench"), QStringLiteral("usb"), QStringLiteral("USB"));
    device.setSensorsId(sensors);
    for (qint64 id : sensors)
        device.appendSensorData(Sensors::getSensorData(id));
    device.setOnlineSensorsIdList(sensors);
    device.setOnlineRate(rate05());
}

// A recording of n samples of kSensors as a run leaves it (rows and automatic ranges).
void storeRows(DeviceController &device, DataLoggingController &dataLogging, qint64 n)
{
    dataLogging.initLoggingData();
    dataLogging.setDefaultActiveLoggingData();
    auto &rows = device.onlineDataRef();
    rows.reserve(n + 100000);
    for (qint64 i = 0; i < n; ++i)
        rows.append(sample(i));
    for (qint64 i = 0; i < std::min<qint64>(n, 4000); ++i)
        for (const auto &reading : rows[i].data)
            dataLogging.setLineItemById(reading, i);
}

// The shown chart, laid out and painted once.
void settle(SplineChart &chart)
{
    chart.resize(1400, 760);
    chart.show();
    // The first layout tells the plot's width, and the graphs are reduced for it.
    for (int i = 0; i < 3; ++i) {
        chart.buildNow();
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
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
    const qint64 n = state.range(0);
    storeRows(device, dataLogging, n);

    SplineChart chart;
    settle(chart);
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
    state.counters["peak_rss_MB"] = bench::peakResidentMB();
}

void BM_LineChartFirstPicture(benchmark::State &state)
{
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device);
    storeRows(device, dataLogging, state.range(0));
    for (auto _ : state) {
        auto chart = std::make_unique<SplineChart>();
        int builds = 0, pictures = 0, buildsPainted = -1;
        QObject::connect(chart.get(), &SplineChart::built, [&builds] { ++builds; });
        QObject::connect(chart->plot(), &QCustomPlot::afterReplot, [&] {
            ++pictures;
            buildsPainted = builds;
        });
        chart->resize(1400, 760);
        chart->show();
        // Until the plot has painted the chart as built for its laid-out size:
        // a picture after the last build, and a turn of the event loop after it
        // that asks for no other build (a chart reduced for a wrong width asks).
        for (;;) {
            QCoreApplication::processEvents();
            if (pictures == 0 || buildsPainted != builds || chart->activeGraphPoints() == 0)
                continue;
            QCoreApplication::processEvents();
            if (buildsPainted == builds)
                break;
        }
        state.PauseTiming();
        state.counters["points"] = double(chart->activeGraphPoints());
        chart.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = bench::peakResidentMB();
}

void BM_LineChartZoomStep(benchmark::State &state)
{
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device);
    storeRows(device, dataLogging, state.range(0));
    SplineChart chart;
    settle(chart);
    const int fillsBefore = chart.graphFills();
    // One wheel notch scales the span by 0.8; two notches in, two out.
    const double factors[] = {0.8, 0.64, 0.8, 1.0};
    int step = 0;
    for (auto _ : state) {
        const double factor = factors[step++ % 4];
        chart.zoomTimeAxis(factor, (1 - factor) / 2);
        QCoreApplication::processEvents(); // the coalesced build
        chart.replotNow();
    }
    state.counters["refills"] = double(chart.graphFills() - fillsBefore) / double(state.iterations());
    state.counters["points"] = double(chart.activeGraphPoints());
    state.counters["peak_rss_MB"] = bench::peakResidentMB();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_LineChartWheelNotch(benchmark::State &state)
{
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device);
    storeRows(device, dataLogging, state.range(0));
    SplineChart chart; // a top-level window of its own
    settle(chart);
    QCoreApplication::processEvents();
    QCustomPlot *plot = chart.plot();
    QWindow *window = chart.windowHandle();
    if (!window) {
        state.SkipWithError("the chart has no window");
        return;
    }

    PaintCounter painted;
    plot->installEventFilter(&painted);
    int builds = 0, replots = 0, paintsAtReplot = 0;
    bool replotSinceBuild = true;
    QObject::connect(&chart, &SplineChart::built, [&] {
        ++builds;
        replotSinceBuild = false;
    });
    QObject::connect(plot, &QCustomPlot::beforeReplot, [&] {
        ++replots;
        replotSinceBuild = true;
        paintsAtReplot = painted.paints;
    });

    const QPoint centre = plot->mapTo(&chart, plot->axisRect()->rect().center());
    const QPointF global = window->mapToGlobal(QPointF(centre));
    const int deltas[] = {120, 120, -120, -120};
    int step = 0;
    const int replots0 = replots, paints0 = painted.paints;
    for (auto _ : state) {
        const int buildsBefore = builds;
        QWindowSystemInterface::handleWheelEvent(window, QPointF(centre), global, QPoint(),
                                                 QPoint(0, deltas[step++ % 4]), Qt::NoModifier);
        QWindowSystemInterface::flushWindowSystemEvents();
        for (;;) {
            const bool settled = builds > buildsBefore && replotSinceBuild && painted.paints > paintsAtReplot
                                 && !chart.hasPendingPaint();
            if (settled)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    state.counters["replots"] = double(replots - replots0) / double(state.iterations());
    state.counters["paints"] = double(painted.paints - paints0) / double(state.iterations());
    state.counters["zoom"] = chart.zoomFactorX();
    state.counters["points"] = double(chart.activeGraphPoints());
    state.counters["peak_rss_MB"] = bench::peakResidentMB();
}

// The eleven sensors of the robotics device, two bytes a reading each.
const QList<qint64> kAllSensors = {30, 51, 54, 21, 33, 82, 83, 84, 85, 23, 24};

// A 0x84 reply of the eleven sensors for sample `number`.
QString sampleReply(int number)
{
    QString body = QStringLiteral("07ff") + QString::number(number & 0xffff, 16).rightJustified(4, QLatin1Char('0'));
    for (int k = 0; k < kAllSensors.size(); ++k)
        body += QString::number(300 + (number * (k + 3)) % 500, 16).rightJustified(4, QLatin1Char('0'));
    const int length = int(body.size() / 2) + 5;
    return *SenderParser::withChecksum(QStringLiteral("2e6984") + QString::number(length, 16).rightJustified(2, '0') +
                                       body);
}

void BM_LiveRecordingBusy(benchmark::State &state)
{
    constexpr int kPrefill = 60000;
    bench::startApplication("line_chart_bench");
    Registry registry;
    bench::NullLink link;
    ManualScheduler &scheduler = bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &parser = Registry::get<ResponseParser>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectSensors(device, kAllSensors);
    device.setOnlineSamples(kPrefill + 1000);
    dataLogging.initLoggingData();
    dataLogging.setDefaultActiveLoggingData();
    if (state.range(0) == 1)
        dataLogging.setActiveFunction(QStringLiteral("Table"));
    if (state.range(0) == 2)
        dataLogging.setActiveFunction(QStringLiteral("Bars"));

    DataLoggingPage page;
    page.resize(1400, 760);
    page.show();
    device.setMainMode(QStringLiteral("01"));
    QCoreApplication::processEvents();
    // The recording so far, through the reply path with the page shown (a
    // turn of the event loop every second of samples).
    for (int i = 0; i < kPrefill; ++i) {
        parser.pushBuffer(sampleReply(i));
        scheduler.advance(10);
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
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
                parser.pushBuffer(sampleReply(kPrefill + sent));
                scheduler.advance(10);
                ++sent;
            }
            if (sent >= seconds * 100)
                QCoreApplication::exit();
        });
        const double cpu0 = bench::threadCpuSeconds();
        wall.start();
        feed.start(10);
        QCoreApplication::exec();
        const double busy = (bench::threadCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        state.counters["busy_fraction"] = busy;
        state.counters["samples"] = sent;
    }
    state.counters["rows"] = double(device.onlineData().size());
    state.counters["peak_rss_MB"] = bench::peakResidentMB();
    device.setMainMode(QStringLiteral("00"));
}

} // namespace

BENCHMARK(BM_LineChartAppendRepaint)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(bench::minTime<2>)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_LineChartFirstPicture)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_LineChartZoomStep)->Arg(1000000)->Apply(bench::minTime<2>)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_LineChartWheelNotch)->Arg(1000000)->Apply(bench::minTime<2>)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_LiveRecordingBusy)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK_MAIN();
