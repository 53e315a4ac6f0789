#include "ComposerReplyHooks.h"

#include "ComposerController.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/hooks/ComposerHooks.h"
#include "protocol/DeviceStatus.h"

#include <memory>

namespace brenlow {

namespace {

class ComposerReplyHooks final : public ComposerHooks {
public:
    explicit ComposerReplyHooks(ComposerController &composer) : m_composer(composer) {}

    // A status reply during a melody upload answers it. The device's answer
    // to the packet (event 71) carries its acknowledgement: 00 is a refusal,
    // and the melody did not reach it (the page keeps its own).
    void takeUploadStatus(const DeviceStatus &status) override
    {
        if (!m_composer.isOnUpload())
            return;
        const bool refused = status.eventCode == QLatin1String("71") && status.uploadAck == QLatin1String("00");
        if (refused)
            m_composer.sayInWindow(QStringLiteral("Melody_did_not_reach_the_device"));
        else
            m_composer.setPresentUpload(100);
        MyApp::to().eventUploadComposerHandler.raise();
    }

    // The upload's own end (its wait on the event) clears its flag, and the
    // window says what is known (one whose answer came has reached the
    // device: it only shows its 100 % a moment longer): a packet the link
    // took may well be in the device, only its answer is missing; one it did
    // not take never reached it.
    void uploadUnanswered(bool wentOut) override
    {
        if (!m_composer.isOnUpload())
            return;
        if (m_composer.presentUpload() < 100)
            m_composer.sayInWindow(wentOut ? QStringLiteral("Melody_upload_unanswered")
                                           : QStringLiteral("Melody_did_not_reach_the_device"));
        MyApp::to().eventUploadComposerHandler.raise();
    }

    void downloadUnanswered() override
    {
        if (!m_composer.isOnDownload())
            return;
        m_composer.setIsOnDownload(false);
        m_composer.setPresentDownload(0);
        m_composer.sayInWindow(QStringLiteral("Melody_could_not_be_read"));
    }

    // A transfer under way ends with the link, and the window says so. An
    // upload whose packet went out, cut short by the user's own end of the
    // link, is said as that: the device did not fail to answer.
    void linkLost(bool uploadWentOut) override
    {
        if (uploadWentOut && m_composer.isOnUpload() && m_composer.presentUpload() < 100 && userEndsTheLink()) {
            m_composer.sayInWindow(QStringLiteral("Melody_upload_ended_with_link"));
            MyApp::to().eventUploadComposerHandler.raise();
        } else {
            uploadUnanswered(uploadWentOut);
        }
        downloadUnanswered();
        m_composer.setPresentUpload(0);
        m_composer.setPresentDownload(0);
    }

private:
    static bool userEndsTheLink()
    {
        const auto *device = Registry::find<DeviceController>();
        return device && device->isUserEndingLink();
    }

    ComposerController &m_composer;
};

} // namespace

void installComposerReplyHooks(ComposerController &composer)
{
    Registry::put<ComposerHooks>(std::make_unique<ComposerReplyHooks>(composer));
}

} // namespace brenlow
