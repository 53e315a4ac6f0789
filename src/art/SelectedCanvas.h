#pragma once

#include "ArtFrame.h"

namespace brenlow {

// A rectangular selection of the edit grid: the colours of the selected cells
// ("empty" outside), its bounds (start ≤ end) and the frame that was focused when
// it was made. Replaced as a whole, never edited in place.
struct SelectedCanvas {
    static constexpr char kEmpty[] = "empty";

    ArtFrame cells = ArtFrames::filledFrame(QString::fromLatin1(kEmpty));
    int startColumn = 0;
    int endColumn = 0;
    int startRow = 0;
    int endRow = 0;
    int frameIndex = -1; // -1: no selection

    bool operator==(const SelectedCanvas &) const = default;
};

} // namespace brenlow
