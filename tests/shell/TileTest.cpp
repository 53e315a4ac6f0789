// The animated tiles: playback by the animations setting and the platform's
// reduce-animations request, the still image, and the label overlay.

#include "ShellFixture.h"

#include "shell/widgets/LottieButton.h"
#include "shell/widgets/PlatformMotion.h"

#include "support/QtPrinters.h"

namespace brenlow::test {
namespace {

class TileTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        motion = &Registry::create<PlatformMotion>();
    }
    LottieButton &tile(const QString &label, const QString &path = {})
    {
        tiles.push_back(std::make_unique<LottieButton>(
            path.isEmpty() ? QStringLiteral("assets/lottie/%1.json").arg(label) : path, label, QSizeF(300, 400),
            [] {}));
        tiles.back()->resize(300, 400);
        tiles.back()->show();
        return *tiles.back();
    }
    void TearDown() override
    {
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
    do {
        science.advance();
        ++steps;
    } while (science.currentFrame() != 0 && steps < 100000);
    EXPECT_GT(steps, 1);
    EXPECT_EQ(science.currentFrame(), 0);

    science.advance();
    landing->setLottieAnimationsEnabled(false);
    EXPECT_FALSE(science.isAnimating());
    EXPECT_EQ(science.currentFrame(), 0);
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
    motion->setReduceAnimations(false);
    EXPECT_TRUE(composer.isAnimating());
}

TEST_F(TileTest, AMissingFileShowsTheStillImageOrNothing)
{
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
    ASSERT_EQ(landing->language(), "English");
    EXPECT_FALSE(science.labelShown());
    landing->setLanguage("en");
    EXPECT_TRUE(science.labelShown());
}

} // namespace
} // namespace brenlow::test
