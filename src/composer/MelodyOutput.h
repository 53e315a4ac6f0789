#pragma once

#include "Synthesiser.h"

#include <QString>

#include <functional>
#include <memory>

namespace brenlow {

class MidiOutput;

// Where every note of the composer goes. With a MIDI instrument connected, the
// three-byte messages go to it (channel 0); otherwise (no output, or only the
// system's loop-back port, which makes no sound) the built-in synthesiser plays
// them, so the melody is always heard.
class MelodyOutput {
public:
    using SynthesiserFactory = std::function<std::unique_ptr<Synthesiser>()>;
    // The asset that the synthesiser plays: a General MIDI SoundFont whose
    // bank 0, program 0 is a piano.
    static constexpr char kSoundFontFile[] = "TimGM6mb.sf2";
    static constexpr char kLoopBackPort[] = "Midi Through";

    // The factory is called at the first note that the synthesiser plays; by
    // default it makes the FluidSynth synthesiser on the system's audio output.
    explicit MelodyOutput(SynthesiserFactory factory = {});
    ~MelodyOutput();

    void noteOnCommand(int note, int velocity);
    void noteOffCommand(int note, int velocity);
    // Loads the SoundFont once into the synthesiser (creating it when needed);
    // a failure is ignored and the load tried again before the next note.
    void loadSoundfont();

    // Called once, when a playback starts and the synthesiser that should
    // sound its notes has no audio output: the melody would play in silence.
    // A note tapped on the grid says nothing: the user hears soon enough.
    void setNoAudioOutputNotice(std::function<void()> notice) { m_noAudioNotice = std::move(notice); }
    // A playback starts: readies the synthesiser that will sound it (none for
    // a MIDI instrument) and gives the no-audio notice when it has no output.
    void playbackStarting();

    bool hasSoundFont() const { return m_soundFontId >= 0; }
    Synthesiser *synthesiser() const { return m_synth.get(); }
    // The asset paths tried in turn for the SoundFont.
    static QString firstSoundFontPath();
    static QString secondSoundFontPath();
    // True for an open output that is not the system's loop-back port.
    static bool isInstrument(const MidiOutput &output);

private:
    void send(quint8 status, int note, int velocity);
    Synthesiser *readySynthesiser();

    SynthesiserFactory m_factory;
    std::unique_ptr<Synthesiser> m_synth;
    int m_soundFontId = -1;
    std::function<void()> m_noAudioNotice;
    bool m_toldNoAudio = false;
};

} // namespace brenlow
