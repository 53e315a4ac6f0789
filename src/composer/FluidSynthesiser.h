#pragma once

#include "Synthesiser.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace brenlow {

// The synthesis library's functions, loaded with the first synthesiser.
struct FluidFunctions;

// The synthesiser on FluidSynth. With an audio driver it plays on the system's
// default audio output (silent when there is none, which hasAudioOutput tells);
// without one its samples are pulled with render().
class FluidSynthesiser final : public Synthesiser {
public:
    enum class Output { AudioDevice, Offline };
    explicit FluidSynthesiser(Output output);
    ~FluidSynthesiser() override;
    FluidSynthesiser(const FluidSynthesiser &) = delete;
    FluidSynthesiser &operator=(const FluidSynthesiser &) = delete;

    std::optional<int> loadSoundFont(const QString &file) override;
    void selectProgram(int soundFontId, int channel, int bank, int program) override;
    void noteOn(int channel, int key, int velocity) override;
    void noteOff(int channel, int key) override;

    bool hasAudioOutput() const override { return !m_silent; }

    // The velocity that sounds a composer velocity (int(volume × 100), 0 to
    // 100): a cube root onto 1..127, so that the slider's lower half stays
    // audible and its top does not clip; 0 stays 0 (a note-off).
    static int velocityFor(int velocity);
    static constexpr double kGain = 2.7;
    static constexpr int kFullVolumeVelocity = 100;

    bool isValid() const { return m_synth != nullptr; }
    double sampleRate() const;
    // The next `frames` stereo samples; false when the synthesiser could not start.
    bool render(int frames, float *left, float *right);

private:
    // Null when the library could not load (no synthesiser then).
    const FluidFunctions *m_fluid = nullptr;
    _fluid_hashtable_t *m_settings = nullptr;
    _fluid_synth_t *m_synth = nullptr;
    _fluid_audio_driver_t *m_driver = nullptr;
    // An audio output was asked for and the system has none.
    bool m_silent = false;
};

} // namespace brenlow
