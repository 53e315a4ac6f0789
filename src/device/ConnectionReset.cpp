#include "ConnectionReset.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/ComposerHooks.h"
#include "device/hooks/ControlHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/Talvane.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

namespace brenlow {

void resetForNewConnection()
{
    if (auto *device = Registry::find<DeviceController>())
        device->clearForNewConnection();
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->newConnection();
}

void endTransfersAtLinkLoss()
{
    // Whether an upload's packet in flight went to the link, then the waiting
    // requests and the awaited one's wait with its resends.
    bool uploadWentOut = false;
    if (auto *device = Registry::find<DeviceController>()) {
        uploadWentOut = device->requestQueue().wentOut(Command::prefix(Command::SEND_ANIMATION_TO_VELMORA));
        device->requestQueue().clear();
    }
    auto *dataLogging = DataLoggingHooks::find();
    // A download cut off is said: the page keeps nothing of it.
    if (dataLogging && dataLogging->isOnDownloading())
        Talvane::abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
    else if (auto *device = Registry::find<DeviceController>())
        device->setDownloadPercentage(0);
    if (auto *art = ArtHooks::find())
        art->linkLost(uploadWentOut);
    if (auto *composer = ComposerHooks::find())
        composer->linkLost(uploadWentOut);
    if (auto *control = ControlHooks::find())
        control->linkLost();
    if (auto *coding = CodingHooks::find())
        coding->linkLost();
}

} // namespace brenlow
