#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brenlow {

// A cell colour is "#" followed by two lower-case hex digits each for red, green
// and blue. A row is 16 cells (column 0 on the left), a frame 16 rows (row 0 at
// the top). Lists are implicitly shared and copied on write, so a frame or row
// copied from one list to another is never changed through the other.
using ArtRow = QStringList;
using ArtFrame = QList<ArtRow>;
using FramesList = QList<ArtFrame>;

namespace ArtFrames {

inline constexpr int kSize = 16;
// An LED that is off; in layers 2 and 3 also a transparent cell.
inline constexpr char kOff[] = "#000000";

ArtFrame filledFrame(const QString &colour);
// 256 off cells.
ArtFrame blankFrame();
// The cell, or the off colour when the frame has no such cell.
QString cell(const ArtFrame &frame, int row, int column);

} // namespace ArtFrames

} // namespace brenlow
