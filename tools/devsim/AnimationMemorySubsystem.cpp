#include "AnimationMemorySubsystem.h"

#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

namespace brenlow::devsim {

namespace {

// Status payload positions of the event and of the upload acknowledgement.
constexpr int kStatusEvent = 0;
constexpr int kStatusUploadAck = 22;

} // namespace

std::vector<quint8> AnimationMemorySubsystem::opcodes() const
{
    return {Command::INFO_ANIMATIONS_MEMORY, Command::SEND_ANIMATION_TO_VELMORA, Command::READ_ANIMATION_FROM_VELMORA};
}

void AnimationMemorySubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    if (opcode == Command::INFO_ANIMATIONS_MEMORY) {
        device.reply(kSlotMapOpcode, m_slots);
        return;
    }
    // Only the melody slot is kept so far; packets for other slots get no answer.
    if (payload.isEmpty() || quint8(payload[0]) != kMelodySlot)
        return;
    if (opcode == Command::SEND_ANIMATION_TO_VELMORA) {
        if (payload.size() < kPacketHeaderBytes + kSoundBlockBytes)
            return;
        m_melody = payload.sliced(kPacketHeaderBytes, kSoundBlockBytes).toByteArray();
        QByteArray status = StatusSubsystem::payload(device.state());
        status[kStatusEvent] = char(Command::SEND_ANIMATION_TO_VELMORA);
        status[kStatusUploadAck] = char(0x01);
        device.reply(StatusSubsystem::kReplyOpcode, status);
        return;
    }
    // Slot 0x80, packet 0, no frames, period 0, then the block.
    QByteArray packet = QByteArray::fromHex("80000000");
    packet += m_melody.isEmpty() ? QByteArray(kSoundBlockBytes, char(0xff)) : m_melody;
    device.reply(kDownloadReplyOpcode, packet);
}

void AnimationMemorySubsystem::setSlot(int slot, quint8 value)
{
    if (slot >= 0 && slot < kSlots)
        m_slots[slot] = char(value);
}

} // namespace brenlow::devsim
