#include "FluidSynthesiser.h"

#include <QFile>
#include <QLoggingCategory>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace brenlow {

Q_LOGGING_CATEGORY(lcSynth, "brenlow.composer.synth")

int FluidSynthesiser::velocityFor(int velocity)
{
    if (velocity <= 0)
        return 0;
    const double share = std::min(velocity, kFullVolumeVelocity) / double(kFullVolumeVelocity);
    return std::clamp(int(std::lround(127 * std::cbrt(share))), 1, 127);
}

FluidSynthesiser::FluidSynthesiser(Output output)
{
    m_settings = new_fluid_settings();
    if (!m_settings) {
        qCWarning(lcSynth) << "the synthesiser cannot start";
        return;
    }
    // The library's default gain (0.2) leaves the piano near -60 dBFS at the
    // default volume; this gain, with velocityFor's curve, puts a note of the
    // default volume near -20 dBFS RMS and keeps full volume below clipping.
    fluid_settings_setnum(m_settings, "synth.gain", kGain);
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth) {
        qCWarning(lcSynth) << "the synthesiser cannot start";
        return;
    }
    if (output == Output::AudioDevice) {
        m_driver = new_fluid_audio_driver(m_settings, m_synth);
        m_silent = !m_driver;
        if (m_silent) {
            static bool told = false;
            if (!told)
                qCWarning(lcSynth) << "no audio output: the melody stays silent";
            told = true;
        }
    }
}

FluidSynthesiser::~FluidSynthesiser()
{
    // The driver pulls from the synthesiser: it goes first.
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

std::optional<int> FluidSynthesiser::loadSoundFont(const QString &file)
{
    // The library prints its own complaint for a missing file; a plain check
    // keeps the expected case (the first of two places) quiet.
    if (!m_synth || !QFile::exists(file))
        return std::nullopt;
    const int id = fluid_synth_sfload(m_synth, QFile::encodeName(file).constData(), 1);
    if (id == FLUID_FAILED)
        return std::nullopt;
    return id;
}

void FluidSynthesiser::selectProgram(int soundFontId, int channel, int bank, int program)
{
    if (m_synth)
        fluid_synth_program_select(m_synth, channel, soundFontId, bank, program);
}

void FluidSynthesiser::noteOn(int channel, int key, int velocity)
{
    if (m_synth)
        fluid_synth_noteon(m_synth, channel, key, velocityFor(velocity));
}

void FluidSynthesiser::noteOff(int channel, int key)
{
    if (m_synth)
        fluid_synth_noteoff(m_synth, channel, key);
}

double FluidSynthesiser::sampleRate() const
{
    double rate = 44100.0;
    if (m_settings)
        fluid_settings_getnum(m_settings, "synth.sample-rate", &rate);
    return rate;
}

bool FluidSynthesiser::render(int frames, float *left, float *right)
{
    if (!m_synth || frames < 0)
        return false;
    return fluid_synth_write_float(m_synth, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

} // namespace brenlow
