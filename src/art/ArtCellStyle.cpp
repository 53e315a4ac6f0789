/*
 * Works out where the cells of the 16-column art grids lie and which fill and border each one
 * gets. It keeps no state of its own: the functions read the ArtController handed to them and
 * return plain values. Colours come from the edit grid or a frame list, and an off cell of an
 * upper layer is swapped for a light grey on the way out.
 */
#include "ArtCellStyle.h"

#include "ArtController.h"

#include <algorithm>

namespace brenlow {

namespace {

const QLatin1String kOff(ArtFrames::kOff);

QString cellOf(const FramesList &list, int frame, int row, int column)
{
    // A frame index outside the list reads as an off cell, so a view may ask for a frame that is
    // gone.
    if (frame < 0 || frame >= list.size())
        return QString::fromLatin1(ArtFrames::kOff);
    return ArtFrames::cell(list[frame], row, column);
}

CellBorder allSides(const CellSide &side) { return CellBorder{side, side, side, side}; }

const CellSide kGrey{QStringLiteral("#BDBDBD"), 1};
const CellSide kRed{QStringLiteral("#F44336"), 3};
const CellSide kLightGrey{QStringLiteral("#E0E0E0"), 0.3};

} // namespace

namespace ArtGridLayout {

// A width of 330 gives (330 - 10) / 16 = 20.
double columnWidth(double availableWidth) { return (availableWidth - 2 * kInset) / 16; }
double mainRowHeight(double screenHeight) { return (screenHeight * 0.83 - 230) / 16; }
double stripRowHeight(double screenHeight) { return screenHeight * 0.11 / 16; }

double layerPreviewRowHeight(double availableWidth, double availableHeight)
{
    return (std::min(availableWidth, availableHeight) - 2 * kInset) / 16;
}

double downloadThumbnailSide(double availableWidth, double availableHeight)
{
    return std::min(availableWidth, availableHeight);
}

ArtCanvasState::CellBoxes cellBoxes(QPointF origin, double columnWidth, double rowHeight)
{
    // Captures by value, so the function stays usable after this call returns. With origin (0, 0)
    // and cells 20 by 10, row 2, column 3 starts at x = 5 + 60 = 65, y = 5 + 20 = 25.
    return [origin, columnWidth, rowHeight](int row, int column) {
        return QRectF(origin.x() + kInset + column * columnWidth, origin.y() + kInset + row * rowHeight, columnWidth,
                      rowHeight);
    };
}

} // namespace ArtGridLayout

namespace ArtCellStyle {

QString drawingSurfaceColor(const ArtController &art, bool isGestureActive, int row, int column)
{
    if (isGestureActive && ArtFrames::cell(art.drawIndecentList(), row, column) == art.indecentColor())
        return art.indecentColor();
    const QString value = ArtFrames::cell(art.drawList(), row, column);
    // Only the returned colour changes; the edit grid keeps the off value, which the merge of the
    // layers depends on.
    if (art.layerNumActive() != 1 && value == kOff)
        return QString::fromLatin1(kUpperLayerOff);
    return value;
}

QString previewColor(const ArtController &art, int frameIndex, std::optional<int> forceLayerNum, bool isFinish,
                     int row, int column)
{
    const QString value = cellOf(art.selectedFramesList(forceLayerNum, isFinish), frameIndex, row, column);
    // Finish frames are already merged, so their off cells keep the stored colour.
    if (!isFinish && forceLayerNum && *forceLayerNum != 1 && value == kOff)
        return QString::fromLatin1(kUpperLayerOff);
    return value;
}

CellBorder getEditedCellBorder(const ArtController &art, int row, int column)
{
    const SelectedCanvas &s = art.selectedCanvas();
    // The selection's rows and columns refer to one frame; on another they would outline unrelated
    // cells.
    if (s.frameIndex != art.frameIndexFocus())
        return allSides(kGrey);
    const bool inColumns = s.startColumn <= column && column <= s.endColumn;
    const bool inRows = s.startRow <= row && row <= s.endRow;
    // With rows 2 to 4 and columns 3 to 5 selected, cell (2, 3) gets a red top and left, while
    // cell (3, 4) stays grey all round.
    return CellBorder{row == s.startRow && inColumns ? kRed : kGrey, row == s.endRow && inColumns ? kRed : kGrey,
                      column == s.startColumn && inRows ? kRed : kGrey,
                      column == s.endColumn && inRows ? kRed : kGrey};
}

CellBorder previewBorder() { return allSides(kLightGrey); }

} // namespace ArtCellStyle

QString ArtCanvasRunMode::getColor(const ArtController &art, int row, int column) const
{
    const int running = art.runLayerNumActive();
    // Not playing: the frame comes from the device thumbnails, the finish list or the active
    // layer.
    if (running == -1) {
        if (isDownload)
            return cellOf(art.downloadFramesList(), itemIndex, row, column);
        const QString value = cellOf(art.selectedFramesList(std::nullopt, isFinish), itemIndex, row, column);
        if (art.layerNumActive() != 1 && value == kOff)
            return QString::fromLatin1(ArtCellStyle::kUpperLayerOff);
        return value;
    }
    const QString value = cellOf(art.selectedFramesList_runMode(running, isFinish), itemIndex, row, column);
    if (!isFinish && (running == 2 || running == 3) && value == kOff)
        return QString::fromLatin1(ArtCellStyle::kUpperLayerOff);
    return value;
}

CellBorder ArtCanvasRunMode::border() const { return isMain ? allSides(kGrey) : allSides(kLightGrey); }

} // namespace brenlow
