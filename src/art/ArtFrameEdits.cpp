// The frame operations and the edits of the edit grid: each commit of the grid
// and each frame operation records its undo step first.

#include "ArtController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"

#include <QPointer>

namespace brenlow {

namespace {

QString decimal(int n) { return QString::number(n); }

// Guards the methods that index the 16 x 16 lists directly with a row and column from the caller.
bool inGrid(int row, int column)
{
    return row >= 0 && row < ArtFrames::kSize && column >= 0 && column < ArtFrames::kSize;
}

} // namespace

// Without ids the general changed signal goes out; with ids only rebuild does, naming the parts to
// redraw.
void ArtController::update(const QStringList &ids)
{
    if (ids.isEmpty())
        emit changed();
    else
        emit rebuild(ids);
}

void ArtController::setLayerNumActive(int layerNum)
{
    m_layerNumActive = layerNum;
    emit changed();
}

void ArtController::setFrameIndexStart(int index)
{
    m_frameIndexStart = index;
    emit changed();
}

void ArtController::setDrawFromLayerList()
{
    // A focus outside the selected layer gives a blank grid instead of an invalid read.
    const FramesList &source = selectedFramesList();
    m_drawList = m_frameIndexFocus >= 0 && m_frameIndexFocus < source.size() ? source[m_frameIndexFocus]
                                                                             : ArtFrames::blankFrame();
    emit changed();
}

void ArtController::addFrameToList(bool isDuplicate)
{
    updateAllFramesListUndo();
    // The three layers and the finish list grow together, so one index keeps naming the same frame
    // in all four.
    for (FramesList *list : {&m_framesList1, &m_framesList2, &m_framesList3, &m_framesListFinish}) {
        // The duplicate is always of the last frame, whichever is focused.
        const ArtFrame copy = isDuplicate && !list->isEmpty() ? list->constLast() : ArtFrames::blankFrame();
        list->append(copy);
    }
    emit changed();
}

void ArtController::removeFrameByIndex(int index)
{
    updateAllFramesListUndo();
    // The last remaining frame is blanked rather than removed, so the lists do not become empty
    // here.
    if (selectedFramesList().size() == 1) {
        for (FramesList *list : {&m_framesList1, &m_framesList2, &m_framesList3, &m_framesListFinish})
            if (!list->isEmpty())
                (*list)[0] = ArtFrames::blankFrame();
        setFrameIndexFocus(0);
    } else {
        // The index is checked against each list separately, since their lengths are not assumed
        // to be equal.
        for (FramesList *list : {&m_framesList1, &m_framesList2, &m_framesList3, &m_framesListFinish})
            if (index >= 0 && index < list->size())
                list->removeAt(index);
        // Focus moves to the frame before the removed one: removing index 3 focuses index 2.
        setFrameIndexFocus(index - 1);
    }
    emit changed();
}

// Leaves one blank frame in each list, where resetFramesList_zero leaves none. The snapshot is
// taken before the lists are replaced, while they still hold the old frames.
void ArtController::resetFramesList()
{
    updateAllFramesListUndo();
    m_framesList1 = FramesList{ArtFrames::blankFrame()};
    m_framesList2 = FramesList{ArtFrames::blankFrame()};
    m_framesList3 = FramesList{ArtFrames::blankFrame()};
    m_framesListFinish = FramesList{ArtFrames::blankFrame()};
    m_drawList = ArtFrames::blankFrame();
    m_frameIndexStart = 0;
    m_frameIndexFocus = 0;
    emit changed();
}

// Gives a loader empty lists to append to; Gif::load calls it before adding the frames it has
// read.
void ArtController::resetFramesList_zero()
{
    m_framesList1.clear();
    m_framesList2.clear();
    m_framesList3.clear();
    m_framesListFinish.clear();
    m_drawList = ArtFrames::blankFrame();
    m_frameIndexStart = 0;
    m_frameIndexFocus = 0;
    // The layers are empty, so are the snapshots: Undo does nothing until the
    // next change.
    updateAllFramesListUndo();
    emit changed();
}

// Changes one cell and commits the grid to the active layer. Cells outside the grid are ignored
// without an undo step.
void ArtController::setDrawList(int row, int column, const QString &colour, bool forceUpdateAll)
{
    if (!inGrid(row, column))
        return;
    m_drawList[row][column] = colour;
    updateFrameItem(m_frameIndexFocus);
    const bool shapeTool = m_activeDrawAction == QLatin1String("fill") ||
                           m_activeDrawAction == QLatin1String("square") ||
                           m_activeDrawAction == QLatin1String("line");
    // Shape tools and forced updates also redraw the layer and finish thumbnails: layer 2 with
    // frame 5 gives "main_", "center_2" and "end_5". Other tools redraw the grid alone.
    if (shapeTool || forceUpdateAll)
        update({QStringLiteral("main_"), QStringLiteral("center_") + decimal(m_layerNumActive),
                QStringLiteral("end_") + decimal(m_frameIndexFocus)});
    else
        update({QStringLiteral("main_")});
}

void ArtController::updateFrameItem(int index)
{
    // m_drawList already holds the edit, but the layer still has the old frame, so the undo step
    // must be recorded before the assignment below.
    updateFramesListUndo();
    FramesList &active = activeLayer();
    if (index < 0 || index >= active.size())
        return;
    active[index] = m_drawList;
    // The finish frame depends on the layers, so it is refreshed after the layer has its new
    // content.
    updateFramesListFinish(index);
}

// Touches the preview grid alone: no layer changes and no undo step is recorded.
void ArtController::setDrawIndecentList(int row, int column, const QString &colour)
{
    if (!inGrid(row, column))
        return;
    m_drawIndecentList[row][column] = colour;
    update({QStringLiteral("main_")});
}

void ArtController::resetDrawIndecentList()
{
    // Filled with the "no preview" mark rather than the off colour, so that black can itself be
    // previewed.
    m_drawIndecentList = ArtFrames::filledFrame(QString::fromLatin1(kNoPreview));
    update({QStringLiteral("main_")});
}

// Turns the previewed shape into drawing: cells carrying the mark take the colour, the others keep
// theirs. The frame is committed once after the loop, so the whole shape is a single undo step.
void ArtController::copyDrawFromIndecentList(const QString &colour)
{
    const QLatin1String mark(kIndecentColor);
    for (int row = 0; row < ArtFrames::kSize; ++row)
        for (int column = 0; column < ArtFrames::kSize; ++column)
            if (m_drawIndecentList[row][column] == mark)
                m_drawList[row][column] = colour;
    updateFrameItem(m_frameIndexFocus);
    update({QStringLiteral("main_"), QStringLiteral("center_") + decimal(m_layerNumActive),
            QStringLiteral("end_") + decimal(m_frameIndexFocus)});
}

// Emits no signal, unlike resetSelectedCanvas.
void ArtController::setSelectedCanvas(const SelectedCanvas &selection) { m_selectedCanvas = selection; }

void ArtController::resetSelectedCanvas()
{
    m_selectedCanvas = SelectedCanvas{};
    emit changed();
}

void ArtController::setCopiedSelectedCanvas()
{
    m_copiedSelectedCanvas = m_selectedCanvas.cells;
    emit changed();
}

void ArtController::setIsSelectedActionActive(bool on)
{
    m_isSelectedActionActive = on;
    emit changed();
}

void ArtController::setActiveDrawAction(const QString &tool)
{
    m_activeDrawAction = tool;
    emit changed();
}

void ArtController::setPaintColor(const PaintColor &entry)
{
    // The change is scheduled, not made at once, so the entry is captured by value and the guarded
    // pointer covers a controller destroyed in the meantime.
    QPointer<ArtController> self(this);
    Registry::get<Scheduler>().after(0, [self, entry] {
        if (!self)
            return;
        QList<PaintColor> &palette = self->m_paintColors;
        // Stops at the first active entry, relying on at most one being active. This runs before
        // the replacement, so the new entry's own isActive flag survives.
        for (PaintColor &existing : palette) {
            if (existing.isActive) {
                existing.isActive = false;
                break;
            }
        }
        for (PaintColor &existing : palette) {
            if (existing.id == entry.id) {
                existing = entry;
                self->update({QStringLiteral("drawColors")});
                return;
            }
        }
    });
}

void ArtController::setPaintColorByCell(int row, int column)
{
    // Keeps the active entry's id and gives it the colour of the cell; a position outside the grid
    // yields the off colour.
    setPaintColor(PaintColor{getActivePaintColor().id, ArtFrames::cell(m_drawList, row, column), true});
}

} // namespace brenlow
