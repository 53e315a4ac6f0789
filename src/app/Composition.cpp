#include "Composition.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/UnitCascade.h"
#include "device/replies/Talvane.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "device/replies/ResponseParser.h"
#include "protocol/Strings.h"
#include "sensing/SensingController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcComposition, "brenlow.app.composition")

namespace brenlow {

QString startLanguage(const QLocale &system, const QStringList &supported)
{
    for (const QString &code : supported) {
        const QLocale candidate(code);
        if (code.contains(QLatin1Char('_')) && candidate.language() == system.language() &&
            candidate.territory() == system.territory())
            return code;
    }
    for (const QString &code : supported)
        if (QLocale(code).language() == system.language())
            return code;
    return QString::fromLatin1(Translations::fallbackLanguage);
}

Scheduler &composeApplication(CompositionParts parts)
{
    Scheduler &scheduler =
        Registry::put<Scheduler>(parts.scheduler ? std::move(parts.scheduler) : std::make_unique<QtScheduler>());

    Registry::create<MyApp>();

    // The controllers, in start order; a constructor may look up only those
    // registered before it.
    // 1: the Bluetooth controller takes its place here once Bluetooth is built.
    auto &device = Registry::create<DeviceController>();
    Registry::create<SensingController>();
    Registry::create<DataLoggingController>();
    Registry::create<ControlController>();
    Registry::create<ArtController>();
    Registry::create<ComposerController>();
    auto &landing = Registry::create<LandingController>();
    Registry::create<SerialNumberController>();
    Registry::create<CodingController>();
    // 11: the lesson-plan PDF controller takes its place here once it is built.

    // The translations, started in the system's language when it is supported.
    auto &translations = Registry::create<Translations>(parts.assetsDir + QStringLiteral("/i18n"));
    translations.setLanguage(startLanguage(parts.systemLocale, MyApp::supportedLocales));
    Registry::create<Navigation>();

    Registry::create<ResponseParser>();
    Registry::create<ExperimentDownload>();
    auto &links = Registry::create<DeviceLinks>();
    if (parts.usbLink) {
        links.usb = parts.usbLink;
    } else {
        // The connection puts itself in the USB slot.
        Registry::create<UsbConnection>(parts.usbBackend ? std::move(parts.usbBackend)
                                                         : std::make_unique<LibSerialPortBackend>());
    }
    links.ble = parts.bleLink;

    if (!Strings::readJsonToDataMap(parts.assetsDir))
        qCWarning(lcComposition).noquote() << "string table not loaded from" << parts.assetsDir;

    landing.setConnectionTypeProvider([&device] { return device.connectionType(); });
    installUnitCascade(landing);
    return scheduler;
}

} // namespace brenlow
