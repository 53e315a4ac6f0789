#include "ThumbnailAssembler.h"

#include "core/Hex.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThumbnails, "brenlow.protocol.thumbnails")

namespace brenlow {

namespace {

constexpr int kLastPacket = ThumbnailAssembler::kPackets - 1;

int byteAt(const QString &hex, int index)
{
    return Hex::digitValue(hex.at(2 * index)) << 4 | Hex::digitValue(hex.at(2 * index + 1));
}

// Frame count and period, the same in every packet of one animation.
bool sameAnimation(const QString &a, const QString &b)
{
    return QStringView(a).mid(4, 4).compare(QStringView(b).mid(4, 4), Qt::CaseInsensitive) == 0;
}

} // namespace

void ThumbnailAssembler::countFor(const QString &awaitedSlot)
{
    if (awaitedSlot.compare(m_countedSlot, Qt::CaseInsensitive) == 0)
        return;
    // Another slot is read now: what was in progress was the last one's.
    reset();
    m_countedSlot = awaitedSlot.toLower();
    m_askedAgain = 0;
}

void ThumbnailAssembler::passOverFrom(int position)
{
    m_packets.clear();
    m_position = position;
    m_state = position >= kLastPacket ? State::Idle : State::PassingOver;
}

ThumbnailAssembler::Step ThumbnailAssembler::breakCopy(int position)
{
    qCInfo(lcThumbnails) << "thumbnail of slot" << m_countedSlot << "broken at packet" << position;
    passOverFrom(position);
    return Step::Broken;
}

ThumbnailAssembler::Step ThumbnailAssembler::take(const QString &packet, const QString &awaitedSlot)
{
    if (packet.size() != kPacketDigits || !Hex::isHex(packet))
        return damaged(awaitedSlot);
    // A copy of another slot (a late answer to a request given up) is no
    // part of this one.
    if (QStringView(packet).left(2).compare(awaitedSlot, Qt::CaseInsensitive) != 0)
        return Step::Ignored;
    countFor(awaitedSlot);
    const int number = byteAt(packet, 1);
    if (number == 0) {
        m_packets = {packet};
        m_position = 0;
        m_state = State::Partway;
        return Step::Partway;
    }
    switch (m_state) {
    case State::Partway:
        if (number != m_packets.size() || !sameAnimation(packet, m_packets.first()))
            return breakCopy(number);
        m_packets.append(packet);
        m_position = number;
        if (m_packets.size() < kPackets)
            return Step::Partway;
        m_state = State::Idle;
        m_askedAgain = 0;
        return Step::Whole;
    case State::PassingOver:
        // Asked for already: whatever this copy still holds, out of order
        // or not, asks for nothing more.
        passOverFrom(number);
        return Step::Ignored;
    case State::Idle:
        break;
    }
    // Nothing in progress: a copy whose start was lost.
    return breakCopy(number);
}

ThumbnailAssembler::Step ThumbnailAssembler::damaged(const QString &awaitedSlot)
{
    countFor(awaitedSlot);
    switch (m_state) {
    case State::Partway:
        return breakCopy(m_position + 1);
    case State::PassingOver:
        passOverFrom(m_position + 1);
        return Step::Ignored;
    case State::Idle:
        break;
    }
    // Taken as the start of a copy.
    return breakCopy(0);
}

void ThumbnailAssembler::askedAgain()
{
    if (m_state != State::Partway)
        return;
    passOverFrom(m_position);
}

bool ThumbnailAssembler::askAgain(const QString &awaitedSlot)
{
    countFor(awaitedSlot);
    if (m_askedAgain >= kMaxAskedAgain)
        return false;
    ++m_askedAgain;
    return true;
}

void ThumbnailAssembler::reset()
{
    m_state = State::Idle;
    m_packets.clear();
    m_position = -1;
}

void ThumbnailAssembler::endReading()
{
    reset();
    m_countedSlot.clear();
    m_askedAgain = 0;
}

} // namespace brenlow
