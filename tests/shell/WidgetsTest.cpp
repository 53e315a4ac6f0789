/*
 * Checks the shell's buttons, accessible wrappers, pointed popup and dropdowns through their
 * accessors, simulated input and the Qt accessibility interface. Tests that build widgets call
 * uiApp() first; the PopupPlacement tests work on plain rectangles and need no window. Callbacks
 * feed local counters and lists, so the expected totals show how often, and with what argument, a
 * callback ran. Tests that need a window around the popup share a fixture that builds a fresh one
 * with an anchor in it. Geometry is expected as literal numbers, so a changed gap, edge margin or
 * column width has to be carried over here.
 */
#include "ShellFixture.h"

#include "shell/widgets/A11y.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace brenlow::test {
namespace {

// A trimmed tooltip wins over the image's file name, which loses its folder and extension; text
// and glyph names serve when they are the only source, and "Button" is the last resort. Blank
// strings count as absent: a tooltip of spaces over v.svg still gives "v", and a path of spaces
// gives "Button". The tooltip shown must equal the resolved name, not the raw option.
TEST(IconButtonWidget, AccessibleNameFollowsTheChainDownToButton)
{
    uiApp();
    using O = IconButtonOptions;
    const struct {
        O options;
        const char *name;
    } cases[] = {
        {{.imgPath = "assets/svg/General/v.svg"}, "v"},
        {{.imgPath = "assets/svg/General/v.svg", .tooltip = "   "}, "v"},
        {{.imgPath = "assets/svg/General/v.svg", .tooltip = "  Save "}, "Save"},
        {{.txt = " OK "}, "OK"},
        {{.icon = Glyph::Close}, "Close"},
        {{.imgPath = "  "}, "Button"},
        {{}, "Button"},
    };
    for (const auto &c : cases) {
        IconButtonWidget button(Qt::red, Qt::black, [] {}, 50, c.options);
        EXPECT_EQ(button.accessibleName(), c.name);
        EXPECT_EQ(button.toolTip(), c.name);
    }
}

TEST(IconButtonWidget, ShapeAndDisabledLook)
{
    uiApp();
    // Text turns the button into a rounded rectangle, with radius 20 at size 50; a glyph alone
    // does not.
    IconButtonWidget text(Qt::red, Qt::black, [] {}, 50, {.txt = "OK"});
    EXPECT_TRUE(text.isRoundedRectangle());
    EXPECT_EQ(text.cornerRadius(), 20);
    IconButtonWidget round(Qt::red, Qt::black, [] {}, 50, {.icon = Glyph::Play});
    EXPECT_FALSE(round.isRoundedRectangle());
    // The null callback is what disables the button. Its grey fill replaces whatever colour was
    // passed in, so the loop expects one result for an opaque, a custom and a transparent colour.
    for (QColor colour : {QColor(Qt::red), QColor("#123456"), QColor(Qt::transparent)}) {
        IconButtonWidget disabled(colour, Qt::black, nullptr, 50, {.icon = Glyph::Stop});
        EXPECT_FALSE(disabled.isEnabled());
        EXPECT_EQ(disabled.fillColor(), QColor("#BDBDBD"));
        EXPECT_DOUBLE_EQ(disabled.drawOpacity(), 0.6);
    }
    int pressed = 0;
    IconButtonWidget enabled(Qt::red, Qt::black, [&] { ++pressed; }, 50, {.icon = Glyph::Stop});
    enabled.show();
    click(&enabled);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(enabled.fillColor(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(enabled.drawOpacity(), 1.0);
}

QStringList actions(QWidget *w)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w);
    return node && node->actionInterface() ? node->actionInterface()->actionNames() : QStringList{"<none>"};
}

TEST(A11yWrappers, InkWellWithOnlyTapDownIsActivatedAtTheOrigin)
{
    uiApp();
    QList<QPoint> downs;
    // The tap callback is null and only tap-down is given, which is enough to enable the well. An
    // accessibility press has no pointer position, so the tap-down callback receives (0, 0).
    A11yInkWell well("Tile", new QLabel("x"), nullptr, [&](QPoint p) { downs.append(p); });
    EXPECT_TRUE(well.isA11yEnabled());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&well);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), "Tile");
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(downs, QList<QPoint>{QPoint(0, 0)});

    // Without a callback the button keeps its accessibility node, but the node reports itself
    // disabled and lists no actions.
    A11yTextButton none("Save", nullptr, "Save");
    EXPECT_FALSE(none.isA11yEnabled());
    EXPECT_TRUE(actions(&none).isEmpty());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&none)->state().disabled);
    EXPECT_FALSE(LiveTextModeScope::of(&none));
}

// Every wrapper runs its action exactly once per click through the window, per
// key press on it and per accessibility press; a well around a button (the
// gauge settings' close) runs one action, the button's, per click.
TEST(A11yWrappers, EachWrapperActsOncePerClickKeyAndAccessibilityPress)
{
    uiApp();
    QWidget window;
    window.resize(600, 120);
    auto *row = new QHBoxLayout(&window);
    int tile = 0, downs = 0, closed = 0, saved = 0, raised = 0, cancelled = 0;
    auto *well = new A11yInkWell("Tile", new QLabel("Tile"), [&] { ++tile; }, [&](QPoint) { ++downs; });
    // The same closure goes to the inner button and to the well around it. If both handled one
    // click, closed would rise by 2, so the expected 1 proves that a single one of them acts.
    auto closeIt = [&] { ++closed; };
    auto *closeWell = new A11yInkWell("cancel", new IconButtonWidget(Qt::white, Qt::black, closeIt, 40, {.txt = "x"}),
                                      closeIt);
    auto *text = new A11yTextButton("Save", [&] { ++saved; }, "Save");
    auto *elevated = new A11yElevatedButton("Raise", [&] { ++raised; }, "Raise");
    auto *close = new A11yModalCloseButton([&] { ++cancelled; });
    // The casts give the braced list one element type, without which the loop cannot deduce it.
    // Adding a wrapper to the row makes the window its parent, so the window deletes it at the end
    // of the test.
    for (QWidget *w : {static_cast<QWidget *>(well), static_cast<QWidget *>(closeWell), static_cast<QWidget *>(text),
                       static_cast<QWidget *>(elevated), static_cast<QWidget *>(close)})
        row->addWidget(w);
    // The click and key checks depend on this order: the layout must have placed the wrappers
    // before a point can hit them, and keyboard focus needs a shown, active window.
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    const auto counts = [&] { return QList<int>{tile, downs, closed, saved, raised, cancelled}; };

    for (QWidget *w : {static_cast<QWidget *>(well), static_cast<QWidget *>(closeWell), static_cast<QWidget *>(text),
                       static_cast<QWidget *>(elevated), static_cast<QWidget *>(close)}) {
        assertHitOwner(w);
        click(w);
    }
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 1, 1, 1}));

    // A well takes the keyboard itself; around a button, the button does.
    well->setFocus();
    // Two keys on the well take tile from 1 to 3, and one key each takes closed and saved from 1
    // to 2. The last two wrappers get no key and stay at 1. downs also stays at 1, because a key
    // runs the tap callback and has no tap-down of its own here.
    pressKey(well, Qt::Key_Space);
    pressKey(well, Qt::Key_Return);
    closeWell->child()->setFocus();
    pressKey(closeWell, Qt::Key_Space);
    text->button()->setFocus();
    pressKey(text, Qt::Key_Space);
    EXPECT_EQ(counts(), (QList<int>{3, 1, 2, 2, 1, 1}));

    for (QWidget *w : {static_cast<QWidget *>(well), static_cast<QWidget *>(closeWell), static_cast<QWidget *>(text),
                       static_cast<QWidget *>(elevated), static_cast<QWidget *>(close)})
        QAccessible::queryAccessibleInterface(w)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One press per wrapper adds 1 to tile, closed, saved, raised and cancelled. downs keeps the 1
    // from the mouse click: with a tap callback present the press goes there, unlike the well
    // above that has tap-down alone.
    EXPECT_EQ(counts(), (QList<int>{4, 1, 3, 3, 2, 2}));
}

// Gives each test a shown 1000 by 600 window with a 40 by 40 anchor near the top centre. The
// window owns the anchor, so the raw pointer is valid as long as owned is. A popup declared in a
// test body is destroyed before the fixture's window.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uiApp();
        owned = std::make_unique<QWidget>();
        owned->resize(1000, 600);
        anchor = new QWidget(owned.get());
        anchor->setGeometry(480, 100, 40, 40);
        owned->show();
    }
    std::unique_ptr<QWidget> owned;
    QWidget *anchor = nullptr;
};

TEST_F(PopupTest, ColumnsAndPlacement)
{
    EXPECT_EQ(CustomPointedPopup2::columnCount(7), 4);
    EXPECT_EQ(CustomPointedPopup2::columnCount(3), 3);
    CustomPointedPopup2 popup(Qt::white, QPointF(), 7, 100, 12, 4);
    // Seven items fill four columns of 72, and the fifth argument, 12, is added once: 288 + 12 =
    // 300. That is also the popup width the helper below passes on.
    EXPECT_EQ(popup.popupWidth(), 4 * 72 + 12);
    EXPECT_EQ(popup.borderRadius(), 10);
    // Fixes the window width at 1000 and the popup width at 300. For the first anchor, x is 480 +
    // 20 - 150 = 350 and y is 100 + 40 + 10 = 150. For the anchor at 960 the centred x of 830
    // would end at 1130, so it is pulled back to 1000 - 300 - 10 = 690.
    const auto at = [](QRectF anchor, QPointF offset, Qt::LayoutDirection d) {
        return CustomPointedPopup2::calculateOffset(anchor, 1000, 300, offset, d);
    };
    // Centred under the anchor, 10 below it.
    EXPECT_EQ(at({480, 100, 40, 40}, {}, Qt::LeftToRight), QPointF(350, 150));
    // Left edge: x = 10.
    EXPECT_EQ(at({0, 100, 40, 40}, {}, Qt::LeftToRight), QPointF(10, 150));
    // Right edge: ends 10 before it.
    EXPECT_EQ(at({960, 100, 40, 40}, {}, Qt::LeftToRight), QPointF(690, 150));
    // ... unless that puts it at or left of 10.
    EXPECT_EQ(CustomPointedPopup2::calculateOffset({300, 0, 40, 40}, 600, 590, {}, Qt::LeftToRight).x(), 25);
    // The boundary case: the centred x is 420 - 290 = 130, which overruns the window, and pulling
    // back gives 600 - 580 - 10 = 10. As 10 is not greater than the left margin, the centred x
    // stays. In the case before, pulling back would give 0, so 320 - 295 = 25 stays.
    EXPECT_EQ(CustomPointedPopup2::calculateOffset({400, 0, 40, 40}, 600, 580, {}, Qt::LeftToRight).x(), 130);
    // Right to left reverses only the offset's dx.
    EXPECT_EQ(at({480, 100, 40, 40}, {20, 5}, Qt::LeftToRight), QPointF(370, 155));
    EXPECT_EQ(at({480, 100, 40, 40}, {20, 5}, Qt::RightToLeft), QPointF(330, 155));
}

// A panel beside its anchor stays inside the window and off the anchor: under
// it, over it where only that has room, at its end side (mirrored right to
// left) where neither has, at the other side where the end side is short, and
// where no side has room, on the roomier of under and over, inside the window.
TEST(PopupPlacement, BesideTheAnchorInsideTheWindow)
{
    using Side = CustomPointedPopup2::Side;
    const QSizeF window(1000, 600);
    // The anchors are chosen by the room they leave. At y 280 there are 280 above and below, too
    // little for a height of 400, so the sides decide: an anchor ending at x 740 leaves 260 on the
    // right, short of 300, and the panel goes left. In the last row neither side has 800, and 300
    // above beats 260 below.
    const struct {
        const char *label;
        QRectF anchor;
        QSizeF size;
        Qt::LayoutDirection direction;
        Side side;
        bool clearOfAnchor;
    } cases[] = {
        {"room under", {480, 50, 40, 40}, {300, 400}, Qt::LeftToRight, Side::Below, true},
        {"room over", {480, 500, 40, 40}, {300, 400}, Qt::LeftToRight, Side::Above, true},
        {"end side", {300, 280, 40, 40}, {300, 400}, Qt::LeftToRight, Side::Right, true},
        {"end side right to left", {660, 280, 40, 40}, {300, 400}, Qt::RightToLeft, Side::Left, true},
        {"short end side", {700, 280, 40, 40}, {300, 400}, Qt::LeftToRight, Side::Left, true},
        {"short end side right to left", {200, 280, 40, 40}, {300, 400}, Qt::RightToLeft, Side::Right, true},
        {"no room anywhere", {480, 300, 40, 40}, {800, 400}, Qt::LeftToRight, Side::Above, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QSizeF size = c.size;
        const auto place = CustomPointedPopup2::placeBeside(c.anchor, size, window, 0, 10, c.direction);
        EXPECT_EQ(place.side, c.side);
        EXPECT_EQ(place.panel.size(), size);
        EXPECT_TRUE(QRectF(QPointF(0, 0), window).contains(place.panel)) << "the panel leaves the window";
        if (c.clearOfAnchor) {
            EXPECT_FALSE(place.panel.intersects(c.anchor)) << "the panel covers its anchor";
            // The first two points of the pointer lie on the panel and the last one on the anchor.
            // Both rectangles are grown by half a pixel, so a point on an edge still counts as
            // inside despite rounding.
            const QPolygonF pointer = CustomPointedPopup2::pointerBeside(place.panel, c.anchor, place.side);
            EXPECT_TRUE(place.panel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pointer[0]));
            EXPECT_TRUE(place.panel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pointer[1]));
            EXPECT_TRUE(c.anchor.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pointer.last()))
                << "the pointer does not reach its anchor";
        }
    }
}

// A control to keep in sight that the first place would cover moves the panel:
// leant the other way under the anchor, then on another side with room; where
// no place leaves it in sight, the first place holds.
TEST(PopupPlacement, LeavesTheControlsToKeepInSight)
{
    using Side = CustomPointedPopup2::Side;
    const QSizeF window(1000, 600), size(300, 200);
    const QRectF anchor(480, 100, 40, 40);
    const struct {
        const char *label;
        QRectF keep;
        Side side;
        bool clear;
    } cases[] = {
        {"under it, leant left", {540, 160, 60, 60}, Side::Below, true},
        {"under it, leant right", {400, 160, 60, 60}, Side::Below, true},
        {"nothing under it clear: at its end side", {200, 240, 600, 20}, Side::Right, true},
        {"nowhere clear", {0, 0, 1000, 600}, Side::Below, false},
    };
    // Centred under the anchor, the panel spans x 350 to 650 and would cover both small controls.
    // It can lean past them, ending before 540 or starting after 460, and still be under the
    // anchor. The strip from x 200 to 800 leaves no such lean, and the 100 above the anchor cannot
    // take a height of 200, so the right side is next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto place = CustomPointedPopup2::placeBeside(anchor, size, window, 0, 10, Qt::LeftToRight, {c.keep});
        EXPECT_EQ(place.side, c.side);
        EXPECT_EQ(place.panel.intersects(c.keep), !c.clear);
        EXPECT_FALSE(place.panel.intersects(anchor));
    }
}

TEST_F(PopupTest, ClicksOutsideDismissAndDismissWhileHiddenCallsNothing)
{
    int dismissed = 0;
    int clicked = 0;
    CustomPointedPopup2 popup(Qt::white, QPointF(), 3, 80, 0, 4,
                              {.onClickWidget = [&](QWidget *) { ++clicked; }, .onDismiss = [&] { ++dismissed; }});
    // Dismissing a popup that was never shown must not reach onDismiss, or the totals below would
    // start one too high.
    popup.dismiss();
    EXPECT_EQ(dismissed, 0);
    int pageClicks = 0;
    struct Counting : QWidget {
        int *count;
        explicit Counting(QWidget *p, int *c) : QWidget(p), count(c) {}
        void mousePressEvent(QMouseEvent *) override { ++*count; }
    };
    auto *page = new Counting(owned.get(), &pageClicks);
    page->setGeometry(0, 300, 1000, 300);
    // A child added to a window that is already visible stays hidden until it is shown. Hidden, it
    // could not receive a click, and the pageClicks check would prove nothing.
    page->show();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        popup.show(new QLabel("item"), anchor);
        ASSERT_TRUE(popup.isShown());
        // The point (50, 400) is over the page but away from the panel, so the layer has to take
        // the click: it dismisses the popup for either mouse button and the page counts none.
        click(popup.layer(), QPoint(50, 400), button);
        EXPECT_FALSE(popup.isShown());
    }
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(pageClicks, 0);
    popup.show(new QLabel("item"), anchor);
    const QPoint inPanel = popup.panelRect().center().toPoint();
    QWidget *panel = popup.layer()->childAt(inPanel);
    ASSERT_NE(panel, nullptr);
    // The point is mapped from the layer to the child found there. A click in the panel runs
    // onClickWidget and also dismisses, which takes dismissed from 2 to 3.
    click(panel, panel->mapFrom(popup.layer(), inPanel));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(dismissed, 3);
}

TEST(Dropdowns, GeneralConvertReadsAndWritesBinaryCodes)
{
    uiApp();
    const QStringList options{"Never", "3 min", "10 min", "30 min"};
    QStringList codes;
    // The code is the option's index in binary: "10" is 2, the third option. Codes written back
    // have two digits for four options, so index 0 becomes "00" and index 3 becomes "11".
    DropdownGeneralConvert field({}, "10", "hint", true, options, [&](const QString &c) { codes << c; });
    EXPECT_EQ(field.currentText(), "10 min");
    // Emitting the signal reports a choice without moving the box's own index, which is why the
    // text is still "10 min" afterwards.
    field.activated(0);
    field.activated(3);
    EXPECT_EQ(codes, (QStringList{"00", "11"}));
    EXPECT_EQ(field.currentText(), "10 min");

    // "111" is 7, beyond the four options, so nothing is selected and the hint shows as
    // placeholder.
    DropdownGeneralConvert past({}, "111", "Choose", true, options, [](const QString &) {});
    EXPECT_EQ(past.currentIndex(), -1);
    EXPECT_EQ(past.placeholderText(), "Choose");

    DropdownGeneralConvert disabled({}, "01", "hint", false, options, [&](const QString &c) { codes << c; });
    EXPECT_EQ(disabled.currentText(), "3 min");
    // A disabled field still shows its value, but asking for its popup must leave the list closed.
    disabled.showPopup();
    EXPECT_FALSE(disabled.view()->isVisible());
}

TEST(Dropdowns, ControlSuffixAndFill)
{
    uiApp();
    const struct {
        QVariant value;
        const char *suffix;
    } cases[] = {{"On", ""}, {"Off", ""}, {250, "ms"}};
    for (const auto &c : cases) {
        // The suffix goes with the selected value, not the field: the number 250 gets "ms", while
        // the texts "On" and "Off" in the same list get none.
        DropdownControl field(c.value, "hint", {"On", "Off", 250}, [](const QVariant &) {}, {.sufix = "ms"});
        EXPECT_EQ(field.shownSuffix(), c.suffix);
    }
    DropdownControl plain(QVariant(), "hint", {1, 2}, [](const QVariant &) {});
    EXPECT_EQ(plain.fill(), QColor(Qt::white));
    EXPECT_EQ(plain.currentIndex(), -1);
    QVariant chosen;
    DropdownControl pink(2, "hint", {1, 2}, [&](const QVariant &v) { chosen = v; }, {.fillColor = "#D679B3"});
    EXPECT_EQ(pink.fill(), QColor("#D679B3"));
    EXPECT_EQ(pink.currentText(), "2");
    // The callback receives the option's value rather than its index: index 0 yields 1.
    pink.activated(0);
    EXPECT_EQ(chosen, QVariant(1));
}

// Right to left the suffix stands at the left edge, where the value starts:
// the value's field begins after it, in both ways of turning the direction.
TEST(Dropdowns, RightToLeftValueStartsAfterTheSuffix)
{
    uiApp();
    // Asks the field's style where the value's text begins, in the widget's own coordinates.
    // initFrom copies the current direction and size, so call it after the field is laid out.
    auto valueLeft = [](DropdownControl &field) {
        QStyleOptionComboBox option;
        option.initFrom(&field);
        option.editable = false;
        return field.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &field).left();
    };
    QWidget rtlParent;
    rtlParent.setLayoutDirection(Qt::RightToLeft);
    // One field inherits right to left from its parent while being built; the other is turned
    // afterwards and has to react to the change.
    DropdownControl built(2000, "hint", {1000, 2000}, [](const QVariant &) {}, {.sufix = "ms"}, &rtlParent);
    DropdownControl turned(2000, "hint", {1000, 2000}, [](const QVariant &) {}, {.sufix = "ms"});
    turned.setLayoutDirection(Qt::RightToLeft);
    for (DropdownControl *field : {&built, &turned}) {
        field->resize(200, 60);
        field->show();
        QCoreApplication::processEvents();
        const QLabel *suffix = field->findChild<QLabel *>(QStringLiteral("DropdownSuffix"));
        ASSERT_NE(suffix, nullptr);
        EXPECT_LE(suffix->geometry().right(), valueLeft(*field));
        // The 20 of room at the field's end edge is mirrored with it.
        EXPECT_EQ(suffix->geometry().left(), 20);
    }
    turned.setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    EXPECT_LT(valueLeft(turned), 40);
    const QLabel *suffix = turned.findChild<QLabel *>(QStringLiteral("DropdownSuffix"));
    // QRect::right() is left + width - 1, so the last pixel column of the field is width - 1. At
    // width 200 a suffix ending at 179 leaves 199 - 179 = 20.
    EXPECT_EQ(turned.width() - 1 - suffix->geometry().right(), 20);
}

} // namespace
} // namespace brenlow::test
