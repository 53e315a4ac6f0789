#include "AppCore.h"

#include "TestPaths.h"

#include "app/Composition.h"
#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/MyApp.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/SendPath.h"
#include "protocol/Strings.h"
#include "device/replies/Talvane.h"
#include "sensing/SensingController.h"

namespace brenlow::test {

bool loadStringTable() { return !Strings::isEmpty() || Strings::readJsonToDataMap(assetsDir()); }

ManualScheduler &registerCore(DeviceLink *usb, DeviceLink *ble, const QDateTime &startUtc)
{
    CompositionParts parts;
    parts.scheduler = std::make_unique<ManualScheduler>(startUtc);
    parts.usbLink = usb;
    parts.bleLink = ble;
    parts.assetsDir = assetsDir();
    parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    return static_cast<ManualScheduler &>(composeApplication(std::move(parts)));
}

void resetProtocolStatics()
{
    MyApp::clearAllEvents();
    Talvane::resetDownloadingProps();
    Talvane::downloadComplete = false;
    CodingController::codingCounter.changeCounter(0);
    CodingController::lastTerminalStatus.clear();
    ArtController::uploadMessagesToSend.clear();
    ControlController::pendingConditionsEcho.clear();
    ControlController::pendingOutputsEcho.clear();
    DataLoggingController::isBarViewEntered = false;
    Helpers::thumbnailCommand.clear();
    Helpers::lastCodingIsAscii = false;
    SensingController::sensingDataInitialized = false;
}

} // namespace brenlow::test
