#include "ArtDeviceTransfer.h"

#include "AnimationPackets.h"
#include "ArtController.h"

#include "composer/ComposerController.h"
#include "composer/ToneCode.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/AnimationMemory.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcArtTransfer, "brenlow.art.transfer")

namespace brenlow {

namespace {

const QString kTryAgain = QStringLiteral("Reading device animation memory, try again.");

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

// The number of used slots numbered below the slot: the place of its thumbnail.
int usedSlotsBelow(const QString &map, const QString &slot)
{
    const int limit = slot.toInt(nullptr, 16);
    int used = 0;
    for (int s = 0; s < limit && 2 * s + 1 < map.size(); ++s)
        used += QStringView(map).mid(2 * s, 2) != QLatin1String("00") ? 1 : 0;
    return used;
}

// The end of an upload, completed or refused: the thumbnail joins the list when
// the list was complete, and the status and the new map are asked for, the map
// once the status has been answered, so that a lost map reply is asked for
// again (the next upload takes its slot from that map). The status that paced
// the upload still holds its acknowledgement, which keeps Upload off until a
// fresh status replaces it.
void endUpload(const QString &slot, int usedBefore, const std::optional<ArtFrame> &thumbnail)
{
    auto *art = Registry::find<ArtController>();
    if (!art)
        return;
    if (thumbnail && art->downloadFramesCount() == usedBefore)
        art->insertDownloadFrame(usedSlotsBelow(DeviceController::to().infoAnimationsMemory(), slot), *thumbnail);
    art->setIsOnUpload(false);
    Helpers::writeValuesInTurn({{Command::frame(Command::GET_STATUS), Helpers::kDefaultResponseTimerMs},
                                {Command::frame(Command::INFO_ANIMATIONS_MEMORY),
                                 ArtDeviceTransfer::kMemoryMapAfterUploadResponseTimerMs}});
}

} // namespace

void ArtDeviceTransfer::sendAnimationToDevice()
{
    ArtController &art = ArtController::to();
    if (art.framesListFinish().size() > AnimationPackets::kMaxFrames) {
        art.showMsg(QStringLiteral("can't upload more than 60 frames"));
        return;
    }
    clearReceiveBuffer();
    art.updateTableColors();
    if (art.tableColors().size() > AnimationPackets::kMaxColours) {
        art.showMsg(QStringLiteral("can't upload more than 256 colors"));
        return;
    }
    const QString slot = Helpers::getFirstEmptySpaceInAnimationMemoryHex();
    if (slot == QLatin1String("-1")) {
        art.showMsg(kTryAgain);
        requestStatusAndMemoryIfNeeded();
        return;
    }
    const int usedBefore = Helpers::getUsedAnimationMemoryLength();
    art.setUploadPacketTotal(0);
    art.setUploadRefused(false);
    art.setIsOnUpload(true);
    ArtController::to().uploadMessagesToSend.clear();
    qCInfo(lcArtTransfer).noquote() << "Upload num_of_animation: " + slot;

    auto *composer = Registry::find<ComposerController>();
    const QString sound = composer ? ToneCode::soundBlock(composer->volume(), composer->tonsList())
                                   : ToneCode::soundBlock(ComposerController::kDefaultVolume, {});
    const FramesList &frames = art.framesListFinish();
    ArtController::to().uploadMessagesToSend =
        AnimationPackets::buildAnimationPackets(slot, frames, art.tableColors(), art.timerTime(), sound);
    if (ArtController::to().uploadMessagesToSend.isEmpty()) {
        art.setIsOnUpload(false);
        return;
    }
    const std::optional<ArtFrame> thumbnail = frames.isEmpty() ? std::nullopt : std::optional(frames.first());
    art.setUploadPacketTotal(int(ArtController::to().uploadMessagesToSend.size()));
    qCInfo(lcArtTransfer).noquote() << "ArtController.uploadMessagesToSend length: " +
                                           QString::number(ArtController::to().uploadMessagesToSend.size());

    // Listening before sending: a reply can never be missed, however fast the link.
    MyApp::to().eventUploadAnimationHandler.once(
        [slot, usedBefore, thumbnail](const EventArgs &) { endUpload(slot, usedBefore, thumbnail); });
    Helpers::writeValue(art.takeUploadPacket(), kUploadPacketResponseTimerMs);
}

void ArtDeviceTransfer::requestStatusAndMemoryIfNeeded()
{
    auto *device = Registry::find<DeviceController>();
    if (!device || device->deviceId().isEmpty())
        return;
    const bool statusMissing = device->deviceStatus().uploadAck.isEmpty();
    const bool mapMissing = device->infoAnimationsMemory().isEmpty();
    if (!statusMissing && !mapMissing)
        return;
    const qint64 now = Registry::get<Scheduler>().now();
    if (m_lastRequestTime && now - *m_lastRequestTime < kRequestIntervalMs)
        return;
    m_lastRequestTime = now;
    QList<RequestQueue::Request> requests;
    if (statusMissing)
        requests.append({Command::frame(Command::GET_STATUS), Helpers::kDefaultResponseTimerMs});
    if (mapMissing)
        requests.append({Command::frame(Command::INFO_ANIMATIONS_MEMORY), Helpers::kDefaultResponseTimerMs});
    Helpers::writeValuesInTurn(requests);
}

void ArtDeviceTransfer::openDownloadArtModal()
{
    ArtController &art = ArtController::to();
    const QString map = DeviceController::to().infoAnimationsMemory();
    if (map.isEmpty()) {
        art.showMsg(kTryAgain);
        requestStatusAndMemoryIfNeeded();
        return;
    }
    if (AnimationMemory::isEmpty(map)) {
        art.showMsg(QStringLiteral("No animations found on the device."));
        return;
    }
    // Every thumbnail held and read whole: shown as it is.
    if (art.downloadFramesCount() == AnimationMemory::usedLength(map) && !art.hasUnreadDownloadFrame()) {
        art.setIsShowDownloadArtModal(true);
        return;
    }
    clearReceiveBuffer();
    art.resetDownloadFramesList();
    art.setIsDownloadMode(true);
    art.setIsShowDownloadArtModal(true);
    const QString first = AnimationMemory::firstUsedSlotFrom(map, 0);
    art.setCurrentDownloadIndex(first);
    Helpers::readAnimationThumbnailsFromDevice(first);
}

} // namespace brenlow
