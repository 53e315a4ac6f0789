#include "ArtReplyHooks.h"

#include "ArtController.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/hooks/ArtHooks.h"
#include "protocol/AnimationMemory.h"
#include "protocol/DeviceStatus.h"

#include <memory>

namespace brenlow {

namespace {

class ArtReplyHooks final : public ArtHooks {
public:
    explicit ArtReplyHooks(ArtController &art) : m_art(art) {}

    bool isDownloadMode() const override { return m_art.isDownloadMode(); }
    bool needTerminateDownload() const override { return m_art.needTerminateDownload(); }
    bool isOnDownloadingSingle() const override { return m_art.isOnDownloadingSingle(); }
    QString currentDownloadIndex() const override { return m_art.currentDownloadIndex(); }
    void takeDownloadPacket(const QString &payload) override { m_art.takeDownloadPacket(payload); }
    void takeThumbnail(const QStringList &packets) override { m_art.takeThumbnail(packets); }
    void thumbnailUnreadable() override { m_art.thumbnailUnreadable(); }

    void transferEnded() override
    {
        m_art.setNeedTerminateDownload(false);
        m_art.setIsDownloadMode(false);
    }

    void takeUploadStatus(DeviceStatus &status) override
    {
        if (!m_art.isOnUpload())
            return;
        auto &packets = m_art.uploadMessagesToSend;
        const bool packetTaken = status.eventCode == QLatin1String("71");
        if (!packets.isEmpty() && packetTaken && status.uploadAck == QLatin1String("01")) {
            Helpers::writeValue(m_art.takeUploadPacket(), 1000);
            return;
        }
        // The device refused a packet while more were to come: the upload failed.
        if (!packets.isEmpty() && packetTaken && status.uploadAck == QLatin1String("00")) {
            m_art.setUploadRefused(true);
            m_art.sayInWindow(QStringLiteral("Animation_did_not_reach_the_device"));
        }
        status.animationSlot = QStringLiteral("-1");
        MyApp::to().eventUploadAnimationHandler.raise();
    }

    void animationMemoryRead(const QString &map) override
    {
        if (AnimationMemory::isEmpty(map) && m_art.isShowDownloadArtModal()) {
            m_art.setIsShowDownloadArtModal(false);
            m_art.resetDownloadFramesList();
            return;
        }
        if (m_art.isOnRemoveDownload())
            MyApp::to().eventHandler.raise();
    }

    void connectionLeft() override { m_art.resetDownloadFramesList(); }

    // Ended through its own end, as a refused upload, and the window says
    // what is known: with its last packet taken by the link only the answer
    // is missing (the animation may well be in the device); with a packet
    // the link did not take, or packets still to send, it did not reach it.
    void uploadUnanswered(bool wentOut) override
    {
        if (!m_art.isOnUpload())
            return;
        const bool allWentOut = wentOut && m_art.uploadMessagesToSend.isEmpty();
        m_art.uploadMessagesToSend.clear();
        m_art.setUploadRefused(true);
        m_art.sayInWindow(allWentOut ? QStringLiteral("Animation_upload_unanswered")
                                     : QStringLiteral("Animation_did_not_reach_the_device"));
        MyApp::to().eventUploadAnimationHandler.raise();
    }

    // The animation being read ends where it stands, and the window says so;
    // its dialog stays for another try.
    void downloadUnanswered() override
    {
        if (!m_art.isOnDownloadingSingle())
            return;
        m_art.setIsOnDownloadingSingle(false);
        m_art.setDownloadArtPercentage(0);
        m_art.sayInWindow(QStringLiteral("Animation_could_not_be_read"));
    }

    // A transfer under way ends with the link, and the window says what is
    // known of the upload, or that the animation could not be read.
    void linkLost(bool uploadWentOut) override
    {
        // Its last packet out when the user's own end of the link cut it
        // short: said as that, the device did not fail to answer.
        const auto *device = Registry::find<DeviceController>();
        if (device && device->isUserEndingLink() && uploadWentOut && m_art.isOnUpload()
            && m_art.uploadMessagesToSend.isEmpty()) {
            m_art.setUploadRefused(true);
            m_art.sayInWindow(QStringLiteral("Animation_upload_ended_with_link"));
            MyApp::to().eventUploadAnimationHandler.raise();
        } else {
            uploadUnanswered(uploadWentOut);
        }
        downloadUnanswered();
        m_art.setIsOnUpload(false);
        m_art.setUploadPacketTotal(0);
        m_art.setIsDownloadMode(false);
        m_art.setNeedTerminateDownload(false);
        m_art.setIsOnDownloadingSingle(false);
        m_art.setDownloadArtPercentage(0);
        m_art.setIsOnRemoveDownload(false);
        if (m_art.isShowDownloadArtModal())
            m_art.setIsShowDownloadArtModal(false);
        // The thumbnails belong to the memory map, which went with the link.
        m_art.resetDownloadFramesList();
    }

private:
    ArtController &m_art;
};

} // namespace

void installArtReplyHooks(ArtController &art)
{
    Registry::put<ArtHooks>(std::make_unique<ArtReplyHooks>(art));
}

} // namespace brenlow
