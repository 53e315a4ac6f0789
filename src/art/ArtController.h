#pragma once

#include "AnimationDownload.h"
#include "ArtFrame.h"
#include "PaintColor.h"

#include "core/Event.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace brenlow {

// The state of the art mode: the animation (three layers of 16×16 frames and
// their merged finish frames, which are shown, uploaded and exported), the edit
// grid of the focused frame, the palette, the table of the animation's colours,
// and the flags and lists of the transfers with the device's animation memory.
// One for the whole run, found by type. Operations notify with changed().
class ArtController : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultTimerTime = 5;

    explicit ArtController(QObject *parent = nullptr);
    ~ArtController() override;
    static ArtController &to();

    // ---- the animation -------------------------------------------------------

    const FramesList &framesList1() const { return m_framesList1; }
    const FramesList &framesList2() const { return m_framesList2; }
    const FramesList &framesList3() const { return m_framesList3; }
    // Layer 3 over layer 2 over layer 1, frame by frame.
    const FramesList &framesListFinish() const { return m_framesListFinish; }
    // isFinish: the finish list; else layer forceLayerNum (1 to 3); else the
    // active layer (1, 2, and 3 for any other number).
    const FramesList &selectedFramesList(std::optional<int> forceLayerNum = std::nullopt, bool isFinish = false) const;

    int layerNumActive() const { return m_layerNumActive; }
    int frameIndexStart() const { return m_frameIndexStart; }
    int frameIndexFocus() const { return m_frameIndexFocus; }
    // Focuses a frame (-1 is taken as 0) and loads it from the active layer into
    // the edit grid; a frame that does not exist loads a blank grid.
    void setFrameIndexFocus(int index);
    const ArtFrame &drawList() const { return m_drawList; }

    // Playback speed in frames per second; stored as given.
    double timerTime() const { return m_timerTime; }
    void setTimerTime(double fps);

    // An animation of no frames, to be filled by the appends below.
    void resetFramesList_zero();
    // Appends the frame to layer 1 and to the finish list, a blank frame to
    // layers 2 and 3 (a downloaded or imported frame).
    void addFrameToFinishListByFrame(const ArtFrame &frame);
    // Appends the frame to one layer only (1 to 3); the reader of layered files
    // then merges with updateFramesListFinish().
    void addFrameToListByFrame(const ArtFrame &frame, int layer);
    // Merges the layers into the finish list: every frame for -1, else that frame.
    // A cell of layer 2 or 3 that is not exactly "#000000" covers what lies below.
    void updateFramesListFinish(int index = -1);

    // ---- palette and table of colours ---------------------------------------

    const QList<PaintColor> &paintColors() const { return m_paintColors; }
    // The first active entry (there is always one).
    PaintColor getActivePaintColor() const;
    // Replaces the entry at that position one turn of the event loop later, so
    // that several calls land in order after the calling handler has returned.
    void setPaintColorIndex(int index, const PaintColor &entry);

    // The distinct colours of the finish list, lower case, in order of first
    // appearance (frames, then rows, then columns). An upload refuses a table of
    // more than 256 entries, so a position in it fits in two hex digits.
    const QStringList &tableColors() const { return m_tableColors; }
    void resetTableColors();
    void addColorToTableColors(const QString &colour);
    void updateTableColors();

    // A transient message for the user (the screen shows it for 1.5 s).
    void showMsg(const QString &text);

    // ---- transfers with the device --------------------------------------------

    // Thumbnails of the device's animations are being read; replies 0x72 and
    // 0x77 are routed by it.
    bool isDownloadMode() const { return m_isDownloadMode; }
    void setIsDownloadMode(bool on);
    // The user stopped the thumbnail reading (or left a download); cleared when
    // the device confirms with status event "48".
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
    // The dialog of the device's animations is shown. Showing sets the download
    // percentage to 0; hiding removes every listener of MyApp::to().eventHandler.
    bool isShowDownloadArtModal() const { return m_isShowDownloadArtModal; }
    void setIsShowDownloadArtModal(bool show);
    // The wait of the device-animation dialog on MyApp::to().eventHandler; hiding the
    // dialog removes it (and only it).
    void setDownloadDialogWait(Event<>::Subscription wait) { m_downloadDialogWait = wait; }
    // Progress of the download of one animation, 0 to 100.
    int downloadArtPercentage() const { return m_downloadArtPercentage; }
    int downloadPercentage() const { return m_downloadArtPercentage; }
    // Stored rounded to the nearest integer, halves away from zero.
    void setDownloadArtPercentage(double percent);

    // First frames of the animations stored in the device: entry k belongs to the
    // (k+1)-th used slot in slot order.
    const FramesList &downloadFramesList() const { return m_downloadFramesList; }
    int downloadFramesCount() const { return int(m_downloadFramesList.size()); }
    void resetDownloadFramesList();
    void addDownloadFrameToList(const ArtFrame &frame);
    void addFrameToDownloadList(const ArtFrame &frame) { addDownloadFrameToList(frame); }
    // Inserts at position (clamped to the list), keeping the list in slot order.
    void insertDownloadFrame(int position, const ArtFrame &frame);
    void removeDownloadFrameByIndex(int index);

    // The device refused a packet of the last upload while more were to come.
    bool uploadRefused() const { return m_uploadRefused; }
    void setUploadRefused(bool refused);
    // Packets built for the current upload; 0 before they are built.
    int uploadPacketTotal() const { return m_uploadPacketTotal; }
    void setUploadPacketTotal(int total);
    // "0%" while nothing is built, then 100 - trunc(100 / total x queued) + "%".
    QString uploadProgressText() const;

    // One packet (reply 0x72) of an animation or melody read from the device.
    void takeDownloadPacket(const QString &payload);
    // The thumbnail frames (reply 0x77) of one slot, followed by "AA".
    void takeThumbnailFrames(const QString &payload);

    // Upload packets (frame texts) still to send; the status handling sends the
    // next one each time the device accepts one.
    QStringList uploadMessagesToSend;

signals:
    void changed();
    // A text to show to the user for a moment.
    void message(const QString &text);
    // A reply has been handled (after its packet or thumbnail was taken).
    void downloadPacketArrived(const QString &payload);
    void thumbnailFramesArrived(const QString &payload);

private:
    Event<>::Subscription m_downloadDialogWait;
    void mergeFinishFrame(int index);

    bool m_isShowDownloadArtModal = false;
    bool m_isOnRemoveDownload = false;
    bool m_isOnUpload = false;
    bool m_isDownloadMode = false;
    bool m_needTerminateDownload = false;
    QString m_currentDownloadIndex;
    bool m_isOnDownloadingSingle = false;
    int m_downloadArtPercentage = 0;
    int m_layerNumActive = 1;
    double m_timerTime = kDefaultTimerTime;
    QList<PaintColor> m_paintColors;
    QStringList m_tableColors;
    int m_frameIndexStart = 0;
    int m_frameIndexFocus = 0;
    FramesList m_downloadFramesList;
    FramesList m_framesList1;
    FramesList m_framesList2;
    FramesList m_framesList3;
    FramesList m_framesListFinish;
    ArtFrame m_drawList;
    bool m_uploadRefused = false;
    int m_uploadPacketTotal = 0;
    AnimationDownload m_download;
};

} // namespace brenlow
