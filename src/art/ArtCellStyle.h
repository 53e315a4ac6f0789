#pragma once

#include "ArtCanvasState.h"

#include <QString>

#include <optional>

namespace brenlow {

class ArtController;

// How the art grids lay out and colour their cells: the drawing surface, the
// layer previews, the frame-strip thumbnails and the read-only mini grid.
namespace ArtGridLayout {

inline constexpr double kInset = 5;
inline constexpr double kCellMargin = 2;

// Width of a column for the available width (the inset taken off both sides).
double columnWidth(double availableWidth);
// Row height of the drawing surface (and of the playback display that replaces it).
double mainRowHeight(double screenHeight);
// Row height of a frame-strip thumbnail.
double stripRowHeight(double screenHeight);
// A layer preview is a centred square of the smaller side s, rows (s - 10) / 16.
double layerPreviewRowHeight(double availableWidth, double availableHeight);
// A device thumbnail: a centred square of the smaller side, no inset.
double downloadThumbnailSide(double availableWidth, double availableHeight);

// The boxes of a grid whose top-left corner (before the inset) is at origin.
ArtCanvasState::CellBoxes cellBoxes(QPointF origin, double columnWidth, double rowHeight);

} // namespace ArtGridLayout

struct CellSide {
    QString color;
    double width = 1;
    bool operator==(const CellSide &) const = default;
};

struct CellBorder {
    CellSide top, bottom, left, right;
    bool operator==(const CellBorder &) const = default;
};

namespace ArtCellStyle {

inline constexpr char kUpperLayerOff[] = "#F3F3F3";

// A cell of the drawing surface: the preview mark while a gesture shows one, an
// off cell of layer 2 or 3 as light grey, else the edit grid's colour.
QString drawingSurfaceColor(const ArtController &art, bool isGestureActive, int row, int column);
// A cell of a layer preview (forceLayerNum) or of a thumbnail (isFinish) of a frame.
QString previewColor(const ArtController &art, int frameIndex, std::optional<int> forceLayerNum, bool isFinish,
                     int row, int column);
// Red, 3 wide, on the sides where the cell lies on the outline of a selection
// made on the focused frame; grey, 1 wide, elsewhere.
CellBorder getEditedCellBorder(const ArtController &art, int row, int column);
// Layer previews and thumbnails: light grey, 0.3 wide.
CellBorder previewBorder();

} // namespace ArtCellStyle

// The read-only 16×16 grid: the playback display, the frame strip while
// playing and the thumbnails of the device's animations.
struct ArtCanvasRunMode {
    bool isMain = false;
    int itemIndex = 0;
    bool isFinish = true;
    bool isDownload = false;

    QString getColor(const ArtController &art, int row, int column) const;
    // Grey, 1 wide, on the playback display; light grey, 0.3 wide, elsewhere.
    CellBorder border() const;
};

} // namespace brenlow
