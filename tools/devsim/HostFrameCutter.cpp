/*
 * Cuts a byte stream into checksum-verified command frames and separates them from the plain bytes
 * around them. push() appends to a buffer that lasts between calls, then loops: bytes ahead of a
 * possible header go to the plain sink, frameLength() gives the size to wait for, and the checksum
 * decides whether the frame is delivered. An incomplete piece stays in the buffer for the next
 * call, so chunk borders do not matter.
 */
#include "HostFrameCutter.h"

#include "core/Hex.h"
#include "protocol/SenderParser.h"

namespace brenlow::devsim {

namespace {
constexpr char kHeader0 = 0x47;
constexpr char kHeader1 = 0x14;
constexpr int kSmallestFrame = 4; // header, opcode, checksum
} // namespace

// Lengths count the two header bytes, the opcode and the checksum, so the payload is the length
// minus 4: 19 carries 15 bytes, 136 carries 132.
int HostFrameCutter::frameLength(quint8 opcode)
{
    switch (opcode) {
    case Command::GET_STATUS:
    case Command::START_LOGGING:
    case Command::STOP_LOGGING:
    case Command::RUN_PYTHON:
    case Command::DOWNLOAD_ALL_RECORDING_INFORMATION:
    case Command::DOWNLOADING_NEXT_PACKET:
    case Command::DOWNLOADING_PREVIOUS_PACKET:
    case Command::DOWNLOADING_TERMINATE:
    case Command::GET_ALL_SENSORS_VALUES:
    case Command::READ_SENSORS_CONDITIONS:
    case Command::READ_OUTPUTS:
    case Command::READ_CONTROL_TIME:
    case Command::START_CONTROL:
    case Command::STOP_CONTROL:
    case Command::INFO_ANIMATIONS_MEMORY:
    case Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA:
    case Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA:
    case Command::CLEAR_LAST:
    case Command::RESET_FACTORY_DEFAULTS:
    case Command::CLEAR_ALL:
    case Command::GET_ALL_SENSORS_ID:
        return 4;
    case Command::DOWNLOAD_STORED_DATA:
    case Command::READ_ANIMATION_FROM_VELMORA:
    case Command::DELETE_ANIMATION:
    case Command::READ_ANIMATION_THUMBNAILS:
        return 5; // one-byte payload: experiment number or slot
    case Command::SET_DEVICE_SETTINGS:
        return 6; // two settings bytes
    case Command::SET_SN:
        return 8; // serial number digits 3-10, one per nibble
    case Command::SET_DATE_TIME:
        return 10; // day, month, year, hour, minute, second
    case Command::SETUP_RECORDING:
        return 19;
    case Command::SEND_ANIMATION_TO_VELMORA:
        return 136;
    case Command::CODING_MESSAGE:
    case Command::WRITE_SENSORS_CONDITIONS:
    case Command::WRITE_OUTPUTS:
        return kByLength;
    default:
        return kUnknown;
    }
}

std::vector<HostFrame> HostFrameCutter::push(QByteArrayView bytes)
{
    std::vector<HostFrame> frames;
    push(bytes, [&frames](const HostFrame &frame) { frames.push_back(frame); }, nullptr);
    return frames;
}

void HostFrameCutter::push(QByteArrayView bytes, const FrameSink &onFrame, const PlainSink &onPlain)
{
    m_buffer.append(bytes.data(), bytes.size());
    // The view points into m_buffer, which changes right after the call, so a sink must copy what
    // it keeps. Bytes are counted as skipped with or without a sink.
    auto plain = [&](qsizetype n) {
        m_skippedBytes += n;
        if (onPlain && n > 0)
            onPlain(QByteArrayView(m_buffer).first(n));
        m_buffer.remove(0, n);
    };
    for (;;) {
        // Find a header at the head of the buffer.
        const qsizetype start = m_buffer.indexOf(kHeader0);
        if (start < 0) {
            plain(m_buffer.size());
            break;
        }
        if (start > 0)
            plain(start);
        if (m_buffer.size() < 2)
            break;
        if (m_buffer[1] != kHeader1) {
            // Only the first byte is released, as the second may start the real header: in 47 47
            // 14 the header begins at the second 47.
            plain(1);
            continue;
        }
        if (m_buffer.size() < 3)
            break;

        const quint8 opcode = quint8(m_buffer[2]);
        int length = frameLength(opcode);
        if (length == kByLength) {
            if (m_buffer.size() < 4)
                break;
            length = quint8(m_buffer[3]);
            if (length < kSmallestFrame + 1) { // cannot hold its own length byte
                length = kUnknown;
            }
        }
        if (length == kUnknown) {
            ++m_badFrames;
            // Only the header goes; the opcode byte and what follows are scanned again and may
            // come out as plain bytes.
            m_skippedBytes += 2;
            m_buffer.remove(0, 2);
            continue;
        }
        if (m_buffer.size() < length)
            break;

        const QByteArray body = m_buffer.left(length - 1);
        const bool good = SenderParser::getCS(body) == Hex::encode(m_buffer.sliced(length - 1, 1));
        if (good) {
            const HostFrame frame{opcode, m_buffer.left(length)};
            // The frame has its own copy of the bytes, and the buffer moves past them before the
            // handler runs.
            m_buffer.remove(0, length);
            onFrame(frame);
        } else {
            // The full length goes, including any header inside it, and does not add to
            // skippedBytes().
            ++m_badFrames;
            m_buffer.remove(0, length);
        }
    }
}

} // namespace brenlow::devsim
