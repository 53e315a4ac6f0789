#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace brenlow {

// Cuts the device's reply stream (hex text) into frames: "2e69" + opcode +
// payload + checksum, each opcode with its own length (fixed, or twice the LEN
// byte that follows the opcode). A plain class with no state but its buffer:
// it never stalls, never hands out a frame twice, and keeps frames in order.
//
// Garbage before a frame header is dropped. A header that cannot start a frame
// (an opcode with no known length, a LEN below 5) loses only its "2e69", and the
// search goes on at the next "2e69" that starts on a byte boundary. A frame with
// a bad checksum is removed whole, by its length, and reported as corrupt so the
// caller can ask for it again.
//
// A frame cut short (the device stopped sending it) swallows nothing that
// follows it, once it is known damaged: its announced length has all arrived
// and its checksum is wrong. Then, when a header inside the frame's length, or
// right after it, starts a whole frame with a good checksum that a header (or
// the end of the text so far) follows, the frame is taken as cut short there,
// reported as corrupt with the text before that header, and the frames from
// the header on are cut as they come. A frame with a bad checksum over a header
// whose frame is still arriving waits for that frame.
//
// Nothing inside a frame still arriving is taken as a frame: a healthy frame
// whose data happens to spell one, split by the link right where that one
// ends, would otherwise come out as a damaged frame and a reply the device
// never sent. So a frame cut short holds the replies behind it until the text
// after it fills its length, or until its owner gives it up (dropUnfinished):
// its request is asked again, or its text has stopped coming.
//
// A frame given up drops only its own text, and what may still come of it is
// never read as frames: the characters its announced length still owes are
// held until the text reaches past that length. Then, when a whole frame
// begins right where the given-up one would end, its rest came whole and all
// of it goes; otherwise it was cut short, and the text from the first whole
// frame inside it is read: one whole when it was given up, or one that began
// after that (waited for while it arrives); a frame that was still arriving
// when it was given up goes with it, as its readings may spell one. A
// frame lost (and asked for again) is better than one made up: the control
// rules' start, stop or a status spelled by a frame's readings would act on
// the device's state. Only once the text has stopped coming is a whole frame
// at its end read without waiting for that length.
class FrameCutter {
public:
    enum class Kind { Incomplete, Frame, Corrupt };
    struct Cut {
        Kind kind = Kind::Incomplete;
        QString frame;   // the whole frame (Frame), or the removed text (Corrupt)
        QString opcode;  // two lower-case hex digits (Frame and Corrupt)
        QString payload; // the frame without its first 6 and last 2 characters (Frame)
        // A frame cut short (Corrupt) right before a whole frame of the same
        // opcode: the device sent it again, and that one answers in its place.
        bool sentAgain = false;
    };

    // Upper bound of buffered text: past it the oldest text is dropped.
    static constexpr qsizetype kMaxBufferedChars = 1 << 20;
    // The longest frame any opcode announces (a stored experiment's packet).
    static constexpr int kLongestFrameChars = 1534;

    // Frame length in characters for an opcode, given the LEN byte for the opcodes
    // that carry one; 0 for an opcode with no known length.
    static int frameLength(quint8 opcode, int lenByte);
    static bool hasLenByte(quint8 opcode);

    void append(QStringView chunk);
    void append(QByteArrayView latin1Chunk);
    // Takes the next complete frame (or corrupt frame) off the head of the buffer.
    Cut next();
    void clear();
    // The frame at the head, still arriving, will not come whole: it was
    // asked for again, or (textStopped) its text has stopped coming. Its text
    // goes, and the rest of its announced length is owed: see above. With
    // textStopped, the held text (of this frame, or owed by one given up
    // before) is settled at once: it goes up to the first whole frame inside
    // it, a frame still arriving there given up with it. Returns whether a
    // frame was given up or owed text went. A whole frame at the head is kept.
    bool dropUnfinished(bool textStopped = false);
    // Removes the whole frames of `opcode` held in the buffer; every other
    // frame (corrupt ones included) and an incomplete one at the end stay, in
    // order. Returns how many went.
    qsizetype removeFrames(quint8 opcode);

    qsizetype bufferedChars() const { return m_buffer.size() - m_start; }
    QString bufferedText() const;

    // Diagnostics: counted, and logged by the caller.
    std::uint64_t corruptFrames() const { return m_corruptFrames; }
    std::uint64_t droppedChars() const { return m_droppedChars; }
    // Characters taken off the head so far (cut, dropped or cleared): while it
    // stays the same, so does the frame at the head.
    std::uint64_t consumedChars() const { return m_consumedChars; }

private:
    // Drops text before the first "2e69" (or a trailing part of one) that starts
    // on a byte boundary.
    void resync(qsizetype from);
    void consume(qsizetype chars);

    // Inside a damaged head frame, the first header after its start, at or
    // before `limit`, that starts either a whole frame with a good checksum
    // (`at`) or a frame that has not all arrived (`pending`); the other is 0,
    // and both are 0 when there is none.
    struct Inside {
        qsizetype at = 0;
        qsizetype pending = 0;
    };
    Inside frameInside(qsizetype limit);
    // A header at `at` whose frame has all arrived with a good checksum and is
    // followed as frames are (a header, or the end of the text so far).
    bool wholeFrameAt(qsizetype at) const;
    // Takes the owed text off the head once it can be told apart from the
    // replies behind it; false while it cannot.
    bool settleOwed();
    // The text has stopped: the held text goes up to its first whole frame.
    bool settleStopped();
    // Reports the head frame as cut short after `chars` characters, where a
    // whole frame follows.
    Cut cutShort(qsizetype chars, int opcode);

    QByteArray m_buffer; // Latin-1 hex text; m_start marks the unread head
    qsizetype m_start = 0;
    // Inside the head frame, the headers before this offset start no frame,
    // whatever arrives after them.
    qsizetype m_scannedInside = 0;
    // Characters from the head on that belong to a given-up frame, and of
    // them those that had arrived when it was given up.
    qsizetype m_owed = 0;
    qsizetype m_heldAtGiveUp = 0;
    std::uint64_t m_corruptFrames = 0;
    std::uint64_t m_droppedChars = 0;
    std::uint64_t m_consumedChars = 0;
};

} // namespace brenlow
