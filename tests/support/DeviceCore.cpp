/*
 * Fills the string table on demand and composes the core around a manual clock.
 */
#include "DeviceCore.h"

#include "TestPaths.h"

#include "app/CoreComposition.h"
#include "protocol/Strings.h"

namespace brenlow::test {

// A table that already has entries gives true without another read; otherwise the read's own
// result is returned.
bool loadStringTable() { return !Strings::isEmpty() || Strings::readJsonToDataMap(assetsDir()); }

ManualScheduler &registerDeviceCore(DeviceLink *usb, DeviceLink *ble, const QDateTime &startUtc, BleCentral *central)
{
    CompositionParts parts;
    parts.scheduler = std::make_unique<ManualScheduler>(startUtc);
    parts.usbLink = usb;
    parts.bleLink = ble;
    parts.bleCentral = central;
    parts.assetsDir = assetsDir();
    parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The unchecked downcast needs composeCore to return the scheduler moved in with parts.
    return static_cast<ManualScheduler &>(composeCore(std::move(parts), ModeSlots{}));
}

} // namespace brenlow::test
