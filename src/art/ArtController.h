#pragma once

#include <QObject>
#include <QStringList>

namespace brenlow {

// The state of the art mode.
class ArtController : public QObject {
    Q_OBJECT
public:
    explicit ArtController(QObject *parent = nullptr) : QObject(parent) {}
    static ArtController &to();

    // Thumbnails of the device's animations are being read.
    bool isDownloadMode() const { return m_isDownloadMode; }
    void setIsDownloadMode(bool on);
    bool needTerminateDownload() const { return m_needTerminateDownload; }
    void setNeedTerminateDownload(bool on);
    // The slot (two hex digits) whose thumbnail is being read.
    const QString &currentDownloadIndex() const { return m_currentDownloadIndex; }
    void setCurrentDownloadIndex(const QString &slot);
    // One animation is being read from the device.
    bool isOnDownloadingSingle() const { return m_isOnDownloadingSingle; }
    void setIsOnDownloadingSingle(bool on);
    bool isOnUpload() const { return m_isOnUpload; }
    void setIsOnUpload(bool on);
    // Removing an animation from the device, waiting for the new memory map.
    bool isOnRemoveDownload() const { return m_isOnRemoveDownload; }
    void setIsOnRemoveDownload(bool on);
    bool isShowDownloadArtModal() const { return m_isShowDownloadArtModal; }
    void setIsShowDownloadArtModal(bool show);
    int downloadPercentage() const { return m_downloadPercentage; }
    // Empties the list of animations read from the device.
    void resetDownloadFramesList();
    int downloadFramesCount() const { return m_downloadFramesCount; }
    // The device refused a packet of the last upload while more were to come.
    bool uploadRefused() const { return m_uploadRefused; }
    void setUploadRefused(bool refused);

    // One packet (reply 0x72) of an animation or melody read from the device.
    void takeDownloadPacket(const QString &payload);
    // The thumbnail frames (replies 0x77) of one slot, followed by "AA".
    void takeThumbnailFrames(const QString &payload);

    // Upload packets (frame texts) still to send.
    static inline QStringList uploadMessagesToSend;

signals:
    void changed();
    void downloadPacketArrived(const QString &payload);
    void thumbnailFramesArrived(const QString &payload);

private:
    bool m_isDownloadMode = false;
    bool m_needTerminateDownload = false;
    QString m_currentDownloadIndex;
    bool m_isOnDownloadingSingle = false;
    bool m_isOnUpload = false;
    bool m_isOnRemoveDownload = false;
    bool m_isShowDownloadArtModal = false;
    int m_downloadPercentage = 0;
    int m_downloadFramesCount = 0;
    bool m_uploadRefused = false;
};

} // namespace brenlow
