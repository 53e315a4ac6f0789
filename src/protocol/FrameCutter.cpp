#include "FrameCutter.h"

#include "core/Hex.h"

#include <QLoggingCategory>

#include <array>
#include <cstring>

Q_LOGGING_CATEGORY(lcFrames, "brenlow.protocol.frames")

namespace brenlow {

namespace {

constexpr char kHeader[] = "2e69";

inline int byteAt(const char *p)
{
    const int hi = Hex::digitValue(char16_t(static_cast<unsigned char>(p[0])));
    const int lo = Hex::digitValue(char16_t(static_cast<unsigned char>(p[1])));
    return (hi < 0 || lo < 0) ? -1 : (hi << 4) | lo;
}

// The opcode as two lower-case hex digits; one shared text per opcode, as
// every frame carries one.
QString opcodeText(int opcode)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> out;
        for (int op = 0; op < 256; ++op)
            out[size_t(op)] = QString::number(op, 16).rightJustified(2, QLatin1Char('0'));
        return out;
    }();
    return texts[size_t(opcode & 0xff)];
}

// The frame length a header at p announces (0 when it starts no frame), or -1
// while too little text follows it to tell.
int announcedLength(const char *p, qsizetype available)
{
    if (available < 6)
        return -1;
    const int opcode = byteAt(p + 4);
    if (opcode < 0)
        return 0;
    int lenByte = -1;
    if (FrameCutter::hasLenByte(quint8(opcode))) {
        if (available < 8)
            return -1;
        lenByte = byteAt(p + 6);
    }
    return FrameCutter::frameLength(quint8(opcode), lenByte);
}

// Every byte of the frame is hex and its last one makes the sum 0 modulo 256.
bool checksumOk(const char *p, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length - 2; i += 2) {
        const int b = byteAt(p + i);
        if (b < 0)
            return false;
        sum += unsigned(b);
    }
    return byteAt(p + length - 2) == int((256 - (sum % 256)) % 256);
}

// The text at `after` goes on as frames do: a header, or nothing yet.
bool followedAsFrames(const char *data, qsizetype after, qsizetype size)
{
    return after >= size || std::memcmp(data + after, kHeader, size_t(std::min<qsizetype>(4, size - after))) == 0;
}

bool isHeaderAt(const char *data, qsizetype at, qsizetype size)
{
    return size - at >= 4 && std::memcmp(data + at, kHeader, 4) == 0;
}

} // namespace

bool FrameCutter::hasLenByte(quint8 opcode)
{
    switch (opcode) {
    case 0x81: case 0x84: case 0x66: case 0x67: case 0x63: case 0x64:
        return true;
    default:
        return false;
    }
}

int FrameCutter::frameLength(quint8 opcode, int lenByte)
{
    if (hasLenByte(opcode))
        return lenByte >= 5 ? 2 * lenByte : 0;
    switch (opcode) {
    case 0x83: return 66;
    case 0x82: return 42;
    case 0x55: return 36;
    case 0x54: return 1534;
    case 0x6d: return 20;
    case 0x70: return 68;
    case 0x72: return 272;
    case 0x9b: return 16;
    // A thumbnail is 8 packets, each a frame of its own with its own
    // checksum: they are cut one by one, so that no frame ever joins packets
    // of two copies (ThumbnailAssembler joins those of one).
    case 0x77: return 272;
    case 0x65: return 20;
    // Start and stop of the control rules are answered with a bare frame:
    // header, opcode and checksum.
    case 0x6a: case 0x6b: return 8;
    default: return 0;
    }
}

void FrameCutter::append(QStringView chunk)
{
    append(QByteArrayView(chunk.toLatin1()));
}

void FrameCutter::append(QByteArrayView latin1Chunk)
{
    m_buffer.append(latin1Chunk.data(), latin1Chunk.size());
    const qsizetype excess = bufferedChars() - kMaxBufferedChars;
    if (excess > 0) {
        // Keep byte alignment: drop an even number of characters.
        const qsizetype drop = excess + (excess % 2);
        qCWarning(lcFrames) << "receive buffer over its bound, dropping" << drop << "oldest characters";
        consume(drop);
        m_droppedChars += drop;
    }
}

void FrameCutter::clear()
{
    m_consumedChars += std::uint64_t(bufferedChars());
    m_buffer.clear();
    m_start = 0;
    m_scannedInside = 0;
    m_owed = 0;
    m_heldAtGiveUp = 0;
}

bool FrameCutter::dropUnfinished(bool textStopped)
{
    if (m_owed == 0) {
        resync(0);
        const qsizetype size = bufferedChars();
        if (size == 0)
            return false;
        const int length = announcedLength(m_buffer.constData() + m_start, size);
        if (length == 0 || (length > 0 && size >= length))
            return false;
        ++m_corruptFrames;
        qCWarning(lcFrames) << "unfinished frame given up after" << size << "of its" << length << "characters";
        // Its header goes now, so that nothing held starts it again; the rest
        // of its length is owed.
        const qsizetype header = std::min<qsizetype>(4, size);
        m_droppedChars += std::uint64_t(header);
        consume(header);
        m_owed = std::max<qsizetype>(0, std::max<qsizetype>(length, size) - 4);
        m_heldAtGiveUp = size - header;
        if (textStopped)
            settleStopped();
        return true;
    }
    return textStopped && settleStopped();
}

bool FrameCutter::wholeFrameAt(qsizetype at) const
{
    const char *data = m_buffer.constData() + m_start;
    const qsizetype size = bufferedChars();
    if (!isHeaderAt(data, at, size))
        return false;
    const int length = announcedLength(data + at, size - at);
    return length > 0 && at + length <= size && followedAsFrames(data, at + length, size) &&
           checksumOk(data + at, length);
}

bool FrameCutter::settleOwed()
{
    const qsizetype size = bufferedChars();
    // Until the text reaches past the given-up frame's end, its rest cannot be
    // told from replies behind it: a frame its readings spell, followed by
    // more of them, would look like one.
    if (size < m_owed + 4)
        return false;
    const char *data = m_buffer.constData() + m_start;
    qsizetype keep = m_owed;
    if (!wholeFrameAt(m_owed)) {
        // No whole reply begins where its rest would end: it was cut short,
        // and the replies behind it begin inside its length. The first whole
        // one is read from; a frame still arriving before it tells first.
        qsizetype p = m_scannedInside;
        for (; p < m_owed; p += 2) {
            if (!isHeaderAt(data, p, size)) {
                m_scannedInside = p + 2;
                continue;
            }
            const int length = announcedLength(data + p, size - p);
            if (p < m_heldAtGiveUp) {
                // A frame still arriving when the frame around it was given
                // up goes with it (its readings may spell it); one whole by
                // then came behind it.
                if (length > 0 && p + length <= m_heldAtGiveUp && wholeFrameAt(p))
                    break;
            } else {
                if (length < 0 || (length > 0 && p + length > size))
                    return false;
                if (wholeFrameAt(p))
                    break;
            }
            m_scannedInside = p + 2;
        }
        keep = p;
        // None inside, and a frame still arriving where the rest would end:
        // it tells whether the rest came.
        const int atEnd = announcedLength(data + m_owed, size - m_owed);
        if (keep == m_owed && isHeaderAt(data, m_owed, size) && (atEnd < 0 || m_owed + atEnd > size))
            return false;
    }
    qCInfo(lcFrames) << "text owed by a frame given up dropped:" << keep << "characters";
    m_droppedChars += std::uint64_t(keep);
    consume(keep);
    m_owed = 0;
    return true;
}

bool FrameCutter::settleStopped()
{
    const qsizetype limit = std::min(bufferedChars(), m_owed);
    qsizetype at = 0;
    while (at < limit && !wholeFrameAt(at))
        at += 2;
    if (limit == 0)
        return false;
    qCInfo(lcFrames) << "text of a frame given up dropped as its text stopped:" << at << "characters";
    m_droppedChars += std::uint64_t(at);
    consume(at);
    // A whole frame inside it: it was cut short there. None: what it still
    // owes stays owed.
    if (at < limit)
        m_owed = 0;
    return true;
}

qsizetype FrameCutter::removeFrames(quint8 opcode)
{
    const QString removed = opcodeText(opcode);
    // Corrupt frames kept here are counted when they are cut for good.
    const std::uint64_t corruptBefore = m_corruptFrames;
    QByteArray kept;
    qsizetype count = 0;
    for (Cut cut = next(); cut.kind != Kind::Incomplete; cut = next()) {
        if (cut.kind == Kind::Frame && cut.opcode == removed)
            ++count;
        else
            kept += cut.frame.toLatin1();
    }
    m_corruptFrames = corruptBefore;
    kept.append(m_buffer.constData() + m_start, bufferedChars());
    m_buffer = kept;
    m_start = 0;
    m_scannedInside = 0;
    return count;
}

QString FrameCutter::bufferedText() const
{
    return QString::fromLatin1(m_buffer.constData() + m_start, bufferedChars());
}

void FrameCutter::consume(qsizetype chars)
{
    m_scannedInside = 0;
    const qsizetype taken = std::min(chars, bufferedChars());
    m_consumedChars += std::uint64_t(taken);
    m_owed = std::max<qsizetype>(0, m_owed - taken);
    m_heldAtGiveUp = std::max<qsizetype>(0, m_heldAtGiveUp - taken);
    m_start += taken;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 4096 && m_start > m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
}

void FrameCutter::resync(qsizetype from)
{
    const char *data = m_buffer.constData() + m_start;
    const qsizetype size = bufferedChars();
    qsizetype p = from;
    for (; p < size; p += 2) {
        if (data[p] != '2')
            continue;
        // A header, or the start of one at the very end of the text.
        const qsizetype n = std::min<qsizetype>(4, size - p);
        if (std::memcmp(data + p, kHeader, size_t(n)) == 0)
            break;
    }
    if (p > 0) {
        const qsizetype drop = std::min(p, size);
        m_droppedChars += drop;
        consume(drop);
    }
}

FrameCutter::Inside FrameCutter::frameInside(qsizetype limit)
{
    const char *data = m_buffer.constData() + m_start;
    const qsizetype size = bufferedChars();
    Inside inside;
    // Headers found to start no frame, whatever follows, need no second look.
    qsizetype p = std::max<qsizetype>(m_scannedInside, 2);
    for (; p <= limit && p < size; p += 2) {
        if (data[p] != '2' || std::memcmp(data + p, kHeader, size_t(std::min<qsizetype>(4, size - p))) != 0) {
            m_scannedInside = p + 2;
            continue;
        }
        const int length = size - p < 4 ? -1 : announcedLength(data + p, size - p);
        if (length < 0 || (length > 0 && p + length > size)) {
            // A frame still arriving: what its data spells is no frame, and
            // nothing past it is whole yet.
            inside.pending = p;
            return inside;
        }
        // A whole frame counts where the text after it goes on as frames do
        // (a header, or nothing yet): one that a frame's data merely spells
        // is seldom followed so.
        if (length > 0 && followedAsFrames(data, p + length, size) && checksumOk(data + p, length)) {
            inside.at = p;
            return inside;
        }
        m_scannedInside = p + 2;
    }
    return inside;
}

FrameCutter::Cut FrameCutter::cutShort(qsizetype chars, int opcode)
{
    ++m_corruptFrames;
    Cut cut;
    cut.kind = Kind::Corrupt;
    cut.frame = QString::fromLatin1(m_buffer.constData() + m_start, chars);
    cut.opcode = opcodeText(opcode);
    cut.sentAgain = byteAt(m_buffer.constData() + m_start + chars + 4) == opcode;
    qCWarning(lcFrames) << "frame cut short dropped, opcode" << cut.opcode << "with" << chars << "characters";
    consume(chars);
    return cut;
}

FrameCutter::Cut FrameCutter::next()
{
    for (;;) {
        if (m_owed > 0 && !settleOwed())
            return {};
        resync(0);
        const char *data = m_buffer.constData() + m_start;
        const qsizetype size = bufferedChars();
        if (size < 6)
            return {};
        const int opcode = byteAt(data + 4);
        const int length = announcedLength(data, size);
        if (length < 0)
            return {};
        if (length == 0) {
            // Not a frame start after all: step past this header only.
            qCDebug(lcFrames) << "dropping a header that starts no frame:" << QByteArray(data, int(std::min<qsizetype>(size, 8)));
            m_droppedChars += 4;
            consume(4);
            continue;
        }
        // Still arriving: nothing inside it is a frame before its checksum
        // shows it damaged.
        if (size < length)
            return {};

        Cut cut;
        cut.opcode = opcodeText(opcode);
        if (!checksumOk(data, length)) {
            // A frame that starts inside this one and runs past its end ends
            // before the longest frame has passed it.
            const Inside inside = frameInside(length + kLongestFrameChars);
            if (inside.at > 0 && inside.at < length)
                return cutShort(inside.at, opcode);
            // Another frame starts inside this one and is still arriving: it
            // tells whether this one was cut short there.
            if (inside.pending > 0 && inside.pending < length)
                return {};
            ++m_corruptFrames;
            cut.kind = Kind::Corrupt;
            cut.frame = QString::fromLatin1(data, length);
            qCWarning(lcFrames) << "frame with a bad checksum dropped, opcode" << cut.opcode << "length" << length;
        } else {
            cut.kind = Kind::Frame;
            cut.frame = QString::fromLatin1(data, length);
            cut.payload = cut.frame.mid(6, length - 8);
        }
        consume(length);
        return cut;
    }
}

} // namespace brenlow
