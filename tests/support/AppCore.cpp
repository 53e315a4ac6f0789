#include "AppCore.h"

#include "TestPaths.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/SendPath.h"
#include "device/UnitCascade.h"
#include "device/ble/BluetoothController.h"
#include "device/service/SerialNumberController.h"
#include "protocol/ResponseParser.h"
#include "protocol/Strings.h"
#include "protocol/Talvane.h"
#include "sensing/SensingController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

namespace brenlow::test {

bool loadStringTable() { return !Strings::isEmpty() || Strings::readJsonToDataMap(assetsDir()); }

ManualScheduler &registerCore(DeviceLink *usb, DeviceLink *ble, const QDateTime &startUtc, BleCentral *central)
{
    auto &scheduler =
        static_cast<ManualScheduler &>(Registry::put<Scheduler>(std::make_unique<ManualScheduler>(startUtc)));
    installBluetooth(central);
    Registry::create<Translations>(assetsDir() + QStringLiteral("/i18n"));
    Registry::create<Navigation>();
    auto &landing = Registry::create<LandingController>();
    auto &device = Registry::create<DeviceController>();
    Registry::create<SensingController>();
    Registry::create<DataLoggingController>();
    Registry::create<ControlController>();
    Registry::create<ArtController>();
    Registry::create<ComposerController>();
    Registry::create<SerialNumberController>();
    Registry::create<CodingController>();
    Registry::create<ResponseParser>();
    // The Bluetooth link put itself in; a test's own link takes its place.
    auto &links = Registry::get<DeviceLinks>();
    links.usb = usb;
    if (ble)
        links.ble = ble;
    landing.setConnectionTypeProvider([&device] { return device.connectionType(); });
    installUnitCascade(landing);
    return scheduler;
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
