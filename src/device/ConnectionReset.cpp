#include "ConnectionReset.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "device/hooks/DataLoggingHooks.h"

namespace brenlow {

void resetForNewConnection()
{
    if (auto *device = Registry::find<DeviceController>())
        device->clearDevice();
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->newConnection();
}

} // namespace brenlow
