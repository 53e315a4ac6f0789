#include "FluidSynthesiser.h"

#include <QFile>
#include <QLibrary>
#include <QLoggingCategory>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace brenlow {

Q_LOGGING_CATEGORY(lcSynth, "brenlow.composer.synth")

// The synthesis library, loaded when the first synthesiser starts rather than
// with the application: it brings the system's whole audio stack with it,
// which the start and every page but the composer's do without. Its ABI
// (libfluidsynth.so.3) is the one whose header this is built with.
constexpr int kFluidSynthSoVersion = 3;

#define BRENLOW_FLUID_FUNCTIONS(X)                                                                             \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_getnum)           \
    X(new_fluid_synth) X(delete_fluid_synth) X(new_fluid_audio_driver) X(delete_fluid_audio_driver)            \
    X(fluid_set_log_function) X(fluid_synth_sfload) X(fluid_synth_program_select) X(fluid_synth_noteon)        \
    X(fluid_synth_noteoff) X(fluid_synth_write_float)

struct FluidFunctions {
#define BRENLOW_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    BRENLOW_FLUID_FUNCTIONS(BRENLOW_FLUID_POINTER)
#undef BRENLOW_FLUID_POINTER
    bool loaded = false;
};

namespace {

QString g_driverError;

void keepDriverError(int, const char *message, void *) { g_driverError = QString::fromUtf8(message); }

void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

// Null when the library or one of its functions is missing.
const FluidFunctions *fluid()
{
    static const FluidFunctions api = [] {
        FluidFunctions api;
        QLibrary library(QStringLiteral("fluidsynth"), kFluidSynthSoVersion);
        if (!library.load()) {
            qCWarning(lcSynth) << "the synthesis library cannot load:" << library.errorString();
            return api;
        }
        bool all = true;
#define BRENLOW_FLUID_RESOLVE(name)                                                                                    \
    api.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                                            \
    all = all && api.name;
        BRENLOW_FLUID_FUNCTIONS(BRENLOW_FLUID_RESOLVE)
#undef BRENLOW_FLUID_RESOLVE
        if (!all)
            qCWarning(lcSynth) << "the synthesis library lacks a function the synthesiser uses";
        api.loaded = all;
        return api;
    }();
    return api.loaded ? &api : nullptr;
}

} // namespace

int FluidSynthesiser::velocityFor(int velocity)
{
    if (velocity <= 0)
        return 0;
    const double share = std::min(velocity, kFullVolumeVelocity) / double(kFullVolumeVelocity);
    return std::clamp(int(std::lround(127 * std::cbrt(share))), 1, 127);
}

FluidSynthesiser::FluidSynthesiser(Output output) : m_fluid(fluid())
{
    if (!m_fluid)
        return;
    m_settings = m_fluid->new_fluid_settings();
    if (!m_settings) {
        qCWarning(lcSynth) << "the synthesiser cannot start";
        return;
    }
    // The library's default gain (0.2) leaves the piano near -60 dBFS at the
    // default volume; this gain, with velocityFor's curve, puts a note of the
    // default volume near -20 dBFS RMS and keeps full volume below clipping.
    m_fluid->fluid_settings_setnum(m_settings, "synth.gain", kGain);
    m_synth = m_fluid->new_fluid_synth(m_settings);
    if (!m_synth) {
        qCWarning(lcSynth) << "the synthesiser cannot start";
        return;
    }
    if (output == Output::AudioDevice) {
        // Without a sound device the audio library and the synthesiser each
        // print their own burst; the one line below says what it means.
        g_driverError.clear();
        snd_lib_error_set_handler(quietAlsa);
        const fluid_log_function_t previous = m_fluid->fluid_set_log_function(FLUID_ERR, keepDriverError, nullptr);
        m_driver = m_fluid->new_fluid_audio_driver(m_settings, m_synth);
        m_fluid->fluid_set_log_function(FLUID_ERR, previous, nullptr);
        snd_lib_error_set_handler(nullptr);
        m_silent = !m_driver;
        if (m_silent) {
            static bool told = false;
            if (!told)
                qCWarning(lcSynth).noquote() << "no audio output (" + g_driverError + "): the melody stays silent";
            told = true;
        }
    }
}

FluidSynthesiser::~FluidSynthesiser()
{
    // The driver pulls from the synthesiser: it goes first.
    if (m_driver)
        m_fluid->delete_fluid_audio_driver(m_driver);
    if (m_synth)
        m_fluid->delete_fluid_synth(m_synth);
    if (m_settings)
        m_fluid->delete_fluid_settings(m_settings);
}

std::optional<int> FluidSynthesiser::loadSoundFont(const QString &file)
{
    // The library prints its own complaint for a missing file; a plain check
    // keeps the expected case (the first of two places) quiet.
    if (!m_synth || !QFile::exists(file))
        return std::nullopt;
    const int id = m_fluid->fluid_synth_sfload(m_synth, QFile::encodeName(file).constData(), 1);
    if (id == FLUID_FAILED)
        return std::nullopt;
    return id;
}

void FluidSynthesiser::selectProgram(int soundFontId, int channel, int bank, int program)
{
    if (m_synth)
        m_fluid->fluid_synth_program_select(m_synth, channel, soundFontId, bank, program);
}

void FluidSynthesiser::noteOn(int channel, int key, int velocity)
{
    if (m_synth)
        m_fluid->fluid_synth_noteon(m_synth, channel, key, velocityFor(velocity));
}

void FluidSynthesiser::noteOff(int channel, int key)
{
    if (m_synth)
        m_fluid->fluid_synth_noteoff(m_synth, channel, key);
}

double FluidSynthesiser::sampleRate() const
{
    double rate = 44100.0;
    if (m_settings)
        m_fluid->fluid_settings_getnum(m_settings, "synth.sample-rate", &rate);
    return rate;
}

bool FluidSynthesiser::render(int frames, float *left, float *right)
{
    if (!m_synth || frames < 0)
        return false;
    return m_fluid->fluid_synth_write_float(m_synth, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

} // namespace brenlow
