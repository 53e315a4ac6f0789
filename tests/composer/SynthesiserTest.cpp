#include "ComposerFixture.h"

#include "composer/FluidSynthesiser.h"

#include <cmath>
#include <vector>

using namespace brenlow;
using namespace brenlow::test;

namespace {

double rms(const std::vector<float> &s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// The strongest period between 1/200 s and 1/100 s, by normalised autocorrelation.
double pitch(const std::vector<float> &s, std::size_t from, std::size_t to, double rate)
{
    const int minLag = int(rate / 200), maxLag = int(rate / 100);
    double best = -1;
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double num = 0, a = 0, b = 0;
        for (std::size_t i = from; i + lag < to; ++i) {
            num += double(s[i]) * s[i + lag];
            a += double(s[i]) * s[i];
            b += double(s[i + lag]) * s[i + lag];
        }
        const double r = num / std::sqrt(a * b + 1e-30);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return rate / bestLag;
}

} // namespace

// The built-in synthesiser, pulled offline at the playback loop's virtual times.
TEST_F(ComposerFixture, TheBuiltInSynthesiserSoundsTheMelodyAtItsPitches)
{
    const QString soundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!QFile::exists(soundFont))
        GTEST_SKIP() << "no SoundFont installed";
    midi->opened = false;
    FluidSynthesiser *synth = nullptr;
    composer->setMelodyOutput(std::make_unique<MelodyOutput>([&synth] {
        auto made = std::make_unique<FluidSynthesiser>(FluidSynthesiser::Output::Offline);
        synth = made.get();
        return made;
    }));
    // The SoundFont asset, where the application finds it.
    QTemporaryDir data;
    QDir().mkpath(data.filePath("assets/midi"));
    ASSERT_TRUE(QFile::link(soundFont, data.filePath("assets/midi/TimGM6mb.sf2")));
    Registry::create<AssetBundle>(data.path());

    setMelody({{6, 4}, {0, 16}, {10, 4}}); // C for 250 ms, 1 s of rest, E for 250 ms
    composer->startTimer();
    ASSERT_NE(synth, nullptr);
    ASSERT_TRUE(composer->melodyOutput().hasSoundFont());
    const double rate = synth->sampleRate();
    const int stepMs = 5;
    const int stepFrames = int(rate * stepMs / 1000);
    std::vector<float> left, right(stepFrames);
    for (int t = 0; t < 1500; t += stepMs) {
        std::vector<float> chunk(stepFrames);
        ASSERT_TRUE(synth->render(stepFrames, chunk.data(), right.data()));
        left.insert(left.end(), chunk.begin(), chunk.end());
        scheduler->advance(stepMs);
    }
    composer->stopTimer();
    auto at = [&](int ms) { return std::size_t(ms / stepMs) * stepFrames; };

    const double during = rms(left, at(20), at(240));
    const double lateRest = rms(left, at(1150), at(1245));
    const double second = rms(left, at(1270), at(1490));
    EXPECT_GT(during, 1e-3);
    EXPECT_GT(second, 1e-3);
    EXPECT_LT(lateRest, during / 20);
    EXPECT_NEAR(pitch(left, at(40), at(240), rate), 130.8, 130.8 * 0.03);
    EXPECT_NEAR(pitch(left, at(1290), at(1490), rate), 164.8, 164.8 * 0.03);
}
