#pragma once

#include "AnimationDownload.h"
#include "ArtFrame.h"
#include "PaintColor.h"
#include "SelectedCanvas.h"

#include "core/Event.h"
#include "core/Scheduler.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

#include <QtGlobal>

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

    static constexpr char kIndecentColor[] = "#9F9F9F";
    static constexpr char kNoPreview[] = "#00aa00";

    const FramesList &framesList1() const { return m_framesList1; }
    const FramesList &framesList2() const { return m_framesList2; }
    const FramesList &framesList3() const { return m_framesList3; }
    // Layer 3 over layer 2 over layer 1, frame by frame.
    const FramesList &framesListFinish() const { return m_framesListFinish; }
    // isFinish: the finish list; else layer forceLayerNum (1 to 3); else the
    // active layer (1, 2, and 3 for any other number).
    const FramesList &selectedFramesList(std::optional<int> forceLayerNum = std::nullopt, bool isFinish = false) const;
    // What a playback view shows: the finish list for isFinish, else layer type
    // (1 to 3), else the active layer.
    const FramesList &selectedFramesList_runMode(int type, bool isFinish = false) const;
    // The most frames the screen lets the user make (the model adds without limit).
    int maxFrames() const { return m_maxFrames; }

    int layerNumActive() const { return m_layerNumActive; }
    void setLayerNumActive(int layer);
    int frameIndexStart() const { return m_frameIndexStart; }
    void setFrameIndexStart(int index);
    int frameIndexFocus() const { return m_frameIndexFocus; }
    // Focuses a frame (-1 is taken as 0) and loads it into the edit grid: from
    // the finish list while playing, else from the active layer; a frame that
    // does not exist loads a blank grid.
    void setFrameIndexFocus(int index);
    // Loads the focused frame of the active layer into the edit grid.
    void setDrawFromLayerList();
    const ArtFrame &drawList() const { return m_drawList; }

    // Appends a frame at the end (a copy of the last one when duplicating) to
    // the three layers and the finish list; an undo step of all layers.
    void addFrameToList(bool isDuplicate = false);
    // Removes a frame from every list and focuses the one before; the only frame
    // is blanked instead. An undo step of all layers.
    void removeFrameByIndex(int index);
    // A new animation of one blank frame; an undo step of all layers, so Undo
    // brings the previous animation back.
    void resetFramesList();
    // An animation of no frames, to be filled by the appends below. Undo does
    // nothing until the next change.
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

    // ---- canvas edits (one commit, one undo step each) -------------------------

    // Writes one cell of the edit grid and commits the grid into the focused frame.
    void setDrawList(int row, int column, const QString &colour, bool forceUpdateAll = false);
    // Commits the edit grid into frame index of the active layer (after an undo
    // step of that layer) and merges that finish frame. Asks for no rebuild.
    void updateFrameItem(int index);
    // The preview overlay of the rectangle and line tools: kIndecentColor marks a
    // previewed cell, kNoPreview a clear one.
    const ArtFrame &drawIndecentList() const { return m_drawIndecentList; }
    QString indecentColor() const { return QString::fromLatin1(kIndecentColor); }
    void setDrawIndecentList(int row, int column, const QString &colour);
    void resetDrawIndecentList();
    // Paints every previewed cell (exactly kIndecentColor) with the colour and
    // commits once, also when no cell is previewed. The preview stays.
    void copyDrawFromIndecentList(const QString &colour);
    // Replaces the edit grid as a whole; the caller commits with updateFrameItem.
    void setDrawListGrid(const ArtFrame &grid) { m_drawList = grid; }

    const SelectedCanvas &selectedCanvas() const { return m_selectedCanvas; }
    void setSelectedCanvas(const SelectedCanvas &selection);
    void resetSelectedCanvas();
    // The last copied block, "empty" where nothing was copied; kept for the run.
    const ArtFrame &copiedSelectedCanvas() const { return m_copiedSelectedCanvas; }
    void setCopiedSelectedCanvas();
    bool isSelectedActionActive() const { return m_isSelectedActionActive; }
    void setIsSelectedActionActive(bool on);
    // "edit", "remove", "fill", "square", "line", "selectColor", "selected", "move".
    const QString &activeDrawAction() const { return m_activeDrawAction; }
    void setActiveDrawAction(const QString &tool);

    // ---- undo and redo (one step per layer) ------------------------------------

    enum class StepBackStatus { small, big, equal };
    static QString toString(StepBackStatus status);

    const FramesList &framesListUndo(int layer) const;
    const FramesList &framesListRedo(int layer) const;
    // The snapshots of the active layer.
    const FramesList &selectedUndoList() const { return framesListUndo(m_layerNumActive); }
    const FramesList &selectedRedoList() const { return framesListRedo(m_layerNumActive); }
    bool isRedoActive() const { return m_isRedoActive; }
    void setIsRedoActive(bool on);
    void updateFramesListUndo();
    void updateAllFramesListUndo();
    void updateAllFramesListRedo();
    void undoFramesList();
    void redoFramesList();

    // ---- playback ----------------------------------------------------------------

    // The playback timer's period: trunc(1000 / fps) - 6 ms (at least 1 ms).
    static int timerPeriodMs(double fps);
    // Playback speed in frames per second; stored as given. While playing, the
    // timer restarts with the new period.
    double timerTime() const { return m_timerTime; }
    void setTimerTime(double fps);
    bool timerInAction() const { return m_timerInAction; }
    void setTimerInAction(bool on);
    // -1 not playing; 0 the finish list; 1 to 3 that layer alone.
    int runLayerNumActive() const { return m_runLayerNumActive; }
    // The same n again goes back to the finish list (0).
    void setRunLayerNumActive(int n);
    int frameIndexBeforeRun() const { return m_frameIndexBeforeRun; }
    double runFrameItemsWidth() const { return m_runFrameItemsWidth; }
    void setRunFrameItemsWidth(double width) { m_runFrameItemsWidth = width; }
    // Plays the finish frames in a loop from frame 0, and the composer's melody
    // along when it holds tones.
    void startTimer();
    // Stops, gives the composer back its volume of the start and focuses the
    // frame focused at the start (the last frame when there are fewer now).
    void stopTimer();

    // ---- rebuilds ----------------------------------------------------------------

    // Asks the screen parts registered under these ids to rebuild; no ids: all.
    void update(const QStringList &ids = {});

    // ---- palette and table of colours ---------------------------------------

    const QList<PaintColor> &paintColors() const { return m_paintColors; }
    // The first active entry (there is always one).
    PaintColor getActivePaintColor() const;
    // Replaces the entry at that position one turn of the event loop later, so
    // that several calls land in order after the calling handler has returned.
    void setPaintColorIndex(int index, const PaintColor &entry);
    // Makes the entry with that id active with the given colour, one turn later.
    void setPaintColor(const PaintColor &entry);
    // The active entry takes the colour of that edit-grid cell, one turn later.
    void setPaintColorByCell(int row, int column);

    // The distinct colours of the finish list, lower case, in order of first
    // appearance (frames, then rows, then columns). An upload refuses a table of
    // more than 256 entries, so a position in it fits in two hex digits.
    const QStringList &tableColors() const { return m_tableColors; }
    void resetTableColors();
    void addColorToTableColors(const QString &colour);
    void updateTableColors();

    // A transient message for the user (the screen shows it for 1.5 s).
    void showMsg(const QString &text);
    // A lasting message that the window says over whatever page is shown (an
    // upload that the link ended): the key's text in the current language.
    void sayInWindow(const QString &key);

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
    // A thumbnail that could not be read, in its slot's place: a blank frame
    // that the dialog shows as unreadable.
    void addUnreadDownloadFrame();
    bool isDownloadFrameUnread(int index) const;
    // Some entry could not be read: the list is read again at the next opening.
    bool hasUnreadDownloadFrame() const;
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
    // The 8 packets (reply 0x77) of the thumbnail of the slot being read,
    // each checked, in order.
    void takeThumbnail(const QStringList &packets);
    // The thumbnail of the slot being read could not be read whole.
    void thumbnailUnreadable();

    // Upload packets (frame texts) still to send; the status handling sends the
    // next one each time the device accepts one.
    QStringList uploadMessagesToSend;
    // Takes the next upload packet to send off the queue: the progress shown
    // moves on (uploadProgressChanged). Empty when none is left.
    QString takeUploadPacket();

signals:
    // Every screen part that reads the controller rebuilds.
    void changed();
    // Only the parts registered under these ids rebuild: "main_", "center_" +
    // layer, "run_center_" + layer, "end_" + frame, "redoBtn", "timerSlider",
    // "drawColors".
    void rebuild(const QStringList &ids);
    // A text to show to the user for a moment.
    void message(const QString &text);
    // A text the window says until read, over whatever page is shown.
    void windowMessage(const QString &text);
    // A packet of the upload was taken to be sent: uploadProgressText() moved on.
    void uploadProgressChanged();
    // A reply has been handled (after its packet or thumbnail was taken).
    void downloadPacketArrived(const QString &payload);

private:
    Event<>::Subscription m_downloadDialogWait;
    void mergeFinishFrame(int index);
    FramesList &activeLayer();
    FramesList &layer(int n);
    FramesList &undoList(int n);
    FramesList &redoList(int n);
    void startPlaybackTimer();
    void playbackTick();

    bool m_isShowDownloadArtModal = false;
    bool m_isOnRemoveDownload = false;
    bool m_isOnUpload = false;
    bool m_isDownloadMode = false;
    bool m_needTerminateDownload = false;
    QString m_currentDownloadIndex;
    bool m_isOnDownloadingSingle = false;
    int m_downloadArtPercentage = 0;
    int m_layerNumActive = 1;
    int m_runLayerNumActive = -1;
    bool m_timerInAction = false;
    int m_maxFrames = 60;
    QString m_activeDrawAction = QStringLiteral("edit");
    bool m_isSelectedActionActive = false;
    double m_timerTime = kDefaultTimerTime;
    QList<PaintColor> m_paintColors;
    QStringList m_tableColors;
    int m_frameIndexStart = 0;
    int m_frameIndexFocus = 0;
    FramesList m_downloadFramesList;
    // Parallel to m_downloadFramesList: the entries that could not be read.
    QList<bool> m_downloadFrameUnread;
    FramesList m_framesList1;
    FramesList m_framesList2;
    FramesList m_framesList3;
    FramesList m_framesListFinish;
    FramesList m_framesListUndo1;
    FramesList m_framesListUndo2;
    FramesList m_framesListUndo3;
    FramesList m_framesListRedo1;
    FramesList m_framesListRedo2;
    FramesList m_framesListRedo3;
    bool m_isRedoActive = false;
    ArtFrame m_drawList;
    ArtFrame m_copiedSelectedCanvas;
    ArtFrame m_drawIndecentList;
    SelectedCanvas m_selectedCanvas;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    bool m_timerEverStarted = false;
    int m_frameIndexBeforeRun = 0;
    double m_runFrameItemsWidth = 0;
    // The composer's volume at the last start that found tones in the melody.
    double m_volumeBeforeRun;
    bool m_uploadRefused = false;
    int m_uploadPacketTotal = 0;
    AnimationDownload m_download;
};

} // namespace brenlow
