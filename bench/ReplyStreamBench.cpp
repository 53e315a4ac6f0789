// Throughput of cutting a long reply stream into frames: 10 MB and 20 MB of
// mixed valid replies in random chunk sizes. The goal is at least 50 MB/s of hex
// text, with the 20 MB run taking no more than about twice the 10 MB run.

#include "protocol/FrameCutter.h"
#include "protocol/SenderParser.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace brenlow;

namespace {

QString reply(const QString &opcodeAndBody) { return *SenderParser::withChecksum("2e69" + opcodeAndBody); }

QByteArray mixedStream(qsizetype targetChars)
{
    const QString frames[] = {
        reply("83" + QString(58, '1')),
        reply("82" + QString("331e15") + QString(28, '0')),
        reply("81" + QString("0b") + QString("ff3801900123")),
        reply("84" + QString("0d") + QString("0005000a01900123")),
        reply("54" + QString(1526, 'a')),
        reply("70" + QString(60, '1')),
        reply("9b" + QString("00112233")),
    };
    QByteArray out;
    out.reserve(targetChars + 2048);
    std::mt19937 random(7);
    while (out.size() < targetChars)
        out += frames[random() % std::size(frames)].toLatin1();
    return out;
}

void BM_CutReplyStream(benchmark::State &state)
{
    const QByteArray stream = mixedStream(state.range(0) * 1000 * 1000);
    std::mt19937 random(11);
    std::vector<qsizetype> chunks;
    for (qsizetype total = 0; total < stream.size();) {
        chunks.push_back(qsizetype(1 + random() % 4096));
        total += chunks.back();
    }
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
    state.counters["frames"] = double(frames) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_CutReplyStream)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
