#pragma once

namespace brenlow {

// A chart's zoom and pan settings. The charts apply them; starting a recording
// and every change of display kind reset both (zoom back to the full range),
// which bumps `generation`.
struct ZoomPanBehavior {
    enum class Mode { XY, X };
    Mode zoomMode = Mode::XY;
    bool enablePinching = true;
    bool enablePanning = true;
    bool enableSelectionZooming = true;
    bool enableMouseWheelZooming = true;
    bool enableDoubleTapZooming = false;
    bool enableDirectionalZooming = false;
    double maximumZoomLevel = 0.01;
    double selectionRectBorderWidth = 1;
    int generation = 0;
    void reset() { ++generation; }

    // The line chart's (both axes) and the column chart's (x only), made on
    // first use and kept for the run.
    static ZoomPanBehavior &line()
    {
        static ZoomPanBehavior behavior;
        return behavior;
    }
    static ZoomPanBehavior &bar()
    {
        static ZoomPanBehavior behavior = [] {
            ZoomPanBehavior b;
            b.zoomMode = Mode::X;
            return b;
        }();
        return behavior;
    }
};

} // namespace brenlow
