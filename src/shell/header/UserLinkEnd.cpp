#include "UserLinkEnd.h"

#include "coding/CodingViewHeader.h"
#include "core/Registry.h"
#include "device/DeviceController.h"

#include <QCoroTask>

#include <utility>

namespace brenlow {

namespace {

// One link at a time, one end of it at a time.
bool g_ending = false;

QCoro::Task<> endAfterTheShell(std::function<void()> close)
{
    const QString deviceId = DeviceController::to().deviceId();
    g_ending = true;
    auto shellBack = CodingViewHeader::handShellBack();
    co_await shellBack;
    g_ending = false;
    auto *device = Registry::find<DeviceController>();
    if (!device)
        co_return;
    // The header shows the USB button ready again, whichever way this ends.
    emit device->changed();
    // A device that went meanwhile (its cable pulled) leaves no link to end.
    if (device->deviceId().isEmpty() || device->deviceId() != deviceId)
        co_return;
    close();
}

} // namespace

void endLinkByUser(std::function<void()> close)
{
    if (g_ending || !Registry::find<DeviceController>())
        return;
    endAfterTheShell(std::move(close));
}

bool userIsEndingLink() { return g_ending; }

} // namespace brenlow
