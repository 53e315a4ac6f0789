#include "ResponseParser.h"

#include "protocol/SenderParser.h"
#include "Talvane.h"
#include "Velmora.h"

#include "core/Hex.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/ResponseTimer.h"
#include "device/SendPath.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/hooks/ControlHooks.h"
#include "protocol/Counter.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcReplies, "brenlow.protocol.replies")

namespace brenlow {

ResponseParser &ResponseParser::to() { return Registry::get<ResponseParser>(); }

void ResponseParser::clearBuffer()
{
    m_cutter.clear();
    m_thumbnail.reset();
}

void ResponseParser::dropUnfinishedReply()
{
    // A thumbnail's packets that came so far make no thumbnail with those of
    // the copy asked for now.
    m_thumbnail.askedAgain();
    if (!m_cutter.dropUnfinished() || m_handling)
        return;
    // The replies that came behind it are read on the loop's next turn, after
    // the request asked again has gone out.
    Registry::get<Scheduler>().after(0, [] {
        if (auto *parser = Registry::find<ResponseParser>(); parser && !parser->m_handling)
            parser->checkIfMessageReady();
    });
}

int ResponseParser::msUntilQuiet(int periodMs) const
{
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler || (m_cutter.bufferedChars() == 0 && !m_thumbnail.isReceiving()))
        return 0;
    return int(std::max<qint64>(0, periodMs - (scheduler->now() - m_lastReceivedAt)));
}

int ResponseParser::msUntilThumbnailMayBeAskedAgain(int periodMs) const
{
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler || !m_thumbnail.isReceiving())
        return msUntilQuiet(periodMs);
    const qint64 since = std::max(m_lastReceivedAt, m_thumbnailAskedAt);
    return int(std::max<qint64>(0, kStalledReplyMs - (scheduler->now() - since)));
}

bool ResponseParser::mayAskThumbnailAgain()
{
    auto *art = ArtHooks::find();
    auto *device = Registry::find<DeviceController>();
    if (!art || !device || !art->isDownloadMode())
        return false;
    const QString slot = art->currentDownloadIndex();
    if (m_thumbnail.askAgain(slot)) {
        if (auto *scheduler = Registry::find<Scheduler>())
            m_thumbnailAskedAt = scheduler->now();
        return true;
    }
    qCWarning(lcReplies) << "thumbnail of slot" << slot << "asked for again" << m_thumbnail.askedAgainCount()
                         << "times: not read";
    // Asked for no more: its wait ends with its resends, and a request for it
    // still waiting its turn goes.
    device->requestQueue().withdraw(&ResponseTimer::isThumbnailRequest);
    m_thumbnail.reset();
    art->thumbnailUnreadable();
    return false;
}

void ResponseParser::thumbnailReadingChanged()
{
    m_thumbnail.endReading();
    m_thumbnailAskedAt = 0;
}

void ResponseParser::watchUnfinished()
{
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    const std::uint64_t head = m_cutter.consumedChars();
    if (m_cutter.bufferedChars() > 0 && m_stallTimer != Scheduler::kNoTimer && head == m_stallHead)
        return; // the same reply, watched already
    scheduler->cancel(std::exchange(m_stallTimer, Scheduler::kNoTimer));
    if (m_cutter.bufferedChars() == 0)
        return;
    m_stallHead = head;
    armStallTimer(msUntilQuiet(kStalledReplyMs));
}

void ResponseParser::armStallTimer(int ms)
{
    m_stallTimer = Registry::get<Scheduler>().after(ms, [] {
        auto *parser = Registry::find<ResponseParser>();
        if (!parser)
            return;
        parser->m_stallTimer = Scheduler::kNoTimer;
        // Still the same reply, and nothing is being read.
        if (parser->m_handling || parser->m_cutter.consumedChars() != parser->m_stallHead)
            return;
        // Its text still comes: the bound counts from its last character.
        if (const int wait = parser->msUntilQuiet(kStalledReplyMs); wait > 0) {
            parser->armStallTimer(wait);
            return;
        }
        if (parser->m_cutter.dropUnfinished(true))
            parser->checkIfMessageReady();
    });
}

bool ResponseParser::isCodingAcknowledgement(const QString &chunk) const
{
    auto *device = Registry::find<DeviceController>();
    return Helpers::isNewFirmwareVersion() && device && device->connectionType() != ConnectionType::kUsb &&
           chunk.startsWith(QLatin1String("2e6935")) && chunk.size() > 7;
}

void ResponseParser::appendToTerminal(const QString &chunk)
{
    auto *coding = CodingHooks::find();
    const auto bytes = Hex::decode(chunk);
    if (!coding || !bytes)
        return;
    coding->appendTerminalText(m_terminalDecoder.decode(*bytes));
}

void ResponseParser::pushBuffer(const QString &chunk)
{
    auto *coding = CodingHooks::find();
    auto *navigation = Registry::find<Navigation>();
    const bool codingPage = navigation && navigation->currentRoute() == Route::kCoding;
    if (codingPage || (coding && coding->isPythonMode())) {
        if (isCodingAcknowledgement(chunk)) {
            // An acknowledgement of a coding write: it reaches neither the
            // terminal nor the buffer.
            Counter &counter = CodingHooks::to().codingCounter();
            const QString expected = QString::number(counter.value() & 0xffff, 16).rightJustified(4, QLatin1Char('0'));
            if (chunk.size() >= 10 && chunk.mid(6, 4) == expected) {
                DeviceController::to().setNeedGetResponse(false);
                counter.changeCounter(counter.value() + 1);
            }
            return;
        }
        appendToTerminal(chunk);
    }
    if (auto *scheduler = Registry::find<Scheduler>())
        m_lastReceivedAt = scheduler->now();
    m_receivedChars += std::uint64_t(chunk.size());
    m_cutter.append(QStringView(chunk));
    if (!m_handling)
        checkIfMessageReady();
}

namespace {

// The cutter gives two hex digits (anything else reads as no opcode).
quint8 opcodeOf(const QString &opcode)
{
    const int high = opcode.size() == 2 ? Hex::digitValue(opcode.at(0)) : -1;
    const int low = opcode.size() == 2 ? Hex::digitValue(opcode.at(1)) : -1;
    return high >= 0 && low >= 0 ? quint8(high * 16 + low) : 0;
}

} // namespace

bool ResponseParser::handleAtOnce(const FrameCutter::Cut &frame)
{
    const QString &payload = frame.payload;
    const quint8 opcode = opcodeOf(frame.opcode);
    // A thumbnail's packet: only the whole thumbnail answers its request.
    if (opcode == 0x77) {
        takeThumbnailPacket(payload);
        return true;
    }
    // Any other valid frame ends the wait for a reply.
    if (auto *device = Registry::find<DeviceController>())
        device->setNeedGetResponse(false);
    auto *art = ArtHooks::find();
    const bool downloadMode = art && art->isDownloadMode();
    switch (opcode) {
    case 0x83:
    case 0x54:
        return false;
    case 0x82:
        Talvane::getAllSensorsId(payload);
        Talvane::sensorValuesTalvane();
        break;
    case 0x81:
        Talvane::sensorValues(payload.mid(2));
        break;
    case 0x84:
        Talvane::onlineData(payload.mid(2));
        break;
    case 0x55:
        Talvane::downloadInformation(payload);
        break;
    case 0x66:
        Velmora::setSensorCondition(payload);
        break;
    case 0x67:
        Velmora::setOutputs(payload);
        break;
    case 0x6d:
        Velmora::timer(payload);
        break;
    case 0x6a:
        Velmora::start();
        break;
    case 0x6b:
        Velmora::stop();
        break;
    case 0x70:
        Velmora::infoAnimationsMemory(payload);
        break;
    case 0x72:
        if (!downloadMode)
            Velmora::readAnimationFromMemory(payload);
        break;
    case 0x63:
        ControlHooks::to().readBackConditions(payload);
        break;
    case 0x64:
        ControlHooks::to().readBackOutputs(payload);
        break;
    case 0x65:
        ControlHooks::to().readBackTimer(payload);
        break;
    case 0x9b:
        // The device took a new serial number; its status reports it, and the
        // serial-number page confirms and logs the number from that status.
        Helpers::writeValue(Command::frame(Command::GET_STATUS));
        break;
    default:
        break;
    }
    return true;
}

void ResponseParser::takeThumbnailPacket(const QString &payload)
{
    auto *art = ArtHooks::find();
    if (!art || !art->isDownloadMode()) {
        endUnaskedThumbnails();
        return;
    }
    switch (m_thumbnail.take(payload, art->currentDownloadIndex())) {
    case ThumbnailAssembler::Step::Whole:
        DeviceController::to().setNeedGetResponse(false);
        Velmora::readAnimationThumbnailsFromMemory(m_thumbnail.packets());
        break;
    case ThumbnailAssembler::Step::Broken:
        thumbnailBroken();
        break;
    case ThumbnailAssembler::Step::Partway:
    case ThumbnailAssembler::Step::Ignored:
        break;
    }
}

void ResponseParser::thumbnailBroken()
{
    auto *art = ArtHooks::find();
    auto *device = Registry::find<DeviceController>();
    if (!art || !device || !mayAskThumbnailAgain())
        return;
    // Asked again in the place of its own request; after its wait gave up,
    // in turn.
    const bool awaited = ResponseTimer::isThumbnailRequest(device->requestQueue().awaitedText());
    Helpers::readAnimationThumbnailsFromDevice(art->currentDownloadIndex(), awaited);
}

// A thumbnail no reading waits for: the answer to the request still pending
// when the user stopped the reading or closed its dialog, or a late copy of
// one asked for again. Only it is dropped: the replies around it are read,
// and the wait for another request goes on. Its own request is asked for no
// more. When the user ended the reading, the device is told to end the
// transfer, once (its status event "48" confirms it), unless another
// conversation is under way by then, which the ending would cut instead: the
// reading's end is then taken as settled, its answer having come.
void ResponseParser::endUnaskedThumbnails()
{
    auto &device = DeviceController::to();
    RequestQueue &queue = device.requestQueue();
    queue.withdraw(&ResponseTimer::isThumbnailRequest);
    auto *art = ArtHooks::find();
    if (!art || !art->needTerminateDownload())
        return;
    const QString terminate = Command::frame(Command::DOWNLOADING_TERMINATE);
    if (queue.awaits(terminate) || queue.holds(terminate))
        return;
    auto *dataLogging = DataLoggingHooks::find();
    if (device.needGetResponse() || queue.pendingCount() > 0 || art->isOnDownloadingSingle() ||
        (dataLogging && dataLogging->isOnDownloading())) {
        qCInfo(lcReplies) << "a thumbnail came after the reading ended, while another transfer runs: not ended";
        art->transferEnded();
        return;
    }
    qCInfo(lcReplies).noquote() << "DOWNLOADING_TERMINATE: " + terminate;
    Helpers::writeValue(terminate);
}

QCoro::Task<> ResponseParser::checkIfMessageReady()
{
    m_handling = true;
    for (;;) {
        const FrameCutter::Cut cut = m_cutter.next();
        if (cut.kind == FrameCutter::Kind::Incomplete)
            break;
        try {
            if (cut.kind == FrameCutter::Kind::Corrupt) {
                recoverCorruptFrame(cut);
            } else {
                // A copy: the watcher may remove itself.
                if (const auto watch = m_frameWatch)
                    watch();
                if (!handleAtOnce(cut))
                    co_await executeMassage(cut);
            }
        } catch (const std::exception &e) {
            // A failing handler loses its frame, never the stream.
            qCWarning(lcReplies) << "reply handler for opcode" << cut.opcode << "failed:" << e.what();
        }
    }
    m_handling = false;
    watchUnfinished();
}

void ResponseParser::recoverCorruptFrame(const FrameCutter::Cut &cut)
{
    // A damaged frame that answers the awaited request: the request for it
    // again takes the wait's place at once instead of waiting its turn behind
    // it. Any other (a late reply to a request that gave up) is a stray reply
    // and is dropped: asked for again, it would take the awaited request's
    // place and reset its resends.
    auto *device = Registry::find<DeviceController>();
    const QString awaited = device ? device->requestQueue().awaitedText() : QString();
    auto *art = ArtHooks::find();
    if (cut.opcode == QLatin1String("77")) {
        // A thumbnail's packets follow one another: the frame after a packet
        // cut short is the next one, not the same one sent again.
        if (art && ResponseTimer::isThumbnailRequest(awaited)) {
            if (m_thumbnail.damaged(art->currentDownloadIndex()) == ThumbnailAssembler::Step::Broken)
                thumbnailBroken();
        } else {
            qCInfo(lcReplies).noquote() << "damaged 77 reply dropped; awaited:" << awaited;
        }
    } else if (cut.sentAgain) {
        // Cut short right before the same reply sent again whole: that one answers.
        qCInfo(lcReplies).noquote() << "reply" << cut.opcode << "cut short before it came again";
    } else if (cut.opcode == QLatin1String("54") && ResponseTimer::isDownloadPacketRequest(awaited)) {
        Helpers::askAgain(Command::frame(Command::DOWNLOADING_PREVIOUS_PACKET), ResponseTimer::kPacketPeriodMs);
    } else if (cut.opcode == QLatin1String("72") && ResponseTimer::isAnimationPacketRequest(awaited)) {
        Helpers::askAgain(Command::frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA),
                          ResponseTimer::kPacketPeriodMs);
    } else if (cut.opcode == QLatin1String("54") || cut.opcode == QLatin1String("72")) {
        qCInfo(lcReplies).noquote() << "damaged" << cut.opcode << "reply dropped; awaited:" << awaited;
    }
}

QCoro::Task<> ResponseParser::executeMassage(const FrameCutter::Cut &frame)
{
    co_await massageReady(frame.payload, frame.opcode);
}

QCoro::Task<> ResponseParser::massageReady(QString payload, QString opcode)
{
    // The replies whose handlers wait: the status and the download packets.
    if (opcodeOf(opcode) == 0x83)
        co_await Talvane::talvaneStatus(payload);
    else
        co_await Talvane::downloadData(payload);
}

} // namespace brenlow
