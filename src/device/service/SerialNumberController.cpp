#include "SerialNumberController.h"

#include "core/Registry.h"

namespace brenlow {

SerialNumberController *SerialNumberController::find() { return Registry::find<SerialNumberController>(); }

void SerialNumberController::setIsSerialNumberView(bool open)
{
    m_isSerialNumberView = open;
    emit changed();
}

void SerialNumberController::setIsPasswordShow()
{
    m_isPasswordShow = false;
    emit changed();
}

} // namespace brenlow
