#pragma once

#include "ArtFrame.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenlow {

class ArtController;

// Art files are animated GIF images: an exported GIF of the finish frames, and
// the project file (".src") with the frames of layer 1, then layer 2, then
// layer 3. Both are GIF89a, 320×320, each cell a 20×20 block, no global colour
// table; the frame rate is kept in the loop count of the "NETSCAPE2.0"
// extension as 40000 - trunc(fps).
namespace Gif {

inline constexpr int kPictureSide = 320;
inline constexpr int kCellPixels = 20;
inline constexpr int kLoopBase = 40000;
// Larger screens are refused when reading, before any picture is made.
inline constexpr int kMaxScreenSide = 4096;

// One frame as a 320×320 picture; a cell "#ffff00" is painted "#ffff01".
QImage frameToPicture(const ArtFrame &frame);
// The pictures of the finish frames, or of one layer (1 to 3).
QList<QImage> createImages(const ArtController &art);
QList<QImage> createImagesSrc(const ArtController &art, int layer);

// trunc(fps), at least 1 (a slower speed would divide by zero) and at most 100
// (the fastest a device period gives).
int wholeFps(double fps);
int frameDelay(double fps);  // hundredths of a second: trunc(100 / trunc(fps))
int loopCount(double fps);   // 40000 - trunc(fps)
// The frame rate a loop count stands for: 40000 - loop count, and 25 for a value
// of 0 or less, above 25, or no loop extension.
double fpsFromLoopCount(std::optional<int> loopCount);

// The GIF file's bytes; each picture gets an exact local table of its own
// colours, so a picture of at most 256 colours reads back pixel for pixel.
// None, with the reason, when a picture has more colours or encoding fails.
std::optional<QByteArray> encode(const QList<QImage> &pictures, double fps, QString *error = nullptr);

struct DecodeInfo {
    QSize screen;
    int frames = 0;
    std::optional<int> loopCount;
};
// Decodes every frame as a viewer shows it (earlier frames left in place or
// cleared by their disposal, transparent pixels showing what lies below, the
// screen transparent at first), handing each composed screen-sized picture
// (ARGB32) to onFrame in order. None, with the reason, for a file that is not a
// whole GIF, has a screen of 0 or above 4096 pixels a side, or holds no frame.
std::optional<DecodeInfo> decode(const QByteArray &bytes, const std::function<void(const QImage &)> &onFrame,
                                 QString *error = nullptr);

// A project file read into plain lists, ready to be put into the editor.
struct Animation {
    FramesList layer1, layer2, layer3; // layer 2 and 3 blank for an import
    QStringList tableColors;
    double fps = 25;
};
// A project file: the frames cut into three equal thirds, each cell the pixel
// at its block's top-left corner. Refuses frame counts that do not divide by 3
// and pictures smaller than 320×320.
std::optional<Animation> readProject(const QByteArray &bytes, QString *error = nullptr);
// Any GIF: every frame fitted into 16×16 cells.
std::optional<Animation> importGif(const QByteArray &bytes, QString *error = nullptr);

// The steps of fitting one frame: the smallest rectangle of pixels with alpha
// above 127 (the whole frame when there is none), scaled by the smaller of
// 16 / width and 16 / height with nearest-neighbour sampling, centred on black.
QRect trimTransparentBounds(const QImage &frame);
QImage normalizeFrameToArtSize(const QImage &frame);
ArtFrame frameToArtGrid(const QImage &frame);

// Puts a read animation into the editor: speed, layers, finish frames, table
// of colours, focus on frame 0 one turn later, and the palette from the table's
// colours 1 to 11.
void load(ArtController &art, const Animation &animation, bool imported);

} // namespace Gif

} // namespace brenlow
