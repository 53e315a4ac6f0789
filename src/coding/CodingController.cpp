#include "CodingController.h"

#include "core/Registry.h"

namespace brenlow {

CodingController &CodingController::to() { return Registry::get<CodingController>(); }

void CodingController::setIsPythonMode(bool on)
{
    if (on != m_isPythonMode)
        codingCounter.changeCounter(0);
    m_isPythonMode = on;
    emit changed();
}

void CodingController::setTerminalText(const QString &text)
{
    m_terminalText = text.size() > kTerminalLimit ? text.right(kTerminalLimit) : text;
    emit terminalTextChanged();
    emit changed();
}

void CodingController::resetTerminalStatus()
{
    m_terminalStatus.clear();
    emit changed();
}

} // namespace brenlow
