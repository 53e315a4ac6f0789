/*
 * Converts between the art frames and GIF data through giflib. Writing paints each cell as a block
 * of pixels, gives each picture its own colour table, and hides the frame rate in the loop count,
 * where reading finds it again. Reading goes through decode, which composes the stored images on
 * one canvas and passes it to a callback after each; readProject samples the blocks back into
 * three layers, while importGif scales any picture to the grid. Both return an Animation, and load
 * puts it into the controller in a fixed order.
 */
#include "ArtGif.h"

#include "ArtController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcArtGif, "brenlow.art.gif")

namespace brenlow::Gif {

namespace {

// Used when a file has no loop count, or one that does not translate to a rate from 1 to 25.
constexpr int kFpsWhenUnknown = 25;
// Delays are whole hundredths of a second, so a rate above 100 would divide down to a delay of 0.
constexpr int kMaxFps = 100;
// Exactly 11 characters, the fixed size of a GIF application identifier. The terminating zero is
// neither written nor compared.
const char kNetscape[] = "NETSCAPE2.0";

// Callers may pass a null pointer when they do not want the reason.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Gives the "#rrggbb" form the frames use, in lower case and zero padded: 255, 128, 0 becomes
// "#ff8000". Alpha is dropped, so a fully transparent black pixel becomes the off colour.
QString colourText(QRgb pixel)
{
    return QStringLiteral("#%1%2%3")
        .arg(qRed(pixel), 2, 16, QLatin1Char('0'))
        .arg(qGreen(pixel), 2, 16, QLatin1Char('0'))
        .arg(qBlue(pixel), 2, 16, QLatin1Char('0'));
}

QRgb rgbOf(const QString &text)
{
    // "#rrggbb"; anything else paints black.
    bool ok = false;
    const uint value = text.size() == 7 && text.startsWith(QLatin1Char('#')) ? text.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        return qRgb(0, 0, 0);
    // The value is split by bytes: "#ff8000" is 0xff8000, giving red 255, green 128 and blue 0.
    return qRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

// ---- writing ------------------------------------------------------------------

int writeToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    // UserData is the byte array given to EGifOpen. giflib takes any returned count other than the
    // requested length as a write failure.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Closes the encoder on the early error returns, where the closing result no longer matters. On
// success encode releases the pointer and closes it itself, to see that result.
struct EncoderCloser {
    void operator()(GifFileType *gif) const
    {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

bool putLoopExtension(GifFileType *gif, int loops)
{
    // The sub-block starts with its id 1, followed by the count with the low byte first: 500 is
    // 0x01f4, written as 0xf4, 0x01.
    const GifByteType data[3] = {1, GifByteType(loops & 0xff), GifByteType((loops >> 8) & 0xff)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK && EGifPutExtensionBlock(gif, 3, data) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Writes one picture with a local colour table, so the limit of 256 colours holds for the picture,
// not for the whole file. The raster is fully indexed before anything is written, because the
// table must precede the pixels.
bool putPicture(GifFileType *gif, const QImage &source, int delay, QString *error)
{
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> indexOf;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> raster(std::size_t(picture.width()) * std::size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The top byte is forced to opaque, so equal colours share one key whatever that byte
            // held.
            const QRgb rgb = line[x] | 0xff000000u;
            auto it = indexOf.constFind(rgb);
            if (it == indexOf.constEnd()) {
                // Tested before a new colour is added: the 256th gets index 255, the largest a
                // pixel byte can hold, and the 257th is refused.
                if (colours.size() == 256) {
                    setError(error, QStringLiteral("a picture has more than 256 colours"));
                    return false;
                }
                it = indexOf.insert(rgb, int(colours.size()));
                colours.push_back(GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))});
            }
            raster[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)] = GifPixelType(*it);
        }
    }
    // A colour table holds a power of two entries, at least 2.
    int tableSize = 2;
    // Rounds up to the next power of two: 5 colours go through 2 and 4 to a table of 8.
    while (tableSize < int(colours.size()))
        tableSize *= 2;
    // GifMakeMapObject reads tableSize entries from this array, so it is padded to that length. No
    // pixel refers to the padding.
    colours.resize(std::size_t(tableSize), GifColorType{0, 0, 0});
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(GifMakeMapObject(tableSize, colours.data()),
                                                                     GifFreeMapObject);
    if (!map) {
        setError(error, QStringLiteral("no colour table"));
        return false;
    }

    GraphicsControlBlock control{};
    // Each picture covers the whole screen, so nothing of the one before has to be cleared.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    // A graphics control extension applies to the image that follows it, so it must be written
    // before the image descriptor.
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, map.get()) != GIF_OK) {
        setError(error, QStringLiteral("the GIF encoder failed (%1)").arg(gif->Error));
        return false;
    }
    for (int y = 0; y < picture.height(); ++y) {
        if (EGifPutLine(gif, raster.data() + std::size_t(y) * std::size_t(picture.width()), picture.width()) !=
            GIF_OK) {
            setError(error, QStringLiteral("the GIF encoder failed (%1)").arg(gif->Error));
            return false;
        }
    }
    return true;
}

// ---- reading ------------------------------------------------------------------

struct Reader {
    // Borrowed: the byte array must outlive the decoder that reads through this struct.
    const QByteArray *bytes;
    qsizetype position = 0;
};

int readFromBuffer(GifFileType *gif, GifByteType *into, int length)
{
    auto *reader = static_cast<Reader *>(gif->UserData);
    const qsizetype available = reader->bytes->size() - reader->position;
    // Gives what is left when less than the request remains: with 3 bytes left and 10 asked for, 3
    // are copied and returned. giflib treats the short count as a read error, which is how a
    // truncated file is noticed.
    const int n = int(std::clamp<qsizetype>(available, 0, length));
    if (n > 0)
        std::memcpy(into, reader->bytes->constData() + reader->position, std::size_t(n));
    reader->position += n;
    return n;
}

// Runs on every return from decode after a successful open, failures included.
struct DecoderCloser {
    void operator()(GifFileType *gif) const
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

QString gifError(int code)
{
    // GifErrorString returns null for codes it does not know, hence the fallback to the number.
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// The rows of an image in the order its lines are stored.
std::vector<int> storedRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Interlaced lines come in four passes, each with its own first row and step. For a height of
    // 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int start[] = {0, 4, 2, 1};
    const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

QImage frameToPicture(const ArtFrame &frame)
{
    QImage picture(kPictureSide, kPictureSide, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    for (int row = 0; row < ArtFrames::kSize; ++row) {
        for (int column = 0; column < ArtFrames::kSize; ++column) {
            // Lowered first, so the comparison below also catches upper-case hex digits.
            QString colour = ArtFrames::cell(frame, row, column).toLower();
            // Pure yellow is written with blue 1 instead of 0, so it reads back as "#ffff01".
            if (colour == QLatin1String("#ffff00"))
                colour = QStringLiteral("#ffff01");
            const QRgb rgb = rgbOf(colour);
            // Fills the square of kCellPixels by kCellPixels that stands for this cell.
            // readProject relies on the same spacing.
            for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                std::fill(line + column * kCellPixels, line + (column + 1) * kCellPixels, rgb);
            }
        }
    }
    return picture;
}

QList<QImage> createImages(const ArtController &art)
{
    QList<QImage> pictures;
    for (const ArtFrame &frame : art.framesListFinish())
        pictures.append(frameToPicture(frame));
    return pictures;
}

QList<QImage> createImagesSrc(const ArtController &art, int layer)
{
    QList<QImage> pictures;
    for (const ArtFrame &frame : art.selectedFramesList(layer))
        pictures.append(frameToPicture(frame));
    return pictures;
}

int wholeFps(double fps)
{
    // Written as a negated comparison so that NaN also ends up as 1, not just small and negative
    // rates.
    if (!(fps >= 1))
        return 1;
    // Fractions are cut off, and the cap is applied before the conversion to int, so a huge value
    // cannot overflow it: 12.9 gives 12, 250 gives 100.
    return int(std::min<double>(std::trunc(fps), kMaxFps));
}

// The integer division loses precision: 30 and 33 both give 3 hundredths of a second. The exact
// whole rate is kept by loopCount instead.
int frameDelay(double fps) { return 100 / wholeFps(fps); }

// Stores the rate as its distance below kLoopBase; fpsFromLoopCount subtracts again to recover it,
// so both must use the same base.
int loopCount(double fps) { return kLoopBase - wholeFps(fps); }

double fpsFromLoopCount(std::optional<int> loops)
{
    if (!loops)
        return kFpsWhenUnknown;
    const int fps = kLoopBase - *loops;
    // A foreign GIF's real loop count usually falls outside the accepted range and gets the
    // default. A stored rate of 12 comes back as 12, one of 30 as 25.
    return fps <= 0 || fps > 25 ? kFpsWhenUnknown : fps;
}

std::optional<QByteArray> encode(const QList<QImage> &pictures, double fps, QString *error)
{
    if (pictures.isEmpty()) {
        setError(error, QStringLiteral("no frame to write"));
        return std::nullopt;
    }
    // Declared before the encoder so that it is destroyed after it: closing on an early return
    // still appends to this array.
    QByteArray bytes;
    int code = 0;
    std::unique_ptr<GifFileType, EncoderCloser> gif(EGifOpen(&bytes, writeToBuffer, &code));
    if (!gif) {
        setError(error, gifError(code));
        return std::nullopt;
    }
    // The control and loop extensions belong to GIF89a. The version must be chosen before the
    // screen descriptor, which writes the file header.
    EGifSetGifVersion(gif.get(), true);
    // No global colour table is given, since putPicture supplies one per picture. The loop
    // extension follows the screen descriptor directly, ahead of the first image.
    if (EGifPutScreenDesc(gif.get(), kPictureSide, kPictureSide, 8, 0, nullptr) != GIF_OK ||
        !putLoopExtension(gif.get(), loopCount(fps))) {
        setError(error, gifError(gif->Error));
        return std::nullopt;
    }
    const int delay = frameDelay(fps);
    for (const QImage &picture : pictures)
        if (!putPicture(gif.get(), picture, delay, error))
            return std::nullopt;
    // Closing writes the trailer.
    int closeCode = 0;
    // Closing frees the encoder whatever the result, so ownership is released first to avoid a
    // second close, and the error is taken from closeCode rather than from the freed object.
    if (EGifCloseFile(gif.release(), &closeCode) != GIF_OK) {
        setError(error, gifError(closeCode));
        return std::nullopt;
    }
    return bytes;
}

// Calls onFrame with the whole composed canvas after each image, not just the changed area. Frames
// are delivered before the end of the data has been checked, so callers must discard what they
// collected when the result is empty.
std::optional<DecodeInfo> decode(const QByteArray &bytes, const std::function<void(const QImage &)> &onFrame,
                                 QString *error)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("the file is empty"));
        return std::nullopt;
    }
    // Declared before the decoder, which keeps a pointer to it until it is closed.
    Reader reader{&bytes};
    int code = 0;
    std::unique_ptr<GifFileType, DecoderCloser> gif(DGifOpen(&reader, readFromBuffer, &code));
    if (!gif) {
        setError(error, QStringLiteral("not a GIF image: ") + gifError(code));
        return std::nullopt;
    }
    DecodeInfo info;
    info.screen = QSize(gif->SWidth, gif->SHeight);
    // Checked before the canvas is allocated, so the header cannot ask for an arbitrarily large
    // image.
    if (info.screen.width() <= 0 || info.screen.height() <= 0 || info.screen.width() > kMaxScreenSide ||
        info.screen.height() > kMaxScreenSide) {
        setError(error, QStringLiteral("a picture of %1 x %2 pixels is not taken")
                            .arg(info.screen.width())
                            .arg(info.screen.height()));
        return std::nullopt;
    }
    const QRect screenRect(QPoint(0, 0), info.screen);
    QImage canvas(info.screen, QImage::Format_ARGB32);
    // Places no image has painted stay at alpha 0; trimTransparentBounds uses this to find the
    // visible part.
    canvas.fill(Qt::transparent);
    QImage saved;
    // The disposal of an image is held back until the next one arrives, so the callback sees the
    // image still in place.
    int pendingDisposal = DISPOSAL_UNSPECIFIED;
    QRect pendingArea;
    // Holds the settings for the next image only, and is reset after that image so they do not
    // carry over.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    auto fail = [&](const QString &why) -> std::optional<DecodeInfo> {
        setError(error, why);
        return std::nullopt;
    };

    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return fail(QStringLiteral("the GIF data are cut short or damaged: ") + gifError(gif->Error));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return fail(QStringLiteral("a damaged frame: ") + gifError(gif->Error));
            const GifImageDesc desc = gif->Image;
            // An image may reach beyond the screen and is clipped later; this limit bounds the
            // line buffer instead.
            if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxScreenSide || desc.Height > kMaxScreenSide)
                return fail(QStringLiteral("a frame of %1 x %2 pixels is not taken").arg(desc.Width).arg(desc.Height));
            // A local table takes precedence over the global one.
            const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!map || !map->Colors)
                return fail(QStringLiteral("a frame without a colour table"));

            // What the frame before asked to leave behind.
            if (pendingDisposal == DISPOSE_BACKGROUND) {
                for (int y = pendingArea.top(); y <= pendingArea.bottom(); ++y) {
                    QRgb *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
                    // The area was clipped to the screen when stored, so no further bounds checks
                    // are needed. QRect::right() is inclusive, hence the + 1.
                    std::fill(line + pendingArea.left(), line + pendingArea.right() + 1, QRgb(0));
                }
            } else if (pendingDisposal == DISPOSE_PREVIOUS && !saved.isNull()) {
                canvas = saved;
            }
            // The copy must be taken after the previous image's disposal and before this one is
            // painted, so that it holds exactly what has to be restored.
            saved = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();

            std::vector<GifPixelType> line(std::size_t(desc.Width));
            for (int y : storedRowOrder(desc.Height, desc.Interlace)) {
                // Lines are compressed as one stream, so a line that falls off the screen must
                // still be read before it is skipped.
                if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                    return fail(QStringLiteral("the GIF data are cut short or damaged: ") + gifError(gif->Error));
                const int screenY = desc.Top + y;
                if (screenY < 0 || screenY >= info.screen.height())
                    continue;
                QRgb *out = reinterpret_cast<QRgb *>(canvas.scanLine(screenY));
                for (int x = 0; x < desc.Width; ++x) {
                    const int index = line[std::size_t(x)];
                    const int screenX = desc.Left + x;
                    // A skipped pixel leaves what the canvas already shows. Indexes beyond the
                    // table are skipped too, so the lookup below stays in range.
                    if (index == control.TransparentColor || index >= map->ColorCount || screenX < 0 ||
                        screenX >= info.screen.width())
                        continue;
                    const GifColorType &c = map->Colors[index];
                    out[screenX] = qRgba(c.Red, c.Green, c.Blue, 255);
                }
            }
            ++info.frames;
            onFrame(canvas);
            pendingDisposal = control.DisposalMode;
            pendingArea = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & screenRect;
            control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        } else if (type == EXTENSION_RECORD_TYPE) {
            int extensionCode = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &extensionCode, &block) == GIF_ERROR)
                return fail(QStringLiteral("a damaged extension: ") + gifError(gif->Error));
            // The first byte of a block is its length and the data follow it, hence block + 1.
            if (extensionCode == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &control);
            const bool loopBlock = extensionCode == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                                   std::memcmp(block + 1, kNetscape, 11) == 0;
            // The remaining sub-blocks are read to the end even when they are of no interest,
            // because the next record starts after them.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return fail(QStringLiteral("a damaged extension: ") + gifError(gif->Error));
                // The count is rebuilt with the low byte first: 0xf4, 0x01 gives 500.
                if (loopBlock && block && block[0] >= 3 && block[1] == 1)
                    info.loopCount = int(block[2]) | (int(block[3]) << 8);
            }
        }
    } while (type != TERMINATE_RECORD_TYPE);

    if (info.frames == 0)
        return fail(QStringLiteral("the GIF holds no frame"));
    return info;
}

QRect trimTransparentBounds(const QImage &source)
{
    const QImage frame = source.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inside out, so the first visible pixel sets all four. If right is still -1
    // afterwards, no pixel had an alpha above 127 and the whole picture is returned.
    int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (qAlpha(line[x]) > 127) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return frame.rect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage normalizeFrameToArtSize(const QImage &frame)
{
    QImage out(ArtFrames::kSize, ArtFrames::kSize, QImage::Format_ARGB32);
    out.fill(rgbOf(QString::fromLatin1(ArtFrames::kOff)));
    // An empty picture comes back unchanged, not 16 x 16, which is why frameToArtGrid also checks
    // the size of the result.
    if (frame.width() <= 0 || frame.height() <= 0)
        return frame;
    const QImage visible = frame.copy(trimTransparentBounds(frame));
    const int width = visible.width(), height = visible.height();
    // The smaller factor fits both sides and keeps the proportions, enlarging as well as
    // shrinking. A visible part of 40 x 20 gives min(0.4, 0.8) = 0.4, so 16 x 8 cells starting at
    // row 4.
    const double scale = std::min(16.0 / width, 16.0 / height);
    // At least one cell remains of a very thin picture: 100 x 2 scales to a height of 0.32, which
    // would round to 0.
    const int newWidth = std::max(1, int(std::round(width * scale)));
    const int newHeight = std::max(1, int(std::round(height * scale)));
    // With an odd remainder the spare cell falls on the right or bottom: a width of 13 leaves 1
    // column on the left and 2 on the right.
    const int x0 = int(std::floor((16 - newWidth) / 2.0));
    const int y0 = int(std::floor((16 - newHeight) / 2.0));
    for (int y = 0; y < newHeight; ++y) {
        // Takes one source pixel without blending, so no new colours arise. With 20 rows shown in
        // 8, row 3 reads source row 7 (2.5 * 3 = 7.5, cut off).
        const int sourceY = std::min(height - 1, int(std::trunc(double(height) / newHeight * y)));
        for (int x = 0; x < newWidth; ++x) {
            const int sourceX = std::min(width - 1, int(std::trunc(double(width) / newWidth * x)));
            const QRgb pixel = visible.pixel(sourceX, sourceY);
            const int tx = x0 + x, ty = y0 + y;
            // Pixels at alpha 127 or below keep the off colour already in the output; the others
            // become fully opaque.
            if (qAlpha(pixel) > 127 && tx >= 0 && tx < 16 && ty >= 0 && ty < 16)
                out.setPixel(tx, ty, qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        }
    }
    return out;
}

ArtFrame frameToArtGrid(const QImage &frame)
{
    const QImage fitted = normalizeFrameToArtSize(frame);
    ArtFrame grid = ArtFrames::blankFrame();
    for (int row = 0; row < ArtFrames::kSize && row < fitted.height(); ++row)
        for (int column = 0; column < ArtFrames::kSize && column < fitted.width(); ++column)
            grid[row][column] = colourText(fitted.pixel(column, row));
    return grid;
}

std::optional<Animation> readProject(const QByteArray &bytes, QString *error)
{
    FramesList frames;
    bool tooSmall = false;
    const auto info = decode(
        bytes,
        [&](const QImage &picture) {
            // The callback cannot stop the decoder, so it sets a flag that is checked after
            // decoding.
            if (picture.width() < kPictureSide || picture.height() < kPictureSide) {
                tooSmall = true;
                return;
            }
            ArtFrame frame = ArtFrames::blankFrame();
            // One pixel per block is enough, the upper left one, because frameToPicture paints a
            // block in a single colour.
            for (int row = 0; row < ArtFrames::kSize; ++row)
                for (int column = 0; column < ArtFrames::kSize; ++column)
                    frame[row][column] = colourText(picture.pixel(column * kCellPixels, row * kCellPixels));
            frames.append(frame);
        },
        error);
    if (!info)
        return std::nullopt;
    if (tooSmall) {
        setError(error, QStringLiteral("not an animation project: its pictures are smaller than 320 x 320"));
        return std::nullopt;
    }
    if (frames.size() % 3 != 0) {
        setError(error, QStringLiteral("not an animation project: %1 frames do not make three equal layers")
                            .arg(frames.size()));
        return std::nullopt;
    }
    Animation animation;
    animation.fps = fpsFromLoopCount(info->loopCount);
    // Undoes the order written by saveProject: of 12 pictures, 0 to 3 are layer 1, 4 to 7 layer 2
    // and 8 to 11 layer 3.
    const qsizetype third = frames.size() / 3;
    animation.layer1 = frames.mid(0, third);
    animation.layer2 = frames.mid(third, third);
    animation.layer3 = frames.mid(2 * third);
    // The set answers the lookup quickly, while the list keeps the colours in order of first
    // appearance across the three layers.
    QSet<QString> seen;
    for (const ArtFrame &frame : std::as_const(frames))
        for (const ArtRow &row : frame)
            for (const QString &colour : row)
                if (!seen.contains(colour)) {
                    seen.insert(colour);
                    animation.tableColors.append(colour);
                }
    return animation;
}

std::optional<Animation> importGif(const QByteArray &bytes, QString *error)
{
    Animation animation;
    QSet<QString> seen;
    const auto info = decode(
        bytes,
        [&](const QImage &picture) {
            const ArtFrame grid = frameToArtGrid(picture);
            for (const ArtRow &row : grid)
                for (const QString &colour : row)
                    if (!seen.contains(colour)) {
                        seen.insert(colour);
                        animation.tableColors.append(colour);
                    }
            // The picture goes to layer 1, and layers 2 and 3 get a blank frame each, so all three
            // stay equally long.
            animation.layer1.append(grid);
            animation.layer2.append(ArtFrames::blankFrame());
            animation.layer3.append(ArtFrames::blankFrame());
        },
        error);
    if (!info)
        return std::nullopt;
    // The frame delays in the file are not used; the speed comes from the loop count or the
    // default.
    animation.fps = fpsFromLoopCount(info->loopCount);
    return animation;
}

void load(ArtController &art, const Animation &animation, bool imported)
{
    art.setTimerTime(animation.fps);
    art.resetTableColors();
    // The lists must be emptied before the frames are added, since the calls below append.
    art.resetFramesList_zero();
    if (imported) {
        art.setLayerNumActive(1);
        for (const ArtFrame &frame : animation.layer1)
            art.addFrameToFinishListByFrame(frame);
    } else {
        for (const ArtFrame &frame : animation.layer1)
            art.addFrameToListByFrame(frame, 1);
        for (const ArtFrame &frame : animation.layer2)
            art.addFrameToListByFrame(frame, 2);
        for (const ArtFrame &frame : animation.layer3)
            art.addFrameToListByFrame(frame, 3);
        // The finish frames are built from the layers, so this waits until all three are complete.
        art.updateFramesListFinish();
    }
    for (const QString &colour : animation.tableColors)
        art.addColorToTableColors(colour);
    QPointer<ArtController> self(&art);
    // The focus is set from the scheduler rather than within this call; the guarded pointer covers
    // a controller destroyed before then.
    Registry::get<Scheduler>().after(0, [self] {
        if (self)
            self->setFrameIndexFocus(0);
    });
    const QStringList &table = art.tableColors();
    // The palette starts from the second colour of the table, so entry 0 takes table[1]. The loop
    // ends with the shorter list: a table of 5 colours replaces at most 4 entries, and the rest
    // keep theirs.
    for (int i = 0; i < int(art.paintColors().size()) && i + 1 < table.size(); ++i) {
        const PaintColor &entry = art.paintColors()[i];
        // Only the colour changes; the id and the active mark stay, so the user's selected entry
        // remains selected.
        art.setPaintColorIndex(i, PaintColor{entry.id, table[i + 1], entry.isActive});
    }
    qCInfo(lcArtGif).noquote() << "read " + QString::number(table.size()) + " colors from GIF";
}

} // namespace brenlow::Gif
