#include "CodingViewHeader.h"

#include "CodingController.h"

#include "core/Registry.h"
#include "device/SendPath.h"

namespace brenlow {

bool CodingViewHeader::sendEnter() { return Helpers::writeValue(QStringLiteral("0D"), Helpers::kDefaultResponseTimerMs, false, false); }

void CodingViewHeader::stopPythonMode_v2()
{
    if (auto *coding = Registry::find<CodingController>())
        emit coding->stopWalkRequested(true);
}

void CodingViewHeader::stopPythonMode()
{
    if (auto *coding = Registry::find<CodingController>())
        emit coding->stopWalkRequested(false);
}

} // namespace brenlow
