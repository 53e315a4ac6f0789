/*
 * Drives the router by pushing routes and dialogs and pressing Escape, then compares its depth,
 * its top page and what was announced. Depth counts the home page, so 1 means that nothing is open
 * over it. The last two tests need no shell: they run the window's start-up step, once against a
 * recorder that logs the calls and once against a real widget.
 */
#include "ShellFixture.h"

#include "shell/Page.h"
#include "shell/WindowControl.h"
#include "shell/widgets/Dropdowns.h"

#include "core/Navigation.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QTest>

namespace brenlow::test {
namespace {

class RouterTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        startShell();
    }
    Router &router() { return shell->router(); }
    // Escape on the keyboard, to the window's focus widget; a held key repeats.
    void escape(QWidget *target = nullptr, bool autoRepeat = false)
    {
        // Without a target the key goes to the page or dialog on top.
        QWidget *at = target ? target : router().top();
        if (autoRepeat)
            pressRepeatedKey(at, Qt::Key_Escape);
        else
            pressKey(at, Qt::Key_Escape);
    }
};

// Refuses to be popped until a test sets allow, so one page can show both outcomes.
class RefusingPage : public Page {
public:
    bool willPop() override { return allow; }
    bool allow = false;
};

TEST_F(RouterTest, EscapePopsTheTopRouteButNeverTheHomePage)
{
    // With only the home page left, Escape must change nothing.
    escape();
    EXPECT_EQ(router().depth(), 1);
    EXPECT_EQ(router().top(), home);

    int closed = 0;
    // The callback runs when this page itself is popped. Closing the dialog above it leaves the
    // count at 0.
    router().push("/ScienceNavigationView", [&] { ++closed; });
    EXPECT_EQ(Registry::get<Navigation>().currentRoute(), "/ScienceNavigationView");
    auto *dialog = new QWidget;
    router().pushDialog(dialog);
    EXPECT_EQ(router().depth(), 3);
    // A dialog closes first; a repeated key counts as well.
    escape(dialog, true);
    EXPECT_EQ(router().depth(), 2);
    EXPECT_EQ(closed, 0);
    escape();
    EXPECT_EQ(router().top(), home);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Registry::get<Navigation>().currentRoute(), "/");
    // With a modifier the key is not the wrapper's.
    router().push("/Art");
    pressKey(router().top(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(router().depth(), 2);
}

TEST_F(RouterTest, APageMayRefuseThePopThatEscapeAsks)
{
    auto *page = new RefusingPage;
    // The route hands out the page made above, so the test can change its answer while it is open.
    // The page serves for a single push.
    router().setRoute("/Control", [page] { return page; });
    router().push("/Control");
    escape();
    EXPECT_EQ(router().top(), page);
    page->allow = true;
    escape();
    EXPECT_EQ(router().top(), home);
}

TEST_F(RouterTest, EveryRouteHasAPageAndOnlyNamedRoutesAreAnnounced)
{
    for (const QString &name : Router::routeNames()) {
        ASSERT_NE(router().push(name), nullptr) << name.toStdString();
        // Popping each time keeps every route directly over the home page.
        router().pop();
    }
    // The loop above has filled the log with its own announcements.
    announced.clear();
    router().push("/Sensing");
    router().pushDialog(new QWidget);
    // One entry for two pushes: the dialog has no route name and is not announced.
    EXPECT_EQ(announced, QStringList{"/Sensing ltr"});
    EXPECT_EQ(router().push("/Nowhere"), nullptr);
}

TEST_F(RouterTest, ArabicAndHebrewLayEveryPageOutRightToLeft)
{
    // This page stays open through the language changes, so it shows that pages already built are
    // turned round too, while "/Art" covers new ones.
    QWidget *page = router().push("/Sensing");
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    for (const char *code : {"ar", "he"}) {
        landing->setLanguage(code);
        EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft) << code;
        EXPECT_EQ(router().push("/Art")->layoutDirection(), Qt::RightToLeft) << code;
        router().pop();
    }
    announced.clear();
    router().push("/Pdf");
    // Hebrew, the last language of the loop, is still set, and the announcement carries its
    // direction.
    EXPECT_EQ(announced, QStringList{"/Pdf rtl"});
    landing->setLanguage("de");
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
}

TEST_F(RouterTest, EscapeWithADropDownMenuOpenClosesTheMenuOnly)
{
    QWidget *page = router().push("/Control");
    QString chosen;
    auto *field = new DropdownControl(QVariant(), "hint", {"a", "b"}, [&](const QVariant &v) { chosen = v.toString(); },
                                      {}, page);
    field->show();
    click(field);
    ASSERT_TRUE(field->isMenuOpen());
    // While the menu is open the key goes to its list, not to the field.
    QWidget *menu = field->view();
    pressKey(menu, Qt::Key_Escape);
    EXPECT_FALSE(field->isMenuOpen());
    EXPECT_EQ(router().top(), page);

    // A field destroyed with its menu open leaves Escape to the page.
    click(field);
    ASSERT_TRUE(field->isMenuOpen());
    // If the closed field still counted as having an open menu, the Escape below would be spent on
    // it and the page would stay.
    delete field;
    escape(page);
    EXPECT_EQ(router().top(), home);
}

TEST_F(RouterTest, EscapeClosesAnOpenNoticeFirst)
{
    router().push("/Control");
    control->showStopMsg();
    escape();
    EXPECT_FALSE(control->notice().isShown());
    // Home and "/Control" both remain: this Escape was used up by the notice.
    EXPECT_EQ(router().depth(), 2);
}

// Writes each call down as text with its arguments, so a single list comparison checks order and
// values together.
class RecordingWindow : public WindowControl {
public:
    void setCanBeShown() override { calls << "canBeShown"; }
    void setMinimumSize(QSize s) override { calls << QString("min %1x%2").arg(s.width()).arg(s.height()); }
    void setTitle(const QString &t) override { calls << "title " + t; }
    void setSize(QSize s) override { calls << QString("size %1x%2").arg(s.width()).arg(s.height()); }
    void setAlignment(Qt::Alignment a) override
    {
        calls << (a == (Qt::AlignTop | Qt::AlignHCenter) ? "top centre" : "other");
    }
    void maximize() override { calls << "maximise"; }
    void show() override { calls << "show"; }
    QStringList calls;
};

TEST(WindowReadyStep, RunsTheSevenStepsInOrderAndTitlesWithTheVersion)
{
    RecordingWindow window;
    runWindowReadyStep(window, "4.13.0+25");
    // The title is set twice, first plain and then with the version once the window is shown. The
    // part from the plus sign on is dropped: "4.13.0+25" becomes "4.13.0".
    EXPECT_EQ(window.calls, (QStringList{"canBeShown", "min 1400x760", "title Brenlow", "size 1400x760", "top centre",
                                         "maximise", "show", "title Brenlow (4.13.0)"}));
    window.calls.clear();
    runWindowReadyStep(window, "");
    // An empty version still leaves the brackets in the title.
    EXPECT_EQ(window.calls.last(), "title Brenlow ()");
}

TEST(WindowReadyStep, TheWindowEndsMaximisedAndCannotShrinkBelowItsMinimum)
{
    // This test has no fixture, and a QWidget cannot be made before the QApplication exists.
    uiApp();
    QWidget top;
    WidgetWindowControl control(&top);
    runWindowReadyStep(control, "4.13.0");
    // Tests the one flag, as the window state may hold others beside it.
    EXPECT_TRUE(top.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(top.minimumSize(), QSize(1400, 760));
    EXPECT_EQ(top.windowTitle(), "Brenlow (4.13.0)");
    // Leaves the maximised state first, so that the resize acts on a normal window. The minimum
    // then holds 800 x 600 at 1400 x 760.
    top.setWindowState(Qt::WindowNoState);
    top.resize(800, 600);
    EXPECT_GE(top.width(), 1400);
    EXPECT_GE(top.height(), 760);
}

} // namespace
} // namespace brenlow::test
