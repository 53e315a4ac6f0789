#include "AnimationMemorySubsystem.h"

#include "protocol/SenderParser.h"

namespace brenlow::devsim {

std::vector<quint8> AnimationMemorySubsystem::opcodes() const { return {Command::INFO_ANIMATIONS_MEMORY}; }

void AnimationMemorySubsystem::handle(quint8 opcode, QByteArrayView, DeviceContext &device)
{
    if (opcode == Command::INFO_ANIMATIONS_MEMORY)
        device.reply(kSlotMapOpcode, m_slots);
}

void AnimationMemorySubsystem::setSlot(int slot, quint8 value)
{
    if (slot >= 0 && slot < kSlots)
        m_slots[slot] = char(value);
}

} // namespace brenlow::devsim
