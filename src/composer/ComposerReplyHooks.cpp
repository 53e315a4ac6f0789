#include "ComposerReplyHooks.h"

#include "ComposerController.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/hooks/ComposerHooks.h"

#include <memory>

namespace brenlow {

namespace {

class ComposerReplyHooks final : public ComposerHooks {
public:
    explicit ComposerReplyHooks(ComposerController &composer) : m_composer(composer) {}

    // Any status reply during a melody upload answers it.
    void takeUploadStatus() override
    {
        if (!m_composer.isOnUpload())
            return;
        m_composer.setPresentUpload(100);
        MyApp::to().eventUploadComposerHandler.raise();
    }

    // The upload's own end (its wait on the event) clears its flag.
    void uploadUnanswered() override
    {
        if (m_composer.isOnUpload())
            MyApp::to().eventUploadComposerHandler.raise();
    }

    void linkLost() override
    {
        uploadUnanswered();
        m_composer.setPresentUpload(0);
        m_composer.setIsOnDownload(false);
        m_composer.setPresentDownload(0);
    }

private:
    ComposerController &m_composer;
};

} // namespace

void installComposerReplyHooks(ComposerController &composer)
{
    Registry::put<ComposerHooks>(std::make_unique<ComposerReplyHooks>(composer));
}

} // namespace brenlow
