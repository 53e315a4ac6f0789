#include "ConnectionReset.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/ComposerHooks.h"
#include "device/hooks/ControlHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/Talvane.h"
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
    // The waiting requests and the awaited one's wait with its resends.
    if (auto *device = Registry::find<DeviceController>())
        device->requestQueue().clear();
    auto *dataLogging = DataLoggingHooks::find();
    // A download cut off is said: the page keeps nothing of it.
    if (dataLogging && dataLogging->isOnDownloading())
        Talvane::abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
    else if (auto *device = Registry::find<DeviceController>())
        device->setDownloadPercentage(0);
    if (auto *art = ArtHooks::find())
        art->linkLost();
    if (auto *composer = ComposerHooks::find())
        composer->linkLost();
    if (auto *control = ControlHooks::find())
        control->linkLost();
    if (auto *coding = CodingHooks::find())
        coding->linkLost();
}

} // namespace brenlow
