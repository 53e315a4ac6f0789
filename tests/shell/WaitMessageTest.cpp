// A message that ends a wait, as the user meets it: the whole application
// core with the shell in a window, the Bluetooth link over the fake central
// whose device is the simulator, in virtual time.

#include "app/AppBleFixture.h"
#include "shell/ShellFixture.h"

#include "RecordingSubsystem.h"

#include "app/ModeRoutes.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"
#include "shell/landing/LandingView.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "support/Pictures.h"
#include "support/TempLocations.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

namespace brenlow::test {
namespace {

class WaitMessage : public AppBleFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        uiApp();
        AppBleFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        Registry::create<PdfController>();
        Registry::create<AssetBundle>(sourceDir());
        putTempLocations(temp);
        Registry::put<MidiOutput>(std::make_unique<FakeMidi>());
        Registry::put<FilePicker>(std::make_unique<FakePicker>());
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get(), installModeRoutes, std::make_unique<FakeAnnouncer>(announced));
        shell->showHome(QStringLiteral("en_US"));
        root->show();
        // The home page's first frame reads the settings; the language is chosen after it.
        settle();
    }

    void TearDown() override
    {
        root.reset();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppBleFixture::TearDown();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler->runDue();
            QCoreApplication::processEvents();
        }
    }

    // A device found recording whose status replies are all lost.
    void connectToARecordingDeviceThatNeverTellsItsStatus()
    {
        auto &state = central->sim().state();
        state.sensorIds = {30, 84, 85};
        state.sensorsMask = 0x5;
        state.rateCode = 0x05;
        state.samplesCode = 0x03;
        central->sim().faults().onlyOpcode = 0x83;
        central->sim().faults().drop = 1000000;
        connectDevice();
        central->sim().recording().takeUp(0);
    }

    // The device says nothing until the message that it could not be read
    // shows; that message, or none.
    MessageBar *waitForTheMessage()
    {
        MessageBar *bar = nullptr;
        for (int ms = 0; ms < 60000 && !bar; ms += 100) {
            scheduler->advance(100);
            QCoreApplication::processEvents();
            bar = shownMessage();
        }
        return bar;
    }

    // The device's replies come again; true once its run shows.
    bool readTheDeviceAfterAll()
    {
        central->sim().faults().drop = 0;
        for (int ms = 0; ms < 30000 && device->onlineData().isEmpty(); ms += 100) {
            scheduler->advance(100);
            QCoreApplication::processEvents();
        }
        return !device->onlineData().isEmpty();
    }

    // A click on the tile of this label on the landing or section page in sight.
    bool clickTile(const QString &label)
    {
        LottieButton *tile = tileLabelled(shell->router(), label);
        if (!tile)
            return false;
        click(tile);
        settle();
        return true;
    }

    // The message shown in the window, if any.
    MessageBar *shownMessage() const
    {
        for (MessageBar *bar : root->findChildren<MessageBar *>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }

    // What the user can press on the page in sight and on the window's
    // overlays: each one that `place` (window coordinates) covers, by name.
    QStringList coveredControls(const QRect &place) const
    {
        const auto isControl = [](const QWidget *w) {
            return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
                   || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
                   || qobject_cast<const QAbstractSpinBox *>(w)
                   || (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w))
                   || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
        };
        QStringList names;
        QList<QWidget *> scopes{shell->router().top()};
        for (QObject *child : root->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->property("brenlowOverlay").toBool())
                scopes.append(w);
        for (QWidget *scope : scopes)
            for (QWidget *w : scope->findChildren<QWidget *>())
                if (w->isVisible() && isControl(w) && placeInWindow(w).intersects(place))
                    names.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName());
        return names;
    }

    // The message is in sight (drawn over the page), on one line, inside the
    // window, over no control.
    void expectReadable(const MessageBar *bar, const std::string &where) const
    {
        SCOPED_TRACE(where);
        const int line = bar->fontMetrics().lineSpacing();
        EXPECT_LT(bar->height(), 2 * line + 24) << bar->width() << " wide: " << bar->text().toStdString();
        const QRect place = placeInWindow(bar);
        EXPECT_TRUE(root->rect().contains(place));
        const QRect padding(place.left() + 4, place.top() + 6, 6, place.height() - 12);
        EXPECT_LT(meanDistance(meanColour(windowPicture(root.get()), padding), {0, 0, 0}), 8) << "hidden";
        EXPECT_EQ(coveredControls(place).join(QStringLiteral(", ")).toStdString(), "");
    }

    QTemporaryDir temp;
    QStringList announced;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
};

// The device found recording never tells its status while the home page is
// shown: the data-logging page is not open, yet the user is told on the page
// in sight, in the language in force, on one line, long after the old moment;
// the message stays over the pages the user opens, placed anew, until it has
// been read and the user acts.
TEST_P(WaitMessage, ADeviceThatCouldNotBeReadIsSaidOnWhateverPageIsShownUntilRead)
{
    Registry::get<LandingController>().setLanguage(QString::fromLatin1(GetParam()));
    settle();
    ASSERT_EQ(shell->router().currentRoute(), "/");
    connectToARecordingDeviceThatNeverTellsItsStatus();
    const QPointer<MessageBar> message(waitForTheMessage());
    ASSERT_NE(message, nullptr) << "nothing said on the home page";
    EXPECT_EQ(message->text(), translate(QStringLiteral("Device_could_not_be_read")));
    settle();
    expectReadable(message, "home, 1400x760");

    scheduler->advance(MessageBar::kShowMs);
    settle();
    ASSERT_TRUE(message && message->isVisible()) << "gone after " << MessageBar::kShowMs << " ms";
    root->resize(1100, 700);
    settle();
    expectReadable(message, "home, 1100x700");

    // While it is read, the user opens the data-logging page by its tiles:
    // the clicks leave the message, placed anew over each page.
    ASSERT_TRUE(clickTile(QStringLiteral("SCIENCE")));
    ASSERT_TRUE(message && message->isVisible()) << "gone at the first click, before its reading time";
    expectReadable(message, "science page, 1100x700");
    ASSERT_TRUE(clickTile(QStringLiteral("DATALOGGING")));
    ASSERT_EQ(shell->router().currentRoute(), "/DataLoggingView");
    ASSERT_TRUE(message && message->isVisible());
    ASSERT_EQ(shownMessage(), message.data());
    expectReadable(message, "data-logging page, 1100x700");
    root->resize(1400, 760);
    settle();
    expectReadable(message, "data-logging page, 1400x760");

    // The user looked away: it waits for them, and goes once they act.
    scheduler->advance(MessageBar::readingMs(message->text()) + 60000);
    settle();
    ASSERT_TRUE(message && message->isVisible()) << "gone unread";
    pressKey(root.get(), Qt::Key_Shift);
    settle();
    EXPECT_EQ(shownMessage(), nullptr);
}

// The device that could not be read is read after all (its status comes at
// last): the message goes at once, unread, since it no longer holds, and the
// device's run shows.
TEST_P(WaitMessage, TheDeviceCouldNotBeReadGoesOnceTheDeviceHasBeenRead)
{
    Registry::get<LandingController>().setLanguage(QString::fromLatin1(GetParam()));
    settle();
    connectToARecordingDeviceThatNeverTellsItsStatus();
    const QPointer<MessageBar> message(waitForTheMessage());
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->text(), translate(QStringLiteral("Device_could_not_be_read")));
    ASSERT_TRUE(device->onlineData().isEmpty());

    ASSERT_TRUE(readTheDeviceAfterAll()) << "the status never came";
    settle();
    EXPECT_EQ(shownMessage(), nullptr) << "still says: " << (message ? message->text().toStdString() : "");
}

// The user chooses another language while the message shows: it shows in
// the new language (right to left in Hebrew) over the pages, and still goes
// once the device has been read after all.
TEST_P(WaitMessage, TheMessageFollowsALanguageChosenWhileItShows)
{
    Registry::get<LandingController>().setLanguage(QString::fromLatin1(GetParam()));
    settle();
    connectToARecordingDeviceThatNeverTellsItsStatus();
    const QPointer<MessageBar> message(waitForTheMessage());
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->text(), translate(QStringLiteral("Device_could_not_be_read")));

    ASSERT_TRUE(chooseLanguageOnHome(*shell, shell->router().top(), *scheduler, QStringLiteral("עברית")));
    ASSERT_EQ(Registry::get<LandingController>().language(), "he");
    ASSERT_TRUE(message && message->isVisible()) << "withdrawn, though it still holds";
    EXPECT_EQ(message->text(), Helpers::inTextDirection(translate(QStringLiteral("Device_could_not_be_read"))));
    expectReadable(message, "home in Hebrew");

    ASSERT_TRUE(readTheDeviceAfterAll()) << "the status never came";
    settle();
    EXPECT_EQ(shownMessage(), nullptr) << "still says: " << (message ? message->text().toStdString() : "");
}

INSTANTIATE_TEST_SUITE_P(Languages, WaitMessage, ::testing::Values("en", "de", "ru"));

} // namespace
} // namespace brenlow::test
