#pragma once

#include "core/Scheduler.h"
#include "protocol/FrameCutter.h"
#include "protocol/ThumbnailAssembler.h"

#include <QCoroTask>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <functional>

namespace brenlow {

// The single entry point of everything the device sends. The transports hand it
// every received chunk as lower-case hex text. It feeds the coding terminal,
// recognises the acknowledgements of coding writes, cuts verified frames off the
// one receive buffer, ends the wait for a reply, and dispatches each frame by
// opcode to the reply handlers.
//
// Frames are handled one at a time, in order: a frame is cut off the buffer
// before its handler runs, and chunks that arrive while a handler waits are
// appended and parsed after it ends.
//
// Any valid frame ends the wait for a reply, but for a thumbnail: its 8
// packets, each a frame, are joined and checked one by one
// (ThumbnailAssembler), and only the whole thumbnail answers its request. A
// copy that breaks (a packet missing, repeated, out of order, damaged) is
// asked for again, once; a slot asked for again ThumbnailAssembler::
// kMaxAskedAgain times, whatever asked, is given up as unreadable.
class ResponseParser {
public:
    // A reply whose text stops coming halfway is taken as cut short once no
    // character has come for this long, so that the replies behind it are
    // read; a slow link that keeps sending is waited for.
    static constexpr int kStalledReplyMs = 3000;

    static ResponseParser &to();

    void pushBuffer(const QString &chunk);
    // Empties the receive buffer (senders do before an exchange that must start clean).
    void clearBuffer();
    // A reply still arriving will not come whole, as its request is asked
    // again: what came of it goes, the replies that came behind it are read,
    // and what comes of it later is not read as replies
    // (FrameCutter::dropUnfinished).
    void dropUnfinishedReply();
    // A reply whose text keeps coming (the buffer holds text not yet read as a
    // reply, or a thumbnail's packets are still coming, its last character
    // less than `periodMs` ago): how long until a period has passed since
    // that character; 0 when none is. A request whose answer keeps coming is
    // not asked again before.
    int msUntilQuiet(int periodMs) const;
    // The thumbnail being read is to be asked for again (its copy broke, its
    // wait ran out, the dialog's watchdog): true when it may be, and the ask
    // is counted; false once its asks are spent: its wait and requests then
    // end, it is said unreadable and the reading goes on with the next slot.
    bool mayAskThumbnailAgain();
    // The awaited thumbnail request (the response timer, `periodMs` its
    // period): how long until it may be asked again, 0 when it may now.
    // While nothing of its answer has come, once a period of quiet has
    // passed. Once a copy has begun (in progress, or its rest passed over
    // after it was asked again), only when neither a character of it nor an
    // ask has come for kStalledReplyMs: a link that pauses delivers that rest
    // before any later copy, so asking sooner only adds copies behind it.
    int msUntilThumbnailMayBeAskedAgain(int periodMs) const;
    // The thumbnail reading started or ended (also when its dialog closed
    // mid-copy): nothing of a copy is awaited any more, no ask is counted.
    void thumbnailReadingChanged();
    // Removes the whole replies of `opcode` the buffer holds (late answers to a
    // request asked for again); every other reply stays.
    void dropHeldReplies(quint8 opcode) { m_cutter.removeFrames(opcode); }
    QString receiveBuffer() const { return m_cutter.bufferedText(); }
    bool isHandling() const { return m_handling; }
    std::uint64_t corruptFrames() const { return m_cutter.corruptFrames(); }
    // Characters received so far (diagnostics: the link's pace).
    std::uint64_t receivedChars() const { return m_receivedChars; }
    // Told of every verified frame before its handler runs (a link that
    // counts a device as there only once it has answered); one watcher at a
    // time, an empty function removes it.
    void setFrameWatch(std::function<void()> watch) { m_frameWatch = std::move(watch); }

private:
    bool isCodingAcknowledgement(const QString &chunk) const;
    // Ends the wait and hands the frame to its handler; false for a reply
    // whose handler waits (a coroutine costs a frame more than most
    // handlers, so only those get one).
    bool handleAtOnce(const FrameCutter::Cut &frame);
    void takeThumbnailPacket(const QString &payload);
    // The thumbnail being read came broken: asked again, or given up.
    void thumbnailBroken();
    // A thumbnail no reading waits for: dropped alone (see the definition).
    void endUnaskedThumbnails();
    void appendToTerminal(const QString &chunk);
    QCoro::Task<> checkIfMessageReady();
    // Watches the reply left waiting at the head once the buffer is read.
    void watchUnfinished();
    void armStallTimer(int ms);
    void recoverCorruptFrame(const FrameCutter::Cut &cut);
    QCoro::Task<> executeMassage(const FrameCutter::Cut &frame);
    QCoro::Task<> massageReady(QString payload, QString opcode);

    FrameCutter m_cutter;
    ThumbnailAssembler m_thumbnail;
    // The shell's text arrives as UTF-8 in chunks that may end inside a
    // character: the rest of it comes with the next chunk.
    QStringDecoder m_terminalDecoder{QStringDecoder::Utf8};
    bool m_handling = false;
    Scheduler::TimerId m_stallTimer = Scheduler::kNoTimer;
    qint64 m_lastReceivedAt = 0; // Scheduler::now() of the last chunk
    qint64 m_thumbnailAskedAt = 0; // Scheduler::now() of the last counted ask
    std::uint64_t m_receivedChars = 0;
    std::uint64_t m_stallHead = 0; // the watched reply (FrameCutter::consumedChars)
    std::function<void()> m_frameWatch;
};

} // namespace brenlow
