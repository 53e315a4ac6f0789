// One tick of the live-sensing poll as the user sees it: the tick's request,
// the device's 0x81 reply parsed into the sensor list, the controllers told,
// and the gauges page with four gauges rebuilt and repainted offscreen into an
// image. The goal is well under 5 ms per tick.

#include "BriefRun.h"
#include "BenchSupport.h"

#include "core/ManualScheduler.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "sensing/SensingController.h"
#include "sensing/screens/GaugesScreen.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

using namespace brenlow;

namespace {

// A values reply for the sensors 54, 21, 30 and 84 (two bytes each).
QString valuesReply(int step)
{
    const int light = 200 + (step * 37) % 700;
    const int sound = 300 + (step * 13) % 400;
    const int temperature = 150 + (step * 7) % 100;
    const int distance = 500 + (step * 91) % 3000;
    QString body;
    for (int raw : {light, sound, temperature, distance})
        body += QString::number(raw, 16).rightJustified(4, QLatin1Char('0'));
    const int length = int(body.size() / 2) + 5;
    return *SenderParser::withChecksum(QStringLiteral("2e6981") + QString::number(length, 16).rightJustified(2, '0') +
                                       body);
}

void BM_SensingPollTick(benchmark::State &state)
{
    bench::startApplication("sensing_poll_bench");
    Registry registry;
    bench::NullLink link;
    ManualScheduler &scheduler = bench::registerScreensCore(&link);
    auto &device = Registry::get<DeviceController>();
    auto &parser = Registry::get<ResponseParser>();
    auto &sensing = Registry::get<SensingController>();
    device.setDevice(QStringLiteral("bench"), QStringLiteral("usb"), QStringLiteral("USB"));
    device.setSensorsId({54, 21, 30, 84});
    parser.pushBuffer(valuesReply(0));
    sensing.initData();
    sensing.startTimer(1);

    GaugesScreen screen;
    screen.resize(1400, 650);
    QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 1;
    for (auto _ : state) {
        scheduler.advance(1000);                 // the tick asks for the values
        parser.pushBuffer(valuesReply(step++));  // the device answers
        QCoreApplication::processEvents();       // the page's coalesced rebuild
        QPainter painter(&image);
        screen.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    sensing.stopTimer();
    state.counters["requests"] = double(link.written) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_SensingPollTick)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK_MAIN();
