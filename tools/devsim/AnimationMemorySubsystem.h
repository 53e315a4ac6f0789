#pragma once

#include "Subsystem.h"

#include <QByteArray>

#include <map>
#include <vector>

namespace brenlow::devsim {

// The device's animation memory: 30 slots, each free (0) or holding one
// animation of 2n + 7 packets of 132 bytes (slot, packet number, frame count n,
// period, 128 data bytes), and the melody slot 0x80 with the sound block of a
// melody sent alone.
//
//   0x70         the slot map 0x70, one byte a slot: 0 free, 1 used
//   0x71 packet  stores the packet; a slot's animation is kept (and its slot
//                used) once its last packet has arrived. Answered by a status
//                reply with event 0x71, upload acknowledgement 1 and the slot
//                (acknowledgement 0 when refused)
//   0x72 slot    reply 0x72 with packet 0 of that slot; for 0x80 the melody
//                packet (all 0xff when none is stored)
//   0x73         the next packet; 0x74 the expected one again
//   0x75 slot    frees the slot, then sends the map
//   0x77 slot    the thumbnail: 8 chained 0x77 frames, the colour packets and
//                the first frame's two
//   a factory reset (0x98) empties the memory
//
// Fault switches, each for the next N times: refuse an upload packet, skip a
// download packet (the one after the expected is sent instead), repeat a
// download packet (sent twice), truncate a thumbnail (its last frame missing).
class AnimationMemorySubsystem final : public Subsystem {
public:
    static constexpr quint8 kSlotMapOpcode = 0x70;
    static constexpr int kSlots = 30;
    static constexpr quint8 kMelodySlot = 0x80;
    static constexpr quint8 kDownloadReplyOpcode = 0x72;
    static constexpr quint8 kThumbnailReplyOpcode = 0x77;
    // Slot, packet, frame count and period before the data of a packet.
    static constexpr int kPacketHeaderBytes = 4;
    static constexpr int kSoundBlockBytes = 128;
    static constexpr int kPacketBytes = kPacketHeaderBytes + kSoundBlockBytes;
    static constexpr int kThumbnailPackets = 8;

    struct Faults {
        int refuse = 0;
        int skip = 0;
        int repeat = 0;
        int truncate = 0;
    };

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;
    void factoryReset() override;

    // One byte per slot, slot 0 first; every slot free at start.
    const QByteArray &slotMap() const { return m_slots; }
    // Marks a slot used (by the animation's number) or free (0).
    void setSlot(int slot, quint8 value);
    // The stored melody's sound block; empty when none is stored.
    const QByteArray &melody() const { return m_melody; }
    // The packets stored in a slot; empty when the slot holds none.
    std::vector<QByteArray> animation(int slot) const;
    Faults &faults() { return m_faults; }

private:
    void upload(QByteArrayView packet, DeviceContext &device);
    void acknowledge(bool accepted, quint8 slot, DeviceContext &device);
    void sendDownloadPacket(int number, DeviceContext &device);

    QByteArray m_slots = QByteArray(kSlots, '\0');
    QByteArray m_melody;
    std::map<int, std::vector<QByteArray>> m_animations;
    // The upload under way: its slot and the packets so far.
    int m_uploadSlot = -1;
    std::vector<QByteArray> m_uploadPackets;
    // The download under way: its slot and the packet the host expects.
    int m_downloadSlot = -1;
    int m_expected = 0;
    Faults m_faults;
};

} // namespace brenlow::devsim
