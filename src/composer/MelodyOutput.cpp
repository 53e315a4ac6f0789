/*
 * Sends each melody message either to a connected MIDI instrument or to the built-in synthesiser.
 * send() chooses the destination afresh for every message, so a change of output takes effect at
 * the next one. The synthesiser and its SoundFont are prepared on demand through
 * readySynthesiser(), and m_soundFontId stays at -1 until a load has succeeded.
 */
#include "MelodyOutput.h"

#include "FluidSynthesiser.h"

#include "core/Registry.h"
#include "settings/LandingController.h"
#include "settings/MidiOutput.h"
#include "settings/files/AssetBundle.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <algorithm>

namespace brenlow {

Q_LOGGING_CATEGORY(lcMelody, "brenlow.composer.melody")

namespace {

constexpr quint8 kNoteOn = 0x90;
constexpr quint8 kNoteOff = 0x80;
constexpr int kChannel = 0;
constexpr int kBank = 0;
constexpr int kProgram = 0;

// The landing controller's output takes precedence over one registered by itself. The result is
// null when the registry holds neither, so callers test it.
MidiOutput *connectedOutput()
{
    if (auto *landing = Registry::find<LandingController>())
        return &landing->midiCommand();
    return Registry::find<MidiOutput>();
}

} // namespace

MelodyOutput::MelodyOutput(SynthesiserFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [] { return std::make_unique<FluidSynthesiser>(FluidSynthesiser::Output::AudioDevice); };
}

MelodyOutput::~MelodyOutput() = default;

bool MelodyOutput::isInstrument(const MidiOutput &output)
{
    // Only the start of the name is compared, so "Midi Through Port-0" counts as the loop-back
    // port too.
    return output.isOpen() && !output.openName().startsWith(QLatin1String(kLoopBackPort), Qt::CaseInsensitive);
}

QString MelodyOutput::firstSoundFontPath()
{
    return AssetBundle::path(QStringLiteral("assets/midi/") + QLatin1String(kSoundFontFile));
}

QString MelodyOutput::secondSoundFontPath()
{
    const QString name = QLatin1String(kSoundFontFile);
    return AssetBundle::path(name.startsWith(QLatin1String("assets/")) ? name : QStringLiteral("assets/") + name);
}

void MelodyOutput::loadSoundfont()
{
    if (m_soundFontId >= 0)
        return;
    // The synthesiser is kept when the SoundFont fails to load, so a retry repeats only the load
    // and not the factory call.
    if (!m_synth)
        m_synth = m_factory();
    if (!m_synth)
        return;
    const QString first = firstSoundFontPath();
    std::optional<int> id = m_synth->loadSoundFont(first);
    if (!id) {
        const QString second = secondSoundFontPath();
        if (second != first)
            id = m_synth->loadSoundFont(second);
    }
    if (!id) {
        qCInfo(lcMelody) << "the SoundFont could not be loaded; trying again at the next note";
        return;
    }
    m_soundFontId = *id;
    // The program is chosen by the font's id, so this can only follow a successful load.
    m_synth->selectProgram(m_soundFontId, kChannel, kBank, kProgram);
}

Synthesiser *MelodyOutput::readySynthesiser()
{
    loadSoundfont();
    return m_soundFontId >= 0 ? m_synth.get() : nullptr;
}

void MelodyOutput::send(quint8 status, int note, int velocity)
{
    MidiOutput *output = connectedOutput();
    if (output && isInstrument(*output)) {
        QByteArray message;
        message.append(char(status | kChannel));
        message.append(char(note & 0x7f));
        // The data bytes must stay below 0x80, which marks a status byte: a velocity of 200
        // becomes 127.
        message.append(char(std::clamp(velocity, 0, 127)));
        output->send(message);
        return;
    }
    Synthesiser *synth = readySynthesiser();
    if (!synth)
        return;
    if (!synth->hasAudioOutput()) {
        // Nothing pulls a synthesiser that has no output: its event queue
        // would fill and overflow, note by note, for as long as a loop plays.
        return;
    }
    // As in MIDI, a note-on with velocity 0 ends the note.
    if (status == kNoteOn && velocity > 0)
        synth->noteOn(kChannel, note, velocity);
    else
        synth->noteOff(kChannel, note);
}

void MelodyOutput::playbackStarting()
{
    if (m_toldNoAudio)
        return;
    // Tested before readySynthesiser(), so that no synthesiser is created while an instrument
    // plays the notes.
    if (MidiOutput *output = connectedOutput(); output && isInstrument(*output))
        return;
    Synthesiser *synth = readySynthesiser();
    if (!synth || synth->hasAudioOutput())
        return;
    // Set before the callback runs, so a playback started from within the notice cannot give it
    // again.
    m_toldNoAudio = true;
    if (m_noAudioNotice)
        m_noAudioNotice();
}

void MelodyOutput::noteOnCommand(int note, int velocity) { send(kNoteOn, note, velocity); }

void MelodyOutput::noteOffCommand(int note, int velocity) { send(kNoteOff, note, velocity); }

} // namespace brenlow
