#include "AnimationDownload.h"

#include "AnimationPackets.h"
#include "ArtController.h"

#include "composer/ComposerController.h"
#include "composer/ToneCode.h"
#include "core/Hex.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/AnimationMemory.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

Q_LOGGING_CATEGORY(lcArtDownload, "brenlow.art.download")

namespace brenlow {

namespace {

constexpr int kPacketResponseTimerMs = 1000;
// Pauses of the decoding: the 100 % shows before the editor is replaced, and the
// melody's volume lands before its notes.
constexpr int kDecodePauseMs = 50;
constexpr int kMelodyPauseMs = 10;
constexpr qsizetype kHeaderDigits = 8;
constexpr qsizetype kPacketDigits = kHeaderDigits + AnimationPackets::kDataDigits;
// A thumbnail is 8 packets: the colour table's 6 and the first frame's 2,
// joined two by two into 4 pieces.
constexpr int kThumbnailPackets = 8;
constexpr int kThumbnailPieces = 4;
const QLatin1String kMelodyType("80");
const QLatin1String kEndMark("ff");

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

int byteAt(const QString &hex, qsizetype byteIndex) { return hex.mid(2 * byteIndex, 2).toInt(nullptr, 16); }

bool isSlotText(const QString &slot) { return slot.size() == 2 && Hex::isHex(slot); }

void askForNextPacket()
{
    Helpers::writeValue(Command::frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA), kPacketResponseTimerMs);
}

} // namespace

void AnimationDownload::readAnimationFromMemory(const QString &payload)
{
    if (payload.size() < kPacketDigits || !Hex::isHex(QStringView(payload).left(kPacketDigits))) {
        qCWarning(lcArtDownload) << "download packet of" << payload.size() << "digits is not whole, asking again";
        Helpers::writeValue(Command::frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA), kPacketResponseTimerMs);
        return;
    }
    const QString type = payload.left(2).toLower();
    const bool melody = type == kMelodyType;
    const int number = byteAt(payload, 1);
    const int frames = byteAt(payload, 2);
    const int period = byteAt(payload, 3);

    // The dialog was closed during the download: the packet asked for before is
    // not loaded, and the device is told to stop; its status event "48" clears
    // needTerminateDownload.
    if (!melody && m_art.needTerminateDownload() && !m_art.isOnDownloadingSingle()) {
        endCancelledDownload();
        return;
    }
    // A packet no download waits for (one given up as unanswered, its end
    // said) is not loaded, nor is the next one asked for.
    const auto *composer = Registry::find<ComposerController>();
    if (!m_art.isOnDownloadingSingle() && !(composer && composer->isOnDownload())) {
        qCInfo(lcArtDownload) << "packet" << number << "of a download that has ended, ignored";
        return;
    }

    if (number == 0) {
        m_accumulator.clear();
        m_readCounter = -1;
    }
    if (number <= m_readCounter) {
        const QString next = Command::frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
        qCInfo(lcArtDownload).noquote() << "SEND_NEXT_PKG_ANIMATION_FROM_VELMORA: " + next;
        Helpers::writeValue(next, kPacketResponseTimerMs);
        return;
    }
    // A packet past the expected one (one went missing) is not stored: every
    // later piece would shift. The expected one is asked for again.
    if (number > m_readCounter + 1) {
        const QString again = Command::frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
        qCInfo(lcArtDownload).noquote() << "packet" << number << "skips ahead, asking again: " + again;
        Helpers::writeValue(again, kPacketResponseTimerMs);
        return;
    }
    m_readCounter = number;
    if (number % 2 == 0 && number != 0)
        m_accumulator += QLatin1Char('#');
    m_accumulator += QStringView(payload).mid(kHeaderDigits, AnimationPackets::kDataDigits);

    const int total = 2 * frames + 7;
    if (number >= total - 1 || melody) {
        decode(std::exchange(m_accumulator, QString()), type, period);
        return;
    }
    m_art.setDownloadArtPercentage(100.0 / total * number);
    askForNextPacket();
}

void AnimationDownload::endCancelledDownload()
{
    m_accumulator.clear();
    m_readCounter = -1;
    clearReceiveBuffer();
    if (auto *device = Registry::find<DeviceController>())
        device->stopResponseTimer();
    const QString terminate = Command::frame(Command::DOWNLOADING_TERMINATE);
    qCInfo(lcArtDownload).noquote() << "DOWNLOADING_TERMINATE: " + terminate;
    Helpers::writeValue(terminate);
}

QCoro::Task<> AnimationDownload::decode(QString joined, QString type, int period)
{
    QPointer<ArtController> art(&m_art);
    QPointer<ComposerController> composer(Registry::find<ComposerController>());
    const bool melody = type == kMelodyType;
    m_readCounter = -1;
    if (!melody)
        art->setDownloadArtPercentage(100);
    else if (composer)
        composer->setPresentDownload(100);
    co_await Registry::get<Scheduler>().delay(kDecodePauseMs);
    if (!art)
        co_return;

    const QStringList pieces = joined.split(QLatin1Char('#'));
    const QString sound = pieces.constLast();
    if (!melody) {
        // Colour table (3 pieces), the frames, the sound block.
        if (pieces.size() < 4) {
            qCWarning(lcArtDownload) << "downloaded animation of" << pieces.size()
                                     << "pieces is incomplete, not loaded";
            art->setDownloadArtPercentage(0);
            art->setIsOnDownloadingSingle(false);
            co_return;
        }
        art->setTimerTime(AnimationPackets::fpsFromPeriod(period));
        art->resetFramesList_zero();
        art->resetTableColors();
        for (const QString &colour : AnimationPackets::coloursFromHex(pieces[0] + pieces[1] + pieces[2]))
            art->addColorToTableColors(colour);
        for (qsizetype i = 3; i + 1 < pieces.size(); ++i)
            art->addFrameToFinishListByFrame(AnimationPackets::frameFromHex(pieces[i], art->tableColors()));
        // A stored animation may hold no frame (a melody alone); the editor
        // always keeps one.
        if (art->framesListFinish().isEmpty())
            art->addFrameToFinishListByFrame(ArtFrames::blankFrame());
    }

    // The melody. A block without notes (the device holds no melody, or the
    // animation was stored with an empty one) leaves the composer's melody.
    const bool hasNotes =
        sound.size() >= 4 && sound.left(2).toLower() != kEndMark && sound.mid(2, 2).toLower() != kEndMark;
    if (composer && hasNotes) {
        composer->resetTonsList();
        composer->setVolume(ToneCode::volumeFromCode(byteAt(sound, 0)));
        co_await Registry::get<Scheduler>().delay(kMelodyPauseMs);
        if (!art)
            co_return;
        if (composer) {
            for (qsizetype at = 2; at + 2 <= sound.size(); at += 2) {
                const QString byte = sound.mid(at, 2).toLower();
                if (byte == kEndMark)
                    break;
                const QString bits =
                    QString::number(byte.toInt(nullptr, 16), 2).rightJustified(8, QLatin1Char('0'));
                composer->addTonsFromBits(bits.left(3), bits.right(5));
            }
        }
    }

    if (composer)
        composer->updateComposerRate();
    art->setFrameIndexFocus(0);
    art->setDownloadArtPercentage(0);
    // The palette takes the table's colours after the first (normally the off
    // colour), each entry keeping its id and active flag.
    const QStringList &table = art->tableColors();
    for (int i = 0; i < int(art->paintColors().size()) && i + 1 < table.size(); ++i) {
        const PaintColor &entry = art->paintColors()[i];
        art->setPaintColorIndex(i, PaintColor{entry.id, table[i + 1], entry.isActive});
    }
    art->setIsOnDownloadingSingle(false);
    art->setIsShowDownloadArtModal(false);
    if (composer)
        composer->setIsOnDownload(false);
}

void AnimationDownload::readAnimationThumbnailsFromMemory(const QStringList &packets)
{
    m_accumulator.clear();
    const QString current = m_art.currentDownloadIndex();
    const QString slot = packets.value(0).left(2).toLower();
    if (!isSlotText(slot)) {
        qCWarning(lcArtDownload) << "thumbnail reply without a slot, asking again for" << current;
        Helpers::readAnimationThumbnailsFromDevice(current);
        return;
    }
    // Slots are read in increasing order; a second answer to a request that was
    // sent again would add its thumbnail twice and shift every later tile.
    bool currentOk = false;
    const int currentNumber = current.toInt(&currentOk, 16);
    const int slotNumber = slot.toInt(nullptr, 16);
    if (currentOk && slotNumber < currentNumber) {
        qCInfo(lcArtDownload).noquote() << "thumbnail of slot" << slot << "already read, ignored";
        return;
    }

    // Packet k of this slot, whole, in place k: never a picture joined from
    // packets of another reply.
    for (int k = 0; k < kThumbnailPackets; ++k) {
        const QString packet = packets.value(k);
        if (packet.size() != kPacketDigits || !Hex::isHex(packet) || packet.left(2).toLower() != slot ||
            byteAt(packet, 1) != k) {
            qCWarning(lcArtDownload).noquote()
                << "ERROR - pkg length not correct: " + QString::number(packet.size()) << "packet" << k;
            Helpers::readAnimationThumbnailsFromDevice(slot);
            return;
        }
    }
    QString pieces[kThumbnailPieces];
    for (int p = 0; p < kThumbnailPieces; ++p)
        for (int k = 2 * p; k < 2 * p + 2; ++k)
            pieces[p] += QStringView(packets[k]).mid(kHeaderDigits, AnimationPackets::kDataDigits);
    const QStringList colours = AnimationPackets::coloursFromHex(pieces[0] + pieces[1] + pieces[2]);
    m_art.addDownloadFrameToList(AnimationPackets::frameFromHex(pieces[3], colours));
    readNextThumbnail(slotNumber);
}

void AnimationDownload::thumbnailNotRead()
{
    const QString slot = m_art.currentDownloadIndex();
    bool ok = false;
    const int slotNumber = slot.toInt(&ok, 16);
    if (!m_art.isDownloadMode() || !ok)
        return;
    qCWarning(lcArtDownload).noquote() << "thumbnail of slot" << slot << "could not be read";
    m_art.addUnreadDownloadFrame();
    readNextThumbnail(slotNumber);
}

void AnimationDownload::readNextThumbnail(int slot)
{
    auto *device = Registry::find<DeviceController>();
    const QString map = device ? device->infoAnimationsMemory() : QString();
    const int next = slot * 2 + 2;
    const QString nextSlot = next >= map.size() ? QStringLiteral("-1") : AnimationMemory::firstUsedSlotFrom(map, next);
    if (nextSlot == QLatin1String("-1")) {
        m_art.setIsDownloadMode(false);
        return;
    }
    m_art.setCurrentDownloadIndex(nextSlot);
    Helpers::readAnimationThumbnailsFromDevice(nextSlot);
}

} // namespace brenlow
