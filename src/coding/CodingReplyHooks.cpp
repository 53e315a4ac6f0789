#include "CodingReplyHooks.h"

#include "CodingController.h"
#include "CodingViewHeader.h"

#include "core/Registry.h"
#include "device/hooks/CodingHooks.h"

#include <memory>

namespace brenlow {

namespace {

class CodingReplyHooks final : public CodingHooks {
public:
    explicit CodingReplyHooks(CodingController &coding) : m_coding(coding) {}

    bool isPythonMode() const override { return m_coding.isPythonMode(); }
    Counter &codingCounter() override { return m_coding.codingCounter; }
    void appendTerminalText(const QString &text) override { m_coding.setTerminalText(m_coding.terminalText() + text); }
    void sendEnter() override { CodingViewHeader::sendEnter(); }
    void stopPythonMode() override { CodingViewHeader::stopPythonMode_v2(); }
    void leaveShell() override
    {
        m_coding.setIsPythonMode(false);
        m_coding.setIsInsertedCode(false);
        m_coding.resetTerminalStatus();
    }
    void clearTerminal() override { m_coding.clearTerminal(); }
    // An upload under way ends with the link: its walk stops at its next step,
    // and the window says that the program did not reach the device. What
    // the gone device's shell held, ran or printed (its last prompt
    // included) is no longer known: the device that comes back may have been
    // restarted or be another. Upload is offered again once a device is back,
    // Play only after an upload over the new link, and a program still
    // running there shows by what it prints (setTerminalText).
    void linkLost() override
    {
        const bool uploading = m_coding.uploadUnderWay();
        m_coding.endUpload();
        m_coding.setIsRunning(false);
        m_coding.setIsInsertedCode(false);
        m_coding.clearTerminal();
        if (uploading)
            m_coding.sayInWindow(QStringLiteral("Program_did_not_reach_the_device"));
    }

private:
    CodingController &m_coding;
};

} // namespace

void installCodingReplyHooks(CodingController &coding)
{
    Registry::put<CodingHooks>(std::make_unique<CodingReplyHooks>(coding));
}

} // namespace brenlow
