/*
 * Holds two page flags and emits changed() only when one really changes.
 */
#include "SerialNumberController.h"

#include "core/Registry.h"

namespace brenlow {

SerialNumberController *SerialNumberController::find() { return Registry::find<SerialNumberController>(); }

void SerialNumberController::setIsSerialNumberView(bool open)
{
    if (m_isSerialNumberView == open)
        return;
    m_isSerialNumberView = open;
    emit changed();
}

void SerialNumberController::setIsPasswordShow()
{
    // This method can only clear the flag; when it is already false, no signal goes out.
    if (m_isPasswordShow == false)
        return;
    m_isPasswordShow = false;
    emit changed();
}

} // namespace brenlow
