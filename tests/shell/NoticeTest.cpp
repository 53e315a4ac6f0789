#include "ShellFixture.h"

#include "shell/widgets/NoticeBar.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPropertyAnimation>

namespace brenlow::test {
namespace {

class NoticeTest : public ShellFixture {
protected:
    // The bar has slid into place, as a user sees it before clicking.
    static void slideEnded(NoticeBar *bar)
    {
        for (auto *slide : bar->findChildren<QPropertyAnimation *>())
            slide->setCurrentTime(slide->duration());
        QCoreApplication::processEvents();
    }
};

TEST_F(NoticeTest, NotesEndOnTheSchedulerAndTheStopFirstNoticeStaysUntilClosed)
{
    control->showMsg("Note", "Started");
    EXPECT_EQ(control->notice(), (Notice{Notice::Kind::Message, "Note", "Started", 250, 10, 1500}));
    scheduler->advance(1499);
    EXPECT_TRUE(control->notice().isShown());
    scheduler->advance(1);
    EXPECT_FALSE(control->notice().isShown());

    // A failure stays as long as the restart notice, the longest timed one.
    control->showMsg("Error", "Fill all data");
    EXPECT_EQ(control->notice().durationMs, 3000);
    scheduler->advance(2999);
    EXPECT_TRUE(control->notice().isShown());
    scheduler->advance(1);
    EXPECT_FALSE(control->notice().isShown());

    control->showPythonConnectMsg();
    const QString restart = control->notice().text;
    EXPECT_EQ(control->notice().maxWidth, 9.8 * restart.size() + 10);
    scheduler->advance(2999);
    EXPECT_TRUE(control->notice().isShown());
    scheduler->advance(1);
    EXPECT_FALSE(control->notice().isShown());

    control->showStopMsg();
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
    EXPECT_EQ(control->notice().maxWidth, 145);
    EXPECT_EQ(control->notice().topMargin, 10);
    scheduler->advance(365LL * 24 * 3600 * 1000);
    EXPECT_TRUE(control->notice().isShown());
    // A note shown over it replaces it, and its timer does not end a later one.
    control->showMsg("Note", "Stopped");
    control->showStopMsg();
    scheduler->advance(2000);
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
}

TEST_F(NoticeTest, TheStopButtonClosesTheNoticeThenStopsOnce)
{
    startShell();
    device->setMainMode("02");
    control->showStopMsg();
    NoticeBar *bar = shell->noticeBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(control->notice().maxWidth, 9.8 * control->notice().text.size() + 145);
    EXPECT_EQ(bar->textLabel()->text(), control->notice().text);
    usb.written.clear();
    QObject::connect(control, &ControlController::noticeChanged, [&] { EXPECT_TRUE(usb.written.isEmpty()); });
    slideEnded(bar);
    ASSERT_TRUE(assertHitOwner(bar->stopButton()));
    click(bar->stopButton());
    EXPECT_FALSE(control->notice().isShown());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(usb.written, QStringList{withCs("47146b")});
}

TEST_F(NoticeTest, TheStopButtonFollowsTheTextInArabicAndCloseOnlyCloses)
{
    startShell();
    landing->setLanguage("ar");
    device->setMainMode("02");
    control->showStopMsg();
    NoticeBar *bar = shell->noticeBar();
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    // Reading order: text, stop, close at the far (left) end.
    EXPECT_LT(bar->stopButton()->x(), bar->textLabel()->x());
    EXPECT_LT(bar->closeButton()->x(), bar->stopButton()->x());
    usb.written.clear();
    slideEnded(bar);
    ASSERT_TRUE(assertHitOwner(bar->closeButton()));
    click(bar->closeButton());
    EXPECT_FALSE(control->notice().isShown());
    EXPECT_TRUE(usb.written.isEmpty());
}

} // namespace
} // namespace brenlow::test
