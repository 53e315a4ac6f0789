#pragma once

#include <QString>
#include <QStringList>

namespace brenlow {

// Joins the packets of one thumbnail reply. The device answers a thumbnail
// request with 8 packets, each a frame of its own (header, 132-byte packet,
// checksum): slot, packet number 0 to 7, frame count, period and 128 data
// bytes. The frame cutter checks each packet's checksum; this checks that the
// packets form one copy of the reply: the slot asked for, numbers 0 to 7 in
// order, and every packet with the first one's frame count and period.
//
// A packet missing, repeated, out of order or damaged breaks the copy: it is
// never whole, and the caller asks again (once per copy). What is left of a
// broken copy, or of one whose request was asked again meanwhile, is passed
// over until a packet 0 starts the next copy; a packet that can only belong
// to a copy whose start was lost breaks that one too. Nothing is ever joined
// across two copies: a copy is whole only from its own packet 0 on.
//
// A plain class with no state but the copy in progress.
class ThumbnailAssembler {
public:
    static constexpr int kPackets = 8;
    // Hex digits of one packet (the payload of one frame).
    static constexpr int kPacketDigits = 264;
    // A slot's copies broken after it was first asked: past this many, its
    // thumbnail is given up as unreadable.
    static constexpr int kMaxAskedAgain = 5;

    enum class Step {
        Partway, // a packet of the copy in progress: more to come
        Whole,   // the copy's last packet: packets() holds all 8
        Broken,  // the copy cannot be whole: ask again (or give up, see brokenCopies())
        Ignored, // another slot's, or the rest of a copy given up
    };

    // One packet (hex, the payload of a frame whose checksum held) while the
    // thumbnail of `awaitedSlot` (two hex digits) is read.
    Step take(const QString &packet, const QString &awaitedSlot);
    // A thumbnail frame came damaged (bad checksum, cut short): it stands for
    // the packet that was next.
    Step damaged(const QString &awaitedSlot);
    // The request was asked again by other means (a resend): the copy in
    // progress will not be finished and its rest is passed over.
    void askedAgain();
    // The text received so far is gone: nothing in progress, no count kept.
    void reset();

    // After Whole: the copy's packets in order.
    const QStringList &packets() const { return m_packets; }
    // Copies of the awaited slot broken so far (the last Broken included).
    int brokenCopies() const { return m_broken; }
    // A copy is in progress, or the rest of a given-up one may still come.
    bool isReceiving() const { return m_state != State::Idle; }

private:
    enum class State { Idle, Partway, PassingOver };
    void countFor(const QString &awaitedSlot);
    Step breakCopy(int position);

    State m_state = State::Idle;
    QStringList m_packets;
    // The packet number that the last packet taken or passed over stood for.
    int m_position = -1;
    QString m_countedSlot;
    int m_broken = 0;
};

} // namespace brenlow
