#pragma once

// A drawn frame in one line: a blank frame with the given (row, column, colour) cells.

#include "art/ArtFrame.h"

#include <initializer_list>
#include <tuple>

namespace brenlow::test {

inline ArtFrame frameWith(std::initializer_list<std::tuple<int, int, const char *>> cells)
{
    ArtFrame frame = ArtFrames::blankFrame();
    for (const auto &[row, column, colour] : cells)
        frame[row][column] = QString::fromLatin1(colour);
    return frame;
}

} // namespace brenlow::test
