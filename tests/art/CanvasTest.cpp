// The drawing surface's logic: hit test, gestures, tools, selection, move,
// copy, cut and paste, cell colours and borders, the mini grid and the layouts.

#include "ArtFixture.h"

#include "art/ArtCanvasState.h"
#include "art/ArtCellStyle.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// A grid at (100, 50) with cells of 10 × 20: cell (r, c) is x 105 + 10c to
// 115 + 10c and y 55 + 20r to 75 + 20r.
constexpr double kW = 10, kH = 20;
// Centre of a cell. The row comes first here but x comes first in the point: at(2, 3) is x 105 +
// 30 + 5 = 140 and y 55 + 40 + 10 = 105.
QPointF at(int row, int column) { return {105 + kW * column + kW / 2, 55 + kH * row + kH / 2}; }
// On the inset of 5 between the surface's corner (100, 50) and the first cell at (105, 55), so it
// hits no cell.
const QPointF kOutside(101, 51);

// Drives one ArtCanvasState with pointer input and reads the result from the art controller. The
// base constructor has set `art` before `canvas` is built from it.
class Canvas : public ArtFixture {
protected:
    Canvas() : canvas(*art)
    {
        // Presses and drags are matched against these boxes, so they are set before any test runs
        // a gesture.
        canvas.setCellBoxes(ArtGridLayout::cellBoxes({100, 50}, kW, kH));
    }
    void tool(const char *name)
    {
        art->setActiveDrawAction(name);
        // Only the select tool turns the flag on. Calling setActiveDrawAction alone, as the block
        // move below does, leaves the flag set, while going through this helper would clear it.
        art->setIsSelectedActionActive(QLatin1String(name) == QLatin1String("selected"));
    }
    void colour(const char *c)
    {
        art->setPaintColor({1, c, true});
        // A palette write lands one turn later; without this the next stroke would still use the
        // old colour.
        scheduler->runDue();
    }
    void gesture(std::initializer_list<QPointF> path)
    {
        // The path needs at least one point. One point is a press and release without a drag; the
        // same point twice adds one drag within the cell.
        auto it = path.begin();
        canvas.press(*it, PointerKind::mouse, 1);
        QPointF last = *it;
        for (++it; it != path.end(); ++it)
            canvas.drag(last = *it);
        // The release repeats the last point of the path, so a path ending in kOutside is released
        // off the grid.
        canvas.release(last);
    }
    // The cells of the focused frame that hold the colour, row by row.
    QList<std::pair<int, int>> cellsOf(const QString &c) const
    {
        QList<std::pair<int, int>> cells;
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 16; ++k)
                if (art->drawList()[r][k] == c)
                    cells.append({r, k});
        return cells;
    }
    // The order in which cells are committed.
    QList<std::pair<int, int>> recordCommits(const std::function<void()> &action)
    {
        // Each "main_" rebuild is compared with the grid at the one before, and the cells that
        // differ are added. Cells that change in the same rebuild come out row by row, and a cell
        // repainted in its own colour is not recorded.
        QList<std::pair<int, int>> order;
        ArtFrame before = art->drawList();
        auto connection = QObject::connect(art, &ArtController::rebuild, [&](const QStringList &ids) {
            if (!ids.contains("main_"))
                return;
            for (int r = 0; r < 16; ++r)
                for (int k = 0; k < 16; ++k)
                    if (art->drawList()[r][k] != before[r][k])
                        order.append({r, k});
            // Moves the reference on, so that the next rebuild adds only newly changed cells.
            before = art->drawList();
        });
        action();
        // The handler holds references to locals of this function, so it must be gone before they
        // are.
        QObject::disconnect(connection);
        return order;
    }

    ArtCanvasState canvas;
};

using Cells = QList<std::pair<int, int>>;

} // namespace

TEST_F(Canvas, HitTestOnSharedEdgesAndTheInset)
{
    const auto boxes = ArtGridLayout::cellBoxes({100, 50}, kW, kH);
    struct Case {
        QPointF p;
        std::optional<CellLocation> cell;
    };
    // The grid spans x 105 to 105 + 16 * 10 = 265 and y 55 to 55 + 16 * 20 = 375, with both ends
    // included.
    const Case cases[] = {
        {{105, 55}, CellLocation{0, 0}},     // top-left corner of the grid
        {{115, 60}, CellLocation{0, 0}},     // edge between columns 0 and 1: the left cell
        {{110, 75}, CellLocation{0, 0}},     // edge between rows 0 and 1: the upper cell
        {{115.01, 75.01}, CellLocation{1, 1}},
        {{265, 375}, CellLocation{15, 15}},  // bottom-right corner
        {{104.9, 60}, std::nullopt},         // on the inset
        {{265.1, 375}, std::nullopt},
        {{200, 375.1}, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto hit = ArtCanvasState::getCellNumByPosition(c.p, boxes);
        EXPECT_EQ(hit.has_value(), c.cell.has_value()) << c.p.x() << "," << c.p.y();
        // Both sides must hold a cell before they are dereferenced; the check above has already
        // reported a mismatch.
        if (hit && c.cell) {
            EXPECT_EQ(*hit, *c.cell) << c.p.x() << "," << c.p.y();
        }
    }
    EXPECT_EQ(ArtCanvasState::cellKey(15, 3), "draw15_3");
}

TEST_F(Canvas, PenPaintsThePressedCellAndEachCellEnteredOnce)
{
    colour("#dd2121");
    canvas.press(at(2, 2), PointerKind::mouse, 1);
    canvas.drag(at(2, 2));
    EXPECT_TRUE(cellsOf("#dd2121").isEmpty()) << "a press alone paints nothing: it may be a tap";
    canvas.release(at(2, 2));
    EXPECT_TRUE(cellsOf("#dd2121").isEmpty());

    // Repeated points within a cell commit nothing. Leaving (2, 2) commits it together with (2,
    // 3), then come (2, 4) and (2, 3) again.
    gesture({at(2, 2), at(2, 2), at(2, 3), at(2, 3), at(2, 4), at(2, 3)});
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{2, 2}, {2, 3}, {2, 4}})) << "the stroke paints its first cell on leaving it";
    // Takes back only the second painting of (2, 3), which changed no colour, so the same three
    // cells remain.
    art->undoFramesList();
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{2, 2}, {2, 3}, {2, 4}})) << "re-entering a cell paints it again: one more step";

    // A press outside the grid and a drag onto it paint nothing.
    gesture({kOutside, at(5, 5), at(5, 6)});
    EXPECT_EQ(cellsOf("#dd2121").size(), 3);
    EXPECT_FALSE(canvas.lastPointerCell());

    // Each drawing surface keeps its own last cell.
    ArtCanvasState other(*art);
    other.setCellBoxes(ArtGridLayout::cellBoxes({100, 50}, kW, kH));
    // This press is never released; the next gesture on this canvas starts afresh with its own
    // press.
    canvas.press(at(7, 7), PointerKind::mouse, 1);
    other.drag(at(7, 8));
    EXPECT_EQ(art->drawList()[7][8], "#000000") << "no stroke of another canvas goes on";

    // The eraser on a drag, the pen and eraser on taps.
    tool("remove");
    gesture({at(2, 2), at(2, 3)});
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{2, 4}})) << "the eraser clears its first cell too";
    tool("edit");
    // A tap is its own call, apart from press and release, and is how the pen paints a single
    // cell.
    canvas.tap(9, 9);
    EXPECT_EQ(art->drawList()[9][9], "#dd2121");
}

TEST_F(Canvas, SecondaryMousePressIsAPopupGestureOnly)
{
    std::optional<SelectedPopup> popup;
    canvas.setPopupHandler([&](const SelectedPopup &p) { popup = p; });
    colour("#dd2121");
    canvas.press(at(3, 3), PointerKind::mouse, 2);
    canvas.drag(at(3, 4));
    canvas.drag(at(3, 5));
    canvas.release(at(3, 5));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->key, "draw3_3");
    // One entry makes the popup 50 high; with the three entries of a selection it is 130.
    EXPECT_EQ(popup->height, 50);
    EXPECT_EQ(popup->entries, QStringList({"Paste"}));
    EXPECT_TRUE(cellsOf("#dd2121").isEmpty()) << "the drags of a popup gesture do nothing";
    // The release ends the popup state, so that a later press can draw again.
    EXPECT_FALSE(canvas.isPopupGesture());

    popup.reset();
    canvas.press(kOutside, PointerKind::mouse, 2);
    EXPECT_FALSE(popup) << "no cell: no popup";
    canvas.release(kOutside);

    // A secondary press of a pen is a normal press.
    canvas.press(at(6, 6), PointerKind::pen, 2);
    canvas.drag(at(6, 7));
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{6, 6}, {6, 7}}));
}

TEST_F(Canvas, LinesSnapToRowsColumnsAndDiagonals)
{
    colour("#006d4e");
    tool("line");
    struct Case {
        CellLocation from, to; // column, row
        Cells painted;         // in commit order
    };
    // Cells are committed from left to right, and in a column from top to bottom, whichever end
    // the drag starts from: the first two cases are the same line drawn both ways.
    const Case cases[] = {
        {{2, 10}, {5, 7}, {{10, 2}, {9, 3}, {8, 4}, {7, 5}}},
        {{5, 7}, {2, 10}, {{10, 2}, {9, 3}, {8, 4}, {7, 5}}},
        {{6, 4}, {3, 4}, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {{3, 9}, {3, 6}, {{6, 3}, {7, 3}, {8, 3}, {9, 3}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{8, 8}, {8, 8}, {{8, 8}}},
    };
    for (const Case &c : cases) {
        // The second case paints the same cells as the first. On a grid that was not cleared no
        // colour would change, and recordCommits would see nothing.
        art->resetFramesList();
        const Cells order = recordCommits([&] {
            gesture({at(c.from.row, c.from.column), at(c.to.row, c.to.column)});
        });
        EXPECT_EQ(order, c.painted) << c.from.row << "," << c.from.column << " to " << c.to.row << "," << c.to.column;
        // The preview grid is uniform again, so no mark of the preview outlives the commit.
        EXPECT_EQ(art->drawIndecentList(), ArtFrames::filledFrame("#00aa00"));
    }

    // Dragged from (5, 5) through (5, 8) to (7, 8): released there, the last valid
    // preview (the row to (5, 8)) is committed.
    art->resetFramesList();
    // From (5, 5), the point (7, 8) is 2 rows and 3 columns away: neither a row, a column nor a
    // diagonal, so it gives no preview of its own.
    gesture({at(5, 5), at(5, 8), at(7, 8)});
    EXPECT_EQ(cellsOf("#006d4e"), (Cells{{5, 5}, {5, 6}, {5, 7}, {5, 8}}));
    // Released off the grid: the last preview too.
    art->resetFramesList();
    gesture({at(0, 0), at(0, 2), kOutside});
    EXPECT_EQ(cellsOf("#006d4e"), (Cells{{0, 0}, {0, 1}, {0, 2}}));
}

TEST_F(Canvas, RectanglesAreFilledColumnByColumn)
{
    colour("#569fa8");
    tool("square");
    Cells order = recordCommits([&] { gesture({at(3, 9), at(2, 7), at(1, 6)}); });
    // Rows 1 to 3 and columns 6 to 9 give 3 * 4 = 12 cells. The drag runs up and to the left, yet
    // the commits start at the top left corner and finish column 6 before column 7.
    ASSERT_EQ(order.size(), 12);
    EXPECT_EQ(order.first(), std::make_pair(1, 6));
    EXPECT_EQ(order[1], std::make_pair(2, 6));
    EXPECT_EQ(order.last(), std::make_pair(3, 9));
    EXPECT_EQ(art->drawIndecentList(), ArtFrames::filledFrame("#00aa00"));

    art->resetFramesList();
    // Unlike the pen, a drag within one cell already draws: a rectangle of one cell.
    gesture({at(4, 4), at(4, 4)});
    EXPECT_EQ(cellsOf("#569fa8"), (Cells{{4, 4}}));

    // While dragging only the current rectangle is previewed.
    art->resetFramesList();
    canvas.press(at(0, 0), PointerKind::mouse, 1);
    canvas.drag(at(2, 2));
    canvas.drag(at(1, 1));
    int marked = 0;
    for (const ArtRow &row : art->drawIndecentList())
        marked += int(row.count(art->indecentColor()));
    // The drag to (2, 2) marked 9 cells; going back to (1, 1) leaves 2 * 2 = 4, so the earlier
    // marks have been removed.
    EXPECT_EQ(marked, 4);
    EXPECT_EQ(ArtCellStyle::drawingSurfaceColor(*art, canvas.isGestureActive(), 1, 1), "#9F9F9F");
    canvas.release(kOutside);
    EXPECT_EQ(cellsOf("#569fa8").size(), 4) << "released off the grid: the last preview";
}

TEST_F(Canvas, FillFloodsEdgeNeighboursOnlyOnTaps)
{
    colour("#e7a900");
    // A diagonal wall of layer 2 cells: the fill must not leak through corners.
    art->setLayerNumActive(2);
    art->setDrawFromLayerList();
    for (int i = 0; i < 16; ++i)
        art->setDrawList(i, 15 - i, "#201e1e");
    tool("fill");
    // The gesture moves to a second cell, which would paint with the pen; the fill takes no part
    // in strokes.
    gesture({at(0, 0), at(0, 1)});
    EXPECT_TRUE(cellsOf("#e7a900").isEmpty()) << "dragging does nothing";
    const Cells order = recordCommits([&] { canvas.tap(0, 0); });
    // The wall runs from (0, 15) to (15, 0), so row r has 15 - r off cells before it: 15 + 14 +
    // ... + 0 = 120.
    EXPECT_EQ(order.size(), 120) << "the off cells above the wall";
    EXPECT_EQ(order[0], std::make_pair(0, 0));
    // (0, 0) has no upper neighbour, so the cell to its right comes next.
    EXPECT_EQ(order[1], std::make_pair(0, 1)) << "up first, then right";
    // The far side touches the filled area only across corners of the wall, and those are not
    // followed.
    EXPECT_EQ(art->drawList()[15][15], "#000000");

    const ArtFrame before = art->drawList();
    // The start cell already has the colour to be written, so there is nothing to flood and the
    // frame stays as it is.
    canvas.tap(1, 1); // already the active colour
    EXPECT_EQ(art->drawList(), before);
}

TEST_F(Canvas, EyedropperPicksTheStoredColourAndGoesBackToThePen)
{
    art->setLayerNumActive(2);
    art->setDrawFromLayerList();
    tool("selectColor");
    // An off cell of layer 2 is drawn light grey but stored as black; the eyedropper below takes
    // the stored value.
    EXPECT_EQ(ArtCellStyle::drawingSurfaceColor(*art, false, 3, 3), "#F3F3F3");
    canvas.tap(3, 3);
    EXPECT_EQ(art->activeDrawAction(), "edit");
    // The tool has already changed at the tap, but the picked colour goes through the palette and
    // needs this turn.
    scheduler->runDue();
    EXPECT_EQ(art->getActivePaintColor().color, "#000000");
}

TEST_F(Canvas, SelectionMoveCopyCutAndPaste)
{
    // A 3-wide block in columns 12 to 14 of rows 2 and 3.
    for (int r = 2; r <= 3; ++r)
        for (int c = 12; c <= 14; ++c)
            art->setDrawList(r, c, c == 12 ? "#dd2121" : "#006d4e");
    tool("selected");
    gesture({at(5, 5), at(5, 5)});
    EXPECT_EQ(art->selectedCanvas().startRow, 5);
    EXPECT_EQ(art->selectedCanvas().endColumn, 5) << "press and release on one cell selects it";
    // A new drag replaces the selection of the single cell.
    gesture({at(2, 12), at(3, 14)});
    EXPECT_EQ(art->selectedCanvas().frameIndex, 0);
    EXPECT_EQ(art->selectedCanvas().endColumn, 14);
    // (2, 12) is the top left corner of the block: its top and left sides are thick and red, the
    // two inner sides plain.
    EXPECT_EQ(ArtCellStyle::getEditedCellBorder(*art, 2, 12),
              (CellBorder{{"#F44336", 3}, {"#BDBDBD", 1}, {"#F44336", 3}, {"#BDBDBD", 1}}));
    // Row 4 lies just below the block, and the side it shares with row 3 stays plain in its own
    // border.
    EXPECT_EQ(ArtCellStyle::getEditedCellBorder(*art, 4, 12).top, (CellSide{"#BDBDBD", 1}));

    // Move right by one: the old left column turns off.
    art->setActiveDrawAction("move");
    // The pointer is far from the block: only its step from cell to cell counts, not where it was
    // pressed.
    gesture({at(8, 8), at(8, 9)});
    EXPECT_EQ(art->drawList()[2][12], "#000000");
    EXPECT_EQ(art->drawList()[2][13], "#dd2121");
    EXPECT_EQ(art->drawList()[3][15], "#006d4e");
    EXPECT_EQ(art->selectedCanvas().startColumn, 13);
    // Touching column 15: blocked to the right, and the next step left moves at once.
    const ArtFrame blocked = art->drawList();
    // The block now fills columns 13 to 15. Unlike a move of the whole frame, a selected block
    // stops at the edge and does not wrap round.
    gesture({at(8, 8), at(8, 12)});
    EXPECT_EQ(art->drawList(), blocked);
    canvas.press(at(8, 8), PointerKind::mouse, 1);
    canvas.drag(at(8, 9));
    // The blocked step still moved the last pointer cell to (8, 9), so going back to (8, 8) counts
    // as one step left. Otherwise the pointer would first have to make up for the blocked
    // distance.
    canvas.drag(at(8, 8));
    canvas.release(at(8, 8));
    EXPECT_EQ(art->selectedCanvas().startColumn, 12);
    // The block is back in columns 12 to 14, and the column it left is off.
    EXPECT_EQ(art->drawList()[2][15], "#000000");

    // The popup with a selection on the frame shown.
    SelectedPopup popup = canvas.getSelectedPopup(0, 0);
    EXPECT_EQ(popup.height, 130);
    EXPECT_EQ(popup.entries, QStringList({"Copy", "Cut", "Paste"}));
    canvas.copySelection();

    // Another frame: Paste only; pasting near the corner writes what fits.
    art->addFrameToList();
    art->setFrameIndexFocus(1);
    // The selection belongs to frame 0, so the same cell has a plain border on frame 1.
    EXPECT_EQ(ArtCellStyle::getEditedCellBorder(*art, 2, 12).top, (CellSide{"#BDBDBD", 1}));
    EXPECT_EQ(canvas.getSelectedPopup(0, 0).entries, QStringList({"Paste"}));
    // The copied block is 2 rows by 3 columns. From (14, 14) it would reach column 16, so its
    // third column is dropped and four cells are written.
    canvas.pasteCopiedSelectionAt(14, 14);
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{14, 14}, {15, 14}}));
    EXPECT_EQ(cellsOf("#006d4e"), (Cells{{14, 15}, {15, 15}}));
    EXPECT_EQ(art->framesList1()[1][15][15], "#006d4e") << "committed";

    // Cut on frame 0, then paste elsewhere: the block moves.
    art->setFrameIndexFocus(0);
    // The selection is still the one made on frame 0, now at columns 12 to 14; cutting copies it,
    // turns its cells off and clears the selection.
    canvas.cutSelection();
    EXPECT_EQ(art->selectedCanvas(), SelectedCanvas{});
    EXPECT_TRUE(cellsOf("#dd2121").isEmpty());
    canvas.pasteCopiedSelectionAt(0, 0);
    EXPECT_EQ(cellsOf("#dd2121"), (Cells{{0, 0}, {1, 0}}));
    // The block keeps its layout: red in column 0, green in columns 1 and 2, for both rows.
    EXPECT_EQ(art->framesList1()[0][1][2], "#006d4e");
}

TEST_F(Canvas, PasteOfOffCellsAndWithNothingCopied)
{
    const FramesList before = art->framesList1();
    canvas.pasteCopiedSelectionAt(3, 3);
    art->undoFramesList();
    EXPECT_TRUE(art->isRedoActive());
    art->redoFramesList();
    EXPECT_EQ(art->framesList1(), before) << "nothing copied: nothing committed";

    tool("selected");
    gesture({at(0, 0), at(1, 1)}); // four off cells
    canvas.copySelection();
    tool("edit");
    for (int c = 0; c < 3; ++c)
        canvas.tap(5, 5 + c);
    // The 2 by 2 block covers columns 5 and 6 of the painted row; column 7 lies outside it and
    // keeps its colour.
    canvas.pasteCopiedSelectionAt(5, 5);
    EXPECT_EQ(art->drawList()[5][5], "#000000") << "off cells of a block overwrite";
    EXPECT_EQ(art->drawList()[5][6], "#000000");
    EXPECT_NE(art->drawList()[5][7], "#000000");
}

TEST_F(Canvas, WholeFrameMoveRotatesOneCellPerStep)
{
    art->setDrawList(0, 15, "#dd2121");
    art->setDrawList(4, 4, "#006d4e");
    // With nothing selected the move takes the whole frame, and what leaves one side comes back on
    // the other.
    tool("move");
    // The distance does not matter: one pointer move that changes the cell is one step, even
    // across three columns.
    gesture({at(8, 8), at(8, 11)}); // three cells in one pointer move
    EXPECT_EQ(art->drawList()[0][0], "#dd2121") << "column 15 reappears as column 0";
    EXPECT_EQ(art->drawList()[4][5], "#006d4e") << "one column only";
    gesture({at(8, 8), at(7, 8)});
    EXPECT_EQ(art->drawList()[15][0], "#dd2121") << "row 0 reappears as row 15";
    // Only the column changes: the red cell goes from (15, 0) to (15, 1) and stays in row 15.
    gesture({at(8, 8), at(9, 9)});
    EXPECT_EQ(art->drawList()[15][1], "#dd2121") << "a diagonal step moves horizontally";
    EXPECT_EQ(cellsOf("#dd2121").size(), 1);
    // Each of the three gestures was one commit, so one undo takes back just the diagonal one.
    art->undoFramesList();
    EXPECT_EQ(art->drawList()[15][0], "#dd2121") << "one step per move";
}

TEST_F(Canvas, CellColoursOfPreviewsAndTheMiniGrid)
{
    art->resetFramesList_zero();
    ArtFrame f = ArtFrames::blankFrame();
    f[0][0] = "#dd2121";
    art->addFrameToFinishListByFrame(f);
    ArtFrame top = ArtFrames::blankFrame();
    top[1][1] = "#006d4e";
    art->addFrameToListByFrame(top, 3);
    art->framesList3(); // layer 3 now has two frames; make it one
    art->resetFramesList_zero();
    // One frame whose layers differ: red at (0, 0) on layer 1, nothing on layer 2, green at (1, 1)
    // on layer 3.
    art->addFrameToListByFrame(f, 1);
    art->addFrameToListByFrame(ArtFrames::blankFrame(), 2);
    art->addFrameToListByFrame(top, 3);
    // Merges the layers; the flattened colours checked below come from this list.
    art->updateFramesListFinish();

    EXPECT_EQ(ArtCellStyle::previewColor(*art, 0, 1, false, 5, 5), "#000000") << "layer 1 off stays black";
    EXPECT_EQ(ArtCellStyle::previewColor(*art, 0, 2, false, 5, 5), "#F3F3F3");
    // Without a layer number the flattened frame is read, and there an off cell is black, not
    // light grey.
    EXPECT_EQ(ArtCellStyle::previewColor(*art, 0, std::nullopt, true, 5, 5), "#000000");
    EXPECT_EQ(ArtCellStyle::previewColor(*art, 0, std::nullopt, true, 1, 1), "#006d4e");
    EXPECT_EQ(ArtCellStyle::previewBorder().left, (CellSide{"#E0E0E0", 0.3}));

    const ArtCanvasRunMode display{true, 0, false, false};
    const ArtCanvasRunMode strip{false, 0, true, false};
    art->startTimer();
    art->setRunLayerNumActive(3);
    EXPECT_EQ(display.getColor(*art, 5, 5), "#F3F3F3") << "layer 3 alone: off cells light grey";
    // The red of layer 1 is left out while layer 3 runs alone, so this cell counts as off.
    EXPECT_EQ(display.getColor(*art, 0, 0), "#F3F3F3");
    EXPECT_EQ(strip.getColor(*art, 0, 0), "#dd2121") << "the strip shows the flattened frame";
    EXPECT_EQ(strip.getColor(*art, 5, 5), "#000000");
    // The same cell was light grey for layer 3; layer 1 draws its off cells black.
    art->setRunLayerNumActive(1);
    EXPECT_EQ(display.getColor(*art, 5, 5), "#000000");
    art->stopTimer();
    EXPECT_EQ(display.border().top, (CellSide{"#BDBDBD", 1}));

    art->addDownloadFrameToList(top);
    const ArtCanvasRunMode thumbnail{false, 0, true, true};
    EXPECT_EQ(thumbnail.getColor(*art, 1, 1), "#006d4e");
    // The thumbnail list holds only the layer 3 frame, so the red cell of layer 1 does not appear.
    EXPECT_EQ(thumbnail.getColor(*art, 0, 0), "#000000");
}

TEST_F(Canvas, GridSizes)
{
    // 16 columns of 40 take 640; the other 10 are the inset of 5 on both sides.
    EXPECT_DOUBLE_EQ(ArtGridLayout::columnWidth(650), 40);
    // 600 / 16.0 is 37.5; a whole-number division would cut it to 37.
    EXPECT_DOUBLE_EQ(ArtGridLayout::mainRowHeight(1000), (830 - 230) / 16.0);
    EXPECT_DOUBLE_EQ(ArtGridLayout::stripRowHeight(800), 5.5);
    EXPECT_DOUBLE_EQ(ArtGridLayout::layerPreviewRowHeight(170, 250), 10);
    EXPECT_DOUBLE_EQ(ArtGridLayout::downloadThumbnailSide(80, 300), 80) << "tall and narrow: as wide as the space";
}
