// The animated tiles: playback by the animations setting and the platform's
// reduce-animations request, the still image, and the label overlay.

#include "ShellFixture.h"

#include "shell/Router.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/PlatformMotion.h"

#include <QPaintEvent>
#include <QTest>

#include "support/Pictures.h"
#include "support/QtPrinters.h"

namespace brenlow::test {
namespace {

// Tiles built here stand alone, outside the shell's window; a test that wants the home page's own
// tiles calls startShell() instead.
class TileTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Made before any tile, so a test can set the request either ahead of building its tile or
        // while the tile is showing.
        motion = &Registry::create<PlatformMotion>();
    }
    // Builds a tile that does nothing when clicked. With no path given, the label names the file:
    // "SCIENCE" loads assets/lottie/SCIENCE.json. The reference stays good when later tiles are
    // added, because the vector moves only the pointers.
    LottieButton &tile(const QString &label, const QString &path = {})
    {
        tiles.push_back(std::make_unique<LottieButton>(
            path.isEmpty() ? QStringLiteral("assets/lottie/%1.json").arg(label) : path, label, QSizeF(300, 400),
            [] {}));
        tiles.back()->resize(300, 400);
        // A hidden tile does not animate, so it must be shown before a test asks about playback.
        tiles.back()->show();
        return *tiles.back();
    }
    void TearDown() override
    {
        // The tiles go first, while what the base fixture set up is still there for their
        // destructors.
        tiles.clear();
        ShellFixture::TearDown();
    }
    PlatformMotion *motion = nullptr;
    std::vector<std::unique_ptr<LottieButton>> tiles;
};

TEST_F(TileTest, LoopsWhileAnimationsAreOnAndStopsOnTheFirstFrameOtherwise)
{
    LottieButton &science = tile("SCIENCE");
    ASSERT_TRUE(science.isLoaded());
    EXPECT_TRUE(science.isAnimating());
    EXPECT_EQ(science.visual(), LottieButton::Visual::Animation);
    // It loops: as many steps as the file has frames come back to the first.
    int steps = 0;
    // The step comes before the check because the tile starts on frame 0, where a plain while loop
    // would end at once. The cap ends the loop if frame 0 never comes back.
    do {
        science.advance();
        ++steps;
    } while (science.currentFrame() != 0 && steps < 100000);
    // A tile stuck on frame 0 would leave the loop after one step, so a count of 1 means nothing
    // moved.
    EXPECT_GT(steps, 1);
    EXPECT_EQ(science.currentFrame(), 0);

    // Moves off the first frame, so that finding frame 0 after the switch-off shows a rewind and
    // not merely a stop.
    science.advance();
    landing->setLottieAnimationsEnabled(false);
    EXPECT_FALSE(science.isAnimating());
    EXPECT_EQ(science.currentFrame(), 0);
    // Turning the setting off keeps the animation's picture; the still image is for the
    // reduce-animations request.
    EXPECT_EQ(science.visual(), LottieButton::Visual::Animation);
    landing->setLottieAnimationsEnabled(true);
    EXPECT_TRUE(science.isAnimating());
}

TEST_F(TileTest, ReducedMotionShowsTheStillImageOrTheStoppedAnimation)
{
    motion->setReduceAnimations(true);
    LottieButton &science = tile("SCIENCE");
    LottieButton &composer = tile("COMPOSER");
    EXPECT_EQ(science.visual(), LottieButton::Visual::Fallback);
    EXPECT_FALSE(science.isAnimating());
    EXPECT_EQ(composer.visual(), LottieButton::Visual::Animation) << "no still image of its own";
    EXPECT_FALSE(composer.isAnimating());
    EXPECT_EQ(composer.currentFrame(), 0);
    // Lifting the request restarts a tile that already exists, without building it again.
    motion->setReduceAnimations(false);
    EXPECT_TRUE(composer.isAnimating());
}

// On the home page, outside their rounded boxes the tiles show the page's
// colour up to their very corners, animated or still.
TEST_F(TileTest, TheCornersOutsideTheRoundedBoxAreThePagesColour)
{
    startShell();
    auto *page = qobject_cast<LandingView *>(home);
    ASSERT_TRUE(page);
    for (const bool still : {false, true}) {
        motion->setReduceAnimations(still);
        // Lets the tiles repaint after the change before the picture is taken.
        QCoreApplication::processEvents();
        const QImage picture = windowPicture(root.get());
        for (auto *t : page->tiles()) {
            ASSERT_EQ(t->visual(), still ? LottieButton::Visual::Fallback : LottieButton::Visual::Animation);
            // QRect's right and bottom are inclusive, so each probe lies one pixel in from the
            // corner pixel: a box at x 100, 300 wide, has its right at 399 and is read at 101 and
            // 398.
            const QRect box(t->mapTo(root.get(), QPoint()), t->size());
            for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                        box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
                EXPECT_EQ(picture.pixelColor(corner).name().toStdString(), "#fff9f3")
                    << (still ? "still" : "animated") << " at " << corner.x() << "," << corner.y();
        }
    }
}

// Every area painted in the window, in window coordinates.
class PaintedArea : public QObject {
public:
    // A filter on the application sees the events of every widget, including children of the
    // window.
    explicit PaintedArea(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A paint event's region is in its widget's own coordinates, hence the shift. Areas add up
        // and are not cleared, so the object must be created only when recording should begin.
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window)
            region += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint()));
        // Returning false passes the event on, so the widget still paints.
        return false;
    }
    QRegion region;

private:
    QWidget *m_window;
};

TEST_F(TileTest, AFrameRepaintsOnlyItsTileAndNothingRunsOffScreen)
{
    startShell();
    auto *page = qobject_cast<LandingView *>(home);
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    const auto &tiles = page->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    for (auto *t : tiles)
        EXPECT_TRUE(t->isAnimating());
    // Flushes paints still pending from showing the window, which would otherwise be recorded as
    // part of the frame.
    QCoreApplication::processEvents();

    // A frame repaints the tiles' boxes and nothing around them.
    PaintedArea painted(root.get());
    tiles[1]->advance();
    QCoreApplication::processEvents();
    // All three boxes are allowed, since the other tiles are animating too and may repaint
    // meanwhile.
    QRegion tileAreas;
    for (auto *t : tiles)
        tileAreas += QRect(t->mapTo(root.get(), QPoint()), t->size());
    // Without this, a frame that painted nothing would pass the check below.
    EXPECT_TRUE(painted.region.intersects(tileAreas));
    const QRect outside = painted.region.subtracted(tileAreas).boundingRect();
    EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " " << outside.width() << "x"
                                   << outside.height();

    // Covered by a page, the tiles stand still, and go on when it leaves.
    shell->router().push(QStringLiteral("/Sensing"));
    // No events are processed between the page change and this check, so the tiles must have
    // stopped by the time push() returns.
    for (auto *t : tiles)
        EXPECT_FALSE(t->isAnimating());
    shell->router().pop();
    for (auto *t : tiles)
        EXPECT_TRUE(t->isAnimating());
    // Likewise while the window is minimised or hidden.
    root->showMinimized();
    for (auto *t : tiles)
        EXPECT_FALSE(t->isAnimating());
    root->showNormal();
    for (auto *t : tiles)
        EXPECT_TRUE(t->isAnimating());
    root->hide();
    for (auto *t : tiles)
        EXPECT_FALSE(t->isAnimating());
    root->show();
    EXPECT_TRUE(tiles[0]->isAnimating());
}

TEST_F(TileTest, FramesKeptAfterTheFirstLoopShowWhatDrawingThemShowed)
{
    // Choosing a language turns the label overlay on, so the kept frames are compared with the
    // label in them.
    landing->setLanguage("de"); // with its label
    LottieButton &science = tile("SCIENCE");
    ASSERT_TRUE(science.isLoaded());
    // The file has 90 frames: the first loop draws them, the second writes them back.
    constexpr int kFrames = 90;
    std::vector<QImage> drawn;
    // Each picture is taken before the step, so pass 0 stores frame 0, pass 90 is compared with
    // drawn[0] and pass 179 with drawn[89].
    for (int i = 0; i < 2 * kFrames; ++i) {
        const QImage picture = science.grab().toImage();
        if (i < kFrames)
            drawn.push_back(picture);
        else
            ASSERT_EQ(picture, drawn[std::size_t(i % kFrames)]) << "frame " << i % kFrames;
        science.advance();
    }
}

TEST_F(TileTest, AMissingFileShowsTheStillImageOrNothing)
{
    // Only the path is wrong here: ART still has a still image to show, while COMPOSER below has
    // none and stays empty.
    LottieButton &art = tile("ART", "assets/lottie/missing/ART.json");
    EXPECT_FALSE(art.isLoaded());
    EXPECT_EQ(art.visual(), LottieButton::Visual::Fallback);
    LottieButton &composer = tile("COMPOSER", "assets/lottie/missing/COMPOSER.json");
    EXPECT_EQ(composer.visual(), LottieButton::Visual::Empty);
    EXPECT_FALSE(composer.isAnimating());
    composer.grab(); // paints without a file
}

TEST_F(TileTest, LabelOverlayOnlyOnceTheSettingsFileGaveALanguage)
{
    LottieButton &science = tile("SCIENCE");
    // The starting value is the word "English", not a code. Setting "en" brings the label up
    // though the language is the same, so the overlay hangs on a code having been set.
    ASSERT_EQ(landing->language(), "English");
    EXPECT_FALSE(science.labelShown());
    landing->setLanguage("en");
    EXPECT_TRUE(science.labelShown());
}

} // namespace
} // namespace brenlow::test
