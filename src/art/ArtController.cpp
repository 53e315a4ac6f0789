#include "ArtController.h"

#include "core/MyApp.h"
#include "core/Registry.h"

namespace brenlow {

ArtController &ArtController::to() { return Registry::get<ArtController>(); }

void ArtController::setIsDownloadMode(bool on)
{
    m_isDownloadMode = on;
    emit changed();
}

void ArtController::setNeedTerminateDownload(bool on)
{
    m_needTerminateDownload = on;
    emit changed();
}

void ArtController::setCurrentDownloadIndex(const QString &slot)
{
    m_currentDownloadIndex = slot;
    emit changed();
}

void ArtController::setIsOnDownloadingSingle(bool on)
{
    m_isOnDownloadingSingle = on;
    emit changed();
}

void ArtController::setIsOnUpload(bool on)
{
    m_isOnUpload = on;
    emit changed();
}

void ArtController::setIsOnRemoveDownload(bool on)
{
    m_isOnRemoveDownload = on;
    emit changed();
}

void ArtController::setIsShowDownloadArtModal(bool show)
{
    m_isShowDownloadArtModal = show;
    if (show)
        m_downloadPercentage = 0;
    else
        MyApp::eventHandler.clear(); // closing the dialog ends its waits
    emit changed();
}

void ArtController::takeDownloadPacket(const QString &payload) { emit downloadPacketArrived(payload); }

void ArtController::takeThumbnailFrames(const QString &payload) { emit thumbnailFramesArrived(payload); }

void ArtController::setUploadRefused(bool refused)
{
    m_uploadRefused = refused;
    emit changed();
}

void ArtController::resetDownloadFramesList()
{
    m_downloadFramesCount = 0;
    emit changed();
}

} // namespace brenlow
