/*
 * Turns pointer presses, drags, releases and taps on the 16 by 16 grid into steps of the active
 * drawing tool. A press records where the gesture began, a drag acts when the pointer reaches
 * another cell, and a release commits or clears the preview. The picture and the tool's name are
 * read from ArtController in each handler, while the cells of the gesture stay here between calls.
 * The fill works through taps alone.
 */
#include "ArtCanvasState.h"

#include "ArtController.h"

#include <utility>

namespace brenlow {

namespace {

const QLatin1String kEdit("edit");
const QLatin1String kRemove("remove");
const QLatin1String kFill("fill");
const QLatin1String kSquare("square");
const QLatin1String kLine("line");
const QLatin1String kSelectColor("selectColor");
const QLatin1String kSelected("selected");
const QLatin1String kMove("move");

QString decimal(int n) { return QString::number(n); }

} // namespace

ArtCanvasState::ArtCanvasState(ArtController &art) : m_art(art) {}

QString ArtCanvasState::cellKey(int row, int column)
{
    return QStringLiteral("draw") + decimal(row) + QLatin1Char('_') + decimal(column);
}

std::optional<CellLocation> ArtCanvasState::getCellNumByPosition(QPointF p, const CellBoxes &boxes)
{
    // Calling an empty std::function would throw, so a surface that has set no boxes yet simply
    // reports no cell.
    if (!boxes)
        return std::nullopt;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QRectF box = boxes(row, column);
            // Both edges inclusive: QRectF::contains() would leave out the right
            // and bottom edges.
            if (box.left() <= p.x() && p.x() <= box.left() + box.width() && box.top() <= p.y() &&
                p.y() <= box.top() + box.height())
                return CellLocation{column, row};
        }
    }
    return std::nullopt;
}

std::optional<CellLocation> ArtCanvasState::getCellNumByPosition(QPointF position) const
{
    return getCellNumByPosition(position, m_cellBoxes);
}

QString ArtCanvasState::activeColour() const { return m_art.getActivePaintColor().color; }

void ArtCanvasState::press(QPointF position, PointerKind kind, int buttons)
{
    const QString &tool = m_art.activeDrawAction();
    if (tool == kFill) // the fill acts on taps only
        return;
    // The mask must equal 2, so a press with another button also held is handled as an ordinary
    // one.
    if (kind == PointerKind::mouse && buttons == 2) {
        // Set even when the press hits no cell, so that the drag and release that follow leave the
        // picture alone.
        m_isPopupGesture = true;
        m_isGestureActive = false;
        m_anchorCell.reset();
        m_lastCell.reset();
        if (const auto cell = getCellNumByPosition(position); cell && m_popup)
            m_popup(getSelectedPopup(cell->row, cell->column));
        return;
    }
    const auto cell = getCellNumByPosition(position);
    // These tools measure from the pressed cell. A press off the grid stores an empty anchor, and
    // the tool steps then return without effect.
    if (tool == kLine || tool == kSquare || tool == kMove || m_art.isSelectedActionActive()) {
        m_anchorCell = cell;
        m_isGestureActive = true;
        m_isPopupGesture = false;
    }
    m_lastPointerCell = cell;
    m_strokeStart = (tool == kEdit || tool == kRemove) ? cell : std::nullopt;
}

void ArtCanvasState::drag(QPointF position)
{
    const QString tool = m_art.activeDrawAction();
    if (tool == kFill || m_isPopupGesture)
        return;
    const auto cell = getCellNumByPosition(position);
    // Moves within one cell are skipped, as is a whole drag whose press missed the grid, since
    // m_lastPointerCell is then empty. A stroke that leaves the grid resumes at the cell where it
    // comes back; the cells between are not filled in.
    if (!cell || !m_lastPointerCell || *m_lastPointerCell == *cell)
        return;
    m_lastPointerCell = cell;
    if (tool == kRemove || tool == kEdit) {
        // A press alone paints nothing (it may still become a tap); once the
        // stroke leaves its first cell, that cell belongs to the stroke too.
        const QString colour = tool == kRemove ? QString::fromLatin1(ArtFrames::kOff) : activeColour();
        // The exchange empties m_strokeStart, so the first cell is painted once per stroke.
        if (const auto start = std::exchange(m_strokeStart, std::nullopt))
            m_art.setDrawList(start->row, start->column, colour);
        m_art.setDrawList(cell->row, cell->column, colour);
    } else if (tool == kLine) {
        // Off a straight line or diagonal this changes nothing, and the previous preview stays for
        // release to commit.
        calculateLine(*cell, true);
    } else if (tool == kSquare || tool == kSelected) {
        // Cleared first, or a shrinking rectangle would keep cells of the larger one.
        m_art.resetDrawIndecentList();
        calculateSquare(*cell, true);
        // Lets a selection released off the grid end at the last cell it reached.
        m_lastCell = cell;
    } else if (tool == kMove) {
        if (m_art.isSelectedActionActive())
            calculateMoveSelected(*cell);
        else
            calculateMove(*cell);
    }
}

void ArtCanvasState::release(QPointF position)
{
    const QString tool = m_art.activeDrawAction();
    if (tool == kFill)
        return;
    m_strokeStart.reset();
    if (m_isPopupGesture) {
        m_isGestureActive = false;
        m_anchorCell.reset();
        m_lastCell.reset();
        m_isPopupGesture = false;
        return;
    }
    // Runs before the hit test, so a stroke that ends off the grid still updates these two ids.
    if (tool == kEdit || tool == kRemove || tool == kMove)
        m_art.update({QStringLiteral("center_") + decimal(m_art.layerNumActive()),
                      QStringLiteral("end_") + decimal(m_art.frameIndexFocus())});
    const auto cell = getCellNumByPosition(position);
    if (!cell) {
        if (tool == kSelected) {
            if (m_lastCell)
                calculateSelected(*m_lastCell);
        } else {
            // Commits the last preview of a line or rectangle dragged off the grid.
            m_art.copyDrawFromIndecentList(activeColour());
        }
        m_art.resetDrawIndecentList();
        return;
    }
    if (tool == kLine) {
        // With the anchor at row 2, column 2 and a release at row 5, column 6, the distances 3 and
        // 4 differ, so no line fits and the last valid preview is committed instead.
        if (!calculateLine(*cell, false)) {
            m_art.copyDrawFromIndecentList(activeColour());
            m_art.resetDrawIndecentList();
        }
    } else if (tool == kSquare) {
        m_art.resetDrawIndecentList();
        calculateSquare(*cell);
    } else if (tool == kSelected) {
        m_art.resetDrawIndecentList();
        calculateSelected(*cell);
    }
    m_lastCell = cell;
}

void ArtCanvasState::tap(int row, int column)
{
    const QString tool = m_art.activeDrawAction();
    // The fill branch indexes the grid directly, so the range must hold before it.
    if (row < 0 || row > 15 || column < 0 || column > 15)
        return;
    if (tool == kEdit) {
        m_art.setDrawList(row, column, activeColour(), true);
    } else if (tool == kSelectColor) {
        m_art.setPaintColorByCell(row, column);
        // One pick ends the eyedropper and goes back to the pen.
        m_art.setActiveDrawAction(QStringLiteral("edit"));
    } else if (tool == kRemove) {
        m_art.setDrawList(row, column, QString::fromLatin1(ArtFrames::kOff), true);
    } else if (tool == kFill) {
        // A copy: the fill changes the cell it was read from.
        const QString target = m_art.drawList()[row][column];
        // The column comes first here, the reverse of this method's own order.
        calculateFill(column, row, target);
    }
}

} // namespace brenlow
