#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenlow {

class ArtController;

struct CellLocation {
    int column = 0;
    int row = 0;
    bool operator==(const CellLocation &) const = default;
};

// What the drawing surface's secondary press opens at a cell: Copy and Cut only
// while a selection exists on the frame shown, Paste always.
struct SelectedPopup {
    QString key; // the cell's key, "draw<row>_<column>"
    int row = 0;
    int column = 0;
    bool hasSelection = false;
    int height = 50;         // 130 with Copy and Cut
    QStringList entries;     // translation keys, in order
    static constexpr int kColumnWidth = 120;
};

enum class PointerKind { mouse, touch, pen };

// The gesture state of the drawing surface and the steps of its tools: the hit
// test over the 256 cell boxes, press, drag step, release and tap, the pen,
// eraser, eyedropper, fill, rectangle and line, and the selection, move, copy,
// cut and paste. All picture data lives in ArtController; this holds only where
// the current gesture started and what it passed. The widget hands in pointer
// positions (global logical pixels) and the boxes of its cells.
class ArtCanvasState {
public:
    explicit ArtCanvasState(ArtController &art);

    // The on-screen box of a cell, in global logical pixels.
    using CellBoxes = std::function<QRectF(int row, int column)>;
    void setCellBoxes(CellBoxes boxes) { m_cellBoxes = std::move(boxes); }
    // Called when a secondary mouse press on a cell opens the popup.
    void setPopupHandler(std::function<void(const SelectedPopup &)> handler) { m_popup = std::move(handler); }

    // The first cell, in row-major order, whose box holds the point (both edges
    // inclusive, so a shared edge belongs to the upper or left cell); none
    // outside every box.
    static std::optional<CellLocation> getCellNumByPosition(QPointF position, const CellBoxes &boxes);
    std::optional<CellLocation> getCellNumByPosition(QPointF position) const;
    static QString cellKey(int row, int column);

    // Pointer steps of the drawing surface. buttons is the pressed-buttons mask
    // (2: the secondary button alone).
    void press(QPointF position, PointerKind kind, int buttons);
    void drag(QPointF position);
    void release(QPointF position);
    // A tap accepted on a cell.
    void tap(int row, int column);

    // Tool steps.
    void calculateFill(int column, int row, const QString &target);
    void calculateSquare(CellLocation cell, bool isIndecent = false);
    // False when the cell is not on the anchor's row, column or a 45° diagonal.
    bool calculateLine(CellLocation cell, bool preview);
    void calculateSelected(CellLocation cell);
    void calculateMove(CellLocation cell);
    void calculateMoveSelected(CellLocation cell);

    // The popup and its entries.
    SelectedPopup getSelectedPopup(int row, int column) const;
    void copySelection();
    void cutSelection();
    void pasteCopiedSelectionAt(int row, int column);
    void finishPaste();

    bool isGestureActive() const { return m_isGestureActive; }
    bool isPopupGesture() const { return m_isPopupGesture; }
    std::optional<CellLocation> anchorCell() const { return m_anchorCell; }
    std::optional<CellLocation> lastCell() const { return m_lastCell; }
    // The cell of the last press (none when it hit no cell), or of the last
    // handled drag step. Kept per drawing surface, so that another canvas never
    // continues this one's stroke.
    std::optional<CellLocation> lastPointerCell() const { return m_lastPointerCell; }

private:
    QString activeColour() const;
    void paint(int row, int column, bool preview);

    ArtController &m_art;
    CellBoxes m_cellBoxes;
    std::function<void(const SelectedPopup &)> m_popup;
    bool m_isGestureActive = false;
    bool m_isPopupGesture = false;
    std::optional<CellLocation> m_anchorCell;
    std::optional<CellLocation> m_lastCell;
    std::optional<CellLocation> m_lastPointerCell;
    // The pressed cell of a pen or eraser stroke, until the stroke paints it.
    std::optional<CellLocation> m_strokeStart;
};

} // namespace brenlow
