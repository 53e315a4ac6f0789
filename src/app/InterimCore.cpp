/*
 * Starts a fixed set of controllers over the real Bluetooth central and serial port layer, taking
 * nothing from its caller. The string table and translations are read first, then the controllers
 * are created in sequence, followed by the reply parser and the USB connection. Bluetooth is
 * started only after all of them are registered and the landing controller is wired up.
 */
#include "InterimCore.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/Navigation.h"
#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/UnitCascade.h"
#include "device/ble/BluetoothController.h"
#include "device/ble/QtBleCentral.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "protocol/ResponseParser.h"
#include "protocol/Strings.h"
#include "sensing/SensingController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

namespace brenlow {

void registerInterimCore()
{
    // The string table and the i18n folder are both found from this one path.
    const QString assets = AssetBundle::path(QStringLiteral("assets"));
    Strings::readJsonToDataMap(assets);
    Registry::create<Translations>(assets + QStringLiteral("/i18n"));
    Registry::create<Navigation>();
    installBluetooth(std::make_unique<QtBleCentral>());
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
    Registry::create<UsbConnection>(std::make_unique<LibSerialPortBackend>());
    // Needs both controllers to exist. The lambda holds a reference to the device controller and
    // reads the connection type afresh whenever it is called.
    landing.setConnectionTypeProvider([&device] { return device.connectionType(); });
    installUnitCascade(landing);
    // Bluetooth starts in the background; the application does not wait for it.
    BluetoothController::to().init();
}

} // namespace brenlow
