// The art page end to end: the real serial stack, the shell's router and the
// page's own buttons, canvas and dialog, against the device simulator's
// animation memory on the virtual serial port.

#include "art/ArtController.h"
#include "art/DownloadArtBoxState.h"
#include "art/screens/ArtCanvas.h"
#include "art/screens/ArtFrameStrip.h"
#include "art/screens/ArtLayersPanel.h"
#include "art/screens/ArtPalette.h"
#include "art/screens/ArtView.h"
#include "art/screens/ColorButton.h"
#include "art/screens/DownloadArtBox.h"
#include "art/screens/DownloadArtModal.h"
#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"
#include "composer/ToneCode.h"
#include "core/Registry.h"
#include "device/replies/ResponseParser.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/SenderParser.h"
#include "settings/Locations.h"
#include "settings/files/FileAccess.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "settings/Translations.h"
#include "support/Pictures.h"
#include "support/QtPrinters.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// The file the user would pick in the open dialog.
class ChosenFile : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &, const QString &, const QStringList &) override
    {
        return path.isEmpty() ? std::nullopt : std::optional<PickedFile>(PickedFile{path});
    }
    std::optional<QString> saveFile(const QString &, const QString &, const QString &, const QStringList &) override
    {
        return std::nullopt;
    }
    QString path;
};

class ArtPageSim : public SimulatorScreensFixture {
protected:
    void configure(CompositionParts &parts) override
    {
        SimulatorScreensFixture::configure(parts);
        QDir().mkpath(temp.filePath("Documents"));
        parts.shellServices = [this] {
            Registry::put<Locations>(std::make_unique<TempLocations>(temp.filePath("Documents")));
            picker = &static_cast<ChosenFile &>(Registry::put<FilePicker>(std::make_unique<ChosenFile>()));
        };
    }

    void composed() override
    {
        art = &ArtController::to();
        composer = &ComposerController::to();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        if (art->timerInAction())
            art->stopTimer();
        SimulatorScreensFixture::TearDown();
    }

    // A stroke with the mouse from one cell to another along a row.
    static void stroke(ArtCanvas *canvas, int row, int from, int to)
    {
        QList<QPoint> points;
        for (int c = from; c <= to; ++c)
            points.append(canvas->cellRect(row, c).center().toPoint());
        drag(canvas, points);
    }

    // The dialog's tile `index` clicked once it shows: while the device's
    // thumbnails are read the tiles are out of sight and a press selects nothing.
    void clickTile(ArtView *page, int index)
    {
        QWidget *cell = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            DownloadArtModal *modal = page->downloadModal();
            cell = modal && !art->isDownloadMode() ? modal->box()->cells().value(index) : nullptr;
            return cell && cell->isVisible();
        })) << "tile " << index;
        click(cell);
    }

    // The link ended and made anew by the header's USB button (the
    // application then knows none of the device's thumbnails), and the
    // animator opened again from its section page: it asks for the memory
    // map, and Download enables once that is known. Null where a step failed.
    ArtView *reconnectAndReopen(ArtView *page)
    {
        for (const bool connected : {false, true}) {
            if (!waitUntil([&] { return page->header() && page->header()->usbButton()->isVisible(); }))
                return nullptr;
            click(page->header()->usbButton());
            if (!waitUntil([&] { return device->isReady() == connected && !usb->isConnecting(); }))
                return nullptr;
        }
        click(page->homeButton());
        if (!waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }))
            return nullptr;
        click(tile(shell->router().top(), QStringLiteral("ANIMATOR")));
        if (!waitUntil([&] { return shell->router().currentRoute() == "/Art"; }))
            return nullptr;
        page = qobject_cast<ArtView *>(shell->router().top());
        if (!page || !waitUntil([&] { return page->downloadButton()->isEnabled(); }))
            return nullptr;
        return page;
    }

    ArtController *art = nullptr;
    ComposerController *composer = nullptr;
    ChosenFile *picker = nullptr;
};

TEST_F(ArtPageSim, DrawUploadReadBackAndDelete)
{
    // USB from the landing page's header, then ART and its ANIMATOR tile.
    auto *landing = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(landing, nullptr);
    ASSERT_TRUE(connectByUsb());
    click(tile(landing, QStringLiteral("ART")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }));
    click(tile(shell->router().top(), QStringLiteral("ANIMATOR")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/Art"; }));
    auto *page = qobject_cast<ArtView *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    // The page asks for the memory map; Upload enables once it is known.
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    EXPECT_FALSE(page->downloadButton()->isEnabled());

    // Draw: a stroke on layer 1, a fill there in another colour, a stroke on
    // layer 2, and a second frame with a stroke of its own.
    ArtCanvas *canvas = page->canvas();
    const QList<ColorButton *> &palette = page->palette()->colorButtons();
    // The palette takes a new colour one turn of the event loop after the press.
    auto pick = [&](int i) {
        click(palette[i]);
        return waitUntil([&] { return art->getActivePaintColor().id == palette[i]->options().paintColor->id; });
    };
    ASSERT_TRUE(pick(4));
    stroke(canvas, 2, 1, 6);
    click(page->toolButton(QStringLiteral("fill")));
    ASSERT_TRUE(pick(2));
    click(canvas, canvas->cellRect(10, 10).center().toPoint());
    click(page->toolButton(QStringLiteral("edit")));
    click(page->layersPanel()->box(2));
    ASSERT_EQ(art->layerNumActive(), 2);
    ASSERT_TRUE(pick(8));
    stroke(canvas, 12, 3, 9);
    click(page->strip()->addButton());
    ASSERT_EQ(art->framesListFinish().size(), 2);
    ASSERT_EQ(art->frameIndexFocus(), 1);
    stroke(canvas, 7, 0, 15);

    const FramesList drawn = art->framesListFinish();
    const QString c4 = palette[4]->options().paintColor->color;
    const QString c2 = palette[2]->options().paintColor->color;
    const QString c8 = palette[8]->options().paintColor->color;
    // The stroke's first cell too.
    EXPECT_EQ(drawn[0][2][1], c4);
    EXPECT_EQ(drawn[0][2][6], c4);
    EXPECT_EQ(drawn[0][10][10], c2);
    EXPECT_EQ(drawn[0][0][0], c2);
    EXPECT_EQ(drawn[0][12][5], c8);
    EXPECT_EQ(drawn[1][7][8], c8);
    EXPECT_EQ(drawn[1][0][0], "#000000");

    // "Choose_sound": a melody file becomes the animation's melody.
    const QList<Tone> melody = {{6, 4}, {0, 16}, {10, 4}};
    composer->replaceState(melody, 0, composer->composerRate(), composer->musicRate(), 0.4);
    const QString file = temp.filePath("Documents/melody.json");
    ASSERT_TRUE(ComposerFiles::saveToPath(*composer, file));
    composer->resetTonsList();
    picker->path = file;
    click(page->chooseSoundButton());
    ASSERT_EQ(composer->tonsList(), melody);

    // Upload: the busy indicator, then the map holds the slot.
    click(page->uploadButton());
    EXPECT_TRUE(waitUntil([&] { return !page->isEditorShown() || !art->isOnUpload(); }));
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload(); }));
    EXPECT_FALSE(art->uploadRefused());
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory().left(2) == "01"; }))
        << device->infoAnimationsMemory().toStdString();
    EXPECT_TRUE(waitUntil([&] { return page->isEditorShown() && page->downloadButton()->isEnabled(); }));
    // The animation's sound packet carries the melody's tone bytes.
    const QString expectedSound = QStringLiteral("01") + QStringLiteral("41") +
                                  QStringLiteral("%1").arg(ToneCode::toneByte({0, 16}), 2, 16, QLatin1Char('0')) +
                                  QStringLiteral("45") + QString(124 * 2, QLatin1Char('f'));
    EXPECT_EQ(simulator->command(QStringLiteral("anim sound 0")).toLower(), "ok " + expectedSound);

    // Download: the dialog reads the thumbnails and shows the new tile.
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] {
        return page->downloadModal() && !art->isDownloadMode() && page->downloadModal()->box()->cells().size() == 1;
    }));
    EXPECT_EQ(art->downloadFramesList().value(0), drawn[0]);
    click(page->downloadModal()->closeButton());
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() == nullptr; }));

    // Clear, then the tile and Download: the editor holds the drawn frames.
    click(page->clearButton());
    ASSERT_EQ(art->framesListFinish().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return page->downloadButton()->isEnabled(); }));
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() && page->downloadModal()->box()->cells().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(clickTile(page, 0));
    DownloadArtBox *box = page->downloadModal()->box();
    ASSERT_TRUE(waitUntil([&] { return box->downloadButton()->isEnabled(); }));
    click(box->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnDownloadingSingle() && !art->isShowDownloadArtModal(); }));
    EXPECT_EQ(art->framesListFinish(), drawn);
    EXPECT_EQ(composer->tonsList(), melody);

    // Delete: the tile goes with the next map. The dialog leaves with the
    // page's next rebuild, after the mode has let it go.
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() == nullptr && page->downloadButton()->isEnabled(); }));
    assertHitOwner(page->downloadButton());
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() && page->downloadModal()->box()->cells().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(clickTile(page, 0));
    box = page->downloadModal()->box();
    ASSERT_TRUE(waitUntil([&] { return box->deleteButton()->isEnabled(); }));
    click(box->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory().left(2) == "00"; }));
    EXPECT_TRUE(waitUntil([&] { return !page->downloadModal() || page->downloadModal()->box()->cells().isEmpty(); }));
}

TEST_F(ArtPageSim, TwoUploadsInARow)
{
    auto *landing = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(landing, nullptr);
    ASSERT_TRUE(connectByUsb());
    test::click(tile(landing, QStringLiteral("ART")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }));
    test::click(tile(shell->router().top(), QStringLiteral("ANIMATOR")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/Art"; }));
    auto *page = qobject_cast<ArtView *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));

    // One frame: 9 packets an upload.
    test::click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && device->infoAnimationsMemory().left(2) == "01"; }));
    EXPECT_EQ(count("71"), 9);

    // The status after the upload frees Upload again; the second animation takes the next slot.
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    test::click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && device->infoAnimationsMemory().left(4) == "0101"; }))
        << device->infoAnimationsMemory().toStdString();
    EXPECT_EQ(count("71"), 18);
    EXPECT_FALSE(art->uploadRefused());
}

TEST_F(ArtPageSim, ACorruptedMapReplyAfterAnUploadIsAskedForAgain)
{
    auto *landing = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(landing, nullptr);
    ASSERT_TRUE(connectByUsb());
    test::click(tile(landing, QStringLiteral("ART")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }));
    test::click(tile(shell->router().top(), QStringLiteral("ANIMATOR")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/Art"; }));
    auto *page = qobject_cast<ArtView *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    ASSERT_EQ(device->infoAnimationsMemory().left(2), "00");

    // The next memory-map reply, the one after the upload, arrives corrupted.
    ok(QStringLiteral("only 70"));
    ok(QStringLiteral("corrupt 1"));
    const int mapRequests = count("70");
    test::click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload(); }));
    EXPECT_FALSE(art->uploadRefused());
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory().left(2) == "01"; }))
        << "the map still shows the slot free: " << device->infoAnimationsMemory().toStdString();
    EXPECT_GE(count("70"), mapRequests + 2) << "the map request and its resend";

    // The next upload takes the next slot: the first animation stays on the device.
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    test::click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && device->infoAnimationsMemory().left(4) == "0101"; }))
        << device->infoAnimationsMemory().toStdString();
    EXPECT_TRUE(simulator->command(QStringLiteral("anim map")).startsWith("ok 0101"));
}

// An animation of one frame is nine packets: the device takes them all and
// the answer to the last is lost. The user's own USB button ends the link
// meanwhile: the window says that the link was ended during the upload, never
// that the device did not answer.
TEST_F(ArtPageSim, AnUploadCutShortByTheUsersOwnEndOfTheLinkSaysSo)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    QStringList said;
    QObject::connect(art, &ArtController::windowMessage, page, [&](const QString &t) { said.append(t); });
    ASSERT_TRUE(waitUntil([&] { return page->header() && page->header()->usbButton()->isVisible(); }));
    ok(QStringLiteral("hold 71 8"));
    test::click(page->uploadButton());
    ASSERT_TRUE(art->isOnUpload());
    // Its last packet written to the link, its answer awaited.
    const QString upload = Command::prefix(Command::SEND_ANIMATION_TO_VELMORA);
    ASSERT_TRUE(waitUntil(
        [&] { return art->uploadMessagesToSend.isEmpty() && device->requestQueue().wentOut(upload); }));
    // Pressed as soon as the last packet is out, long before its resends
    // give up (the press ends the link before the event loop turns again).
    ASSERT_TRUE(art->isOnUpload());
    test::click(page->header()->usbButton());
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !art->isOnUpload(); }));
    EXPECT_EQ(said, QStringList{translate(QStringLiteral("Animation_upload_ended_with_link"))});
    EXPECT_TRUE(windowSays("Animation_upload_ended_with_link"));
    EXPECT_FALSE(windowSays("Animation_upload_unanswered"));
}

// An animation of one frame is nine packets: the device takes four and loses
// the rest. The page's circle counts each packet taken (five sent of nine:
// 56 %). The user goes back to the section page, where the upload goes on,
// and the cable is pulled: the window says there that the animation did not
// reach the device.
TEST_F(ArtPageSim, AnUploadCutOffByThePulledCableIsSaidOnThePageShown)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    ok(QStringLiteral("hold 71 4"));
    test::click(page->uploadButton());
    EXPECT_TRUE(waitUntil([&] { return page->uploadCircle()->isVisible() && page->uploadCircle()->text() == "56%"; }))
        << page->uploadCircle()->text().toStdString();
    ASSERT_TRUE(art->isOnUpload());

    test::click(page->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }));
    ASSERT_TRUE(art->isOnUpload());
    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return windowSays("Animation_did_not_reach_the_device"); }));
    EXPECT_FALSE(art->isOnUpload());
}

// Two animations in the device, read over a slow but steady link (replies in
// chunks of 1 to 8 bytes, 15 ms apart): each thumbnail takes seconds to
// arrive, is asked for once, and both show with nothing said.
TEST_F(ArtPageSim, OnASlowLinkTheDevicesAnimationsLoadWithNothingSaid)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    for (const char *map : {"01", "0101"}) {
        ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && page->uploadButton()->isEnabled(); }));
        test::click(page->uploadButton());
        ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && device->infoAnimationsMemory().startsWith(map); }))
            << device->infoAnimationsMemory().toStdString();
    }
    page = reconnectAndReopen(page);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(art->downloadFramesCount(), 0);

    ok(QStringLiteral("split on 15"));
    const int askedBefore = count("77");
    auto *bar = root->findChild<MessageBar *>(QStringLiteral("WindowMessageBar"));
    bool said = false;
    test::click(page->downloadButton());
    ASSERT_TRUE(waitUntil(
        [&] {
            said = said || (bar && bar->isVisible());
            return page->downloadModal() && !art->isDownloadMode() && page->downloadModal()->box()->cells().size() == 2;
        },
        60000))
        << "tiles: " << (page->downloadModal() ? page->downloadModal()->box()->cells().size() : -1);
    EXPECT_FALSE(said) << qPrintable(bar ? bar->text() : QString());
    EXPECT_EQ(count("77") - askedBefore, 2) << "each thumbnail asked for once";
}

// A download whose packets the device stops sending: while it waits, the
// editor stays drawn behind the dialog (blurred, never the busy page); then it
// ends, the window says so, and the dialog stays for another try. Then uploads
// the device does not take whole, each said for what is known: a refused
// packet, or one lost while more were to come, did not reach the device; the
// last packet lost (or only its answer: the program cannot tell) is said
// unanswered.
TEST_F(ArtPageSim, ADownloadTheDeviceStopsSendingAndUploadsItDoesNotTakeWholeAreSaid)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    QStringList said;
    QObject::connect(art, &ArtController::windowMessage, page, [&](const QString &t) { said.append(t); });

    // Uploaded whole, then read back with every packet after the first lost.
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    test::click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && page->downloadButton()->isEnabled(); }));
    ok(QStringLiteral("hold 73 0"));
    ok(QStringLiteral("hold 74 0"));
    test::click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() && page->downloadModal()->box()->cells().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(clickTile(page, 0));
    DownloadArtBox *box = page->downloadModal()->box();
    ASSERT_TRUE(waitUntil([&] { return box->downloadButton()->isEnabled(); }));
    // The window beside the dialog's panel: the blurred editor.
    const QRect panel = test::placeInWindow(page->downloadModal()->panel());
    const QRect beside(0, panel.top(), panel.left(), panel.height());
    const QImage before = test::windowPicture(page);
    test::click(box->downloadButton());
    ASSERT_TRUE(art->isOnDownloadingSingle());
    ASSERT_TRUE(waitUntil([&] { return box->downloadButton()->text() == "0%"; }));
    EXPECT_TRUE(page->isEditorShown());
    EXPECT_LT(test::differingPixels(before, test::windowPicture(page), beside, 8), beside.width() * beside.height() / 50)
        << "the page behind the dialog stays drawn while it waits";
    EXPECT_TRUE(waitUntil([&] { return windowSays("Animation_could_not_be_read"); }, 20000));
    EXPECT_FALSE(art->isOnDownloadingSingle());
    EXPECT_EQ(art->downloadArtPercentage(), 0);
    EXPECT_TRUE(art->isShowDownloadArtModal());
    EXPECT_GT(count("74"), 0) << "asked again before it ended";
    test::click(page->downloadModal()->closeButton());
    ASSERT_TRUE(waitUntil([&] { return page->downloadModal() == nullptr; }));

    // An animation of one frame is nine packets.
    const struct {
        const char *fault;
        const char *key;
    } uploads[] = {
        {"anim refuse", "Animation_did_not_reach_the_device"},
        {"hold 71 3", "Animation_did_not_reach_the_device"},
        {"hold 71 8", "Animation_upload_unanswered"},
    };
    for (const auto &u : uploads) {
        SCOPED_TRACE(u.fault);
        ok(QStringLiteral("hold off"));
        ok(QStringLiteral("clear"));
        ok(QString::fromLatin1(u.fault));
        ASSERT_TRUE(waitUntil(
            [&] { return !art->isOnUpload() && page->uploadButton()->isVisible() && page->uploadButton()->isEnabled(); }));
        said.clear();
        test::click(page->uploadButton());
        ASSERT_TRUE(art->isOnUpload());
        EXPECT_TRUE(waitUntil([&] { return !art->isOnUpload(); }, 30000));
        EXPECT_EQ(said, QStringList{translate(QLatin1String(u.key))});
    }
}

} // namespace

// Three animations in the device, their tiles read once over a clean link;
// then, each time connected anew (the tiles belong to the link), read while
// the link repeats, damages or adds bytes to the thumbnails' packets (8 a
// thumbnail, each with its own checksum), or, slow, repeats one: every tile
// draws what the clean link's tile drew (its pixels as the window shows
// them), or says it could not be read, never another picture. A thumbnail
// damaged in every copy asked for is said unreadable and the others show;
// the next opening reads it again.
TEST_F(ArtPageSim, TilesReadOverAFaultyLinkShowTheDevicesPicturesOrSayTheyCouldNotBeRead)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    const QList<ColorButton *> &palette = page->palette()->colorButtons();
    // Each animation a stroke of its own colour on a row of its own.
    for (const int i : {2, 4, 8}) {
        ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && page->uploadButton()->isEnabled(); }));
        click(palette[i]);
        ASSERT_TRUE(waitUntil([&] { return art->getActivePaintColor().id == palette[i]->options().paintColor->id; }));
        stroke(page->canvas(), i, 0, 15);
        const int used = device->infoAnimationsMemory().count(QStringLiteral("01"));
        click(page->uploadButton());
        ASSERT_TRUE(waitUntil([&] {
            return !art->isOnUpload() && device->infoAnimationsMemory().count(QStringLiteral("01")) == used + 1;
        }));
    }

    // Opens the dialog by its button and waits for the reading's end.
    const auto openDialog = [&](int timeoutMs) -> DownloadArtBox * {
        if (!waitUntil([&] { return page->downloadButton()->isEnabled(); }))
            return nullptr;
        click(page->downloadButton());
        if (!waitUntil(
                [&] {
                    return page->downloadModal() && !art->isDownloadMode() &&
                           page->downloadModal()->box()->cells().size() == 3;
                },
                timeoutMs))
            return nullptr;
        return page->downloadModal()->box();
    };
    const auto closeDialog = [&] {
        click(page->downloadModal()->closeButton());
        return waitUntil([&] { return page->downloadModal() == nullptr; });
    };
    const auto unreadLabel = [](QWidget *cell) { return cell->findChild<QLabel *>(QStringLiteral("DownloadArtCellUnread")); };
    const auto saysUnreadable = [&](QWidget *cell) {
        QLabel *label = unreadLabel(cell);
        return label && label->isVisible() && label->text() == translate(QStringLiteral("Thumbnail_could_not_be_read"));
    };
    // What a tile draws, as the window shows it: painted once the layout
    // asked for by the dialog's opening is done, as a paint comes after it.
    const auto tilePicture = [](QWidget *cell) {
        QCoreApplication::sendPostedEvents();
        return windowPicture(cell).copy(placeInWindow(cell));
    };
    QList<QImage> cleanTiles;
    // Tile k draws what the clean link's tile k drew, pixel for pixel.
    const auto drawsAsClean = [&](QWidget *cell, int k) {
        const QImage shown = tilePicture(cell);
        return shown.size() == cleanTiles[k].size() && differingPixels(shown, cleanTiles[k], shown.rect(), 0) == 0;
    };

    DownloadArtBox *box = openDialog(20000);
    ASSERT_NE(box, nullptr);
    const FramesList clean = art->downloadFramesList();
    ASSERT_EQ(clean.size(), 3);
    ASSERT_NE(clean[0], clean[1]);
    ASSERT_NE(clean[1], clean[2]);
    for (QWidget *cell : box->cells()) {
        ASSERT_FALSE(saysUnreadable(cell));
        cleanTiles << tilePicture(cell);
    }
    // Each tile draws its own animation: a picture of another would differ.
    ASSERT_NE(cleanTiles[0], cleanTiles[1]);
    ASSERT_NE(cleanTiles[1], cleanTiles[2]);
    ASSERT_TRUE(closeDialog());

    const struct {
        const char *label;
        QStringList faults;
        int unreadable; // the tile said unreadable, -1 when none must be
    } cases[] = {
        {"packets sent twice", {"only 77", "twice 3"}, -1},
        {"packets with bad checksums", {"only 77", "corrupt 3"}, -1},
        {"stray bytes before packets", {"only 77", "garbage 5"}, -1},
        {"a packet sent twice over a slow link", {"only 77", "split on 15", "twice 1"}, -1},
        {"the first thumbnail damaged in every copy asked for", {"only 77", "corrupt 48"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        page = reconnectAndReopen(page);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(art->downloadFramesCount(), 0);
        for (const QString &fault : c.faults)
            ok(fault);
        box = openDialog(60000);
        ASSERT_NE(box, nullptr);
        for (int k = 0; k < 3; ++k) {
            QWidget *cell = box->cells()[k];
            if (saysUnreadable(cell)) {
                EXPECT_TRUE(art->isDownloadFrameUnread(k)) << k;
                continue;
            }
            EXPECT_EQ(art->downloadFramesList()[k], clean[k]) << "tile " << k;
            EXPECT_TRUE(drawsAsClean(cell, k)) << "tile " << k << " draws another picture";
        }
        if (c.unreadable >= 0) {
            EXPECT_TRUE(saysUnreadable(box->cells()[c.unreadable]));
            EXPECT_EQ(box->cells()[c.unreadable]->accessibleName(),
                      translate(QStringLiteral("Animation")) + " 1: " + translate(QStringLiteral("Thumbnail_could_not_be_read")));
            // Opened again, the tiles are read again: the link is clean now.
            ASSERT_TRUE(closeDialog());
            box = openDialog(20000);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(art->downloadFramesList(), clean);
            EXPECT_FALSE(saysUnreadable(box->cells()[c.unreadable]));
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(drawsAsClean(box->cells()[k], k)) << "tile " << k;
        } else {
            for (int k = 0; k < 3; ++k)
                EXPECT_FALSE(saysUnreadable(box->cells()[k])) << k;
        }
        ok(QStringLiteral("clear"));
        ASSERT_TRUE(closeDialog());
    }
}

// Over a slow link (replies in chunks of 1 to 8 bytes, 80 ms apart: a
// thumbnail takes about 20 s to come) the link stalls 4.5 s while the tile's
// thumbnail arrives: the thumbnail is asked for again once, as a reply
// stopped that long is given up, and no more while the link is stalled
// (each request more would add a whole copy behind it); the tile shows.
TEST_F(ArtPageSim, APauseOfASlowLinkAsksForNoMoreThanTheLinkNeeds)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && page->uploadButton()->isEnabled(); }));
    click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !art->isOnUpload() && device->infoAnimationsMemory().startsWith("01"); }));
    page = reconnectAndReopen(page);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(art->downloadFramesCount(), 0);

    ok(QStringLiteral("split on 80"));
    const int askedBefore = count("77");
    const ResponseParser &parser = Registry::get<ResponseParser>();
    const auto receivedBefore = parser.receivedChars();
    click(page->downloadButton());
    // A third of the thumbnail in (1088 bytes, two hex digits each), the link stalls.
    ASSERT_TRUE(waitUntil([&] { return parser.receivedChars() - receivedBefore >= 2 * 1088 / 3; }, 30000));
    ok(QStringLiteral("pause 4500"));
    ASSERT_TRUE(waitUntil(
        [&] { return page->downloadModal() && !art->isDownloadMode() && page->downloadModal()->box()->cells().size() == 1; },
        120000));
    EXPECT_FALSE(art->isDownloadFrameUnread(0));
    EXPECT_LE(count("77") - askedBefore, 2) << "asked for once, and once again after the stall";
}
