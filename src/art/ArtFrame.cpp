/*
 * Builds frames of a single colour and reads cells with bounds checks against the actual row, so
 * short or empty frames read as off.
 */
#include "ArtFrame.h"

namespace brenlow::ArtFrames {

ArtFrame filledFrame(const QString &colour)
{
    const ArtRow row(kSize, colour);
    return ArtFrame(kSize, row);
}

ArtFrame blankFrame() { return filledFrame(QLatin1String(kOff)); }

QString cell(const ArtFrame &frame, int row, int column)
{
    if (row < 0 || row >= frame.size() || column < 0 || column >= frame[row].size())
        return QLatin1String(kOff);
    return frame[row][column];
}

} // namespace brenlow::ArtFrames
