// The Bluetooth device list over the fake central, in virtual time.

#include "device/ble/BleFixture.h"

#include "settings/files/AssetBundle.h"
#include "shell/header/DeviceListModal.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/PlatformMotion.h"
#include "support/TestPaths.h"
#include "support/UserInput.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow::test {
namespace {

// Drives the Bluetooth device list against a simulated central and checks its rows, icons, status
// text and the requests it makes. A test reports devices with see(), opens the list, lets settle()
// build the rows, then taps or reads them. Time moves only when the test runs the scheduler, so a
// tap marks the device as connecting at once but reaches the central after runDue(). The second
// fixture puts the list in a shown window, for layout, scrolling, keyboard and accessibility. Both
// fixtures destroy their widgets before the base tears down the device side.
QApplication &app()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "device_list_tests";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object per process, so one made elsewhere is reused.
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

const QString kOther = QStringLiteral("C4:4F:33:12:AB:02");

class DeviceList : public BleFixture {
protected:
    void SetUp() override
    {
        // Widgets need the application object, so it comes before anything else.
        app();
        BleFixture::SetUp();
        Registry::create<AssetBundle>(sourceDir());
    }
    void TearDown() override
    {
        // Closing the list acts on the device and the central (it stops the search and clears the
        // failure text), so it goes while they still exist.
        list.reset();
        BleFixture::TearDown();
    }
    DeviceListModal &open()
    {
        // On a second call the new list would be built before the old one is destroyed, and the
        // old one's closing would then act on the new one's search. Tests that open twice reset
        // `list` first.
        list = std::make_unique<DeviceListModal>();
        list->resize(400, 350);
        list->show();
        return *list;
    }
    // A click on the row of the device.
    void tap(const QString &deviceId)
    {
        // Rows must match the current scan results before one is looked up.
        settle();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QString name;
        // Rows are matched by accessible name, not by id, so the device must be among the scan
        // results, and under a name no other row has.
        for (const auto &result : controller->scanResults())
            if (result.deviceId == deviceId)
                name = result.name;
        for (QWidget *row : list->rows())
            if (row->accessibleName() == name) {
                click(row);
                return;
            }
        ADD_FAILURE() << "no row for " << deviceId.toStdString();
    }
    // Builds now and lets the rows it replaced go.
    void settle()
    {
        scheduler->runDue();
        list->rebuild();
        // Replaced widgets waiting for deferred deletion are still children of the list, and
        // findChildren would count their icons too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList icons() const
    {
        QStringList names;
        // The prefix takes in both the plain and the connected icon, so a test sees which of them
        // each row shows.
        for (auto *icon : list->findChildren<QLabel *>())
            if (icon->objectName().startsWith("Bluetooth"))
                names << icon->objectName();
        return names;
    }
    // Connects the simulated device and lets its handshake finish.
    void connectReady()
    {
        connectDevice();
        scheduler->advance(5000);
        // A failing ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(device->isReady());
        ASSERT_FALSE(device->deviceId().isEmpty());
    }
    std::unique_ptr<DeviceListModal> list;
};

TEST_F(DeviceList, OpeningWithNothingConnectedForgetsTheLastSearchAndScans)
{
    // Leaves one result behind with the search stopped, so that the empty results below can only
    // come from opening the list.
    link->startScan();
    see("Talvane 3", kOther);
    link->stopScan();
    ASSERT_EQ(controller->scanResults().size(), 1);

    open();
    EXPECT_TRUE(controller->scanResults().isEmpty());
    EXPECT_TRUE(central->isDiscovering());
    EXPECT_EQ(list->statusKind(), "searching");
    see("Talvane 3", kOther);
    see("Velmora 12", central->deviceAddress());
    settle();
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(icons(), (QStringList{"BluetoothIcon", "BluetoothIcon"}));
}

TEST_F(DeviceList, OpenedWhileConnectedListsOnlyThatDeviceInBlue)
{
    link->startScan();
    see("Talvane 3", kOther);
    connectReady();
    // The search above already counted, so the test compares with this number instead of zero.
    const int scans = central->discoveryStarts();

    open();
    settle();
    EXPECT_EQ(central->discoveryStarts(), scans) << "no scan";
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(icons(), QStringList{"BluetoothConnectedIcon"});
    EXPECT_EQ(list->statusKind(), "connected");
    EXPECT_EQ(list->statusText(), "Connected to: " + device->deviceName());
}

TEST_F(DeviceList, TapsWhileConnectingChangeNothing)
{
    open();
    see("Velmora 12", central->deviceAddress());
    // Either flag alone must block a tap, so each is raised by itself.
    const std::function<void(bool)> flags[] = {[this](bool on) { device->setIsConnecting(on); },
                                               [this](bool on) { device->setIsConnectingBleWhenFailedActive(on); }};
    for (const auto &flag : flags) {
        flag(true);
        tap(central->deviceAddress());
        // An accepted tap connects only once the scheduler runs; without this the next check would
        // pass whatever the tap did.
        scheduler->runDue();
        EXPECT_FALSE(central->isConnected(central->deviceAddress()));
        EXPECT_TRUE(central->isDiscovering());
        flag(false);
    }
    // A tap with nothing connected stops the search and connects.
    device->setConnectionMsgFailed("failed before");
    // The flag, the stopped search and the cleared failure text follow the click at once; the link
    // itself waits for runDue().
    tap(central->deviceAddress());
    EXPECT_TRUE(device->isConnecting());
    EXPECT_FALSE(central->isDiscovering());
    EXPECT_TRUE(device->connectionMsgFailed().isEmpty());
    scheduler->runDue();
    EXPECT_TRUE(central->isConnected(central->deviceAddress()));
}

TEST_F(DeviceList, ADeviceWithoutSensorsYetIsNotShownConnected)
{
    // Without the time that connectReady() lets pass, the device has an id but is not ready yet.
    connectDevice();
    ASSERT_FALSE(device->deviceId().isEmpty());
    ASSERT_FALSE(device->isReady());
    open();
    settle();
    EXPECT_EQ(icons(), QStringList{"BluetoothIcon"});
    EXPECT_EQ(list->statusKind(), "connecting");
    EXPECT_TRUE(list->findChild<Loader *>());
    // The link is untouched: clearing this flag alone takes the status from "connecting" to
    // "searching".
    device->setIsConnecting(false);
    settle();
    EXPECT_EQ(list->statusKind(), "searching");
    EXPECT_TRUE(list->findChild<QWidget *>("WaveIndicator"));
}

TEST_F(DeviceList, TheSearchDotsStandStillWhereTheDesktopAsksForNoAnimations)
{
    auto &motion = Registry::find<PlatformMotion>() ? *Registry::find<PlatformMotion>() : Registry::create<PlatformMotion>();
    for (bool reduce : {false, true}) {
        // Set before the list is built, so this covers the state it starts in, not a change while
        // it is open.
        motion.setReduceAnimations(reduce);
        open();
        settle();
        auto *wave = list->findChild<QWidget *>("WaveIndicator");
        ASSERT_TRUE(wave);
        auto *tick = wave->findChild<QTimer *>();
        ASSERT_TRUE(tick);
        // The dots are present either way; only their timer differs, running for false and stopped
        // for true.
        EXPECT_EQ(tick->isActive(), !reduce) << "reduced motion: " << reduce;
        list.reset();
    }
    motion.setReduceAnimations(false);
}

TEST_F(DeviceList, AFailureShowsItsTextUntilTheListCloses)
{
    open();
    device->setConnectionMsgFailed("Connection failed. Try again!");
    settle();
    // Lets the layout place the label and the dots, whose geometry is compared below.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    auto *failure = list->findChild<QLabel *>("DeviceListFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "Connection failed. Try again!");
    auto *wave = list->findChild<QWidget *>("WaveIndicator");
    ASSERT_TRUE(wave);
    // The whole line of text, descenders included, above the dots.
    EXPECT_GE(failure->height(), failure->sizeHint().height());
    EXPECT_GE(failure->width(), failure->sizeHint().width());
    // bottom() is the last pixel row inside the label, so a strict comparison means they share no
    // row.
    EXPECT_LT(failure->geometry().bottom(), wave->geometry().top());

    list.reset();
    EXPECT_FALSE(central->isDiscovering());
    EXPECT_TRUE(device->connectionMsgFailed().isEmpty());

    // Closing also clears when no scan ran (opened while connected).
    connectReady();
    open();
    device->setConnectionMsgFailed("stale");
    list.reset();
    EXPECT_FALSE(central->isDiscovering());
    EXPECT_TRUE(device->connectionMsgFailed().isEmpty());
}

TEST_F(DeviceList, TappingAnotherRowWhileConnectedScansAndDisconnectsThatEntry)
{
    connectReady();
    open();
    // Another device found by a search that runs while connected.
    link->startScan();
    see("Talvane 3", kOther);
    link->stopScan();
    settle();
    ASSERT_EQ(list->rowCount(), 2);
    // Disconnect requests are counted from here, so that exactly one more is due to the tap.
    const int requests = central->disconnectRequests();
    tap(kOther);
    EXPECT_TRUE(central->isDiscovering());
    scheduler->runDue();
    EXPECT_EQ(central->disconnectRequests(), requests + 1);
}

// A classroom: seven other devices found before the simulated one, in the
// popup's 350-high box of a shown window.
class ClassroomList : public DeviceList {
protected:
    // Leaves `list` empty: tap(), settle() and icons() work on that member and cannot be used with
    // this window. Use the returned list instead.
    DeviceListModal &openInWindow()
    {
        window = std::make_unique<QWidget>();
        window->resize(420, 400);
        // The window owns the layout and, through it, the modal and its list, so resetting
        // `window` frees them all.
        auto *layout = new QVBoxLayout(window.get());
        auto *modal = new BleModal;
        layout->addWidget(modal);
        // Takes up the spare height, so that the modal is not stretched to fill the window.
        layout->addStretch();
        window->show();
        // Two padded digits keep the addresses well formed: i = 3 gives "Talvane 3" at
        // C4:4F:33:12:AC:03.
        for (int i = 1; i <= 7; ++i)
            see(QStringLiteral("Talvane %1").arg(i), QStringLiteral("C4:4F:33:12:AC:%1").arg(i, 2, 10, QLatin1Char('0')));
        // Reported last, so the simulated device is the eighth row, index 7.
        see("Velmora 12", central->deviceAddress());
        modal->list()->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return *modal->list();
    }
    void TearDown() override
    {
        window.reset();
        DeviceList::TearDown();
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(ClassroomList, RowsNeverOverlapAndAClickReachesTheEighthDevice)
{
    DeviceListModal &modal = openInWindow();
    const QList<QWidget *> rows = modal.rows();
    ASSERT_EQ(rows.size(), 8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->height(), DeviceListModal::kDeviceRowHeight) << i;
        if (i > 0) {
            // bottom() is y + height - 1, so adding 1 gives the first pixel below the row; the
            // divider's height then leads to the next row.
            EXPECT_EQ(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1 + DeviceListModal::kDeviceRowDividerHeight)
                << "row " << i << " follows its divider";
        }
    }
    // Dividers stand between rows only: eight rows, seven dividers.
    EXPECT_EQ(modal.findChildren<QWidget *>("DeviceRowDivider").size(), 7);
    ASSERT_GT(modal.scrollArea()->verticalScrollBar()->maximum(), 0) << "eight rows do not fit: the list scrolls";

    // The wheel over the list brings the last rows into view.
    QWidget *viewport = modal.scrollArea()->viewport();
    QScrollBar *bar = modal.scrollArea()->verticalScrollBar();
    // -120 is one wheel notch downwards. The limit of ten turns makes a list that ignores the
    // wheel fail below instead of looping forever.
    for (int turn = 0; turn < 10 && bar->value() < bar->maximum(); ++turn)
        wheel(viewport, centreOf(viewport), -120);
    EXPECT_EQ(bar->value(), bar->maximum());
    assertHitOwner(rows[6]);
    // Asserted, unlike the row before it, because the click that follows depends on it.
    ASSERT_TRUE(assertHitOwner(rows[7]));
    click(rows[7]);
    EXPECT_TRUE(device->isConnecting());
    scheduler->runDue();
    EXPECT_TRUE(central->isConnected(central->deviceAddress())) << "the click connects the eighth device";
}

TEST_F(ClassroomList, ARowTakesFocusAndAnswersTheKeyboardAndTheAccessibilityPress)
{
    DeviceListModal &modal = openInWindow();
    QWidget *row = modal.rows().at(7);
    EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    // Space must do what a click does: start connecting and stop the search.
    pressKey(row, Qt::Key_Space);
    EXPECT_TRUE(device->isConnecting());
    EXPECT_FALSE(central->isDiscovering());

    // Undoes both effects of the key press, so that the accessibility press has to bring them
    // about again.
    device->setIsConnecting(false);
    link->startScan();
    // The row is fetched anew, as the earlier pointer may belong to a row since replaced.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(modal.rows().at(7));
    ASSERT_TRUE(node && node->actionInterface());
    EXPECT_EQ(node->text(QAccessible::Name), "Velmora 12");
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(device->isConnecting());
    EXPECT_FALSE(central->isDiscovering());
}

} // namespace
} // namespace brenlow::test
