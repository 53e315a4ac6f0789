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
// never whole, and the caller asks again, once for that copy. The rest of a
// broken copy, or of one whose request was asked again meanwhile, is passed
// over until its last packet or the next packet 0: whatever it holds (numbers
// that go back included) asks for nothing more. A packet other than 0 while
// no copy is in progress or passed over belongs to a copy whose start was
// lost: that copy is broken. Nothing is ever joined across two copies: a copy
// is whole only from its own packet 0 on.
//
// It also counts, for the slot being read, how often it was asked again,
// whatever asked (a broken copy, the response timer, a watchdog), so that
// every way of asking is bounded by one number.
//
// A plain class with no state but the copy in progress and that count.
class ThumbnailAssembler {
public:
    static constexpr int kPackets = 8;
    // Hex digits of one packet (the payload of one frame).
    static constexpr int kPacketDigits = 264;
    // Times a slot may be asked for again after its first request, all ways
    // of asking together; the next need to ask gives it up as unreadable.
    static constexpr int kMaxAskedAgain = 5;

    enum class Step {
        Partway, // a packet of the copy in progress: more to come
        Whole,   // the copy's last packet: packets() holds all 8
        Broken,  // the copy cannot be whole: ask again (see askAgain())
        Ignored, // another slot's, or the rest of a copy passed over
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
    // `awaitedSlot` is to be asked for again: true, and the ask counted,
    // while fewer than kMaxAskedAgain were made since its first request (or
    // its last whole copy); false once they were: it is to be given up.
    bool askAgain(const QString &awaitedSlot);
    // The text received so far is gone: nothing is in progress (the slot's
    // asks stay counted).
    void reset();
    // The reading starts or ends: nothing in progress, no ask counted.
    void endReading();

    // After Whole: the copy's packets in order.
    const QStringList &packets() const { return m_packets; }
    // Asks made again for the slot being read.
    int askedAgainCount() const { return m_askedAgain; }
    // A copy is in progress, or the rest of one passed over may still come.
    bool isReceiving() const { return m_state != State::Idle; }

private:
    enum class State { Idle, Partway, PassingOver };
    void countFor(const QString &awaitedSlot);
    Step breakCopy(int position);
    // The rest of a copy is passed over from `position` (the number the
    // packet just taken stood for) to its last packet.
    void passOverFrom(int position);

    State m_state = State::Idle;
    QStringList m_packets;
    // The packet number that the last packet taken or passed over stood for.
    int m_position = -1;
    QString m_countedSlot;
    int m_askedAgain = 0;
};

} // namespace brenlow
