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
    // A device that went meanwhile (its cable pulled) leaves no link to end.
    // The link closes while the flag still says whose end it is, so that what
    // its end cuts short (an upload awaiting the device's answer) is told as
    // the user's end of the link, never as a device that failed to answer.
    if (!device->deviceId().isEmpty() && device->deviceId() == deviceId)
        close();
    // The header shows the USB button ready again, whichever way this ends.
    if (auto *still = Registry::find<DeviceController>())
        still->setIsUserEndingLink(false);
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
