// Art GIF and project files: the writer's bytes, reading back, imports of GIFs
// made here, refused files, and the Files menu's actions.

#include "ArtFixture.h"

#include "art/ArtFiles.h"
#include "art/ArtGif.h"
#include "support/TempLocations.h"
#include "settings/files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gif_lib.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// ---- GIFs made for the tests ------------------------------------------------------

struct TestFrame {
    QImage image;                 // ARGB32; alpha 0 is transparent
    QPoint offset;
    // The next frame is drawn over this one unless a test asks for another disposal.
    int disposal = DISPOSE_DO_NOT;
};

// giflib calls this for each piece of output. UserData is the QByteArray given to EGifOpen, and
// returning the full length tells giflib the write succeeded; a smaller number would count as a
// write error.
int writeBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// A GIF of the frames on a screen of that size; each frame's palette holds its
// own colours, index 0 transparent.
QByteArray makeGif(QSize screen, const QList<TestFrame> &frames, std::optional<int> loop)
{
    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, writeBuffer, &error);
    // Set before the screen descriptor, because that call writes the signature. The loop and
    // graphics control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    // The null map means no global colour table, so each frame has to bring its own.
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, nullptr);
    if (loop) {
        // Sub-block 1 of the loop extension holds the count with its low byte first: 39995 is
        // 0x9c3b, written as 1, 0x3b, 0x9c. Without a count the whole extension is left out, which
        // is how a test makes a GIF that names no loop.
        const GifByteType data[3] = {1, GifByteType(*loop & 0xff), GifByteType(*loop >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, data);
        EGifPutExtensionTrailer(gif);
    }
    for (const TestFrame &frame : frames) {
        // Entry 0 has alpha 0 while the other entries are stored opaque, so an opaque black pixel
        // gets its own index and is not mistaken for a transparent one.
        QList<QRgb> colours{0};
        std::vector<GifPixelType> pixels;
        for (int y = 0; y < frame.image.height(); ++y) {
            for (int x = 0; x < frame.image.width(); ++x) {
                const QRgb p = frame.image.pixel(x, y);
                if (qAlpha(p) == 0) {
                    pixels.push_back(0);
                    continue;
                }
                if (!colours.contains(p | 0xff000000u))
                    colours.append(p | 0xff000000u);
                // The index has to fit in one byte, so a test picture can have at most 255 opaque
                // colours beside the transparent entry.
                pixels.push_back(GifPixelType(colours.indexOf(p | 0xff000000u)));
            }
        }
        // A GIF colour table has a power of two entries, and GifMakeMapObject returns null for any
        // other count. Red and blue with the transparent entry make 3 colours, so size goes from 2
        // to 4 and the spare entry stays black.
        int size = 2;
        while (size < colours.size())
            size *= 2;
        std::vector<GifColorType> table(std::size_t(size), GifColorType{0, 0, 0});
        for (int i = 0; i < colours.size(); ++i)
            table[std::size_t(i)] = {GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                                     GifByteType(qBlue(colours[i]))};
        ColorMapObject *map = GifMakeMapObject(size, table.data());
        // The fields are disposal, no wait for user input, a delay of 10 hundredths of a second
        // and transparent index 0. The delay is the same for every frame, whatever speed the loop
        // count stands for, so a test can tell which of the two an import follows.
        GraphicsControlBlock gcb{frame.disposal, false, 10, 0};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphics control extension applies to the image that comes after it, so it must be
        // written before the image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, frame.offset.x(), frame.offset.y(), frame.image.width(), frame.image.height(), false, map);
        for (int y = 0; y < frame.image.height(); ++y)
            EGifPutLine(gif, pixels.data() + std::size_t(y) * std::size_t(frame.image.width()), frame.image.width());
        // EGifPutImageDesc makes its own copy of the map, so this one is still ours to free.
        GifFreeMapObject(map);
    }
    // Closing writes the trailer byte and frees gif, so bytes is a complete file only after this
    // call.
    EGifCloseFile(gif, &error);
    return bytes;
}

// The alpha of the colour counts: qRgb gives an opaque picture, while a plain 0 gives a fully
// transparent one.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Cells are given as row, column, colour, the order in which ArtFrame is indexed; QImage::pixel
// takes x, the column, first. Cells not listed keep the blank frame's black.
ArtFrame frameWith(std::initializer_list<std::tuple<int, int, const char *>> cells)
{
    ArtFrame frame = ArtFrames::blankFrame();
    for (const auto &[row, column, colour] : cells)
        frame[row][column] = QString::fromLatin1(colour);
    return frame;
}

// The frame delays and the loop count written in a GIF's bytes.
QList<int> delaysIn(const QByteArray &gif)
{
    QList<int> delays;
    // The three bytes are the extension introducer, the graphics control label and the block size
    // 4. The flags follow at +3 and the delay at +4 and +5, low byte first, so a delay of 20 reads
    // as 0x14, 0x00.
    for (qsizetype at = gif.indexOf("\x21\xf9\x04"); at >= 0; at = gif.indexOf("\x21\xf9\x04", at + 1))
        delays.append(quint8(gif[at + 4]) | (quint8(gif[at + 5]) << 8));
    return delays;
}

int loopIn(const QByteArray &gif)
{
    // The name is 11 characters long, so its sub-block's length is at +11, the sub-block number at
    // +12 and the count at +13 and +14, low byte first. A missing extension or a length other than
    // 3 gives -1.
    const qsizetype at = gif.indexOf("NETSCAPE2.0");
    return at < 0 || gif[at + 11] != 3 ? -1 : quint8(gif[at + 13]) | (quint8(gif[at + 14]) << 8);
}

// Stands in for the file dialogs: each call is recorded in asked and answered at once with the
// answer the test has set.
class ScriptedPicker : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder, const QStringList &ext) override
    {
        // The menu test reads these by position: the folder is at 2 in both kinds of question, but
        // the extensions are at 3 here and at 4 for a save, which has the proposed name at 3.
        asked.append({"open", title, folder, ext.join(',')});
        return openAnswer ? std::optional<PickedFile>(PickedFile{*openAnswer}) : std::nullopt;
    }
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &name,
                                    const QStringList &ext) override
    {
        asked.append({"save", title, folder, name, ext.join(',')});
        return saveAnswer;
    }
    // An answer stays set for later calls until the test changes it; an empty one acts as the user
    // cancelling.
    std::optional<QString> openAnswer, saveAnswer;
    QList<QStringList> asked;
};

class GifFiles : public ArtFixture {
protected:
    GifFiles()
    {
        locations = &putTempLocations(temp);
        // The registry is handed ownership of the picker, and the fixture keeps a plain pointer to
        // script its answers and read its questions.
        picker = &static_cast<ScriptedPicker &>(Registry::put<FilePicker>(std::make_unique<ScriptedPicker>()));
    }

    // Returns the full path. The file is closed when this function ends, so its bytes are on disk
    // before the caller opens it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(temp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A file that cannot be opened gives empty bytes, so a test sees it as a failed comparison.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A 4-frame animation on three layers.
    void drawFourFrames()
    {
        // Starts from lists without frames, since the tests count exactly 4 frames a layer.
        art->resetFramesList_zero();
        for (int i = 0; i < 4; ++i) {
            // The coloured cell moves down a row with each frame, so frames that were swapped or
            // lost would show. In frame 0 this layer's red and layer 3's #e7a900 share cell (0,
            // 0), which tests the stacking order.
            art->addFrameToListByFrame(frameWith({{i, 0, "#dd2121"}, {15, 15, "#ffff00"}}), 1);
            art->addFrameToListByFrame(frameWith({{i, 1, "#006d4e"}}), 2);
            art->addFrameToListByFrame(frameWith({{i, 2, "#569fa8"}, {0, 0, "#e7a900"}}), 3);
        }
        art->updateFramesListFinish();
    }

    QTemporaryDir temp;
    TempLocations *locations = nullptr;
    ScriptedPicker *picker = nullptr;
};

} // namespace

// The speed is stored twice: as a delay in hundredths of a second and as a loop count of 40000
// less the whole frames per second. At 5 fps that is 100 / 5 = 20 and 40000 - 5 = 39995.
TEST_F(GifFiles, TheWriterKeepsTheSpeedInDelaysAndTheLoopCount)
{
    const QList<QImage> pictures{Gif::frameToPicture(ArtFrames::blankFrame()),
                                 Gif::frameToPicture(frameWith({{1, 1, "#dd2121"}}))};
    // 100/7 fps, about 14.29, keeps its exact delay of 7 while its loop count holds just 14,
    // giving 39986. At 0.5 fps the file is expected to carry the same values as at 1 fps.
    const std::tuple<double, int, int> cases[] = {{5, 20, 39995}, {25, 4, 39975}, {1, 100, 39999},
                                                  {100.0 / 7, 7, 39986}, {0.5, 100, 39999}};
    for (const auto &[fps, delay, loop] : cases) {
        const QByteArray gif = *Gif::encode(pictures, fps);
        EXPECT_TRUE(gif.startsWith("GIF89a")) << fps;
        // Bytes 6 to 9 are the screen's width and height, low byte first: 16 cells of 20 pixels
        // make 320.
        EXPECT_EQ(quint8(gif[6]) | (quint8(gif[7]) << 8), 320);
        EXPECT_EQ(quint8(gif[8]) | (quint8(gif[9]) << 8), 320);
        EXPECT_EQ(quint8(gif[10]) & 0x80, 0) << "no global colour table";
        EXPECT_EQ(delaysIn(gif), QList<int>({delay, delay})) << fps;
        EXPECT_EQ(loopIn(gif), loop) << fps;
    }
    // Only a count that stands for a usable speed is taken: 40000 would mean 0 fps and 39970 would
    // mean 30, and both give the default of 25, as does 0.
    for (const auto &[loop, fps] : {std::pair{39995, 5.0}, {39975, 25.0}, {0, 25.0}, {40000, 25.0}, {39970, 25.0}})
        EXPECT_DOUBLE_EQ(Gif::fpsFromLoopCount(loop), fps) << loop;
    EXPECT_DOUBLE_EQ(Gif::fpsFromLoopCount(std::nullopt), 25);
}

TEST_F(GifFiles, AProjectReadsBackIdentical)
{
    drawFourFrames();
    art->setTimerTime(5);
    // The path has no extension; saveProject adds ".src".
    const QString path = temp.filePath("four");
    ASSERT_TRUE(ArtFiles::saveProject(*art, path));
    const QByteArray bytes = readAll(path + ".src");
    EXPECT_EQ(delaysIn(bytes).size(), 12) << "4 frames of each layer";

    FramesList layer1 = art->framesList1(), layer2 = art->framesList2(), layer3 = art->framesList3();
    for (ArtFrame &f : layer1)
        f[15][15] = "#ffff01"; // yellow is painted one step off
    FramesList finish = art->framesListFinish();
    for (ArtFrame &f : finish)
        f[15][15] = "#ffff01";

    // The lists and the speed are changed first, so the values checked below can only have come
    // from the file.
    art->resetFramesList();
    art->setTimerTime(12);
    ASSERT_TRUE(ArtFiles::openAnimationFile(*art, path + ".src"));
    scheduler->runDue();
    EXPECT_EQ(art->framesList1(), layer1);
    EXPECT_EQ(art->framesList2(), layer2);
    EXPECT_EQ(art->framesList3(), layer3);
    EXPECT_EQ(art->framesListFinish(), finish);
    EXPECT_DOUBLE_EQ(art->timerTime(), 5);
    // Colours are listed in the order they are first met, row by row and layer 1 before 2 before
    // 3. Frame 0 of layer 1 gives red, black and yellow, layer 2 adds #006d4e, and layer 3 adds
    // #e7a900 before #569fa8.
    EXPECT_EQ(art->tableColors(),
              QStringList({"#dd2121", "#000000", "#ffff01", "#006d4e", "#e7a900", "#569fa8"}));
    // Table entry 0, the red, is passed over: entry 1 becomes the first paint colour and entry 5
    // the fifth. Six entries therefore reach no further than paintColors()[4].
    EXPECT_EQ(art->paintColors()[0], (PaintColor{1, "#000000", true})) << "the palette from colours 1 to 11";
    EXPECT_EQ(art->paintColors()[4], (PaintColor{5, "#569fa8", false}));
    EXPECT_EQ(art->paintColors()[5].color, "#f4dec7") << "past the table's end the palette stays";
    EXPECT_EQ(art->frameIndexFocus(), 0);
    art->undoFramesList();
    EXPECT_EQ(art->framesList1(), layer1) << "nothing to undo after loading";
}

TEST_F(GifFiles, ExportedGifHoldsTheFinishFramesAndItsYellow)
{
    drawFourFrames();
    const QString path = temp.filePath("anim.gif");
    ASSERT_TRUE(ArtFiles::exportGif(*art, path));
    QList<QImage> frames;
    // copy() gives each kept picture its own pixels, so the list does not depend on the decoder's
    // buffer after the callback returns.
    const auto info = Gif::decode(readAll(path), [&](const QImage &f) { frames.append(f.copy()); });
    ASSERT_TRUE(info);
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[2].pixel(0, 0), qRgb(0xe7, 0xa9, 0x00)) << "layer 3 on top";
    // Row 2, column 1 covers x 20 to 39 and y 40 to 59, so this is the last pixel of the block, at
    // (39, 59).
    EXPECT_EQ(frames[2].pixel(20 * 1 + 19, 20 * 2 + 19), qRgb(0x00, 0x6d, 0x4e)) << "a whole 20 x 20 block";
    EXPECT_EQ(frames[0].pixel(319, 319), qRgb(0xff, 0xff, 0x01));

    // Another decoder reads the same.
    QImageReader reader(path);
    // Qt reads GIFs through an optional plug-in; without it the test is marked skipped, after the
    // checks with our own decoder have run.
    if (!reader.canRead())
        GTEST_SKIP() << "no GIF reader plug-in";
    EXPECT_EQ(reader.imageCount(), 4);
    EXPECT_EQ(reader.loopCount(), 39995);
    const QImage first = reader.read();
    // Qt gives the delay in milliseconds: 20 hundredths of a second are 200.
    EXPECT_EQ(reader.nextImageDelay(), 200);
    EXPECT_EQ(first.size(), QSize(320, 320));
    // In frame 0 layer 1 has red in this same cell, so the colour shows that layer 3 covers it.
    EXPECT_EQ(first.pixel(0, 0), qRgb(0xe7, 0xa9, 0x00));
    EXPECT_EQ(first.pixel(319, 319), qRgb(0xff, 0xff, 0x01));
}

TEST_F(GifFiles, ImportsFitEachFrameIntoSixteenCells)
{
    // 32 × 32: shrunk by 2, each cell the pixel at (2c, 2r).
    QImage big = filled(32, 32, qRgb(0, 0, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x / 2 + y / 2) % 3 == 0)
                big.setPixel(x, y, qRgb(255, 0, 0));
    auto animation = Gif::importGif(makeGif({32, 32}, {{big, {}}}, std::nullopt));
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->layer1.size(), 1);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(animation->layer1[0][r][c], (r + c) % 3 == 0 ? "#ff0000" : "#0000ff") << r << "," << c;
    EXPECT_DOUBLE_EQ(animation->fps, 25) << "no loop extension";

    // 8 × 4 with transparent pixels inside: a 16 × 8 picture at rows 4 to 11.
    QImage small = filled(8, 4, qRgb(0, 255, 0));
    // Doubled in size and moved down by (16 - 8) / 2 = 4 rows, pixel (3, 1) covers columns 6 and 7
    // of rows 6 and 7. Column 8 is already the next, green pixel.
    small.setPixel(3, 1, qRgba(0, 0, 0, 0));
    animation = Gif::importGif(makeGif({8, 4}, {{small, {}}}, 0));
    ASSERT_TRUE(animation);
    const ArtFrame &grid = animation->layer1[0];
    EXPECT_EQ(grid[3][0], "#000000");
    EXPECT_EQ(grid[4][0], "#00ff00");
    EXPECT_EQ(grid[11][15], "#00ff00");
    EXPECT_EQ(grid[12][15], "#000000");
    EXPECT_EQ(grid[6][6], "#000000") << "a transparent pixel stays black";
    EXPECT_EQ(grid[6][8], "#00ff00");
    EXPECT_DOUBLE_EQ(animation->fps, 25) << "loop count 0";
    // Black comes first because the empty rows above the picture are met before its green.
    EXPECT_EQ(animation->tableColors, QStringList({"#000000", "#00ff00"}));

    // Every frame transparent: black frames.
    animation = Gif::importGif(
        makeGif({10, 10}, {{filled(10, 10, 0), {}}, {filled(10, 10, 0), {}}}, 39990));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->layer1, FramesList(2, ArtFrames::blankFrame()));
    EXPECT_DOUBLE_EQ(animation->fps, 10);
}

TEST_F(GifFiles, ImportedFramesAreComposedAsAViewerShowsThem)
{
    // A red 16 × 16 screen, then a 4 × 4 blue patch with a transparent hole left
    // in place, then a green patch on a frame that asks to be cleared after.
    QImage patch = filled(4, 4, qRgb(0, 0, 255));
    // The patch is placed at (2, 2), so its hole falls on screen pixel (3, 3). The screen is 16 ×
    // 16, so a pixel is a cell and no scaling takes part.
    patch.setPixel(1, 1, 0);
    const QByteArray gif = makeGif({16, 16},
                                   {{filled(16, 16, qRgb(255, 0, 0)), {}},
                                    {patch, {2, 2}},
                                    {filled(2, 2, qRgb(0, 255, 0)), {10, 10}, DISPOSE_BACKGROUND},
                                    {filled(1, 1, qRgb(0, 0, 255)), {0, 0}}},
                                   39995);
    const auto animation = Gif::importGif(gif);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->layer1.size(), 4);
    EXPECT_EQ(animation->layer1[1][2][2], "#0000ff");
    EXPECT_EQ(animation->layer1[1][3][3], "#ff0000") << "the hole shows the frame below";
    EXPECT_EQ(animation->layer1[1][0][0], "#ff0000");
    EXPECT_EQ(animation->layer1[2][10][10], "#00ff00");
    // Disposal happens before the next frame is drawn. The area is cleared to transparent, which
    // imports as black, and does not go back to the red of the first frame.
    EXPECT_EQ(animation->layer1[3][10][10], "#000000") << "cleared by its disposal";
    EXPECT_EQ(animation->layer1[3][2][2], "#0000ff");

    // Through the Files menu: layer 1 active, layers 2 and 3 blank.
    art->setLayerNumActive(3);
    // The upper-case extension checks that opening ignores case.
    ASSERT_TRUE(ArtFiles::openAnimationFile(*art, write("patches.GIF", gif)));
    scheduler->runDue();
    EXPECT_EQ(art->layerNumActive(), 1);
    EXPECT_EQ(art->framesListFinish(), animation->layer1);
    EXPECT_EQ(art->framesList3(), FramesList(4, ArtFrames::blankFrame()));
    EXPECT_DOUBLE_EQ(art->timerTime(), 5);
}

TEST_F(GifFiles, DamagedOrForeignFilesAreRefusedAndChangeNothing)
{
    drawFourFrames();
    const FramesList before = art->framesListFinish();
    const QByteArray good = *Gif::encode(Gif::createImages(*art), 5);
    QByteArray wideScreen = good;
    // 5000 is 0x1388, stored low byte first as 0x88, 0x13. The rest of the file is unchanged, so
    // the width alone must get it refused.
    wideScreen[6] = char(0x88); // 5000 pixels wide
    wideScreen[7] = char(0x13);
    // Each file fails for a different reason. The 13 bytes of header.gif are just the signature
    // and the screen descriptor, and small.src has the three frames a project needs but pictures
    // of the wrong size.
    const std::pair<QString, QByteArray> files[] = {
        {"empty.src", QByteArray()},
        {"text.src", "not a picture at all"},
        {"cut.src", good.left(good.size() / 2)},
        {"header.gif", good.left(13)},
        {"wide.src", wideScreen},
        {"four.src", good},                                                         // 4 frames: not three layers
        {"small.src", makeGif({16, 16}, {{filled(16, 16, qRgb(1, 2, 3)), {}}, {filled(16, 16, 0), {}},
                                         {filled(16, 16, 0), {}}}, 39995)},      // 16 × 16 pictures
        {"noframe.gif", makeGif({16, 16}, {}, 39995)},
    };
    for (const auto &[name, bytes] : files) {
        // Emptied for each file, so that the count below proves one message per refusal.
        messages.clear();
        EXPECT_FALSE(ArtFiles::openAnimationFile(*art, write(name, bytes))) << name.toStdString();
        scheduler->runDue();
        EXPECT_EQ(art->framesListFinish(), before) << name.toStdString();
        ASSERT_EQ(messages.size(), 1) << name.toStdString();
        // The message key alone, so the page shows it in the user's language.
        EXPECT_EQ(messages[0], "The file could not be read") << name.toStdString();
    }
    messages.clear();
    // The bytes are those of a good GIF, so it is the extension that gets this file refused, with
    // a message of its own.
    EXPECT_FALSE(ArtFiles::openAnimationFile(*art, write("notes.json", good)));
    EXPECT_EQ(messages, QStringList({"Unsupported animation file type"}));
    EXPECT_FALSE(ArtFiles::openAnimationFile(*art, temp.filePath("missing.src")));
    EXPECT_DOUBLE_EQ(art->timerTime(), 5);
}

TEST_F(GifFiles, MenuActionsAskForTheRightFilesAndRefuseTooManyColours)
{
    // A fixed clock lets the test work out the proposed file name, which is built from the current
    // local time.
    scheduler->setDateTimeUtc(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    const QString timeName = scheduler->currentDateTime().toString("HH.mm.ss_dd.MM.yyyy");
    const QString data = QDir::cleanPath(temp.filePath("Documents/Corbanel/Brenlow/Animator/English/Data"));
    // Opening falls back to the English folder while the language's lists no files.
    const QString openData = QDir::cleanPath(temp.filePath("Documents/Corbanel/Brenlow/Animator/en/Data"));

    picker->saveAnswer = temp.filePath("mine");
    ASSERT_TRUE(ArtFiles::saveLocalAnimation(*art));
    EXPECT_EQ(picker->asked.last(), QStringList({"save", translate("Export_animation_data"), data,
                                                 timeName + ".src", "src"}));
    EXPECT_TRUE(QFile::exists(temp.filePath("mine.src")));

    picker->saveAnswer = temp.filePath("MINE.SRC");
    ASSERT_TRUE(ArtFiles::shareSaveAnimation(*art));
    EXPECT_EQ(picker->asked.last()[2], temp.filePath("Downloads"));
    EXPECT_TRUE(QFile::exists(temp.filePath("MINE.SRC.src"))) << "the extension is matched exactly";

    picker->saveAnswer = temp.filePath("anim.gif");
    ASSERT_TRUE(ArtFiles::exportAnimation(*art));
    EXPECT_EQ(picker->asked.last(), QStringList({"save", translate("Save_animation_data"), data,
                                                 timeName + ".gif", "gif"}));
    EXPECT_TRUE(QFile::exists(temp.filePath("anim.gif")));

    // Opens the file that saveLocalAnimation wrote above, as the import further down opens the
    // exported GIF, so the saves must come first.
    picker->openAnswer = temp.filePath("mine.src");
    ASSERT_TRUE(ArtFiles::openLocalAnimation(*art));
    EXPECT_EQ(picker->asked.last(), QStringList({"open", translate("Import_animation_src_data"), openData, "src,gif"}));
    ASSERT_TRUE(ArtFiles::shareOpenAnimation(*art));
    EXPECT_EQ(picker->asked.last()[3], "src");
    picker->openAnswer = temp.filePath("anim.gif");
    ASSERT_TRUE(ArtFiles::importAnimation(*art));
    EXPECT_EQ(picker->asked.last(), QStringList({"open", translate("Open_animation_data"), openData, "gif"}));
    picker->openAnswer.reset();
    EXPECT_FALSE(ArtFiles::importAnimation(*art)) << "cancelled";

    // A write that fails is reported.
    messages.clear();
    // The parent folders do not exist and opening a file for writing does not create them, so the
    // write fails.
    EXPECT_FALSE(ArtFiles::saveProject(*art, temp.filePath("no/such/folder/x")));
    EXPECT_EQ(messages, QStringList({"The file could not be saved"}));

    // 257 colours: nothing is asked and nothing written.
    art->resetFramesList_zero();
    // The frames hold the values 1 to 256 and 257 to 512, written "#000001" to "#000200". Neither
    // passes the limit of 256 by itself, so the colours must be counted over all frames.
    for (int f = 0; f < 2; ++f) {
        ArtFrame frame = ArtFrames::blankFrame();
        for (int i = 0; i < 256; ++i)
            frame[i / 16][i % 16] = QString("#%1").arg(f * 256 + i + 1, 6, 16, QChar('0'));
        art->addFrameToFinishListByFrame(frame);
    }
    messages.clear();
    // Compared at the end to show that the refusal comes before any dialog is opened.
    const int asked = int(picker->asked.size());
    EXPECT_FALSE(ArtFiles::saveLocalAnimation(*art));
    EXPECT_FALSE(ArtFiles::exportAnimation(*art));
    EXPECT_EQ(messages, QStringList({"can't save more than 256 colors", "can't export more than 256 colors"}));
    EXPECT_EQ(picker->asked.size(), asked);
}

TEST_F(GifFiles, OpeningStopsPlayback)
{
    art->startTimer();
    // The file is refused for its extension, so playback must stop even when no animation gets
    // loaded.
    picker->openAnswer = write("x.txt", "x");
    EXPECT_FALSE(ArtFiles::openLocalAnimation(*art));
    EXPECT_FALSE(art->timerInAction());
    EXPECT_EQ(messages.last(), "Unsupported animation file type");
}
