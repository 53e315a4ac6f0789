#pragma once

#include "settings/MidiOutput.h"

#include <memory>

class RtMidiOut;

namespace brenlow {

// The system's MIDI outputs. A MIDI service that cannot start (no sequencer)
// gives no list.
class RtMidiOutput final : public MidiOutput {
public:
    RtMidiOutput();
    ~RtMidiOutput() override;
    std::optional<QStringList> outputs() override;
    bool open(int index) override;
    bool isOpen() const override;
    QString openName() const override;
    bool send(const QByteArray &message) override;

private:
    bool start();
    std::unique_ptr<RtMidiOut> m_out;
    QString m_openName;
};

} // namespace brenlow
