#pragma once

#include "Subsystem.h"

#include <QByteArray>

namespace brenlow::devsim {

// The device's animation memory: INFO_ANIMATIONS_MEMORY (0x70) is answered by
// the slot map 0x70, one byte per slot, 0 for a free slot.
class AnimationMemorySubsystem final : public Subsystem {
public:
    static constexpr quint8 kSlotMapOpcode = 0x70;
    static constexpr int kSlots = 30;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // One byte per slot, slot 0 first; every slot free at start.
    const QByteArray &slotMap() const { return m_slots; }
    // Marks a slot used (by the animation's number) or free (0).
    void setSlot(int slot, quint8 value);

private:
    QByteArray m_slots = QByteArray(kSlots, '\0');
};

} // namespace brenlow::devsim
