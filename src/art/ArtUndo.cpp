// One undo step and one redo step per layer: whole copies of a layer's frames,
// taken just before a change is committed.

#include "ArtController.h"

namespace brenlow {

namespace {

// Compares lengths only: a snapshot of 4 frames against a layer of 5 gives small, and equal says
// nothing about whether the pixels match.
ArtController::StepBackStatus statusOf(qsizetype snapshotFrames, qsizetype layerFrames)
{
    if (snapshotFrames < layerFrames)
        return ArtController::StepBackStatus::small;
    if (snapshotFrames > layerFrames)
        return ArtController::StepBackStatus::big;
    return ArtController::StepBackStatus::equal;
}

} // namespace

QString ArtController::toString(StepBackStatus status)
{
    switch (status) {
    case StepBackStatus::small: return QStringLiteral("StepBackStatus.small");
    case StepBackStatus::big: return QStringLiteral("StepBackStatus.big");
    case StepBackStatus::equal: break;
    }
    return QStringLiteral("StepBackStatus.equal");
}

// A number other than 1 or 2 falls to layer 3's list; the loops in undoFramesList and
// redoFramesList repeat that fallback.
FramesList &ArtController::undoList(int n)
{
    switch (n) {
    case 1: return m_framesListUndo1;
    case 2: return m_framesListUndo2;
    default: return m_framesListUndo3;
    }
}

FramesList &ArtController::redoList(int n)
{
    switch (n) {
    case 1: return m_framesListRedo1;
    case 2: return m_framesListRedo2;
    default: return m_framesListRedo3;
    }
}

// The cast lets const callers share the one switch; undoList only picks a member, and the result
// goes back out as const.
const FramesList &ArtController::framesListUndo(int n) const { return const_cast<ArtController *>(this)->undoList(n); }

const FramesList &ArtController::framesListRedo(int n) const { return const_cast<ArtController *>(this)->redoList(n); }

void ArtController::setIsRedoActive(bool on)
{
    m_isRedoActive = on;
    update({QStringLiteral("redoBtn")});
}

void ArtController::updateAllFramesListUndo()
{
    setIsRedoActive(false);
    // As many frames as the active layer holds, of each layer.
    const qsizetype count = selectedFramesList().size();
    // mid copies a layer whole when it holds fewer than count frames, so a short layer is not
    // padded.
    for (int n = 1; n <= 3; ++n)
        undoList(n) = layer(n).mid(0, count);
}

void ArtController::updateFramesListUndo()
{
    setIsRedoActive(false);
    undoList(m_layerNumActive) = activeLayer();
    // A single-layer snapshot is enough while the three lists match in length. With lists of 4, 4
    // and 4 and an active layer now at 5, they become 5, 4 and 4, so all three are taken again.
    if (m_framesListUndo1.size() != m_framesListUndo2.size() || m_framesListUndo1.size() != m_framesListUndo3.size()) {
        updateAllFramesListUndo();
        updateFramesListFinish();
    }
}

void ArtController::updateAllFramesListRedo()
{
    const qsizetype count = selectedFramesList().size();
    for (int n = 1; n <= 3; ++n)
        redoList(n) = layer(n).mid(0, count);
}

void ArtController::undoFramesList()
{
    const FramesList &snapshot = selectedUndoList();
    if (snapshot.isEmpty())
        return;
    setIsRedoActive(true);
    // Must run before any layer is overwritten, or redo would hold the restored frames instead of
    // the undone ones.
    updateAllFramesListRedo();
    // Taken before the assignment below, after which the two sizes would always be equal.
    const StepBackStatus status = statusOf(snapshot.size(), activeLayer().size());
    activeLayer() = snapshot;
    // A changed frame count concerns all layers, so the other two are restored as well; with an
    // equal count their frames stay as they are.
    if (status != StepBackStatus::equal) {
        for (int n = 1; n <= 3; ++n)
            if (n != (m_layerNumActive >= 1 && m_layerNumActive <= 3 ? m_layerNumActive : 3))
                layer(n) = undoList(n);
    }
    if (m_frameIndexFocus > snapshot.size() - 1)
        setFrameIndexFocus(m_frameIndexFocus - 1);
    else
        setFrameIndexFocus(m_frameIndexFocus);
    updateFramesListFinish();
    emit changed();
}

void ArtController::redoFramesList()
{
    const FramesList &snapshot = selectedRedoList();
    if (snapshot.isEmpty())
        return;
    // As in undo, the sizes are compared while the layer still has its old frames.
    const StepBackStatus status = statusOf(snapshot.size(), activeLayer().size());
    activeLayer() = snapshot;
    if (status != StepBackStatus::equal) {
        for (int n = 1; n <= 3; ++n)
            if (n != (m_layerNumActive >= 1 && m_layerNumActive <= 3 ? m_layerNumActive : 3))
                layer(n) = redoList(n);
    }
    // Focus past the end moves to the last frame: index 4 with 3 frames becomes 2. The empty check
    // above keeps this from reaching -1.
    if (m_frameIndexFocus > snapshot.size() - 1)
        setFrameIndexFocus(int(snapshot.size()) - 1);
    else
        setFrameIndexFocus(m_frameIndexFocus);
    updateFramesListFinish();
    emit changed();
}

} // namespace brenlow
