#include "ComposerController.h"

#include "core/Registry.h"

namespace brenlow {

ComposerController &ComposerController::to() { return Registry::get<ComposerController>(); }

void ComposerController::setIsOnUpload(bool on)
{
    m_isOnUpload = on;
    emit changed();
}

void ComposerController::setPresentUpload(int percent)
{
    m_presentUpload = percent;
    emit changed();
}

} // namespace brenlow
