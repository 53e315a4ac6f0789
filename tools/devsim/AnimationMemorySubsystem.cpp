/*
 * Simulates a device's animation store, taking uploads packet by packet and serving them back as
 * downloads and thumbnails. Requests enter through handle(), which sends replies on the
 * DeviceContext. An upload collects in a buffer and replaces a slot's animation only when
 * complete, so an interrupted one leaves the old animation readable. A download is a cursor of
 * slot and expected packet that a read request must set before next or resend has any effect.
 * Fault counters bend single replies and survive a factory reset.
 */
#include "AnimationMemorySubsystem.h"

#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

namespace brenlow::devsim {

namespace {

// Byte 2 is the frame count, so 3 frames give 2 * 3 + 7 = 13 packets. The cast keeps counts above
// 127 from turning negative where char is signed.
int packetCount(const QByteArray &firstPacket) { return 2 * quint8(firstPacket[2]) + 7; }

} // namespace

std::vector<quint8> AnimationMemorySubsystem::opcodes() const
{
    return {Command::INFO_ANIMATIONS_MEMORY,
            Command::SEND_ANIMATION_TO_VELMORA,
            Command::READ_ANIMATION_FROM_VELMORA,
            Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA,
            Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA,
            Command::DELETE_ANIMATION,
            Command::READ_ANIMATION_THUMBNAILS};
}

void AnimationMemorySubsystem::acknowledge(bool accepted, quint8 slot, DeviceContext &device)
{
    // Edits a copy, so the event code and acknowledgement appear in this reply without changing
    // the device's own state.
    DeviceState reported = device.state();
    reported.eventCode = Command::SEND_ANIMATION_TO_VELMORA;
    reported.uploadAck = accepted ? 0x01 : 0x00;
    reported.animationSlot = slot;
    device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(reported));
}

void AnimationMemorySubsystem::upload(QByteArrayView packet, DeviceContext &device)
{
    const quint8 slot = quint8(packet[0]);
    // Tested before anything is stored, so the same packet can be sent again and accepted once the
    // counter runs out.
    if (m_faults.refuse > 0) {
        --m_faults.refuse;
        acknowledge(false, slot, device);
        return;
    }
    // Must come before the range check, because 0x80 is 128 and would be refused as beyond the 30
    // slots.
    if (slot == kMelodySlot) {
        m_melody = packet.sliced(kPacketHeaderBytes, kSoundBlockBytes).toByteArray();
        acknowledge(true, slot, device);
        return;
    }
    if (slot >= kSlots) {
        acknowledge(false, slot, device);
        return;
    }
    const int number = quint8(packet[1]);
    // Packet 0 always starts afresh, dropping any partial upload, even one for another slot.
    if (number == 0) {
        m_uploadSlot = slot;
        m_uploadPackets.clear();
    }
    // Packets of another slot, or out of order: refused.
    if (m_uploadSlot != slot || number != int(m_uploadPackets.size())) {
        // The partial upload is kept, so the sender can still continue with the packet that was
        // due.
        acknowledge(false, slot, device);
        return;
    }
    m_uploadPackets.push_back(packet.toByteArray());
    if (int(m_uploadPackets.size()) == packetCount(m_uploadPackets.front())) {
        m_animations[slot] = std::move(m_uploadPackets);
        m_uploadPackets.clear();
        // No slot byte equals -1, so further packets are refused until a new packet 0.
        m_uploadSlot = -1;
        m_slots[slot] = char(0x01);
    }
    acknowledge(true, slot, device);
}

void AnimationMemorySubsystem::sendDownloadPacket(int number, DeviceContext &device)
{
    const auto it = m_animations.find(m_downloadSlot);
    if (it == m_animations.end() || number < 0 || number >= int(it->second.size()))
        return; // past the end: nothing to send
    device.reply(kDownloadReplyOpcode, it->second[std::size_t(number)]);
}

void AnimationMemorySubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    switch (opcode) {
    case Command::INFO_ANIMATIONS_MEMORY:
        device.reply(kSlotMapOpcode, m_slots);
        return;
    case Command::SEND_ANIMATION_TO_VELMORA:
        // A short packet gets no reply at all, and bytes beyond 132 are ignored.
        if (payload.size() >= kPacketBytes)
            upload(payload.first(kPacketBytes), device);
        return;
    case Command::READ_ANIMATION_FROM_VELMORA: {
        if (payload.isEmpty())
            return;
        const quint8 slot = quint8(payload[0]);
        if (slot == kMelodySlot) {
            // Slot 0x80, packet 0, no frames, period 0, then the block.
            QByteArray packet = QByteArray::fromHex("80000000");
            packet += m_melody.isEmpty() ? QByteArray(kSoundBlockBytes, char(0xff)) : m_melody;
            device.reply(kDownloadReplyOpcode, packet);
            return;
        }
        if (!m_animations.count(slot))
            return;
        m_downloadSlot = slot;
        m_expected = 0;
        sendDownloadPacket(0, device);
        return;
    }
    case Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA:
        if (m_downloadSlot < 0)
            return;
        ++m_expected;
        // The expected number stays on the skipped packet: after packet 3 it becomes 4, packet 5
        // is sent, and a resend request then fetches 4.
        if (m_faults.skip > 0) {
            --m_faults.skip;
            sendDownloadPacket(m_expected + 1, device);
            return;
        }
        sendDownloadPacket(m_expected, device);
        if (m_faults.repeat > 0) {
            --m_faults.repeat;
            sendDownloadPacket(m_expected, device);
        }
        return;
    case Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA:
        if (m_downloadSlot >= 0)
            sendDownloadPacket(m_expected, device);
        return;
    case Command::DELETE_ANIMATION:
        if (!payload.isEmpty() && quint8(payload[0]) < kSlots) {
            m_animations.erase(quint8(payload[0]));
            m_slots[quint8(payload[0])] = '\0';
        }
        // The map is sent even when the slot was missing or out of range.
        device.reply(kSlotMapOpcode, m_slots);
        return;
    case Command::READ_ANIMATION_THUMBNAILS: {
        if (payload.isEmpty())
            return;
        const auto it = m_animations.find(quint8(payload[0]));
        if (it == m_animations.end())
            return;
        int frames = std::min<int>(kThumbnailPackets, int(it->second.size()));
        if (m_faults.truncate > 0) {
            --m_faults.truncate;
            --frames;
        }
        for (int i = 0; i < frames; ++i)
            device.reply(kThumbnailReplyOpcode, it->second[std::size_t(i)]);
        return;
    }
    default:
        return;
    }
}

void AnimationMemorySubsystem::factoryReset()
{
    m_slots.fill('\0');
    m_melody.clear();
    m_animations.clear();
    m_uploadSlot = -1;
    m_uploadPackets.clear();
    m_downloadSlot = -1;
}

std::vector<QByteArray> AnimationMemorySubsystem::animation(int slot) const
{
    const auto it = m_animations.find(slot);
    return it == m_animations.end() ? std::vector<QByteArray>() : it->second;
}

void AnimationMemorySubsystem::setSlot(int slot, quint8 value)
{
    // Changes the map alone, so a slot marked used here may have no packets to download.
    if (slot >= 0 && slot < kSlots)
        m_slots[slot] = char(value);
}

} // namespace brenlow::devsim
