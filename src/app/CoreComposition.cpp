/*
 * Assembles the core of a run by registering its objects one by one in the active registry. The
 * scheduler goes in first, the caller's hooks run at fixed points between the controllers, and the
 * reply parser, links and string table follow. Objects passed in the parts replace the default
 * scheduler, serial port layer and links. The landing controller is wired to the device last, when
 * both exist.
 */
#include "CoreComposition.h"

#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/UnitCascade.h"
#include "device/ble/BluetoothController.h"
#include "device/replies/Talvane.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "device/replies/ResponseParser.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/ToolkitTranslations.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcComposition, "brenlow.app.composition")

namespace brenlow {

QString startLanguage(const QLocale &system, const QStringList &supported)
{
    // Exact matches are sought through the whole list first, so list order cannot hide them: with
    // pt_BR before pt_PT, a pt_PT system still gets pt_PT, where a single pass by language would
    // stop at pt_BR.
    for (const QString &code : supported) {
        const QLocale candidate(code);
        // QLocale fills in a likely country for a bare code ("de" reports Germany), so codes
        // without an underscore are left to the second pass.
        if (code.contains(QLatin1Char('_')) && candidate.language() == system.language() &&
            candidate.territory() == system.territory())
            return code;
    }
    for (const QString &code : supported)
        if (QLocale(code).language() == system.language())
            return code;
    return QString::fromLatin1(Translations::fallbackLanguage);
}

Scheduler &composeCore(CompositionParts parts, const ModeSlots &modes)
{
    Scheduler &scheduler =
        Registry::put<Scheduler>(parts.scheduler ? std::move(parts.scheduler) : std::make_unique<QtScheduler>());

    Registry::create<MyApp>();
    if (!parts.dataDir.isEmpty())
        Registry::create<AssetBundle>(parts.dataDir);
    const QString assetsDir =
        parts.assetsDir.isEmpty() ? parts.dataDir + QStringLiteral("/assets") : parts.assetsDir;

    // The controllers, in start order; a constructor may look up only those
    // registered before it.
    // The Bluetooth connection puts itself in the Bluetooth slot.
    if (parts.ownedBleCentral)
        installBluetooth(std::move(parts.ownedBleCentral));
    else
        installBluetooth(parts.bleCentral);
    auto &device = Registry::create<DeviceController>();
    // Calling an empty std::function throws, so a slot left unfilled is tested first.
    if (modes.afterDevice)
        modes.afterDevice();
    auto &landing = Registry::create<LandingController>();
    Registry::create<SerialNumberController>();
    if (modes.afterSerialNumber)
        modes.afterSerialNumber();
    if (parts.shellServices)
        parts.shellServices();

    // The translations, started in the system's language when it is supported.
    auto &translations = Registry::create<Translations>(assetsDir + QStringLiteral("/i18n"));
    translations.setLanguage(startLanguage(parts.systemLocale, MyApp::supportedLocales));
    // Qt's own texts (file dialogs, standard buttons) follow the same language.
    Registry::create<ToolkitTranslations>(translations);
    Registry::create<Navigation>();

    Registry::create<ResponseParser>();
    Registry::create<ExperimentDownload>();
    auto &links = Registry::get<DeviceLinks>();
    // A given link fills the slot directly; no UsbConnection is created and usbBackend goes
    // unused.
    if (parts.usbLink) {
        links.usb = parts.usbLink;
    } else {
        // The connection puts itself in the USB slot.
        Registry::create<UsbConnection>(parts.usbBackend ? std::move(parts.usbBackend)
                                                         : std::make_unique<LibSerialPortBackend>());
    }
    // Must stay after installBluetooth, whose connection would otherwise overwrite the given link
    // in the slot.
    if (parts.bleLink)
        links.ble = parts.bleLink;

    // A failed load only logs a warning; the start carries on.
    if (!Strings::readJsonToDataMap(assetsDir))
        qCWarning(lcComposition).noquote() << "string table not loaded from" << assetsDir;

    // The provider asks for the type at each call, through a reference that is valid only while
    // the device controller lives.
    landing.setConnectionTypeProvider([&device] { return device.connectionType(); });
    installUnitCascade(landing);
    return scheduler;
}

} // namespace brenlow
