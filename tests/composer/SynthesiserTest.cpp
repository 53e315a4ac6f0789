/*
 * Plays a short melody through the real FluidSynth-based synthesiser and measures the samples it
 * renders: loudness, silence in the rest, pitch and peak. No sound device is involved; the test
 * asks for a few milliseconds of audio, then advances the virtual clock by the same amount, so
 * notes and samples stay in step. The measurements use windows inside each note or rest, away from
 * the changes. The test is skipped where the SoundFont is not installed.
 */
#include "ComposerFixture.h"

#include "composer/FluidSynthesiser.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// The window must hold at least one sample, since its length is the divisor.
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
    // A lag is a period in samples: at 44100 Hz, for example, the search runs from 220 to 441.
    // This range holds both expected notes, 130.8 and 164.8 Hz.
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
        // Dividing by the energy of both stretches keeps longer lags, which have fewer sample
        // pairs, comparable with shorter ones. The tiny added term avoids a division by zero in
        // silence.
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
    // Stays null until the first note makes the synthesiser. The MelodyOutput owns it; this
    // pointer only gives the test access for rendering.
    FluidSynthesiser *synth = nullptr;
    composer->setMelodyOutput(std::make_unique<MelodyOutput>([&synth] {
        auto made = std::make_unique<FluidSynthesiser>(FluidSynthesiser::Output::Offline);
        synth = made.get();
        return made;
    }));
    // The SoundFont asset, where the application finds it.
    QTemporaryDir data;
    // Must be in place before the first note, because that is when the SoundFont is loaded.
    QDir().mkpath(data.filePath("assets/midi"));
    ASSERT_TRUE(QFile::link(soundFont, data.filePath("assets/midi/TimGM6mb.sf2")));
    Registry::create<AssetBundle>(data.path());

    setMelody({{6, 4}, {0, 16}, {10, 4}}); // C for 250 ms, 1 s of rest, E for 250 ms
    // Starting and stopping at once makes the synthesiser, so its sample rate can be asked for.
    // The advance then lets the loop's 250 ms wait run out before the measured passes.
    const double rate = [&] {
        composer->startTimer();
        composer->stopTimer();
        scheduler->advance(2000);
        return synth ? synth->sampleRate() : 0.0;
    }();
    ASSERT_NE(synth, nullptr);
    ASSERT_TRUE(composer->melodyOutput().hasSoundFont());
    const int stepMs = 5;
    // Cut to whole frames: 44100 Hz would give 220.5, hence 220. Positions in the recording are
    // therefore counted in steps, not worked out from the rate.
    const int stepFrames = int(rate * stepMs / 1000);
    // One pass of the melody at a volume, both channels.
    auto play = [&](double volume, std::vector<float> &left, std::vector<float> &right) {
        std::vector<float> silence(stepFrames * 400), other(stepFrames * 400);
        // Renders 400 steps, 2 s of audio, while the virtual clock stands still.
        ASSERT_TRUE(synth->render(int(silence.size()), silence.data(), other.data())); // the last tail dies away
        composer->setVolume(volume);
        composer->startTimer();
        for (int t = 0; t < 1500; t += stepMs) {
            std::vector<float> l(stepFrames), r(stepFrames);
            // Rendered before the clock moves on, so a message sent at time t is heard from the
            // samples of t onwards.
            ASSERT_TRUE(synth->render(stepFrames, l.data(), r.data()));
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
            scheduler->advance(stepMs);
        }
        composer->stopTimer();
        // Lets the stopped loop finish its wait, so that it cannot reach into the next pass.
        scheduler->advance(1000);
    };
    auto at = [&](int ms) { return std::size_t(ms / stepMs) * stepFrames; };
    auto dbfs = [](double value) { return 20 * std::log10(value); };

    std::vector<float> left, right;
    play(ComposerController::kDefaultVolume, left, right);
    const double during = rms(left, at(20), at(240));
    // The end of the rest, which lasts from 250 to 1250 ms, so the first note has had 900 ms to
    // fade.
    const double lateRest = rms(left, at(1150), at(1245));
    const double second = rms(left, at(1270), at(1490));
    // A normal listening level at the default volume: about -20 dBFS.
    EXPECT_GT(dbfs(during), -24);
    EXPECT_LT(dbfs(during), -16);
    EXPECT_GT(dbfs(second), -24);
    EXPECT_LT(dbfs(second), -14);
    EXPECT_LT(lateRest, during / 20);
    // The tolerance of 3 percent is about half a semitone, so a neighbouring key, nearly 6 percent
    // away, would fail.
    EXPECT_NEAR(pitch(left, at(40), at(240), rate), 130.8, 130.8 * 0.03);
    EXPECT_NEAR(pitch(left, at(1290), at(1490), rate), 164.8, 164.8 * 0.03);

    // Full volume is louder and never clips; a tenth of it is still heard, well below the default.
    std::vector<float> loudLeft, loudRight;
    play(1.0, loudLeft, loudRight);
    float peak = 0;
    for (std::size_t i = 0; i < loudLeft.size(); ++i)
        peak = std::max({peak, std::abs(loudLeft[i]), std::abs(loudRight[i])});
    // -1 dBFS is a peak of about 0.89, which leaves a margin below full scale at 1.0.
    EXPECT_LT(dbfs(peak), -1);
    EXPECT_GT(dbfs(rms(loudLeft, at(20), at(240))), dbfs(during) + 3);
    std::vector<float> quietLeft, quietRight;
    play(0.1, quietLeft, quietRight);
    const double quiet = rms(quietLeft, at(20), at(240));
    EXPECT_GT(dbfs(quiet), -40);
    // 6 dB less is about half the amplitude of the default volume.
    EXPECT_LT(dbfs(quiet), dbfs(during) - 6);
}
