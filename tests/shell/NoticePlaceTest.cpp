// Where the notices stand: on every page, the notice across the top and the
// page's own message at its foot cover none of the page's controls, so that a
// control the user needs while a notice shows (Stop during a playback) stays
// in sight and in reach.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "art/screens/ArtCanvas.h"
#include "art/screens/ArtFrameSlot.h"
#include "coding/CodingController.h"
#include "support/FakeBlockEditor.h"
#include "composer/ComposerController.h"
#include "composer/screens/ComposerGrid.h"
#include "control/ControlController.h"
#include "sensing/SensingController.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/NoticeBar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>

namespace brenlow::test {
namespace {

struct PageCase {
    const char *name;
    const char *route;
    std::function<void()> prepare = {};
    // Shows the page's own message; none for a page without one.
    std::function<void()> message = {};
};

// What a user clicks, drags or types into: buttons, sliders, fields, lists,
// editors, and the painted tap areas of the art and composer pages.
bool isControl(const QWidget *w)
{
    const bool editor = qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w);
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w) || editor
           || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const ComposerGrid *>(w)
           || qobject_cast<const ArtCanvas *>(w) || qobject_cast<const ArtFrameSlot *>(w);
}

class NoticePlace : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData({30, 54, 21, 84});
        samples(20);
        startShell();
        settle();
    }

    // Each visible control of the page that `notice` (root coordinates) covers, by name.
    static QStringList covered(QWidget *page, const QRect &notice)
    {
        QStringList names;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || !isControl(w))
                continue;
            const QRect place(w->mapTo(page->parentWidget(), QPoint(0, 0)), w->size());
            if (place.intersects(notice))
                names.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName());
        }
        return names;
    }

    static QRect inRoot(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

    std::vector<PageCase> pages()
    {
        auto *sensing = &SensingController::to();
        const QString wide = QStringLiteral("No_audio_output");
        return {
            {"home", "/"},
            {"sensing-gauges", "/Sensing", [sensing] { sensing->setActiveDisplay("Gauges"); }},
            {"sensing-bars", "/Sensing", [sensing] { sensing->setActiveDisplay("Bars"); }},
            {"sensing-pictographs", "/Sensing", [sensing] { sensing->setActiveDisplay("Pictographs"); }},
            {"datalogging-line", "/DataLoggingView", {}, [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"datalogging-bars", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Bars")); },
             [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"datalogging-table", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Table")); },
             [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"control", "/Control"},
            {"coding", "/CodingView", {}, [] { CodingController::to().showMsg(QStringLiteral("Could_not_read_the_file")); }},
            {"art", "/Art", {}, [] { ArtController::to().showMsg(QStringLiteral("can't upload more than 60 frames")); }},
            {"composer", "/ComposerView", {}, [wide] { ComposerController::to().showMsg(wide); }},
        };
    }

    QWidget *open(const PageCase &page)
    {
        while (shell->router().depth() > 1)
            shell->router().pop();
        settle();
        if (page.prepare)
            page.prepare();
        if (QLatin1String(page.route) != QLatin1String("/"))
            shell->router().push(QString::fromLatin1(page.route));
        settle();
        return shell->router().top();
    }
};

TEST_F(NoticePlace, TheNoticeAcrossTheTopCoversNoControlOfAnyPage)
{
    for (const PageCase &c : pages()) {
        SCOPED_TRACE(c.name);
        QWidget *page = open(c);
        ASSERT_NE(page, nullptr);
        // A note, and the stop-first notice with the longest texts it has: the
        // device records, or runs a rule.
        for (const char *mode : {"", "01", "02"}) {
            const bool stopFirst = *mode;
            device->setMainMode(QString::fromLatin1(stopFirst ? mode : "00"));
            if (stopFirst)
                control->showStopMsg();
            else
                control->showMsg(QStringLiteral("Note"), QStringLiteral("Started"));
            settle();
            NoticeBar *bar = shell->noticeBar();
            for (auto *slide : bar->findChildren<QPropertyAnimation *>())
                slide->setCurrentTime(slide->duration());
            QCoreApplication::processEvents();
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "")
                << (stopFirst ? "stop-first notice, mode " : "note") << mode;
            control->closeNotice();
            settle();
        }
    }
}

TEST_F(NoticePlace, APagesOwnMessageCoversNoControlOfItsPage)
{
    for (const PageCase &c : pages()) {
        if (!c.message)
            continue;
        SCOPED_TRACE(c.name);
        QWidget *page = open(c);
        ASSERT_NE(page, nullptr);
        c.message();
        settle();
        MessageBar *bar = page->findChild<MessageBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(page->rect().contains(bar->geometry()));
        EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "");
        scheduler->advance(MessageBar::kShowMs);
        settle();
    }
}

} // namespace
} // namespace brenlow::test
