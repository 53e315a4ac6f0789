// The art page on the real widgets, offscreen, in virtual time.
#include "shell/ShellFixture.h"

#include "art/ArtController.h"
#include "art/DownloadArtBoxState.h"
#include "art/screens/ArtCanvas.h"
#include "art/screens/ArtColorDialog.h"
#include "art/screens/ArtFilesMenu.h"
#include "art/screens/ArtFrameSlot.h"
#include "art/screens/ArtFrameStrip.h"
#include "art/screens/ArtLayersPanel.h"
#include "art/screens/ArtPalette.h"
#include "art/screens/ArtRunCanvas.h"
#include "art/screens/ArtView.h"
#include "art/screens/ColorButton.h"
#include "art/screens/DownloadArtBox.h"
#include "art/screens/DownloadArtModal.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/MyApp.h"
#include "settings/LanguageHelpers.h"
#include "datalogging/model/DataLoggingController.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/ColorPickerPanel.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/SliderArtWidget.h"
#include "support/InkChecks.h"
#include "support/Pictures.h"
#include "support/PopupChecks.h"
#include "support/UserInput.h"
#include "composer/ComposerFiles.h"

#include "art/FrameCells.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QSlider>
#include <QStyleHints>
#include <QScrollArea>
#include <QTest>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// A pen as the toolkit reports it; its events arrive as mouse events of this device.
const QPointingDevice *penDevice()
{
    static QPointingDevice pen(QStringLiteral("test pen"), 4711, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
    return &pen;
}

QString mapWith(std::initializer_list<std::pair<int, const char *>> used)
{
    QString map(60, QLatin1Char('0'));
    for (const auto &[slot, code] : used)
        map.replace(2 * slot, 2, QLatin1String(code));
    return map;
}

} // namespace

class ArtPage : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        art = &ArtController::to();
        composer = &ComposerController::to();
    }

    void TearDown() override
    {
        if (art->timerInAction())
            art->stopTimer();
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ArtView *open(QSize window = {1400, 760})
    {
        startShell();
        root->resize(window);
        auto *page = qobject_cast<ArtView *>(shell->router().push(QStringLiteral("/Art")));
        settle();
        return page;
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            scheduler->advance(0);
        }
    }

    // Counts the commits of the edit grid (each asks the drawing surface to rebuild).
    int commitsDuring(const std::function<void()> &fn)
    {
        int commits = 0;
        auto c = QObject::connect(art, &ArtController::rebuild, [&](const QStringList &ids) {
            if (ids == QStringList{QStringLiteral("main_")} ||
                (ids.contains(QStringLiteral("main_")) && ids.size() == 3))
                ++commits;
        });
        fn();
        QObject::disconnect(c);
        return commits;
    }

    void connectDevice(const QString &map)
    {
        device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
        device->setInfoAnimationsMemory(map);
        settle();
    }

    ArtController *art = nullptr;
    ComposerController *composer = nullptr;
};

TEST_F(ArtPage, CellsSitWhereTheLayoutPutsThemAndThePlaybackDisplayMatches)
{
    struct Case {
        QSize window;
        double rowHeight;
    };
    const Case cases[] = {{{1400, 760}, (0.83 * 760 - 230) / 16}, {{1920, 1080}, (0.83 * 1080 - 230) / 16}};
    ArtView *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shell->router().currentRoute(), "/Art");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.width());
        root->resize(c.window);
        settle();
        ArtCanvas *canvas = page->canvas();
        const double column = (canvas->width() - 10) / 16.0;
        EXPECT_NEAR(canvas->rowHeight(), c.rowHeight, 1e-9);
        EXPECT_NEAR(canvas->cellRect(0, 0).left(), 5, 1e-9);
        EXPECT_NEAR(canvas->cellRect(15, 15).right(), 5 + 16 * column, 1e-6);
        EXPECT_NEAR(canvas->cellRect(15, 15).bottom(), 5 + 16 * c.rowHeight, 1e-6);
        // The canvas is tall enough for its grid, and the grid is not squeezed.
        EXPECT_GE(canvas->height() + 1, 10 + 16 * c.rowHeight);
        EXPECT_GT(column, 20);

        art->startTimer();
        settle();
        ArtRunCanvas *display = page->playbackDisplay();
        ASSERT_TRUE(display->isVisible());
        EXPECT_FALSE(canvas->isVisible());
        EXPECT_EQ(display->geometry(), canvas->geometry());
        for (auto [r, col] : {std::pair{0, 0}, std::pair{7, 9}, std::pair{15, 15}})
            EXPECT_EQ(display->cellRect(r, col), canvas->cellRect(r, col));
        art->stopTimer();
        settle();
    }
}

TEST_F(ArtPage, StrokesPaintTheirFirstCellAndEachCellEnteredOnce)
{
    ArtView *page = open();
    ArtCanvas *canvas = page->canvas();
    const QString colour = art->getActivePaintColor().color;
    auto at = [&](int r, int c, QPoint nudge = {}) { return canvas->cellRect(r, c).center().toPoint() + nudge; };
    ASSERT_TRUE(assertHitOwner(canvas, at(2, 2)));

    // Press on (2, 2), move to (2, 3), wiggle inside it, go to (2, 4), back to (2, 3).
    const int commits = commitsDuring(
        [&] { drag(canvas, {at(2, 2), at(2, 3), at(2, 3, {3, 2}), at(2, 3, {-3, -2}), at(2, 4), at(2, 3)}); });
    EXPECT_EQ(commits, 4); // (2, 2) as the stroke leaves it, (2, 3), (2, 4), (2, 3) again
    EXPECT_EQ(art->drawList()[2][2], colour) << "the stroke's first cell";
    EXPECT_EQ(art->drawList()[2][3], colour);
    EXPECT_EQ(art->drawList()[2][4], colour);
    EXPECT_EQ(canvas->cellColor(2, 2), colour);

    // A stroke from cell 1 to cell 6 of a row paints cells 1 to 6; the eraser clears them alike.
    drag(canvas, {at(6, 1), at(6, 2), at(6, 3), at(6, 4), at(6, 5), at(6, 6)});
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(art->drawList()[6][c], c >= 1 && c <= 6 ? colour : "#000000") << c;
    click(page->toolButton("remove"));
    settle();
    drag(canvas, {at(6, 1), at(6, 2), at(6, 3)});
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(art->drawList()[6][c], c >= 4 && c <= 6 ? colour : "#000000") << c;
    click(page->toolButton("edit"));
    settle();

    // A press on the inset outside the grid, then a drag onto it: nothing.
    const int after = commitsDuring([&] { drag(canvas, {QPoint(2, 2), at(5, 5), at(5, 6)}); });
    EXPECT_EQ(after, 0);
    EXPECT_EQ(art->drawList()[5][6], "#000000");

    // A press and release on one cell is a tap: it paints that cell once.
    EXPECT_EQ(commitsDuring([&] { click(canvas, at(9, 9)); }), 1);
    EXPECT_EQ(art->drawList()[9][9], colour);
    EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus);
}

// The kind of pointer is the subject: its events come through the window as
// the toolkit reports a pen's.
TEST_F(ArtPage, APenStrokePaintsLikeTheMouse)
{
    ArtView *page = open();
    ArtCanvas *canvas = page->canvas();
    const QString colour = art->getActivePaintColor().color;
    auto at = [&](int r, int c) { return canvas->cellRect(r, c).center(); };
    dragWith(penDevice(), canvas, {at(2, 2).toPoint(), at(2, 3).toPoint()});
    EXPECT_EQ(art->drawList()[2][2], colour);
    EXPECT_EQ(art->drawList()[2][3], colour);
}

TEST_F(ArtPage, FillActsOnTapsOnlyAndTheRightMouseButtonOpensThePopup)
{
    ArtView *page = open();
    ArtCanvas *canvas = page->canvas();
    auto at = [&](int r, int c) { return canvas->cellRect(r, c).center(); };
    click(page->toolButton("fill"));
    settle();
    const int dragged = commitsDuring([&] { drag(canvas, {at(1, 1).toPoint(), at(1, 5).toPoint()}); });
    EXPECT_EQ(dragged, 0);
    click(canvas, at(3, 3).toPoint());
    EXPECT_EQ(art->drawList()[0][0], art->getActivePaintColor().color);
    EXPECT_EQ(art->drawList()[15][15], art->getActivePaintColor().color);

    // Right mouse press: the popup, Paste only without a selection on this frame.
    click(page->toolButton("edit"));
    click(canvas, at(4, 4).toPoint(), Qt::RightButton);
    ASSERT_NE(canvas->popup(), nullptr);
    EXPECT_EQ(canvas->popup()->panelRect().height(), 50);
    // A press beside the panel dismisses it.
    click(canvas->popup()->layer(), QPoint(5, 5));
    EXPECT_EQ(canvas->popup(), nullptr);

    // With a selection made on this frame: Copy and Cut too, 130 high.
    click(page->toolButton("selected"));
    settle();
    drag(canvas, {at(2, 2).toPoint(), at(4, 5).toPoint()});
    EXPECT_EQ(art->selectedCanvas().frameIndex, 0);
    click(canvas, at(3, 3).toPoint(), Qt::RightButton);
    ASSERT_NE(canvas->popup(), nullptr);
    EXPECT_EQ(canvas->popup()->panelRect().height(), 130);
    auto *copy = canvas->popup()->layer()->findChild<QPushButton *>(QStringLiteral("ArtCanvasPopupCopy"));
    ASSERT_NE(copy, nullptr);
    click(copy);
    EXPECT_EQ(canvas->popup(), nullptr);
    EXPECT_EQ(art->copiedSelectedCanvas()[3][3], art->drawList()[3][3]);

    // A pen's secondary press is a normal press: no popup.
    dragWith(penDevice(), canvas, {at(8, 8).toPoint()}, Qt::RightButton);
    EXPECT_EQ(canvas->popup(), nullptr);
}

TEST_F(ArtPage, StripWindowArrowsAddAndFrameMenu)
{
    for (auto [window, count] : {std::pair{QSize(1400, 760), 5}, std::pair{QSize(1920, 1080), 8}}) {
        SCOPED_TRACE(window.width());
        EXPECT_EQ(ArtFrameStrip::slotCount(window.width(), 0, 60), count);
    }
    ArtView *page = open();
    ArtFrameStrip *strip = page->strip();
    ASSERT_EQ(strip->frameSlots().size(), 5);
    EXPECT_EQ(strip->frameSlots()[0]->kind(), ArtFrameSlot::Kind::Thumbnail);
    EXPECT_TRUE(strip->frameSlots()[0]->isHighlighted());
    EXPECT_EQ(strip->frameSlots()[1]->kind(), ArtFrameSlot::Kind::Empty);

    // Holding the forward arrow: one step at the press, then one every 50 ms up to 55.
    press(strip->forwardArrow(), centreOf(strip->forwardArrow()));
    EXPECT_EQ(art->frameIndexStart(), 1);
    scheduler->advance(53 * 50);
    EXPECT_EQ(art->frameIndexStart(), 54);
    scheduler->advance(10 * 50);
    EXPECT_EQ(art->frameIndexStart(), 55);
    release(strip->forwardArrow(), centreOf(strip->forwardArrow()));
    scheduler->advance(200);
    art->setFrameIndexStart(0);
    settle();

    // Add until 60 frames: Add and Duplicate disabled.
    for (int i = 1; i < 60; ++i)
        click(strip->addButton());
    settle();
    EXPECT_EQ(art->framesListFinish().size(), 60);
    EXPECT_EQ(art->frameIndexFocus(), 59);
    EXPECT_FALSE(strip->addButton()->isEnabled());
    art->setFrameIndexStart(0);
    art->setFrameIndexFocus(0);
    settle();

    // A right press on another frame focuses it and opens the menu at it.
    ArtFrameSlot *second = strip->slotOf(2);
    ASSERT_NE(second, nullptr);
    click(second, Qt::RightButton);
    EXPECT_EQ(art->frameIndexFocus(), 2);
    ASSERT_NE(strip->frameMenu(), nullptr);
    ASSERT_NE(strip->menuButton(QStringLiteral("ArtFrameMenuDuplicate")), nullptr);
    EXPECT_FALSE(strip->menuButton(QStringLiteral("ArtFrameMenuDuplicate"))->isEnabled());
    click(strip->menuButton(QStringLiteral("ArtFrameMenuDelete")));
    EXPECT_EQ(art->framesListFinish().size(), 59);
    EXPECT_EQ(strip->frameMenu(), nullptr);
    settle();

    // A long press on a frame opens the menu after the toolkit's hold time.
    ArtFrameSlot *third = strip->slotOf(3);
    ASSERT_NE(third, nullptr);
    press(third, centreOf(third));
    EXPECT_EQ(strip->frameMenu(), nullptr);
    scheduler->advance(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    EXPECT_NE(strip->frameMenu(), nullptr);
    release(third, centreOf(third));
    strip->frameMenu()->dismiss();
}

TEST_F(ArtPage, WhilePlayingTheStripIsFrozenButAddStillAdds)
{
    ArtView *page = open();
    ArtFrameStrip *strip = page->strip();
    strip->addFrame();
    strip->addFrame();
    art->setFrameIndexFocus(1);
    settle();
    art->startTimer();
    settle();
    ASSERT_NE(strip->runRow(), nullptr);
    EXPECT_EQ(strip->runRowBuilds(), 1);
    auto highlighted = [&] {
        QList<int> out;
        for (ArtFrameSlot *slot : strip->runRow()->findChildren<ArtFrameSlot *>())
            if (slot->isHighlighted())
                out.append(slot->frameIndex());
        return out;
    };
    EXPECT_EQ(highlighted(), QList<int>{1});
    // Frames step on; the row is not built again and keeps its highlight.
    scheduler->advance(3 * ArtController::timerPeriodMs(art->timerTime()));
    settle();
    EXPECT_EQ(strip->runRowBuilds(), 1);
    EXPECT_EQ(highlighted(), QList<int>{1});
    // The arrows do nothing.
    press(strip->forwardArrow(), centreOf(strip->forwardArrow()));
    release(strip->forwardArrow(), centreOf(strip->forwardArrow()));
    EXPECT_EQ(art->frameIndexStart(), 0);
    // Add still adds.
    click(strip->addButton());
    EXPECT_EQ(art->framesListFinish().size(), 4);
    art->stopTimer();
    settle();
    EXPECT_EQ(strip->runRow(), nullptr);
}

TEST_F(ArtPage, LayersPaletteAndColourDialog)
{
    for (auto [w, h, side] : {std::tuple{1400.0, 760.0, 50.0}, std::tuple{1920.0, 1080.0, 86.07}})
        EXPECT_NEAR(ColorButton::side(w, h), side, 0.01);
    EXPECT_NEAR(ArtPalette::rowsColorsSpace(1000), 30, 1e-9);
    EXPECT_NEAR(ArtPalette::rowsColorsSpace(760), 8.016, 1e-9);

    ArtView *page = open({1920, 1080});
    ArtPalette *palette = page->palette();
    ASSERT_EQ(palette->colorButtons().size(), 11);
    const QList<ColorButton *> &colours = palette->colorButtons();
    EXPECT_NEAR(colours[0]->buttonSide(), 86.07, 0.01);
    EXPECT_NEAR(colours[1]->y() - colours[0]->y(), colours[0]->buttonSide() + (0.83 * 1080 - 230) * 0.05, 1.0);
    EXPECT_EQ(colours[6]->x() - colours[0]->x(), int(std::round(colours[0]->buttonSide() + 20)));

    click(colours[4]);
    settle();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(colours[i]->ringWidth(), i == 4 ? 4 : 2) << i;
    EXPECT_EQ(palette->customButton()->ringWidth(), 2);
    EXPECT_EQ(colours[0]->accessibleName(), "color");
    EXPECT_EQ(palette->customButton()->accessibleName(), "color");
    EXPECT_EQ(page->toolButton("edit")->accessibleName(), "Pen");
    EXPECT_EQ(page->toolButton("edit")->ringWidth(), 2);
    EXPECT_EQ(page->toolButton("fill")->ringWidth(), 0);

    // The colour dialog changes the active entry live and keeps it active.
    const int id = art->getActivePaintColor().id;
    click(palette->customButton());
    ArtColorDialog *dialog = page->colorDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->picker()->channelSlider(0)->setValue(255);
    dialog->picker()->channelSlider(1)->setValue(0);
    dialog->picker()->channelSlider(2)->setValue(0);
    settle();
    EXPECT_EQ(art->getActivePaintColor().id, id);
    EXPECT_EQ(art->getActivePaintColor().color, "#ff0000");
    EXPECT_EQ(colours[4]->fillColor(), QColor("#ff0000"));
    // A press outside the panel closes it with the colour kept.
    click(dialog, QPoint(5, 5));
    settle();
    EXPECT_EQ(page->colorDialog(), nullptr);
    EXPECT_EQ(art->getActivePaintColor().color, "#ff0000");

    // Layer 2 while editing: the marker moves, the canvas edits layer 2.
    art->addFrameToListByFrame(frameWith({{0, 0, "#00ff00"}}), 2);
    ArtLayersPanel *layers = page->layersPanel();
    click(layers->box(2));
    settle();
    EXPECT_EQ(art->layerNumActive(), 2);
    EXPECT_EQ(layers->markedLayer(), 2);
    EXPECT_EQ(page->canvas()->cellColor(1, 1), "#F3F3F3");
    // While playing: layer 2 alone, then all layers again.
    art->startTimer();
    settle();
    EXPECT_EQ(layers->markedLayer(), 0);
    EXPECT_EQ(layers->preview(2)->updateId(), "run_center_2");
    click(layers->box(2));
    settle();
    EXPECT_EQ(art->runLayerNumActive(), 2);
    EXPECT_EQ(layers->markedLayer(), 2);
    EXPECT_FALSE(page->playbackDisplay()->mode().isFinish);
    click(layers->box(2));
    settle();
    EXPECT_EQ(art->runLayerNumActive(), 0);
    EXPECT_EQ(layers->markedLayer(), 0);
    EXPECT_TRUE(page->playbackDisplay()->mode().isFinish);
}

TEST_F(ArtPage, UploadAndDownloadEnabling)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        bool upload;
        bool download;
    };
    const QString someUsed = mapWith({{0, "01"}});
    const QString full = QString(60, QLatin1Char('1'));
    const Case cases[] = {
        {"no device", [&] { device->clearDevice(); }, false, false},
        {"no map", [&] { connectDevice(QString()); }, false, false},
        {"all free", [&] { connectDevice(QString(60, QLatin1Char('0'))); }, true, false},
        {"one used", [&] { connectDevice(someUsed); }, true, true},
        {"none free", [&] { connectDevice(full); }, false, true},
        {"acknowledgement 01",
         [&] {
             connectDevice(someUsed);
             DeviceStatus status;
             status.uploadAck = QStringLiteral("01");
             device->setDeviceStatus(status);
         },
         false, true},
        {"uploading", [&] { connectDevice(someUsed); art->setIsOnUpload(true); }, true, false},
        {"terminating", [&] { connectDevice(someUsed); art->setNeedTerminateDownload(true); }, true, false},
    };
    ArtView *page = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device->setDeviceStatus(DeviceStatus{});
        art->setIsOnUpload(false);
        art->setNeedTerminateDownload(false);
        c.set();
        settle();
        const ArtView::TransferEnabling e = ArtView::transferEnabling();
        EXPECT_EQ(e.upload, c.upload);
        EXPECT_EQ(e.download, c.download);
        EXPECT_EQ(page->uploadButton()->isEnabled(), c.upload);
        EXPECT_EQ(page->downloadButton()->isEnabled(), c.download);
    }
    art->setIsOnUpload(false);
    art->setNeedTerminateDownload(false);
}

TEST_F(ArtPage, BusyDeviceGetsTheStopFirstNoticeAndUploadShowsItsCircle)
{
    ArtView *page = open();
    connectDevice(mapWith({{0, "01"}}));
    for (auto [mode, python] : {std::pair{"01", false}, std::pair{"00", true}}) {
        SCOPED_TRACE(mode);
        device->setMainMode(QLatin1String(mode));
        coding->setIsPythonMode(python);
        settle();
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(page->uploadButton()),
                                        static_cast<QAbstractButton *>(page->downloadButton())}) {
            control->closeNotice();
            takeWritten();
            click(button);
            EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
            EXPECT_TRUE(takeWritten().isEmpty());
            EXPECT_FALSE(art->isOnUpload());
            EXPECT_FALSE(art->isShowDownloadArtModal());
        }
    }
    coding->setIsPythonMode(false);
    device->setMainMode(QStringLiteral("00"));
    control->closeNotice();

    // The circle: 0 % before the packets are built, 10 % with 9 of 10 queued.
    art->setIsOnUpload(true);
    settle();
    EXPECT_FALSE(page->uploadButton()->isVisible());
    EXPECT_TRUE(page->uploadCircle()->isVisible());
    EXPECT_EQ(page->uploadCircle()->text(), "0%");
    EXPECT_FALSE(page->isEditorShown());
    EXPECT_TRUE(page->busyIndicator()->isVisible());
    art->setUploadPacketTotal(10);
    art->uploadMessagesToSend = QStringList(9, QStringLiteral("packet"));
    art->update();
    settle();
    EXPECT_EQ(page->uploadCircle()->text(), "10%");
    art->uploadMessagesToSend.clear();
    art->setUploadPacketTotal(0);
    art->setIsOnUpload(false);
    settle();
    EXPECT_TRUE(page->isEditorShown());

    // The art mode's messages: at most 350 wide, for their reading time, at the bottom
    // unless a control lies there; a long one, wrapped at 350, would cover
    // the frame strip there and stands clear of every button.
    art->showMsg(QStringLiteral("can't upload more than 256 colors, please use fewer colors in the animation"));
    MessageBar *bar = page->messageBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 350);
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->isVisible()) {
            EXPECT_FALSE(QRect(button->mapTo(page, QPoint(0, 0)), button->size()).intersects(bar->geometry()))
                << button->objectName().toStdString();
        }
    }
    // Shown for its reading time.
    scheduler->advance(MessageBar::briefMs(bar->text()) - 1);
    EXPECT_TRUE(bar->isVisible());
    scheduler->advance(1);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ArtPage, FrameRateLabelToolRulesAndHome)
{
    struct Case {
        double fps;
        int frames;
        const char *length;
    };
    const Case cases[] = {{4, 10, "2.5"}, {3, 1, "0.33"}, {1, 12, "12.0"}, {12.5, 150, "12.5"}, {0.5, 3, "3.0"}};
    for (const Case &c : cases)
        EXPECT_EQ(ArtView::lengthText(c.fps, c.frames), c.length) << c.fps;
    EXPECT_EQ(ArtView::frameRateLabel(12.5, 24), "12 Fps    2.0 s");

    ArtView *page = open();
    EXPECT_EQ(page->frameRateText()->text(), "5 Fps    0.2 s");
    // The label follows the slider as it moves.
    page->frameRateSlider()->setValue(page->frameRateSlider()->value() + 3);
    EXPECT_EQ(art->timerTime(), 8);
    EXPECT_EQ(page->frameRateText()->text(), "8 Fps    0.13 s");

    // Select, a selection, then Move: both rings stay; the pen drops them.
    click(page->toolButton("selected"));
    settle();
    ArtCanvas *canvas = page->canvas();
    drag(canvas, {canvas->cellRect(1, 1).center().toPoint(), canvas->cellRect(3, 3).center().toPoint()});
    ASSERT_EQ(art->selectedCanvas().frameIndex, 0);
    click(page->toolButton("move"));
    settle();
    EXPECT_EQ(page->toolButton("selected")->ringWidth(), 2);
    EXPECT_EQ(page->toolButton("move")->ringWidth(), 2);
    EXPECT_EQ(art->selectedCanvas().frameIndex, 0);
    click(page->toolButton("edit"));
    settle();
    EXPECT_EQ(page->toolButton("selected")->ringWidth(), 0);
    EXPECT_EQ(art->selectedCanvas().frameIndex, -1);
    EXPECT_FALSE(art->isSelectedActionActive());

    // Home, and Escape, while playing: playback stops before the page closes.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        if (escape) {
            page = qobject_cast<ArtView *>(shell->router().push(QStringLiteral("/Art")));
            ASSERT_NE(page, nullptr);
            settle();
        }
        art->startTimer();
        settle();
        if (escape)
            pressKey(page, Qt::Key_Escape);
        else
            click(page->homeButton());
        settle();
        EXPECT_FALSE(art->timerInAction());
        EXPECT_EQ(shell->router().currentRoute(), "/");
    }
}

TEST_F(ArtPage, FilesMenuClosesOnItsBroadcastOnly)
{
    ArtView *page = open();
    device->setMainMode(QStringLiteral("01"));
    click(page->filesButton());
    ArtFilesMenu *menu = page->filesMenu();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_FALSE(menu->button(QStringLiteral("ArtMenuLessonPlans"))->isEnabled());
    device->setMainMode(QStringLiteral("00"));

    // A broadcast closes it; another screen's wait survives the menu.
    int others = 0;
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++others; });
    MyApp::to().eventHandler.raise();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(others, 1);

    // An entry closes the menu before it acts, a cancelled export too.
    click(page->filesButton());
    ASSERT_TRUE(menu->isOpen());
    picker->answer.reset();
    click(menu->button(QStringLiteral("ArtMenuExport")));
    EXPECT_FALSE(menu->isOpen());
    // Import broadcasts as it starts; the other wait hears it.
    click(page->filesButton());
    ASSERT_TRUE(menu->isOpen());
    click(menu->button(QStringLiteral("ArtMenuImport")));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(others, 2);
    MyApp::to().eventHandler.raise();
    EXPECT_EQ(others, 3);
}

// The menu opens below the row of page actions: it covers none of them, and
// its pointer stays out of the Files icon.
TEST_F(ArtPage, FilesMenuOpensBelowThePageActions)
{
    ArtView *page = open();
    const QImage before = windowPicture(page);
    click(page->filesButton());
    settle();
    ASSERT_TRUE(page->filesMenu()->isOpen());
    const QImage open = windowPicture(page);
    for (const char *name : {"ArtHome", "ArtFiles", "ArtClear", "ArtUpload", "ArtDownload", "ArtUndo", "ArtRedo"}) {
        auto *button = page->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(differingPixels(before, open, placeInWindow(button), 8), 0) << name << " is covered";
    }
    EXPECT_GT(differingPixels(before, open, page->filesMenu()->popup()->panelRect().toRect(), 8), 0);
}

// The Files menu is as tall as its entries: no empty band above the first
// heading or below the last entry.
TEST_F(ArtPage, FilesMenuIsAsTallAsItsEntries)
{
    ArtView *page = open();
    click(page->filesButton());
    settle();
    ASSERT_TRUE(page->filesMenu()->isOpen());
    auto *content = page->window()->findChild<QWidget *>(QStringLiteral("ArtFilesMenu"));
    ASSERT_NE(content, nullptr);
    QRect entries;
    for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            entries |= placeInWindow(child);
    const QRect panel = page->filesMenu()->popup()->panelRect().toRect();
    ASSERT_TRUE(panel.contains(entries));
    EXPECT_LE(entries.top() - panel.top(), 12) << "empty band above the entries";
    EXPECT_LE(panel.bottom() - entries.bottom(), 12) << "empty band below the entries";
}

// A frame's menu opens over (or under) the frame, pointing at it, and leaves
// the frame, its neighbours and Play in sight, left to right and right to
// left, in a wide and a small window; its entries start at the language's
// start edge, icon first.
TEST_F(ArtPage, FrameMenuOpensBesideItsFrame)
{
    ArtView *page = open();
    ArtFrameStrip *strip = page->strip();
    click(strip->addButton());
    click(strip->addButton());
    settle();
    const struct {
        const char *language;
        QSize window;
        int frame;
    } cases[] = {{"en", {1400, 760}, 0}, {"en", {1400, 760}, 1}, {"he", {1400, 760}, 0}, {"he", {1400, 760}, 2},
                 {"en", {1100, 700}, 0}, {"he", {1100, 700}, 0},  {"ar", {1100, 700}, 2}};
    for (const auto &c : cases) {
        const std::string what =
            std::string(c.language) + " " + std::to_string(c.window.width()) + " frame " + std::to_string(c.frame);
        SCOPED_TRACE(what);
        landing->setLanguage(QString::fromLatin1(c.language));
        root->resize(c.window);
        settle();
        ArtFrameSlot *frame = strip->slotOf(c.frame);
        ASSERT_NE(frame, nullptr);
        click(frame);
        settle();
        const QImage before = windowPicture(page);
        click(frame, Qt::RightButton);
        settle();
        CustomPointedPopup2 *menu = strip->frameMenu();
        ASSERT_NE(menu, nullptr);
        const QImage open = windowPicture(page);
        expectBeside(what, menu->panelRect().toRect(), placeInWindow(frame), page->window()->size(),
                     menu->pointer());
        expectUncovered(what, before, open, {strip->slotOf(0), strip->slotOf(1), strip->slotOf(2), page->playButton()});
        for (const char *entry : {"ArtFrameMenuDuplicate", "ArtFrameMenuDelete"})
            expectStartsAtStartEdge(what + " " + entry, strip->menuButton(QLatin1String(entry)),
                                    Helpers::getTextDirection());
        menu->dismiss();
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
    settle();
}

// Behind the dialog of the device's animations is the page as it is, blurred
// and darkened: here the editor, back once the first reading was stopped, not
// the empty page that stood there while the dialog opened.
TEST_F(ArtPage, TheDownloadDialogShowsThePageBehindItAsItIs)
{
    ArtView *page = open();
    connectDevice(mapWith({{0, "01"}, {2, "01"}, {5, "01"}}));
    click(page->downloadButton());
    settle();
    DownloadArtModal *modal = page->downloadModal();
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(art->isDownloadMode());
    click(modal->box()->stopButton());
    settle();
    ASSERT_FALSE(art->isDownloadMode());
    const QImage withDialog = windowPicture(page);
    // The panel with its shadow.
    const QRect panel = placeInWindow(modal->panel()).adjusted(-40, -40, 40, 40);
    click(modal->closeButton());
    settle();
    ASSERT_EQ(page->downloadModal(), nullptr);
    const QImage behind = veiled(windowPicture(page), 110);
    // Blurred, the parts beside the panel keep their mean colour.
    for (const char *name : {"ArtLeftColumn", "ArtPaletteScroll"}) {
        auto *part = page->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        QRect r = placeInWindow(part).adjusted(8, 8, -8, -8);
        if (r.center().x() < panel.center().x())
            r.setRight(std::min(r.right(), panel.left()));
        else
            r.setLeft(std::max(r.left(), panel.right()));
        ASSERT_GT(r.width(), 50) << name;
        EXPECT_LT(meanDistance(meanColour(withDialog, r), meanColour(behind, r)), 3.0) << name;
    }
}

TEST_F(ArtPage, ChooseSoundStopsThePlaybackBeforeTheMelodyIsRead)
{
    ArtView *page = open();
    // A melody file at volume 0.9 in the animator data folder.
    composer->replaceState({{6, 4}, {10, 2}}, 0, composer->composerRate(), composer->musicRate(), 0.9);
    const QString file = temp.filePath("melody.json");
    ASSERT_TRUE(ComposerFiles::saveToPath(*composer, file));
    composer->replaceState({{6, 4}}, 0, composer->composerRate(), composer->musicRate(), 0.4);
    picker->answer = file;

    art->startTimer();
    settle();
    click(page->chooseSoundButton());
    settle();
    EXPECT_FALSE(art->timerInAction());
    ASSERT_FALSE(picker->asked.isEmpty());
    EXPECT_EQ(picker->asked.last()[0], "Open experiment data");
    EXPECT_TRUE(picker->asked.last()[1].contains("Animator"));
    EXPECT_EQ(composer->tonsList().size(), 2);
    // The volume of the file, not the one saved when playback started.
    EXPECT_DOUBLE_EQ(composer->volume(), 0.9);
    EXPECT_NEAR(page->volumeSlider()->sliderValue(), 0.9, 1e-9);
}

TEST_F(ArtPage, DeviceAnimationsDialog)
{
    ArtView *page = open();
    connectDevice(mapWith({{0, "01"}, {2, "01"}, {5, "01"}}));
    art->setIsDownloadMode(true);
    art->setCurrentDownloadIndex(QStringLiteral("02"));
    art->addDownloadFrameToList(frameWith({{0, 0, "#dd2121"}}));
    art->setIsShowDownloadArtModal(true);
    settle();
    DownloadArtModal *modal = page->downloadModal();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->panel()->size(), QSize(550, 630));
    DownloadArtBox *box = modal->box();
    // Reading the second of three thumbnails.
    EXPECT_TRUE(box->stopButton()->isVisible());
    EXPECT_TRUE(box->readingSpinner()->isVisible());
    EXPECT_EQ(box->progressLabel()->text(), "2 from 3");
    EXPECT_EQ(box->mainArea(), "reading");
    EXPECT_FALSE(box->clearAllButton()->isEnabled());
    EXPECT_EQ(box->clearAllButton()->width(), 17 * QStringLiteral("Clear all").size());
    // Stop: the row goes, the thumbnail read so far stays, Clear all waits for "48".
    click(box->stopButton());
    settle();
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_FALSE(box->stopButton()->isVisible());
    EXPECT_EQ(box->mainArea(), "grid");
    ASSERT_EQ(box->cells().size(), 1);
    // The dialog opened on its reading page; the tiles still take a third of
    // the grid's width (about 150 at 1400 x 760), not their 50 minimum.
    const int viewport = box->findChild<QScrollArea *>("DownloadArtGridArea")->viewport()->width();
    EXPECT_GT(box->cells()[0]->width(), 140);
    EXPECT_NEAR(box->cells()[0]->width(), (viewport - 4 * DownloadArtBox::kGridGap) / 3.0, 1.0);
    EXPECT_EQ(box->cells()[0]->height(), box->cells()[0]->width());
    EXPECT_FALSE(box->clearAllButton()->isEnabled());
    EXPECT_FALSE(box->downloadButton()->isEnabled());
    EXPECT_FALSE(box->deleteButton()->isEnabled());
    art->setNeedTerminateDownload(false);
    settle();
    // Selecting the thumbnail enables Download and Delete.
    click(box->cells()[0]);
    settle();
    EXPECT_EQ(box->state().selectedIndex(), 0);
    EXPECT_EQ(box->state().selectedSlot(), "00");
    EXPECT_TRUE(box->downloadButton()->isEnabled());
    EXPECT_TRUE(box->deleteButton()->isEnabled());
    EXPECT_TRUE(box->deleteButton()->styleSheet().contains("solid black"));
    // While the data-logging download runs, Delete's border is grey.
    dataLogging->setIsOnDownloading(true);
    settle();
    EXPECT_TRUE(box->deleteButton()->styleSheet().contains("solid grey"));
    dataLogging->setIsOnDownloading(false);
    EXPECT_NE(box->trailingCell(), nullptr);
    EXPECT_EQ(box->trailingCell()->size(), box->cells()[0]->size());
    // The single download shows its percentage; the main area is empty.
    art->setIsOnDownloadingSingle(true);
    art->setDownloadArtPercentage(40);
    settle();
    EXPECT_EQ(box->downloadButton()->text(), "40%");
    EXPECT_EQ(box->mainArea(), "reading");
    art->setIsOnDownloadingSingle(false);
    // Removing: a spinner in the main area.
    art->setIsOnRemoveDownload(true);
    settle();
    EXPECT_EQ(box->mainArea(), "removing");
    art->setIsOnRemoveDownload(false);
    // Close: the dialog goes.
    click(modal->closeButton());
    settle();
    EXPECT_EQ(page->downloadModal(), nullptr);
    EXPECT_FALSE(art->isShowDownloadArtModal());
}

TEST_F(ArtPage, ArabicKeepsThePageLeftToRight)
{
    ArtView *page = open();
    ASSERT_TRUE(landing->setLanguage(QStringLiteral("ar")));
    shell->router().setLocale(QStringLiteral("ar"));
    settle();
    ASSERT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->canvas()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->strip()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->frameRateText()->layoutDirection(), Qt::RightToLeft);
    EXPECT_LT(page->homeButton()->mapTo(page, QPoint()).x(), page->filesButton()->mapTo(page, QPoint()).x());
    EXPECT_LT(page->canvas()->mapTo(page, QPoint()).x(), page->palette()->mapTo(page, QPoint()).x());
    art->addDownloadFrameToList(frameWith({{0, 0, "#dd2121"}}));
    connectDevice(mapWith({{0, "01"}}));
    art->setIsShowDownloadArtModal(true);
    settle();
    ASSERT_NE(page->downloadModal(), nullptr);
    const QString clearAll = translate(QStringLiteral("Clear_all"));
    EXPECT_EQ(page->downloadModal()->box()->clearAllButton()->width(), 19 * clearAll.size());
    art->setIsShowDownloadArtModal(false);
    landing->setLanguage(QStringLiteral("en"));
}

// Under Hebrew the Files menu's lone entries start at its right edge, under
// the headings: icon first, then the text.
TEST_F(ArtPage, UnderHebrewTheFilesMenusEntriesStartAtTheRight)
{
    ArtView *page = open();
    landing->setLanguage("he");
    settle();
    click(page->filesButton());
    settle();
    ArtFilesMenu *menu = page->filesMenu();
    ASSERT_TRUE(menu->isOpen());
    for (const char *name : {"ArtMenuExport", "ArtMenuImport", "ArtMenuLessonPlans"}) {
        SCOPED_TRACE(name);
        QAbstractButton *entry = menu->button(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        const QImage image = entry->grab().toImage();
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isNull());
        EXPECT_LT(image.width() - 1 - ink.right(), ink.left());
        // The icon (24 wide) at the start edge, the text at its left.
        const QRect icon = inkBox(image, QRect(ink.right() - 23, 0, 24, image.height()));
        const QRect text = inkBox(image, QRect(0, 0, ink.right() - 30, image.height()));
        EXPECT_FALSE(icon.isNull());
        EXPECT_FALSE(text.isNull());
        EXPECT_GT(text.right(), image.width() / 2);
    }
    landing->setLanguage("en");
}

