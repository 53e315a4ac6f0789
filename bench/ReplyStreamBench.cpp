// Throughput of the reply path: 10 MB and 20 MB of mixed valid replies, in
// random chunk sizes, cut into frames (FrameCutter alone) and dispatched to the
// reply handlers of a complete application core (ResponseParser). The goal is at
// least 50 MB/s of hex text, with the 20 MB run taking no more than about twice
// the 10 MB run. The mixed stream leaves the sample replies out.
//
// BM_DispatchSampleReplies: the 0x84 replies of one whole run of four sensors
// as the device sends them (10,000 samples, the most a run holds, numbered
// from 0; a recording running, the data-logging controller's hooks in place)
// in chunks of 2 kB of text, through ResponseParser into the device's rows.
// The timed region is the pushing; the rows are cleared between iterations
// outside it. A run whose rows do not all arrive ends the benchmark with an
// error. The counter samples_per_s is the goal: at least 200,000.

#include "BriefRun.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "protocol/FrameCutter.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"
#include "support/AppCore.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include <random>

using namespace brenlow;

namespace {

QString reply(const QString &opcodeAndBody) { return *SenderParser::withChecksum("2e69" + opcodeAndBody); }

// Replies whose handlers do little beyond recording what arrived, so that the
// measure is the parser's: the sensor replies (which build catalogue entries)
// are measured by the catalogue's own tests, not here.
QByteArray mixedStream(qsizetype targetChars)
{
    const QString frames[] = {
        reply("70" + QString(60, '1')),
        reply("9b" + QString("00112233")),
        reply("6d" + QString(12, '0')),
        reply("66" + QString("0a") + QString(10, 'b')),
        reply("67" + QString("0a") + QString(10, 'c')),
        reply("6a"),
        reply("6b"),
    };
    QByteArray out;
    out.reserve(targetChars + 2048);
    std::mt19937 random(7);
    while (out.size() < targetChars)
        out += frames[random() % std::size(frames)].toLatin1();
    return out;
}

std::vector<qsizetype> chunkSizes(qsizetype total)
{
    std::mt19937 random(11);
    std::vector<qsizetype> chunks;
    for (qsizetype sum = 0; sum < total;) {
        chunks.push_back(qsizetype(1 + random() % 2048));
        sum += chunks.back();
    }
    return chunks;
}

void BM_CutReplyStream(benchmark::State &state)
{
    const QByteArray stream = mixedStream(state.range(0) * 1000 * 1000);
    const auto chunks = chunkSizes(stream.size());
    std::size_t frames = 0;
    for (auto _ : state) {
        FrameCutter cutter;
        qsizetype pos = 0;
        for (qsizetype n : chunks) {
            n = std::min(n, stream.size() - pos);
            cutter.append(QByteArrayView(stream.constData() + pos, n));
            pos += n;
            for (auto cut = cutter.next(); cut.kind != FrameCutter::Kind::Incomplete; cut = cutter.next())
                ++frames;
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

void BM_DispatchReplyStream(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    test::loadStringTable();
    Registry registry;
    test::registerCore(nullptr, nullptr);
    auto &device = Registry::get<DeviceController>();
    auto &control = Registry::get<ControlController>();
    auto &parser = Registry::get<ResponseParser>();

    // Counting handlers: every dispatched kind of reply is counted through the
    // signals of the state it changes.
    std::size_t echoes = 0, notes = 0, memoryMaps = 0;
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++echoes; });
    MyApp::to().eventHandler2.subscribe([&](const EventArgs &) { ++echoes; });
    QObject::connect(&device, &DeviceController::infoAnimationsMemoryChanged, [&] { ++memoryMaps; });
    QObject::connect(&control, &ControlController::messageRequested, [&] { ++notes; });

    const QByteArray stream = mixedStream(state.range(0) * 1000 * 1000);
    const QString text = QString::fromLatin1(stream);
    const auto chunks = chunkSizes(stream.size());
    for (auto _ : state) {
        qsizetype pos = 0;
        for (qsizetype n : chunks) {
            n = std::min(n, text.size() - pos);
            parser.pushBuffer(text.mid(pos, n));
            pos += n;
        }
        parser.clearBuffer();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["echoes"] = double(echoes) / double(state.iterations());
    state.counters["notes"] = double(notes) / double(state.iterations());
    state.counters["memory maps"] = double(memoryMaps) / double(state.iterations());
}

// A 0x84 reply of the sensors 54, 21, 30 and 84 for sample `number`.
QString sampleReply(int number)
{
    QString body = QStringLiteral("000f") + QString::number(number & 0xffff, 16).rightJustified(4, QLatin1Char('0'));
    for (int k = 0; k < 4; ++k)
        body += QString::number(300 + (number * (k + 3)) % 500, 16).rightJustified(4, QLatin1Char('0'));
    return reply(QStringLiteral("84") + QString::number(int(body.size() / 2) + 5, 16).rightJustified(2, '0') + body);
}

void BM_DispatchSampleReplies(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    test::loadStringTable();
    Registry registry;
    test::registerCore(nullptr, nullptr);
    auto &device = Registry::get<DeviceController>();
    auto &parser = Registry::get<ResponseParser>();
    auto &dataLogging = Registry::get<DataLoggingController>();
    const QList<qint64> sensors{54, 21, 30, 84};
    device.setDevice(QStringLiteral("bench"), QStringLiteral("usb"), QStringLiteral("USB"));
    device.setSensorsId(sensors);
    for (qint64 id : sensors)
        device.appendSensorData(Sensors::getSensorData(id));
    device.setOnlineSensorsIdList(sensors);
    dataLogging.initLoggingData();
    dataLogging.setDefaultActiveLoggingData();
    device.setMainMode(QStringLiteral("01"));

    // The device numbers a run's samples with 16 bits; a run never reaches the wrap.
    constexpr int kSamples = 10000;
    static_assert(kSamples <= 0xffff);
    QString text;
    for (int i = 0; i < kSamples; ++i)
        text += sampleReply(i);
    constexpr qsizetype kChunk = 2048;
    for (auto _ : state) {
        for (qsizetype pos = 0; pos < text.size(); pos += kChunk)
            parser.pushBuffer(text.mid(pos, kChunk));
        state.PauseTiming();
        const qsizetype rows = device.onlineData().size();
        device.resetOnlineData();
        if (rows != kSamples) {
            // Ends the loop with the timer stopped: no timing call may follow.
            state.SkipWithError(qPrintable(QStringLiteral("samples lost: %1 rows of %2").arg(rows).arg(kSamples)));
            break;
        }
        state.ResumeTiming();
    }
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()), benchmark::Counter::kIsRate);
    device.setMainMode(QStringLiteral("00"));
}

} // namespace

BENCHMARK(BM_CutReplyStream)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_DispatchReplyStream)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_DispatchSampleReplies)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK_MAIN();
