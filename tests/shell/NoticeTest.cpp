#include "ShellFixture.h"

#include "coding/CodingController.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/NoticeBar.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegularExpression>

#include <functional>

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

    // The restart notice stays at least as long, and longer where its words
    // need it.
    control->showPythonConnectMsg();
    const QString restart = control->notice().text;
    EXPECT_EQ(control->notice().maxWidth, 9.8 * restart.size() + 10);
    scheduler->advance(2999);
    EXPECT_TRUE(control->notice().isShown());
    scheduler->advance(control->notice().durationMs - 2999);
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

// How long a notice or message shows follows what it says, the same on every
// page: a one-word confirmation goes within two seconds; a sentence stays at
// least while its words are read at a pupil's pace (three words a second),
// in a short and a long language, and then goes by itself.
TEST_F(NoticeTest, AMessageShowsAsLongAsItsWordsNeedAndAConfirmationGoesQuickly)
{
    startShell();
    CodingController &coding = CodingController::to();
    QWidget *codingPage = nullptr;
    const auto codingBar = [&] { return codingPage ? codingPage->findChild<MessageBar *>() : nullptr; };
    const struct {
        const char *what;
        const char *language;
        std::function<void()> show;
        std::function<QString()> shown;
        bool confirmation;
    } cases[] = {
        {"a note", "en", [this] { control->showMsg("Note", "Started"); },
         [this] { return control->notice().isShown() ? control->notice().text : QString(); }, true},
        {"the restart notice", "de", [this] { control->showPythonConnectMsg(); },
         [this] { return control->notice().isShown() ? control->notice().text : QString(); }, false},
        {"the coding page's refusal of a block file", "en",
         [&] { coding.showMsg(QStringLiteral("File_holds_blocks_not_python")); },
         [&] { return codingBar() && codingBar()->isVisible() ? codingBar()->text() : QString(); }, false},
        {"the coding page's word that the blocks replaced the program", "de",
         [&] { coding.showMsg(QStringLiteral("Python_follows_the_blocks")); },
         [&] { return codingBar() && codingBar()->isVisible() ? codingBar()->text() : QString(); }, false},
    };
    codingPage = shell->router().push(QStringLiteral("/CodingView"));
    scheduler->advance(0);
    QCoreApplication::processEvents();
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QLatin1String(c.what), QLatin1String(c.language)).toStdString());
        landing->setLanguage(QString::fromLatin1(c.language));
        QCoreApplication::processEvents();
        c.show();
        QCoreApplication::processEvents();
        const QString text = c.shown();
        ASSERT_FALSE(text.isEmpty());
        const qsizetype words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
        const int needed = std::max<int>(1000, int(words * 1000 / 3));
        scheduler->advance(needed);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.shown(), text) << "gone before its " << words << " words were read";
        scheduler->advance(c.confirmation ? 2000 - needed : 30000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.shown().isEmpty()) << "still shown";
    }
    landing->setLanguage(QStringLiteral("en"));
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
