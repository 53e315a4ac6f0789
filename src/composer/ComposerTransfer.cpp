#include "ComposerTransfer.h"

#include "ComposerController.h"
#include "ToneCode.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcComposerTransfer, "brenlow.composer.transfer")

namespace brenlow::ComposerTransfer {

namespace {

constexpr int kUploadResponseTimerMs = 500;
constexpr int kDownloadResponseTimerMs = 1000;
// The 100 % of a finished upload stays on screen this long.
constexpr int kUploadDoneDelayMs = 50;
// Slot 0x80, packet 0, no frames, period 0: the melody-alone packet header.
constexpr char kMelodyPacketHeader[] = "80000000";
constexpr char kMelodySlot[] = "80";

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

} // namespace

void uploadComposer()
{
    ComposerController &composer = ComposerController::to();
    clearReceiveBuffer();
    const QString packet = *SenderParser::withChecksum(
        Command::prefix(Command::SEND_ANIMATION_TO_VELMORA) + QLatin1String(kMelodyPacketHeader) +
        ToneCode::soundBlock(composer.volume(), composer.tonsList()));
    composer.setPresentUpload(0);
    composer.setIsOnUpload(true);

    // Listening before sending: a reply can never be missed, however fast the link.
    // The wait removes only its own handler, so no other screen's wait is dropped.
    QPointer<ComposerController> guard(&composer);
    MyApp::to().eventUploadComposerHandler.once([guard](const EventArgs &) {
        Registry::get<Scheduler>().after(kUploadDoneDelayMs, [guard] {
            if (guard)
                guard->setIsOnUpload(false);
        });
    });
    qCInfo(lcComposerTransfer).noquote() << "Upload composer: " + packet;
    Helpers::writeValue(packet, kUploadResponseTimerMs);
}

void downloadComposer()
{
    ComposerController &composer = ComposerController::to();
    clearReceiveBuffer();
    composer.setPresentDownload(0);
    composer.setIsOnDownload(true);
    const QString command = Command::frame(Command::READ_ANIMATION_FROM_VELMORA, QLatin1String(kMelodySlot));
    qCInfo(lcComposerTransfer).noquote() << "READ_ANIMATION_FROM_VELMORA: " + command;
    Helpers::writeValue(command, kDownloadResponseTimerMs);
}

} // namespace brenlow::ComposerTransfer
