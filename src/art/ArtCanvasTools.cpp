// The steps of the drawing tools and of the selection, move, copy, cut and
// paste on the edit grid. Each painted cell commits on its own through
// setDrawList; a shape committed from its preview, a move step, a cut and a
// paste commit once.

#include "ArtCanvasState.h"

#include "ArtController.h"

#include <algorithm>
#include <cstdlib>

namespace brenlow {

namespace {

constexpr int kLast = ArtFrames::kSize - 1;
// Marks a cell of a selection or copy that carries nothing; move, cut and paste skip such cells.
const QLatin1String kEmpty(SelectedCanvas::kEmpty);

QString decimal(int n) { return QString::number(n); }

QStringList focusedFrameIds(const ArtController &art)
{
    return {QStringLiteral("main_"), QStringLiteral("center_") + decimal(art.layerNumActive()),
            QStringLiteral("end_") + decimal(art.frameIndexFocus())};
}

// Both ends of each range are inclusive, so an equal pair tests a single row or column, as the
// edge checks in calculateMoveSelected do.
bool hasColourIn(const ArtFrame &cells, int fromRow, int toRow, int fromColumn, int toColumn)
{
    for (int row = fromRow; row <= toRow; ++row)
        for (int column = fromColumn; column <= toColumn; ++column)
            if (cells[row][column] != kEmpty)
                return true;
    return false;
}

} // namespace

// A preview goes to a separate list in its own colour, so the picture stays unchanged until the
// shape is committed.
void ArtCanvasState::paint(int row, int column, bool preview)
{
    if (preview)
        m_art.setDrawIndecentList(row, column, m_art.indecentColor());
    else
        m_art.setDrawList(row, column, activeColour());
}

void ArtCanvasState::calculateFill(int column, int row, const QString &target)
{
    const QString colour = activeColour();
    // Without this test a painted cell would still match the target and the recursion would not
    // end.
    if (colour == target)
        return;
    // Neighbours are passed on unchecked, so steps over the edge stop here, before the grid is
    // indexed.
    if (row < 0 || row > kLast || column < 0 || column > kLast)
        return;
    if (m_art.drawList()[row][column] != target)
        return;
    // Painted before the recursion, so that the neighbours' calls find this cell changed and turn
    // back. Only the four side neighbours are visited, so areas that touch at a corner stay
    // separate.
    m_art.setDrawList(row, column, colour);
    calculateFill(column, row - 1, target);
    calculateFill(column + 1, row, target);
    calculateFill(column, row + 1, target);
    calculateFill(column - 1, row, target);
}

void ArtCanvasState::calculateSquare(CellLocation cell, bool isIndecent)
{
    if (!m_anchorCell)
        return;
    // Sorting the corners lets the drag run in any direction: anchor row 5, column 7 and cell row
    // 2, column 3 cover rows 2-5 and columns 3-7, 20 cells. A cell equal to the anchor paints just
    // that one.
    const int top = std::min(m_anchorCell->row, cell.row), bottom = std::max(m_anchorCell->row, cell.row);
    const int left = std::min(m_anchorCell->column, cell.column), right = std::max(m_anchorCell->column, cell.column);
    for (int column = left; column <= right; ++column)
        for (int row = top; row <= bottom; ++row)
            paint(row, column, isIndecent);
}

bool ArtCanvasState::calculateLine(CellLocation cell, bool preview)
{
    if (!m_anchorCell)
        return false;
    const int ra = m_anchorCell->row, ca = m_anchorCell->column, rb = cell.row, cb = cell.column;
    // Steps along a diagonal; the loops include both ends, so n + 1 cells are painted.
    const int n = std::abs(cb - ca);
    QList<CellLocation> cells; // column, row
    if (ra == rb && ca < cb) {
        for (int c = ca; c <= cb; ++c)
            cells.append({c, ra});
    } else if (ra == rb) {
        // Also takes the case where the cell is the anchor itself, giving a line of one cell.
        for (int c = cb; c <= ca; ++c)
            cells.append({c, rb});
    } else if (ra < rb && ca == cb) {
        for (int r = ra; r <= rb; ++r)
            cells.append({ca, r});
    } else if (ca != cb && std::abs(ca - cb) != std::abs(ra - rb)) {
        // Returns before the preview is cleared, which is what lets the callers keep the last
        // valid line. The column test lets an upward vertical line through to the last branch.
        return false;
    } else if (cb > ca && rb > ra) {
        for (int i = 0; i <= n; ++i)
            cells.append({ca + i, ra + i});
    } else if (cb < ca && rb > ra) {
        // Walks from the cell back to the anchor: anchor row 2, column 6 and cell row 5, column 3
        // give rows 5, 4, 3, 2 at columns 3, 4, 5, 6.
        for (int i = 0; i <= n; ++i)
            cells.append({cb + i, rb - i});
    } else if (cb > ca && rb < ra) {
        for (int i = 0; i <= n; ++i)
            cells.append({ca + i, ra - i});
    } else if (cb < ca && rb < ra) {
        for (int i = 0; i <= n; ++i)
            cells.append({cb + i, rb + i});
    } else { // rb < ra, same column
        for (int r = rb; r <= ra; ++r)
            cells.append({cb, r});
    }
    m_art.resetDrawIndecentList();
    for (const CellLocation &c : cells)
        paint(c.row, c.column, preview);
    return true;
}

void ArtCanvasState::calculateSelected(CellLocation cell)
{
    if (!m_anchorCell)
        return;
    SelectedCanvas selection;
    selection.startRow = std::min(m_anchorCell->row, cell.row);
    selection.endRow = std::max(m_anchorCell->row, cell.row);
    selection.startColumn = std::min(m_anchorCell->column, cell.column);
    selection.endColumn = std::max(m_anchorCell->column, cell.column);
    for (int row = selection.startRow; row <= selection.endRow; ++row)
        for (int column = selection.startColumn; column <= selection.endColumn; ++column)
            selection.cells[row][column] = m_art.drawList()[row][column];
    // Ties the selection to its frame; getSelectedPopup compares this to decide whether Copy and
    // Cut are offered.
    selection.frameIndex = m_art.frameIndexFocus();
    m_art.setSelectedCanvas(selection);
    m_art.update(focusedFrameIds(m_art));
}

void ArtCanvasState::calculateMove(CellLocation cell)
{
    if (!m_anchorCell || *m_anchorCell == cell)
        return;
    ArtFrame grid = m_art.drawList();
    // A sideways change wins over a vertical one, so a diagonal step moves the picture sideways
    // only. Each call shifts by one cell, however far the pointer jumped.
    if (cell.column != m_anchorCell->column) {
        const bool right = cell.column > m_anchorCell->column;
        for (ArtRow &row : grid) {
            // The picture wraps round: a row a, b, c becomes c, a, b, and no colour is lost.
            if (right)
                row.prepend(row.takeLast());
            else
                row.append(row.takeFirst());
        }
    } else if (cell.row < m_anchorCell->row) {
        grid.append(grid.takeFirst());
    } else {
        grid.prepend(grid.takeLast());
    }
    // The next step is measured from here, so turning back reverses the shift at once.
    m_anchorCell = cell;
    m_art.setDrawListGrid(grid);
    m_art.updateFrameItem(m_art.frameIndexFocus());
    m_art.update({QStringLiteral("main_")});
}

void ArtCanvasState::calculateMoveSelected(CellLocation cell)
{
    if (!m_anchorCell || *m_anchorCell == cell)
        return;
    const SelectedCanvas old = m_art.selectedCanvas();
    int dRow = 0, dColumn = 0;
    bool blocked = false;
    if (cell.column != m_anchorCell->column) {
        dColumn = cell.column > m_anchorCell->column ? 1 : -1;
        // Looks at the edge column on the side of the move. A filled cell there would land outside
        // the grid in the copy loop below, so the whole step is refused.
        blocked = hasColourIn(old.cells, 0, kLast, dColumn > 0 ? kLast : 0, dColumn > 0 ? kLast : 0);
    } else {
        dRow = cell.row > m_anchorCell->row ? 1 : -1;
        blocked = hasColourIn(old.cells, dRow > 0 ? kLast : 0, dRow > 0 ? kLast : 0, 0, kLast);
    }
    // A selection without colour cells never moves.
    blocked = blocked || !hasColourIn(old.cells, 0, kLast, 0, kLast);
    // Advanced even when blocked, so the direction of the next step comes from the pointer's
    // latest cell.
    m_anchorCell = cell;
    if (blocked)
        return;

    SelectedCanvas moved = old;
    // Starts empty so that cells the selection leaves do not linger in its new position.
    moved.cells = ArtFrames::filledFrame(QString(kEmpty));
    for (int row = 0; row <= kLast; ++row)
        for (int column = 0; column <= kLast; ++column)
            if (old.cells[row][column] != kEmpty)
                moved.cells[row + dRow][column + dColumn] = old.cells[row][column];
    moved.startRow += dRow;
    moved.endRow += dRow;
    moved.startColumn += dColumn;
    moved.endColumn += dColumn;

    ArtFrame grid = m_art.drawList();
    for (int row = 0; row <= kLast; ++row) {
        for (int column = 0; column <= kLast; ++column) {
            // The new position is tested first because old and new overlap: a selection on columns
            // 3-5 moved right fills 4-6 and turns only column 3 off. Colours it moves over are
            // overwritten and do not come back when it moves on.
            if (moved.cells[row][column] != kEmpty)
                grid[row][column] = moved.cells[row][column];
            else if (old.cells[row][column] != kEmpty)
                grid[row][column] = QString::fromLatin1(ArtFrames::kOff); // vacated
        }
    }
    m_art.setSelectedCanvas(moved);
    m_art.setDrawListGrid(grid);
    m_art.updateFrameItem(m_art.frameIndexFocus());
    m_art.update({QStringLiteral("main_")});
}

SelectedPopup ArtCanvasState::getSelectedPopup(int row, int column) const
{
    SelectedPopup popup;
    popup.key = cellKey(row, column);
    popup.row = row;
    popup.column = column;
    // A selection made on another frame does not count, which leaves Paste alone.
    popup.hasSelection = m_art.selectedCanvas().frameIndex == m_art.frameIndexFocus();
    popup.height = popup.hasSelection ? 130 : 50;
    if (popup.hasSelection)
        popup.entries = {QStringLiteral("Copy"), QStringLiteral("Cut")};
    popup.entries.append(QStringLiteral("Paste"));
    return popup;
}

void ArtCanvasState::copySelection() { m_art.setCopiedSelectedCanvas(); }

void ArtCanvasState::cutSelection()
{
    // Copied before the reset, since the copy is taken from the selection; the copy then also
    // tells which cells to turn off.
    m_art.setCopiedSelectedCanvas();
    m_art.resetSelectedCanvas();
    ArtFrame grid = m_art.drawList();
    const ArtFrame &copied = m_art.copiedSelectedCanvas();
    for (int row = 0; row <= kLast; ++row)
        for (int column = 0; column <= kLast; ++column)
            if (copied[row][column] != kEmpty)
                grid[row][column] = QString::fromLatin1(ArtFrames::kOff);
    m_art.setDrawListGrid(grid);
    m_art.update();
    m_art.updateFrameItem(m_art.frameIndexFocus());
    m_art.update();
}

void ArtCanvasState::pasteCopiedSelectionAt(int row, int column)
{
    const ArtFrame &copied = m_art.copiedSelectedCanvas();
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int r = 0; r <= kLast; ++r) {
        for (int c = 0; c <= kLast; ++c) {
            if (copied[r][c] == kEmpty)
                continue;
            // Rows are scanned downwards, so the first hit is the top and the latest one the
            // bottom. Columns restart on each row and need a minimum and a maximum.
            top = top < 0 ? r : top;
            bottom = r;
            left = left < 0 ? c : std::min(left, c);
            right = std::max(right, c);
        }
    }
    // top stays -1 when nothing has been copied, and the picture is then left untouched.
    if (top < 0 || row < 0 || column < 0)
        return;
    ArtFrame grid = m_art.drawList();
    // The upper left corner of the copied cells lands on the given cell, and what passes the right
    // or bottom edge is cut: a block 4 columns wide pasted at column 14 keeps 2. Empty cells
    // inside the block leave the picture beneath as it was.
    for (int i = 0; row + i <= kLast && top + i <= bottom; ++i)
        for (int j = 0; column + j <= kLast && left + j <= right; ++j)
            if (copied[top + i][left + j] != kEmpty)
                grid[row + i][column + j] = copied[top + i][left + j];
    m_art.setDrawListGrid(grid);
    finishPaste();
}

// Changes no cells itself, so the grid must be stored first.
void ArtCanvasState::finishPaste()
{
    m_art.update();
    m_art.updateFrameItem(m_art.frameIndexFocus());
    m_art.update();
}

} // namespace brenlow
