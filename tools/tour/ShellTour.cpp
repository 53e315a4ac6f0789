/*
 * Drives the shell's dialogs by pressing the header's own buttons, then waits for the device state
 * each press brings about. A step leaves its marks in members: that USB has to be taken up again,
 * that the simulator has to go back to idle, and which header holds the popup. restore() reads
 * these marks and undoes the step, so it has to run before the next one. Work for later turns is
 * handed to when(), so show() can return true before the picture is ready.
 */
#include "ShellTour.h"
#include "TourInput.h"
#include "TourSimulator.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"
#include "device/usb/UsbConnection.h"
#include "shell/Router.h"
#include "shell/header/DeviceListModal.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/CustomPointedPopup2.h"

#ifdef BRENLOW_TOUR_FAKE_CENTRAL
#include "device/ble/FakeBleCentral.h"
#endif

#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <cstdio>
#include <utility>

namespace brenlow::tour {

HeaderUsbBluetooth *ShellTour::header() const
{
    // Looked up afresh on each call, in whatever page is on top now; null when the router is empty
    // or that page has no such bar.
    return m_router.top() ? m_router.top()->findChild<HeaderUsbBluetooth *>() : nullptr;
}

bool ShellTour::show(const QString &what)
{
    // Any other name with this prefix gets the list still searching.
    if (what.startsWith(QLatin1String("device-list")))
        return showDeviceList(what == QLatin1String("device-list-connected") ? ListEnd::Connected
                              : what == QLatin1String("device-list-failed") ? ListEnd::Failed
                                                                               : ListEnd::Scanning);
    if (!what.startsWith(QLatin1String("configuration")))
        return false;
    const bool unplugged = what == QLatin1String("configuration-no-device");
    if (!header() || (unplugged && (!unplug() || !header())))
        return false;
    // A depth below 2 means that the click went through but no dialog came on top of the page.
    if (!clickNamed(Scope([this] { return header(); }), QStringLiteral("HeaderConfigurationButton"))
        || m_router.depth() < 2)
        return false;
    if (!unplugged)
        return true;
    // The picture without a device shows the lower rows and the footer,
    // turned down by the wheel as far as it goes once the rows have laid out
    // (their height the same over a few turns).
    QPointer<QWidget> dialog = m_router.top();
    auto rows = [dialog] {
        return dialog ? dialog->findChild<QScrollArea *>(QStringLiteral("ConfigurationRows")) : nullptr;
    };
    // The last scroll maximum and how many turns it has stayed the same, shared because the check
    // runs after this function has returned. Maxima of 180, 240, 240, 240, 240 count 0, 0, 1, 2,
    // 3, so the fifth look passes.
    auto last = std::make_shared<std::pair<int, int>>(-1, 0);
    when(
        dialog, QStringLiteral("the configuration's rows laid out"),
        [rows, last] {
            const QScrollArea *area = rows();
            if (!area || !area->isVisible())
                return false;
            const int maximum = area->verticalScrollBar()->maximum();
            last->second = maximum == last->first ? last->second + 1 : 0;
            last->first = maximum;
            // Rows that fit without scrolling have a maximum of 0 and never pass.
            return maximum > 0 && last->second >= 3;
        },
        [rows] {
            // Stops at the bottom, or after 20 notches should the wheel not move the area.
            for (int notch = 0; notch < 20; ++notch) {
                QScrollArea *area = rows();
                if (!area || area->verticalScrollBar()->value() >= area->verticalScrollBar()->maximum())
                    break;
                test::wheel(area->viewport(), test::centreOf(area->viewport()), -120);
            }
        });
    return true;
}

bool ShellTour::unplug()
{
    auto *bar = header();
    if (!bar)
        return false;
    // Set before the click, so that restore() connects USB again even when the click or the wait
    // fails.
    m_reconnectUsb = true;
    return clickNamed(bar, QStringLiteral("HeaderUsbButton"))
           && waitFor("the USB disconnection", [] { return DeviceController::to().deviceId().isEmpty(); });
}

bool ShellTour::reconnectInMode(const QString &mode)
{
    if (!askSimulator("set mode " + mode.toLatin1()) || !unplug())
        return false;
    // Set before the wait, so that restore() resets the mode even if the device does not come back
    // in it.
    m_backToIdle = true;
    UsbConnection::to().connect();
    return waitFor(
        "the device back in its mode",
        [mode] {
            const auto &device = DeviceController::to();
            return device.isReady() && !device.isConnecting() && device.mainMode() == mode;
        });
}

bool ShellTour::restore(std::function<void()> then)
{
    // Comes before the USB check, so an open list is closed in either case.
    if (m_popupHeader && m_popupHeader->popup())
        m_popupHeader->popup()->dismiss();
    if (!m_reconnectUsb)
        return false;
    m_reconnectUsb = false;
    auto &device = Registry::get<DeviceController>();
    if (std::exchange(m_backToIdle, false)) {
        // After reconnectInMode() the device is connected again, unlike after unplug(), so the
        // link is dropped here for the connect below to start anew with the idle mode.
        askSimulator("set mode 00");
        UsbConnection::to().disconnect();
        waitFor("the USB disconnection", [] { return DeviceController::to().deviceId().isEmpty(); });
    }
    // A device list step can leave the device linked over Bluetooth; that link goes before USB is
    // taken up.
    if (device.connectionType() == QLatin1String("BLE"))
        BluetoothConnection::to().disconnect(device.deviceId());
    UsbConnection::to().connect();
    // Queued, so then() never runs inside restore(), and it is dropped if this object is destroyed
    // first.
    QTimer::singleShot(0, this, std::move(then));
    return true;
}

bool ShellTour::showDeviceList(ListEnd end)
{
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    // The cast is unchecked: in this build the central passed to the constructor must be a
    // FakeBleCentral or null.
    auto *central = static_cast<test::FakeBleCentral *>(m_central);
    HeaderUsbBluetooth *bar = header();
    if (!bar || !central)
        return false;
    // The bar rebuilds its buttons after the disconnect: the new ones are pressed.
    QPointer<QWidget> usbBefore = test::visibleNamed(bar, QStringLiteral("HeaderUsbButton")).value(0);
    UsbConnection::to().disconnect();
    m_reconnectUsb = true;
    m_popupHeader = bar;
    const auto list = [this]() -> QWidget * {
        return m_popupHeader && m_popupHeader->popup() ? m_popupHeader->popup()->layer()->findChild<DeviceListModal *>()
                                                       : nullptr;
    };
    // The old button's pointer turns null when the button is destroyed, which marks the rebuild;
    // with no visible button beforehand this holds at once.
    when(
        bar, QStringLiteral("the header's buttons rebuilt after the disconnect"), [usbBefore] { return !usbBefore; },
        [this, central, end, list] {
            if (!clickNamed(Scope([this] { return m_popupHeader.data(); }), QStringLiteral("HeaderBluetoothButton")))
                return;
            if (!m_popupHeader || !m_popupHeader->popup()) {
                failStep(QStringLiteral("the device list did not open"));
                return;
            }
            // This row has the central's own address and is the one clicked below; the other two
            // only fill the list.
            central->advertise({central->deviceAddress(), QStringLiteral("Velmora 12"), -52, {}});
            central->advertise({QStringLiteral("C4:4F:33:12:AB:07"), QStringLiteral("Talvane 7"), -64, {}});
            central->advertise({QStringLiteral("C4:4F:33:12:AB:03"), QStringLiteral("Fennick 3"), -71, {}});
            if (end == ListEnd::Scanning)
                return;
            if (end == ListEnd::Failed) {
                // The device takes the link but never answers: once the
                // handshake gives up, the list says that the connection failed.
                central->sim().faults().silent = true;
                if (clickNamed(Scope(list), QStringLiteral("DeviceRow_Velmora 12")))
                    waitFor("the connection's failure in the list", [] {
                        return !test::visibleNamed(nullptr, QStringLiteral("DeviceListFailure")).isEmpty();
                    });
                // Lifted whether or not the failure showed, so that later connections are answered
                // again.
                central->sim().faults().silent = false;
                return;
            }
            if (!clickNamed(Scope(list), QStringLiteral("DeviceRow_Velmora 12")))
                return;
            // The popup closes by itself when the device is ready; then the
            // list is opened again, by the bar's button once the bar has
            // rebuilt for the connection, to show the connected device.
            auto &device = Registry::get<DeviceController>();
            if (!waitFor("the Bluetooth device connected", [&device] { return device.isReady() && !device.isConnecting(); }))
                return;
            if (m_popupHeader && m_popupHeader->popup())
                m_popupHeader->popup()->dismiss();
            QPointer<QWidget> button;
            int still = 0;
            if (waitFor("the header at rest", [&] {
                    QWidget *now = m_popupHeader ? test::visibleNamed(m_popupHeader, QStringLiteral("HeaderBluetoothButton")).value(0)
                                                 : nullptr;
                    // A new or missing button starts the count again, so the same one must be seen
                    // on five looks in a row (0 to 4) before it is pressed.
                    still = now && now == button ? still + 1 : 0;
                    button = now;
                    return still >= 4;
                }))
                clickNamed(Scope([this] { return m_popupHeader.data(); }), QStringLiteral("HeaderBluetoothButton"));
        });
    return true;
#else
    (void)end;
    return false;
#endif
}

} // namespace brenlow::tour
