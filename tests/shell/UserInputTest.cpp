// The real-input test support: events reach whatever is on top at the point,
// and what a child ignores climbs to its parents.

#include "ShellFixture.h"

#include "support/UserInput.h"

#include <gtest/gtest-spi.h>

#include <QPushButton>
#include <QWheelEvent>

namespace brenlow::test {
namespace {

class WheelCounter : public QWidget {
public:
    using QWidget::QWidget;
    int wheels = 0;
    int presses = 0;

protected:
    void wheelEvent(QWheelEvent *e) override { wheels += e->angleDelta().y(); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(UserInput, ClicksReachWhatIsOnTopAndIgnoredEventsClimb)
{
    uiApp();
    WheelCounter window;
    window.resize(300, 200);
    auto *button = new QPushButton("Go", &window);
    button->setGeometry(10, 10, 100, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *plain = new QWidget(&window); // takes nothing: presses and wheels climb to the window
    plain->setGeometry(150, 10, 100, 100);
    window.show();

    EXPECT_TRUE(assertHitOwner(button));
    click(button);
    EXPECT_EQ(clicks, 1);

    click(plain);
    EXPECT_EQ(window.presses, 1);
    wheel(plain, centreOf(plain), 120);
    EXPECT_EQ(window.wheels, 120);

    // A cover over the button takes the click: the button sees nothing.
    auto *cover = new WheelCounter(&window);
    cover->setGeometry(0, 0, 120, 60);
    cover->show();
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_FALSE(assertHitOwner(button));
    }
    EXPECT_EQ(failures.size(), 1);
    click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cover->presses, 1);
}

} // namespace
} // namespace brenlow::test
