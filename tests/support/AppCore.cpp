/*
 * Composes the whole application around a manual clock, with a fixed locale in place of the
 * machine's own.
 */
#include "AppCore.h"

#include "TestPaths.h"

#include "app/Composition.h"

namespace brenlow::test {

ManualScheduler &registerCore(DeviceLink *usb, DeviceLink *ble, const QDateTime &startUtc, BleCentral *central)
{
    CompositionParts parts;
    parts.scheduler = std::make_unique<ManualScheduler>(startUtc);
    parts.usbLink = usb;
    parts.bleLink = ble;
    parts.bleCentral = central;
    parts.assetsDir = assetsDir();
    parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The downcast is unchecked: it relies on composeApplication returning the scheduler made
    // above.
    return static_cast<ManualScheduler &>(composeApplication(std::move(parts)));
}

} // namespace brenlow::test
