#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace brenlow {

// A SoundFont synthesiser that sounds the melody when no MIDI instrument is
// connected.
class Synthesiser {
public:
    virtual ~Synthesiser() = default;
    // The SoundFont's id; none when the file cannot be loaded.
    virtual std::optional<int> loadSoundFont(const QString &file) = 0;
    virtual void selectProgram(int soundFontId, int channel, int bank, int program) = 0;
    virtual void noteOn(int channel, int key, int velocity) = 0;
    virtual void noteOff(int channel, int key) = 0;
    // False when the synthesiser plays into no audio output (the system has
    // none), so its notes are never heard.
    virtual bool hasAudioOutput() const { return true; }
};

} // namespace brenlow
