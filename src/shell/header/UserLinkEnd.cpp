#include "UserLinkEnd.h"

#include "coding/CodingViewHeader.h"
#include "core/Registry.h"
#include "device/DeviceController.h"

#include <QCoroTask>

#include <utility>

namespace brenlow {

namespace {

QCoro::Task<> endAfterTheShell(std::function<void()> close)
{
    const QString deviceId = DeviceController::to().deviceId();
    DeviceController::to().setIsUserEndingLink(true);
    auto shellBack = CodingViewHeader::handShellBack();
    co_await shellBack;
    auto *device = Registry::find<DeviceController>();
    if (!device)
        co_return;
    // The header shows the USB button ready again, whichever way this ends.
    device->setIsUserEndingLink(false);
    // A device that went meanwhile (its cable pulled) leaves no link to end.
    if (device->deviceId().isEmpty() || device->deviceId() != deviceId)
        co_return;
    close();
}

} // namespace

void endLinkByUser(std::function<void()> close)
{
    auto *device = Registry::find<DeviceController>();
    if (!device || device->isUserEndingLink())
        return;
    endAfterTheShell(std::move(close));
}

bool userIsEndingLink()
{
    auto *device = Registry::find<DeviceController>();
    return device && device->isUserEndingLink();
}

} // namespace brenlow
