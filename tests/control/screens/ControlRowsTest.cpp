// The Control page's rows and their popups under the keyboard and the mouse:
// popups that a rebuild or a page change meets while open, the keyboard kept
// by an open popup, Tab through the rows, the popups' cards and the number
// fields' hints; left to right and right to left, in a wide and a small window.
#include "shell/ShellFixture.h"

#include "control/screens/ControlFilesMenu.h"
#include "control/screens/ControlPage.h"
#include "control/screens/ControlRowParts.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/FocusMarks.h"
#include "support/InkChecks.h"
#include "support/Pictures.h"
#include "support/QtPrinters.h"
#include "support/TextRecorder.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

using namespace brenlow;
using namespace brenlow::test;

namespace {

QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

struct Setting {
    const char *language;
    QSize window;
};

// Left to right and right to left, in the window of run.sh and a small one.
const Setting kSettings[] = {{"en", {1400, 760}}, {"he", {1400, 760}}, {"ar", {1400, 760}},
                             {"en", {1100, 700}}, {"he", {1100, 700}}, {"ar", {1100, 700}}};

std::string describe(const Setting &s)
{
    return std::string(s.language) + " " + std::to_string(s.window.width()) + "x" + std::to_string(s.window.height());
}

// The popup layers shown in the window (each open pointed popup has one).
int shownPopups() { return int(visibleNamed(nullptr, QStringLiteral("CustomPointedPopup2")).size()); }

} // namespace

class ControlRows : public ShellFixture {
public:
    void TearDown() override
    {
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(const Setting &s)
    {
        if (!root)
            startShell();
        root->resize(s.window);
        landing->setLanguage(QString::fromLatin1(s.language));
        if (!page())
            shell->router().push(QStringLiteral("/Control"));
        settle();
    }

    // Found again after every turn of the event loop: a rebuild may replace it.
    ControlPage *page() const { return shell ? qobject_cast<ControlPage *>(shell->router().top()) : nullptr; }
    IfWidget *ifRow(int i) const { return page() ? page()->ifWidgets().value(i) : nullptr; }
    ThenWidget *thenRow(int i) const { return page() ? page()->thenWidgets().value(i) : nullptr; }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    void thenRule(int index, const char *output, const char *condition, std::optional<QString> v1 = {},
                  std::optional<QString> v2 = {}, std::optional<QString> v3 = {})
    {
        while (control->thenItems().size() <= index)
            control->addThenItem();
        ThenObject r = control->thenItems()[index];
        r.chosenOutput = tr(output);
        control->editThenItem(r, true);
        r = control->thenItems()[index];
        r.chosenCondition = tr(condition);
        control->editThenItem(r);
        r = control->thenItems()[index];
        r.value1 = v1;
        r.value2 = v2;
        r.value3 = v3;
        control->editThenItem(r);
    }

    // Two if rows (light between two bounds, or the temperature above one)
    // and `thenRows` then rows (at most 8) with every kind of editor; the
    // direction of rows 2 and 7 is chosen, so that each shows its direction
    // button, and row 7's speed is empty, so that its field shows its hint.
    void fullRule(int thenRows = 8)
    {
        control->resetIfItems();
        control->resetThenItems();
        IfObject first = control->ifItems().first();
        first.chosenSensor = 54;
        control->editIfItem(first, true);
        first.chosenCondition = QStringLiteral("> / <");
        first.valueA = QStringLiteral("100");
        first.valueB = QStringLiteral("500");
        control->editIfItem(first);
        control->addIfItem();
        IfObject second = control->ifItems().last();
        second.chosenSensor = 51;
        control->editIfItem(second, true);
        second.chosenCondition = QStringLiteral(">");
        second.valueA = QStringLiteral("25");
        control->editIfItem(second);
        second = control->ifItems().last();
        second.orAndStr = tr("And");
        control->editIfItem(second);
        const std::function<void()> rows[] = {
            [&] { thenRule(0, "Display", "Animation_speed", "3", "2", "5"); },
            [&] { thenRule(1, "Sound", "Note", "13", "50"); },
            [&] { thenRule(2, "Voltage_right", "Toggle", "500", "ff"); },
            [&] { thenRule(3, "Voltage_left", "On"); },
            [&] { thenRule(4, "Contact_right", "Toggle", "250"); },
            [&] { thenRule(5, "Contact_left", "Close"); },
            [&] { thenRule(6, "Servo_right", "Speed_sweep", "10", "60", "ff"); },
            [&] { thenRule(7, "Servo_left", "Speed", std::nullopt, "ff"); },
        };
        for (int i = 0; i < thenRows && i < 8; ++i)
            rows[i]();
        settle();
    }

    // Brings a row's control into sight by the wheel, as a user scrolls to it.
    static QWidget *inSight(QWidget *w)
    {
        if (!w || !wheelIntoView(w))
            return nullptr;
        settle();
        return w;
    }
    // Clicks a control once it is in sight.
    static void clickInSight(QWidget *w)
    {
        if (QWidget *shown = inSight(w))
            click(shown);
        else
            ADD_FAILURE() << "a control to click is missing or out of sight";
    }
};

// Quick clicks on a direction button (open, close, choose), clicks on the add
// and delete buttons with the popup open, and a page change with it open:
// every choice reaches its row or none, no popup outlives its row or its page,
// and the page goes on working.
TEST_F(ControlRows, PopupsOpenedAndClosedQuicklyRowsAndPagesChangedWhileOpen)
{
    open(kSettings[0]);
    fullRule(7);
    // Row 6's chosen direction, then where its popup's first choice shows.
    QWidget *window = root.get();
    ASSERT_NE(inSight(thenRow(6) ? thenRow(6)->directionButton() : nullptr), nullptr);
    const QPoint direction = thenRow(6)->directionButton()->mapTo(window, centreOf(thenRow(6)->directionButton()));
    const QPoint add = page()->thenAddButton()->mapTo(window, centreOf(page()->thenAddButton()));
    const QPoint remove = thenRow(6)->deleteButton()->mapTo(window, centreOf(thenRow(6)->deleteButton()));
    click(window, direction);
    settle();
    ASSERT_NE(thenRow(6)->openPopup(), nullptr);
    QWidget *firstChoice = thenRow(6)->openPopup()->layer()->findChild<QWidget *>(QStringLiteral("ThenDirectionChoice1"));
    ASSERT_NE(firstChoice, nullptr);
    const QPoint choice = firstChoice->mapTo(window, centreOf(firstChoice));
    click(window, direction); // a click outside the panel closes it
    settle();
    ASSERT_EQ(shownPopups(), 0);
    const qint64 id = control->thenItems()[6].id;

    // Open, close, open, choose, open, close: one click after the other,
    // nothing settled between them.
    for (const QPoint at : {direction, direction, direction, choice, direction, direction})
        click(window, at);
    settle();
    EXPECT_EQ(shownPopups(), 0);
    EXPECT_EQ(control->thenItems()[6].value3, ControlFields::kFirstDirection) << "the choice reached its row";
    EXPECT_EQ(control->thenItems()[6].id, id);

    // With the popup open: a click on Add (the popup closes), Add again (a
    // row is added), open it again, Delete (it closes), Delete again (its row
    // goes), the last clicks with no turn between them.
    click(window, direction);
    settle();
    ASSERT_EQ(shownPopups(), 1);
    for (const QPoint at : {add, add, direction, remove, remove})
        click(window, at);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(shownPopups(), 0);
    EXPECT_EQ(control->thenItems().size(), 7) << "one row added, one deleted";
    for (const ThenObject &row : control->thenItems())
        EXPECT_NE(row.id, id) << "the row whose Delete was clicked twice is gone";
    ASSERT_EQ(page()->thenWidgets().size(), 7);

    // Rows that come from elsewhere (a read-back, a file) while it is open:
    // the popup goes with its row.
    ASSERT_NE(inSight(thenRow(2) ? thenRow(2)->directionButton() : nullptr), nullptr);
    click(thenRow(2)->directionButton());
    settle();
    ASSERT_EQ(shownPopups(), 1);
    fullRule(8);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(shownPopups(), 0) << "a popup outlived its row";

    // Another page over this one while it is open: the popup goes with its
    // page, never stands over the other one.
    ASSERT_NE(inSight(thenRow(2) ? thenRow(2)->directionButton() : nullptr), nullptr);
    click(thenRow(2)->directionButton());
    settle();
    ASSERT_EQ(shownPopups(), 1);
    ASSERT_NE(shell->router().push(QStringLiteral("/Pdf")), nullptr);
    settle();
    EXPECT_EQ(shownPopups(), 0) << "the control page's popup stands over the next page";
    pressKey(root.get(), Qt::Key_Escape);
    settle();
    ASSERT_NE(page(), nullptr);

    // Back on the page it works; Escape twice, quickly, closes the popup and
    // then leaves the page.
    ASSERT_NE(inSight(thenRow(2) ? thenRow(2)->directionButton() : nullptr), nullptr);
    click(thenRow(2)->directionButton());
    settle();
    ASSERT_EQ(shownPopups(), 1);
    pressKey(root.get(), Qt::Key_Escape);
    pressKey(root.get(), Qt::Key_Escape);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(shownPopups(), 0);
    EXPECT_NE(shell->router().currentRoute(), "/Control");
    EXPECT_EQ(page(), nullptr);
}

class ControlRowPopups : public ControlRows {
public:
    // A control of a row, found anew.
    QWidget *rowControl(bool ifRows, int row, const char *name) const
    {
        QWidget *rowWidget = ifRows ? static_cast<QWidget *>(ifRow(row)) : thenRow(row);
        return rowWidget ? visibleNamed(rowWidget, QString::fromLatin1(name)).value(0) : nullptr;
    }

    bool clickRowControl(bool ifRows, int row, const char *name)
    {
        QWidget *control = rowControl(ifRows, row, name);
        if (!inSight(control))
            return false;
        click(control);
        settle();
        return true;
    }

    // The open popup of the page's rows, or the Files menu's.
    CustomPointedPopup2 *openPopup() const
    {
        if (!page())
            return nullptr;
        for (IfWidget *w : page()->ifWidgets())
            if (w->openPopup() && w->openPopup()->isShown())
                return w->openPopup();
        for (ThenWidget *w : page()->thenWidgets())
            if (w->openPopup() && w->openPopup()->isShown())
                return w->openPopup();
        return page()->filesMenu()->popup();
    }
};

namespace {

struct PopupCase {
    const char *name;
    // Opens the popup by a click on its control; false when the control is missing.
    std::function<bool(ControlRowPopups *)> open;
};

// The popups of the page's rows, each opened by a click on its control.
std::vector<PopupCase> rowPopups()
{
    return {{"operator", [](ControlRowPopups *t) { return t->clickRowControl(true, 0, "IfOperator"); }},
            {"or-and", [](ControlRowPopups *t) { return t->clickRowControl(true, 1, "IfOrAnd"); }},
            {"direction", [](ControlRowPopups *t) { return t->clickRowControl(false, 2, "ThenDirection"); }}};
}

} // namespace

// An open popup keeps the keyboard until it closes: Tab and Backtab go round
// its own buttons, and Space then acts in it, never on the page under it (the
// Files button would open its menu over the popup).
TEST_F(ControlRowPopups, AnOpenPopupKeepsTheKeyboardUntilItCloses)
{
    std::vector<PopupCase> cases = rowPopups();
    cases.push_back({"files menu", [](ControlRowPopups *t) {
                         ControlPage *p = t->page();
                         if (!p)
                             return false;
                         click(p->filesButton());
                         settle();
                         return true;
                     }});
    for (const Setting &s : kSettings) {
        open(s);
        for (const PopupCase &c : cases) {
            const std::string what = describe(s) + " " + c.name;
            SCOPED_TRACE(what);
            fullRule();
            ASSERT_TRUE(c.open(this));
            CustomPointedPopup2 *popup = openPopup();
            ASSERT_TRUE(popup && popup->isShown());
            const QPointer<QWidget> layer = popup->layer();
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab,
                                      Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab,
                                      Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}) {
                pressKey(root.get(), key);
                settle();
                QWidget *focus = QApplication::focusWidget();
                ASSERT_TRUE(layer && focus && layer->isAncestorOf(focus))
                    << what << ": the keyboard left the popup for "
                    << (focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                              : std::string("nothing"));
            }
            if (std::string(c.name) != "files menu") {
                // Space on the choice that has the keyboard: it acts in the
                // popup, which closes.
                pressKey(root.get(), Qt::Key_Space);
                settle();
                EXPECT_FALSE(page()->filesMenu()->isOpen()) << what << ": the Files menu opened";
            } else {
                pressKey(root.get(), Qt::Key_Escape);
                settle();
            }
            EXPECT_EQ(shownPopups(), 0) << what;
            ASSERT_NE(page(), nullptr) << what << ": the page was left";
        }
    }
}

// The direction popup is a white card like its siblings: its panel white on
// the then panel's colour, its choices in the middle of it, its pointer seen.
TEST_F(ControlRowPopups, EveryRowPopupIsAWhiteCardWithItsChoicesInTheMiddle)
{
    const std::vector<PopupCase> cases = rowPopups();
    for (const Setting &s : kSettings) {
        open(s);
        fullRule();
        for (const PopupCase &c : cases) {
            const std::string what = describe(s) + " " + c.name;
            SCOPED_TRACE(what);
            // The control in sight first, so that the pictures before and
            // after the popup opens show the page scrolled alike.
            ASSERT_TRUE(c.open(this));
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            const QImage before = windowPicture(root.get());
            ASSERT_TRUE(c.open(this));
            CustomPointedPopup2 *popup = openPopup();
            ASSERT_TRUE(popup && popup->isShown());
            const QImage shown = windowPicture(root.get());
            const QRect panel = popup->panelRect().toRect();

            // A white card: its edge inside the rounded corners.
            const double r = popup->borderRadius();
            const QRect edge(panel.left() + int(r) + 2, panel.top() + 1, panel.width() - 2 * int(r) - 4, 3);
            const auto fill = meanColour(shown, edge);
            EXPECT_GT(std::min({fill[0], fill[1], fill[2]}), 245.0) << what << ": the panel is not white";

            // Its choices in the middle: as much room on either side.
            const QRect inner = panel.adjusted(3, 3, -3, -3);
            QRect choices;
            const QRgb white = qRgb(255, 255, 255);
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (isInk(shown.pixel(x, y), white, 20))
                        choices |= QRect(x, y, 1, 1);
            ASSERT_FALSE(choices.isNull()) << what;
            EXPECT_LE(std::abs((choices.left() - panel.left()) - (panel.right() - choices.right())), 6)
                << what << ": the choices lean to a side of the panel (" << choices.left() - panel.left() << " and "
                << panel.right() - choices.right() << ")";

            // The pointer stands out from what it stands on.
            const QRect pointer = popup->pointer().boundingRect().toAlignedRect();
            EXPECT_GE(differingPixels(before, shown, pointer, 40), 30) << what << ": the pointer is not seen";
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
    }
}

// A row's popup closed from the keyboard (Escape) gives the focus back to the
// control that opened it, which shows its ring, as a keyboard user needs;
// closed by a click outside it, the control takes the focus back unringed.
TEST_F(ControlRowPopups, APopupClosedFromTheKeyboardHandsBackARingedFocus)
{
    const struct {
        const char *name;
        bool ifRows;
        int row;
        const char *control;
    } cases[] = {{"operator", true, 0, "IfOperator"},
                 {"or-and", true, 1, "IfOrAnd"},
                 {"direction", false, 2, "ThenDirection"}};
    for (const Setting &s : {kSettings[0], kSettings[1], kSettings[5]}) {
        open(s);
        fullRule();
        for (const auto &c : cases) {
            const std::string what = describe(s) + " " + c.name;
            SCOPED_TRACE(what);
            page()->setFocus(Qt::OtherFocusReason);
            settle();
            QWidget *anchor = inSight(rowControl(c.ifRows, c.row, c.control));
            ASSERT_NE(anchor, nullptr);
            const QImage plain = anchor->grab().toImage();
            const int around = anchor->width() + anchor->height();

            click(anchor);
            settle();
            ASSERT_EQ(shownPopups(), 1);
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(shownPopups(), 0);
            anchor = rowControl(c.ifRows, c.row, c.control);
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), anchor) << what << ": the focus did not come back";
            EXPECT_GT(ringPixelsAdded(plain, anchor->grab().toImage()), around)
                << what << ": no ring after Escape closed the popup";

            click(anchor);
            settle();
            ASSERT_EQ(shownPopups(), 1);
            click(anchor); // on the layer over it: outside the panel
            settle();
            ASSERT_EQ(shownPopups(), 0);
            anchor = rowControl(c.ifRows, c.row, c.control);
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), anchor) << what << ": the focus did not come back";
            EXPECT_EQ(ringPixelsAdded(plain, anchor->grab().toImage()), 0)
                << what << ": a ring after a click closed the popup";
        }
    }
}

// In the choice popups the focus ring and the chosen outline read apart: the
// choice that has the keyboard keeps its own outline (the chosen one's or the
// others') and shows the ring inside it.
TEST_F(ControlRowPopups, TheFocusRingLeavesAChoicesOutlineAsItIs)
{
    const std::vector<PopupCase> cases = {rowPopups()[0], rowPopups()[2]}; // operator, direction
    // The colour one pixel inside the outline, at the middles of the four edges.
    auto edge = [](const QImage &image) {
        const int w = image.width(), h = image.height();
        QList<QColor> colours;
        for (const QPoint p : {QPoint(w / 2, 1), QPoint(w / 2, h - 2), QPoint(1, h / 2), QPoint(w - 2, h / 2)})
            colours.append(image.pixelColor(p));
        return colours;
    };
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    for (const Setting &s : {kSettings[0], kSettings[2]}) {
        open(s);
        fullRule();
        for (const PopupCase &c : cases) {
            const std::string what = describe(s) + " " + c.name;
            SCOPED_TRACE(what);
            ASSERT_TRUE(c.open(this));
            CustomPointedPopup2 *popup = openPopup();
            ASSERT_TRUE(popup && popup->isShown());
            QList<QPointer<IconButtonWidget>> choices;
            QList<QImage> plain;
            for (IconButtonWidget *b : popup->layer()->findChildren<IconButtonWidget *>()) {
                choices.append(b);
                plain.append(b->grab().toImage());
            }
            ASSERT_GE(choices.size(), 2);
            int chosen = 0;
            for (const QImage &picture : plain)
                chosen += near(edge(picture).first(), QColor(QStringLiteral("#569FA8")));
            EXPECT_EQ(chosen, 1) << what << ": one choice has the chosen outline";
            for (qsizetype i = 0; i < choices.size(); ++i) {
                pressKey(root.get(), Qt::Key_Tab);
                settle();
                const qsizetype at = choices.indexOf(QPointer<IconButtonWidget>(
                    qobject_cast<IconButtonWidget *>(QApplication::focusWidget())));
                ASSERT_GE(at, 0) << what << ": Tab left the choices";
                const QImage focused = choices[at]->grab().toImage();
                const QList<QColor> before = edge(plain[at]), now = edge(focused);
                for (qsizetype k = 0; k < before.size(); ++k)
                    EXPECT_TRUE(near(before[k], now[k]))
                        << what << " choice " << at << ": the ring covers its outline (" << before[k].name().toStdString()
                        << " became " << now[k].name().toStdString() << ")";
                EXPECT_GT(ringPixelsAdded(plain[at], focused), focused.width() + focused.height())
                    << what << " choice " << at << ": no ring inside its outline";
            }
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(shownPopups(), 0);
        }
    }
}

// An output chosen with the mouse, whose row is made anew, leaves no focus
// mark on whatever takes the focus after it (the next row's output field).
TEST_F(ControlRows, AnOutputChosenWithTheMouseLeavesNoFocusMark)
{
    for (const Setting &s : {kSettings[0], kSettings[1], kSettings[5]}) {
        const std::string what = describe(s);
        SCOPED_TRACE(what);
        open(s);
        control->resetIfItems();
        control->resetThenItems();
        settle();
        clickInSight(page()->thenAddButton());
        settle();
        ASSERT_EQ(page()->thenWidgets().size(), 2);
        auto *output = qobject_cast<QComboBox *>(inSight(thenRow(0) ? thenRow(0)->findChild<QWidget *>(
                                                                         QStringLiteral("DropdownControlThenWidget"))
                                                                   : nullptr));
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(chooseItem(output, QStringLiteral("  ") + tr("Display")));
        settle();
        ASSERT_EQ(control->thenItems()[0].chosenOutput, tr("Display"));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && page()->isAncestorOf(focus));
        EXPECT_FALSE(focusMarked(focus)) << what << ": a focus mark on " << focus->metaObject()->className() << " "
                                         << focus->objectName().toStdString() << " after an output was chosen";
    }
}

namespace {

// Where a stop stands in reading order: its part of the page (header, if
// panel, then panel, footer), its row (the add button after the rows), its line
// in the row and its place along the line from the start edge.
struct ReadingPlace {
    int part = 0, row = 0, lineY = 0, along = 0;
};

} // namespace

// Tab goes through the rows in reading order, also after a row in the middle
// was made again, and every stop on the way shows that it has the keyboard.
TEST_F(ControlRows, TabFollowsTheRowsInReadingOrderAndEveryStopShowsIt)
{
    for (const Setting &s : kSettings) {
        const std::string what = describe(s);
        SCOPED_TRACE(what);
        open(s);
        fullRule(3);
        // Row 1's condition changes: that row alone is made again.
        ThenObject r = control->thenItems()[1];
        r.chosenCondition = tr("Sound_sweep");
        r.value1.reset();
        r.value2.reset();
        control->editThenItem(r);
        settle();
        ASSERT_EQ(page()->thenWidgets().size(), 3);
        const bool rtl = s.language != std::string("en");

        auto placeOf = [&](QWidget *w) {
            ReadingPlace p;
            ControlPage *cp = page();
            const QPoint centre = w->mapTo(cp, centreOf(w));
            p.lineY = centre.y();
            p.along = rtl ? -centre.x() : centre.x();
            p.part = cp->headerRow()->isAncestorOf(w) ? 0
                     : cp->ifPanel()->isAncestorOf(w) ? 1
                     : cp->thenPanel()->isAncestorOf(w) ? 2
                                                        : 3;
            p.row = 100;
            for (int i = 0; i < cp->ifWidgets().size(); ++i)
                if (cp->ifWidgets()[i]->isAncestorOf(w))
                    p.row = i;
            for (int i = 0; i < cp->thenWidgets().size(); ++i)
                if (cp->thenWidgets()[i]->isAncestorOf(w))
                    p.row = i;
            if (p.part == 1 || p.part == 2) {
                // Along its row's line: the line's middle is the row's own.
                QWidget *row = p.part == 1 ? static_cast<QWidget *>(cp->ifWidgets().value(p.row))
                                           : cp->thenWidgets().value(p.row);
                if (row)
                    p.lineY = w->mapTo(row, centreOf(w)).y();
            }
            return p;
        };
        // What shows a stop's focus: the stop, or the number field around its line.
        auto shownBy = [](QWidget *w) -> QWidget * {
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                if (auto *field = qobject_cast<ControlValueField *>(edit->parentWidget()))
                    return field;
            return w;
        };

        // From the page itself (as entered), Tab round the page once.
        page()->setFocus(Qt::OtherFocusReason);
        settle();
        QList<QPointer<QWidget>> stops;
        QList<QImage> focused;
        for (int i = 0; i < 120; ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            settle();
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (!page()->isAncestorOf(focus) || stops.contains(focus))
                break;
            // The stop before, now without the keyboard (the connection
            // header's buttons are the header's own).
            if (!stops.isEmpty() && stops.last() && !page()->header()->isAncestorOf(stops.last())) {
                QWidget *before = shownBy(stops.last());
                const QImage now = before->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QImage then = focused.last();
                EXPECT_GT(differingPixels(then, now, then.rect(), 40), (then.width() + then.height()) / 2)
                    << what << ": " << before->metaObject()->className() << " " << before->objectName().toStdString()
                    << " shows no focus";
            }
            stops.append(focus);
            focused.append(shownBy(focus)->grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
        // Every row's parts are stops: the sensor, the Or/And button, the
        // outputs and the conditions.
        int inRows = 0;
        for (const QPointer<QWidget> &w : stops)
            inRows += w && (page()->ifPanel()->isAncestorOf(w) || page()->thenPanel()->isAncestorOf(w));
        EXPECT_GE(inRows, 12) << what;

        // In reading order: the parts of the page, the rows, the lines of a
        // row, and along a line from the start edge.
        ReadingPlace last;
        for (int i = 0; i < stops.size(); ++i) {
            ASSERT_TRUE(stops[i]) << what << ": a stop went while Tab went round";
            const ReadingPlace p = placeOf(stops[i]);
            const std::string at = what + " stop " + std::to_string(i) + " " + stops[i]->metaObject()->className() +
                                   " " + stops[i]->objectName().toStdString();
            if (i > 0) {
                EXPECT_GE(p.part, last.part) << at;
                if (p.part == last.part && (p.part == 1 || p.part == 2)) {
                    EXPECT_GE(p.row, last.row) << at << ": row " << p.row << " after row " << last.row;
                    if (p.row == last.row) {
                        const bool sameLine = std::abs(p.lineY - last.lineY) <= 4;
                        EXPECT_TRUE(sameLine ? p.along > last.along : p.lineY > last.lineY) << at;
                    }
                }
            }
            last = p;
        }
        page()->setFocus(Qt::OtherFocusReason);
        settle();
    }
}

// A number field's hint reads whole in every rebuild of its row: on entering
// the page with the rule already made, and as rows are added, chosen and
// deleted around it (the field is made wide enough for it in the language in
// force).
TEST_F(ControlRows, ANumberFieldsHintReadsTheSameInEveryRebuild)
{
    for (const Setting &s : kSettings) {
        const std::string what = describe(s);
        SCOPED_TRACE(what);
        // The rule made while on another page, then the page entered.
        open(s);
        ASSERT_TRUE(shell->router().maybePop());
        settle();
        fullRule(8);
        ASSERT_NE(shell->router().push(QStringLiteral("/Control")), nullptr);
        settle();
        // The Speed row's speed field, empty: what it draws.
        auto hint = [&]() -> std::optional<QString> {
            for (ThenWidget *row : page()->thenWidgets()) {
                if (row->row().chosenCondition != tr("Speed"))
                    continue;
                ControlValueField *field = row->valueField(1);
                if (!field || !field->text().isEmpty())
                    return std::nullopt;
                QString drawn;
                for (const auto &run : TextRecorder::textsOf(field->edit()))
                    drawn += run.text;
                return drawn;
            }
            return std::nullopt;
        };
        ASSERT_EQ(hint(), tr("Speed")) << what << ": first shown";
        // Rows around it change, and with them the outputs its row offers: the
        // row is made again each time.
        const char *other = s.language == std::string("en") ? "he" : "en";
        const std::function<void()> changes[] = {
            [&] { clickInSight(thenRow(3) ? thenRow(3)->deleteButton() : nullptr); },
            [&] { clickInSight(page()->thenAddButton()); },
            [&] { thenRule(7, "Voltage_left", "On"); },
            [&] { clickInSight(ifRow(1) ? ifRow(1)->deleteButton() : nullptr); },
            [&] { clickInSight(page()->ifAddButton()); },
            [&] { thenRule(7, "Voltage_left", "Off"); },
            [&] {
                landing->setLanguage(QString::fromLatin1(other));
                settle();
                landing->setLanguage(QString::fromLatin1(s.language));
            },
            [&] { root->resize(s.window - QSize(1, 1)); },
            [&] { root->resize(s.window); },
        };
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            changes[i]();
            settle();
            EXPECT_EQ(hint(), tr("Speed")) << what << ": after change " << i;
        }
    }
}
