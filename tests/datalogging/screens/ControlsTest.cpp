// The drop-down and the stepper of the data-logging dialogs.

#include "ScreensFixture.h"

#include "datalogging/screens/CustomDirectionalButtons.h"
#include "datalogging/screens/Dropdown.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace brenlow::test {
namespace {

using Stepper = CustomDirectionalButtons;
using Direction = CustomDirectionalButtons::CountDirection;

// Each case builds a fresh stepper bounded to 3..11, presses it through count(), and compares both
// the reported values and the label.
TEST(StepperTest, PressesStayWithinTheBoundsAndAlwaysReport)
{
    uiApp();
    struct Case {
        double initial, step;
        std::vector<Direction> presses;
        std::vector<double> reported;
        QString shown;
    };
    // A press that would cross a bound leaves the value where it is instead of clamping to the
    // bound, yet still reports it: from 4 in steps of 2, the fourth Up would give 12, so 10 is
    // reported again and 11 is never reached.
    const std::vector<Case> cases = {
        {11, 2, {Direction::Up}, {11}, "11"},
        {3, 2, {Direction::Down, Direction::Up}, {3, 5}, "5"},
        {4, 2, {Direction::Up, Direction::Up, Direction::Up, Direction::Up}, {6, 8, 10, 10}, "10"},
        {4, 2, {Direction::Down}, {4}, "4"},
        {2.5, 2, {Direction::Up}, {4.5}, "4.5"},
        {3, 0.5, {Direction::Up}, {3.5}, "3.5"},
    };
    for (const auto &c : cases) {
        std::vector<double> reported;
        // The expected lists hold one entry per press, so a report of the initial value during
        // construction would fail every case.
        Stepper stepper(3, 11, c.step, c.initial, [&](double v) { reported.push_back(v); });
        for (Direction d : c.presses)
            stepper.count(d);
        EXPECT_EQ(reported, c.reported) << c.initial;
        EXPECT_EQ(stepper.valueLabel()->text(), c.shown) << c.initial;
    }
    // The arrows are the presses.
    std::vector<double> reported;
    // Starting on the lower bound makes the second Down a blocked press, hence the repeated 3.
    Stepper stepper(3, 11, 2, 3, [&](double v) { reported.push_back(v); });
    EXPECT_EQ(stepper.valueLabel()->text(), "3");
    stepper.show();
    click(stepper.upButton());
    click(stepper.downButton());
    click(stepper.downButton());
    EXPECT_EQ(reported, (std::vector<double>{5, 3, 3}));
}

// Records the key presses that reach it.
class KeyProbe : public QWidget {
public:
    int escapes = 0;

protected:
    // The base handler is not called, so the event stays accepted and goes no further up.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

TEST(DropdownTest, EscapeClosesTheOpenMenuAndIsPassedOnOtherwise)
{
    uiApp();
    KeyProbe window;
    window.resize(600, 600);
    QStringList chosen;
    auto *dropdown = new Dropdown({"1 s", "10 s", "1 min"}, "Rate", std::nullopt,
                                  [&](const QString &text) { chosen.append(text); }, &window);
    window.show();
    EXPECT_EQ(dropdown->width(), 230);
    EXPECT_EQ(dropdown->currentIndex(), -1);
    EXPECT_EQ(dropdown->placeholderText(), "Rate");

    // The key goes to the window, not the dropdown, so an open menu has to intercept it before
    // KeyProbe counts it.
    auto pressEscape = [&] { pressKey(&window, Qt::Key_Escape); };
    // Repeated rounds would expose a handler left behind by an earlier opening, as the count would
    // then exceed 1.
    for (int round = 0; round < 3; ++round) {
        click(dropdown);
        ASSERT_TRUE(dropdown->isMenuOpen());
        EXPECT_EQ(Dropdown::escapeHandlerCount(), 1);
        const QWidget *menu = dropdown->view()->window();
        // Both sides are in global coordinates: the menu may not cover the field.
        EXPECT_GE(menu->y(), dropdown->mapToGlobal(QPoint(0, dropdown->height())).y());
        EXPECT_LE(menu->height(), 400);
        pressEscape();
        EXPECT_FALSE(dropdown->isMenuOpen());
        EXPECT_EQ(window.escapes, 0);
        EXPECT_EQ(Dropdown::escapeHandlerCount(), 0);
    }
    pressEscape();
    EXPECT_EQ(window.escapes, 1);

    // A choice is reported; the field shows it.
    ASSERT_TRUE(chooseItem(dropdown, "10 s"));
    EXPECT_FALSE(dropdown->isMenuOpen());
    EXPECT_EQ(chosen, QStringList{"10 s"});
    EXPECT_EQ(dropdown->currentText(), "10 s");

    // Going away while open leaves no handler.
    click(dropdown);
    ASSERT_TRUE(dropdown->isMenuOpen());
    // Deleting the child also detaches it from the window, which therefore won't delete it again.
    delete dropdown;
    EXPECT_EQ(Dropdown::escapeHandlerCount(), 0);

    // Declared after its parent, this stack object is destroyed first; the reverse order would
    // make the window delete it.
    Dropdown selected({"10", "100"}, "Samples", QStringLiteral("100"), {}, &window);
    EXPECT_EQ(selected.currentText(), "100");
}

} // namespace
} // namespace brenlow::test
