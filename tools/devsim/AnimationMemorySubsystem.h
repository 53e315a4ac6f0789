#pragma once

#include "Subsystem.h"

#include <QByteArray>

namespace brenlow::devsim {

// The device's animation memory: INFO_ANIMATIONS_MEMORY (0x70) is answered by
// the slot map 0x70, one byte per slot, 0 for a free slot. The melody slot
// (0x80) keeps the sound block of a melody sent alone: 0x71 for that slot stores
// it and is answered by a status reply (event 0x71, upload acknowledged); 0x72
// for it answers one packet of the slot holding the block, all 0xff when none is
// stored.
class AnimationMemorySubsystem final : public Subsystem {
public:
    static constexpr quint8 kSlotMapOpcode = 0x70;
    static constexpr int kSlots = 30;
    static constexpr quint8 kMelodySlot = 0x80;
    static constexpr quint8 kDownloadReplyOpcode = 0x72;
    // Slot, packet, frame count and period before the data of a packet.
    static constexpr int kPacketHeaderBytes = 4;
    static constexpr int kSoundBlockBytes = 128;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // One byte per slot, slot 0 first; every slot free at start.
    const QByteArray &slotMap() const { return m_slots; }
    // Marks a slot used (by the animation's number) or free (0).
    void setSlot(int slot, quint8 value);
    // The stored melody's sound block; empty when none is stored.
    const QByteArray &melody() const { return m_melody; }

private:
    QByteArray m_slots = QByteArray(kSlots, '\0');
    QByteArray m_melody;
};

} // namespace brenlow::devsim
