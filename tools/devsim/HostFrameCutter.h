#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

namespace brenlow::devsim {

// One verified command frame from the host: 0x47 0x14, opcode, payload, checksum.
struct HostFrame {
    quint8 opcode = 0;
    QByteArray bytes; // the whole frame

    // The bytes between the opcode and the checksum.
    QByteArrayView payload() const { return QByteArrayView(bytes).sliced(3, bytes.size() - 4); }
};

// Cuts the host's byte stream into command frames the way the device does: each
// frame by its opcode's fixed length (or by its length byte), verified by its
// checksum. A frame with a bad checksum is dropped whole, and so is a header
// whose opcode the device does not know. Bytes outside any frame are what the
// host types into the device's shell: they are handed over as they are (or
// skipped, by the overload without a sink for them).
class HostFrameCutter {
public:
    using FrameSink = std::function<void(const HostFrame &)>;
    using PlainSink = std::function<void(QByteArrayView)>;

    // Appends bytes and returns every frame they complete, in order.
    std::vector<HostFrame> push(QByteArrayView bytes);
    // Appends bytes and hands over, in stream order, each frame they complete
    // and each run of bytes outside a frame. A byte that may start a header
    // waits for the next one.
    void push(QByteArrayView bytes, const FrameSink &onFrame, const PlainSink &onPlain);

    // Frames dropped for a bad checksum, an unknown opcode or an impossible length.
    int badFrames() const { return m_badFrames; }
    // Bytes skipped outside any frame.
    qint64 skippedBytes() const { return m_skippedBytes; }
    // Bytes held while a frame is incomplete.
    qsizetype pending() const { return m_buffer.size(); }

    // Length in bytes of the command frame of this opcode: a fixed length, kByLength
    // when the frame's fourth byte holds it, or kUnknown.
    static constexpr int kByLength = -1;
    static constexpr int kUnknown = 0;
    static int frameLength(quint8 opcode);

private:
    QByteArray m_buffer;
    int m_badFrames = 0;
    qint64 m_skippedBytes = 0;
};

} // namespace brenlow::devsim
