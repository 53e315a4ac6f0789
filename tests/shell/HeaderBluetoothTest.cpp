// The header's Bluetooth press over the fake central, in virtual time.

#include "app/AppBleFixture.h"

#include "coding/CodingPage.h"
#include "core/Navigation.h"
#include "settings/files/AssetBundle.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/header/DeviceListModal.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "support/TestPaths.h"
#include "support/PopupChecks.h"
#include "support/UserInput.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"

#include <QApplication>
#include <QVBoxLayout>

namespace brenlow::test {
namespace {

// Returns the process's one QApplication: an instance that already exists is reused, otherwise one
// is created on the first call and never deleted, so the tests share it.
QApplication &app()
{
    // These are static because QApplication keeps a reference to argc and uses argv for as long as
    // it lives, well past the end of this call.
    static int argc = 1;
    static char name[] = "header_tests";
    static char *argv[] = {name, nullptr};
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

class HeaderBluetooth : public AppBleFixture {
protected:
    void SetUp() override
    {
        // The QApplication has to exist before the header below is built, since Qt allows no
        // QWidget without one.
        app();
        AppBleFixture::SetUp();
        Registry::create<AssetBundle>(sourceDir());
        header = std::make_unique<HeaderUsbBluetooth>(0, 35);
        header->show();
    }
    void TearDown() override
    {
        // The header goes first, while what the base fixture set up is still there for its
        // destructor.
        header.reset();
        AppBleFixture::TearDown();
    }
    // A click on the header's Bluetooth button.
    void pressBluetooth()
    {
        // A rebuilt bar shows its new buttons one turn later.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // The button is asked for only after the event turns, so that the click lands on the bar's
        // current button and not on one from before a rebuild.
        click(header->bluetoothButton());
    }
    // This bar has no parent widget, so the pointer owns it. Bars built inside the tests have a
    // parent, which deletes them.
    std::unique_ptr<HeaderUsbBluetooth> header;
};

TEST_F(HeaderBluetooth, AdapterOffDoesNothing)
{
    central->setAdapterState(BleAdapterState::PoweredOff);
    pressBluetooth();
    EXPECT_EQ(header->popup(), nullptr);
    // Zero handlers also shows that the header itself holds no standing subscription; the counts
    // in the next test rest on that.
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 0u);
}

TEST_F(HeaderBluetooth, PopupClosesOnAnyBroadcastAndLeavesOtherWaits)
{
    int otherWaits = 0;
    // This handler stands for some other waiting code. It makes the count 1, and the open popup's
    // own handler makes it 2.
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++otherWaits; });

    pressBluetooth();
    ASSERT_NE(header->popup(), nullptr);
    EXPECT_TRUE(header->popup()->isShown());
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 2u);
    pressBluetooth(); // a second press while open opens nothing more
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 2u);

    MyApp::to().eventHandler.raise();
    // Either outcome counts as closed: the popup may be gone already or still exist hidden.
    EXPECT_TRUE(!header->popup() || !header->popup()->isShown());
    EXPECT_EQ(otherWaits, 1);
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 1u);

    // A second broadcast shows that the other handler is still subscribed and called, not just
    // counted.
    MyApp::to().eventHandler.raise();
    EXPECT_EQ(otherWaits, 2);
}

TEST_F(HeaderBluetooth, OnTheCodingPageThePopupSetsAndClearsTheMenuFlag)
{
    Registry::get<Navigation>().setCurrentRoute("/CodingView");
    // Without the page's capture hook no popup opens.
    pressBluetooth();
    EXPECT_EQ(header->popup(), nullptr);
    EXPECT_FALSE(coding->isMenuOpened());

    // The page's content area as the overlay shown under the popup.
    struct Page : CodingPage {
        QCoro::Task<std::optional<QString>> workspace() override { co_return std::nullopt; }
        void loadWorkspace(const QString &) override {}
        bool isShown() const override { return true; }
        std::optional<Capture> grabContentArea() override
        {
            ++captures;
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(Qt::white);
            // The rectangle has the image's own size, 40 by 30, placed at (10, 20).
            return Capture{image, QRectF(10, 20, 40, 30)};
        }
        int captures = 0;
    } page;
    coding->setCodingPage(&page);
    pressBluetooth();
    ASSERT_NE(header->popup(), nullptr);
    EXPECT_EQ(page.captures, 1);
    EXPECT_TRUE(coding->isMenuOpened());
    header->popup()->dismiss();
    // No events are processed between the dismissal and this check, so the flag must be cleared
    // within dismiss() itself.
    EXPECT_FALSE(coding->isMenuOpened());
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 0u);
    // The page is a local of this test and TearDown runs after the body ends, so the pointer to it
    // is taken back here.
    coding->setCodingPage(nullptr);
}

// Escape through the window closes the device list over a page and leaves the
// page; the next Escape leaves the page.
TEST_F(HeaderBluetooth, EscapeClosesTheDeviceListBeforeThePage)
{
    // The fixture's bar is dropped, leaving the one inside the routed page as the only bar in this
    // test.
    header.reset();
    QWidget root;
    root.resize(1400, 760);
    // Declared after root, the shell is destroyed before the widget it was given.
    Shell shell(&root, {});
    // The home widget gives the last Escape somewhere to return to, the route "/".
    shell.router().setHome(new QWidget);
    QWidget *page = shell.router().push(QStringLiteral("/Sensing"));
    ASSERT_NE(page, nullptr);
    auto *bar = new HeaderUsbBluetooth(0, 35, page);
    root.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_NE(bar->bluetoothButton(), nullptr);
    // The test puts the bar in no layout, so it sets the size by hand.
    bar->setGeometry(0, 0, 600, 120);
    ASSERT_TRUE(assertHitOwner(bar->bluetoothButton()));
    click(bar->bluetoothButton());
    ASSERT_TRUE(bar->popup() && bar->popup()->isShown());
    ASSERT_FALSE(visibleNamed(nullptr, QStringLiteral("DeviceListModal")).isEmpty());

    // The key goes to the root window, not to the popup, so the window has to pass Escape to the
    // open list before the router acts on it.
    pressKey(&root, Qt::Key_Escape);
    EXPECT_TRUE(visibleNamed(nullptr, QStringLiteral("DeviceListModal")).isEmpty());
    EXPECT_EQ(shell.router().currentRoute().toStdString(), "/Sensing");
    pressKey(&root, Qt::Key_Escape);
    EXPECT_EQ(shell.router().currentRoute().toStdString(), "/");
}

// The device list opens under the Bluetooth button, pointing at it, and covers
// none of the bar's buttons, left to right and right to left, in a small and a
// large window.
TEST_F(HeaderBluetooth, TheDeviceListOpensUnderItsButtonAndLeavesTheBarsButtonsInSight)
{
    const struct {
        const char *language;
        QSize window;
    } cases[] = {{"en", {1400, 760}}, {"he", {1400, 760}}, {"en", {1920, 1080}}, {"he", {1920, 1080}}};
    for (const auto &c : cases) {
        // The label names the failing case, for example "en 1400" for English in the smaller
        // window.
        const std::string what = std::string(c.language) + " " + std::to_string(c.window.width());
        SCOPED_TRACE(what);
        // The language is set before the window is built, because getTextDirection() is read just
        // below and the bar inherits the window's direction.
        Registry::get<LandingController>().setLanguage(QString::fromLatin1(c.language));
        QWidget window;
        window.setLayoutDirection(Helpers::getTextDirection());
        window.resize(c.window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *bar = new HeaderUsbBluetooth(0, 35, &window);
        column->addWidget(bar);
        // The stretch takes the spare height, which keeps the bar at the top and leaves room below
        // it for the list.
        column->addStretch(1);
        window.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_NE(bar->bluetoothButton(), nullptr);
        // Taken before the click, this picture is the baseline that shows how the buttons look
        // with no list open.
        const QImage before = windowPicture(&window);
        click(bar->bluetoothButton());
        QApplication::processEvents();
        ASSERT_TRUE(bar->popup() && bar->popup()->isShown());
        const QImage open = windowPicture(&window);
        expectBeside(what, bar->popup()->panelRect().toRect(), placeInWindow(bar->bluetoothButton()), c.window,
                     bar->popup()->pointer());
        expectUncovered(what, before, open, {bar->bluetoothButton(), bar->configurationButton(), bar->usbButton()});
        // The pointer is drawn, in the list's colour.
        const QRect inPointer(bar->popup()->pointer().boundingRect().center().toPoint(), QSize(1, 1));
        // A plain image in the panel's colour, matching the window picture in size and format, is
        // compared over one pixel at the centre of the pointer's bounds. No differing pixel means
        // the pointer was painted there.
        QImage fill(open.size(), open.format());
        fill.fill(bar->popup()->panelColour());
        EXPECT_EQ(differingPixels(open, fill, inPointer, 8), 0) << what << ": no pointer drawn";
        // The list is closed while its bar and window still exist; both are destroyed at the end
        // of this pass, before the next language and size.
        bar->popup()->dismiss();
    }
}

} // namespace
} // namespace brenlow::test
