#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace brenlow {

// The one MIDI output that the Composer plays through (LandingController::midiCommand).
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // The names of the outputs; none when the MIDI service cannot start.
    virtual std::optional<QStringList> outputs() = 0;
    // Opens the output at that position of outputs(); false when it fails.
    virtual bool open(int index) = 0;
    virtual bool isOpen() const = 0;
    // The name of the opened output; empty when none is open.
    virtual QString openName() const { return {}; }
    // One MIDI message to the opened output; false when none is open.
    virtual bool send(const QByteArray &message) = 0;
};

// Until a MIDI service is installed: no list, nothing to open.
class NoMidiOutput final : public MidiOutput {
public:
    std::optional<QStringList> outputs() override { return std::nullopt; }
    bool open(int) override { return false; }
    bool isOpen() const override { return false; }
    bool send(const QByteArray &) override { return false; }
};

} // namespace brenlow
