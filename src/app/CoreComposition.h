#pragma once

#include "core/Scheduler.h"
#include "device/ble/BleCentral.h"
#include "device/usb/SerialBackend.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brenlow {

class DeviceLink;

// What a run of the application is built from. Everything else is fixed: the
// same controllers, in the same order, with the same reply parser, string table,
// translations and unit cascade, in the application and in every test.
struct CompositionParts {
    // The clock and timers; a QtScheduler when none is given.
    std::unique_ptr<Scheduler> scheduler;
    // The USB link is a UsbConnection over this serial port layer (libserialport
    // when none is given)...
    std::unique_ptr<SerialBackend> usbBackend;
    // ...unless a link is given here, which then takes the USB slot instead.
    DeviceLink *usbLink = nullptr;
    // The Bluetooth link is a BluetoothConnection over this central (owned, or
    // borrowed from a test; none: Bluetooth is unavailable)...
    std::unique_ptr<BleCentral> ownedBleCentral;
    BleCentral *bleCentral = nullptr;
    // ...unless a link is given here, which then takes the Bluetooth slot.
    DeviceLink *bleLink = nullptr;
    // The folder that ships beside the program (registered as the asset bundle);
    // may stay empty in tests.
    QString dataDir;
    // Holds "strings.json" and the "i18n" folder; dataDir + "/assets" when empty.
    QString assetsDir;
    // Registers the screens' services at the eleventh place of the start order
    // (the lesson-plan controller, folders, file dialogs, MIDI output).
    std::function<void()> shellServices;
    // The locale the translations start from.
    QLocale systemLocale = QLocale::system();
};

// The places of the modes in the start order. The application fills them with
// its mode controllers (each installing its reply hooks); the device layer's
// tests leave them empty and run the same start without any mode.
struct ModeSlots {
    // After DeviceController: sensing, data logging, control, art, composer.
    std::function<void()> afterDevice;
    // After SerialNumberController: coding.
    std::function<void()> afterSerialNumber;
};

// Builds the core of one run into the active (fresh) registry, the modes in
// their slots, and returns its scheduler. The application calls it through
// composeApplication (Composition.h).
Scheduler &composeCore(CompositionParts parts, const ModeSlots &modes);

// The language the translations start with: a supported locale equal to the
// system's language and country, else the first supported locale of the same
// language, else English.
QString startLanguage(const QLocale &system, const QStringList &supported);

} // namespace brenlow
