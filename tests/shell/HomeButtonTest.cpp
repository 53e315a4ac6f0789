// The Home button of the Control, Coding, Art and Composer pages, reached from
// the landing page by its tiles: a light house on the dark purple button.

#include "ShellFixture.h"

#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "support/UserInput.h"

#include <QImage>
#include <QLineF>

namespace brenlow::test {
namespace {

class HomeButtonTest : public ShellFixture {
protected:
    void TearDown() override
    {
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler->advance(0);
            QCoreApplication::processEvents();
        }
    }

    // A click on the tile of this label on the page shown now.
    bool clickTile(const QString &label)
    {
        LottieButton *tile = tileLabelled(shell->router(), label);
        if (!tile)
            return false;
        click(tile);
        settle();
        return true;
    }
};

TEST_F(HomeButtonTest, TheModePagesDrawTheirHomeIconWhite)
{
    struct Case {
        const char *section, *mode, *route, *home;
    };
    const Case cases[] = {
        {"ENGINEERING", "CONTROL", "/Control", "ControlHome"},
        {"ENGINEERING", "CODING", "/CodingView", "CodingHome"},
        {"ART", "ANIMATOR", "/Art", "ArtHome"},
        {"ART", "COMPOSER", "/ComposerView", "ComposerHome"},
    };
    startShell();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        while (shell->router().depth() > 1)
            shell->router().pop();
        settle();
        ASSERT_TRUE(clickTile(QString::fromLatin1(c.section)));
        ASSERT_TRUE(clickTile(QString::fromLatin1(c.mode)));
        ASSERT_EQ(shell->router().currentRoute(), QLatin1String(c.route));
        QWidget *home = visibleNamed(root.get(), QString::fromLatin1(c.home)).value(0);
        ASSERT_NE(home, nullptr);

        // Inside the button every pixel is its purple or the icon's white,
        // mixed at the icon's edges: nothing darker than the purple.
        const QImage image = home->grab().toImage();
        const QColor purple(QStringLiteral("#565380"));
        const QPointF centre = QRectF(image.rect()).center();
        const double radius = image.width() / 2.0 - 3;
        int white = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > radius)
                    continue;
                const QColor pixel = image.pixelColor(x, y);
                if (qGray(pixel.rgb()) > 235)
                    ++white;
                if (qGray(pixel.rgb()) < qGray(purple.rgb()) - 12)
                    ++dark;
            }
        EXPECT_GT(white, 40);
        EXPECT_EQ(dark, 0);

        // Home leaves the page.
        click(home);
        settle();
        EXPECT_NE(shell->router().currentRoute(), QLatin1String(c.route));
    }
}

} // namespace
} // namespace brenlow::test
