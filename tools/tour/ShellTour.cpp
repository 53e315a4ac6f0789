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
#include <QTimer>

#include <cstdio>
#include <utility>

namespace brenlow::tour {

HeaderUsbBluetooth *ShellTour::header() const
{
    return m_router.top() ? m_router.top()->findChild<HeaderUsbBluetooth *>() : nullptr;
}

bool ShellTour::show(const QString &what, std::function<void()> ready, std::function<void()> failed)
{
    if (what.startsWith(QLatin1String("device-list")))
        return showDeviceList(what == QLatin1String("device-list-connected") ? ListEnd::Connected
                              : what == QLatin1String("device-list-failed") ? ListEnd::Failed
                                                                               : ListEnd::Scanning,
                              std::move(ready), std::move(failed));
    if (!what.startsWith(QLatin1String("configuration")))
        return false;
    const bool unplugged = what == QLatin1String("configuration-no-device");
    auto *bar = header();
    if (!bar)
        return false;
    if (unplugged) {
        if (!unplug())
            return false;
        bar = header();
        if (!bar)
            return false;
    }
    clickNamed(bar, QStringLiteral("HeaderConfigurationButton"));
    if (m_router.depth() < 2)
        return false;
    QTimer::singleShot(100, this, [this, unplugged] {
        // The picture without a device shows the lower rows and the footer.
        // turned down by the wheel as far as it goes.
        if (auto *rows = m_router.top()->findChild<QScrollArea *>(QStringLiteral("ConfigurationRows")); rows && unplugged)
            for (int notch = 0; notch < 20 && rows->verticalScrollBar()->value() < rows->verticalScrollBar()->maximum();
                 ++notch)
                test::wheel(rows->viewport(), test::centreOf(rows->viewport()), -120);
    });
    QTimer::singleShot(400, this, std::move(ready));
    return true;
}

bool ShellTour::unplug()
{
    auto *bar = header();
    if (!bar)
        return false;
    m_reconnectUsb = true;
    return clickNamed(bar, QStringLiteral("HeaderUsbButton"))
           && waitFor("the USB disconnection", [] { return DeviceController::to().deviceId().isEmpty(); });
}

bool ShellTour::reconnectInMode(const QString &mode)
{
    if (!askSimulator("set mode " + mode.toLatin1()) || !unplug())
        return false;
    m_backToIdle = true;
    UsbConnection::to().connect();
    return waitFor(
        "the device back in its mode",
        [mode] {
            const auto &device = DeviceController::to();
            return device.isReady() && !device.isConnecting() && device.mainMode() == mode;
        },
        30000);
}

bool ShellTour::restore(std::function<void()> then)
{
    if (m_popupHeader && m_popupHeader->popup())
        m_popupHeader->popup()->dismiss();
    if (!m_reconnectUsb)
        return false;
    m_reconnectUsb = false;
    auto &device = Registry::get<DeviceController>();
    if (std::exchange(m_backToIdle, false)) {
        askSimulator("set mode 00");
        UsbConnection::to().disconnect();
        waitFor("the USB disconnection", [] { return DeviceController::to().deviceId().isEmpty(); });
    }
    if (device.connectionType() == QLatin1String("BLE"))
        BluetoothConnection::to().disconnect(device.deviceId());
    UsbConnection::to().connect();
    QTimer::singleShot(0, this, std::move(then));
    return true;
}

bool ShellTour::showDeviceList(ListEnd end, std::function<void()> ready, std::function<void()> failed)
{
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    auto *central = static_cast<test::FakeBleCentral *>(m_central);
    QPointer<HeaderUsbBluetooth> bar = header();
    if (!bar || !central)
        return false;
    UsbConnection::to().disconnect();
    m_reconnectUsb = true;
    m_popupHeader = bar;
    // The bar rebuilds its buttons after the disconnect; press the new one.
    QTimer::singleShot(300, this, [this, central, bar, end, ready, failed] {
        if (bar)
            clickNamed(bar, QStringLiteral("HeaderBluetoothButton"));
        if (!bar || !bar->popup()) {
            std::fprintf(stderr, "tour: the device list did not open\n");
            failed();
            return;
        }
        central->advertise({central->deviceAddress(), QStringLiteral("Velmora 12"), -52, {}});
        central->advertise({QStringLiteral("C4:4F:33:12:AB:07"), QStringLiteral("Talvane 7"), -64, {}});
        central->advertise({QStringLiteral("C4:4F:33:12:AB:03"), QStringLiteral("Fennick 3"), -71, {}});
        if (end == ListEnd::Scanning) {
            QTimer::singleShot(500, this, ready);
            return;
        }
        if (end == ListEnd::Failed) {
            // The device takes the link but never answers: once the handshake
            // gives up, the list says that the connection failed.
            QTimer::singleShot(300, this, [central, bar, ready, failed] {
                auto *list = bar && bar->popup() ? bar->popup()->layer()->findChild<DeviceListModal *>() : nullptr;
                central->sim().faults().silent = true;
                const bool shown = list && clickNamed(list, QStringLiteral("DeviceRow_Velmora 12"))
                                   && waitFor("the connection's failure in the list", [] {
                                          return !test::visibleNamed(nullptr, QStringLiteral("DeviceListFailure")).isEmpty();
                                      });
                central->sim().faults().silent = false;
                if (!shown) {
                    failed();
                    return;
                }
                QTimer::singleShot(300, ready);
            });
            return;
        }
        QTimer::singleShot(300, this, [this, central, bar, ready] {
            auto *list = bar && bar->popup() ? bar->popup()->layer()->findChild<DeviceListModal *>() : nullptr;
            if (list)
                clickNamed(list, QStringLiteral("DeviceRow_Velmora 12"));
            waitForBluetooth(0, ready);
        });
    });
    return true;
#else
    (void)end;
    (void)ready;
    (void)failed;
    return false;
#endif
}

void ShellTour::waitForBluetooth(int tries, std::function<void()> ready)
{
    // The popup closes by itself when the device is ready; then the list is
    // opened again to show the connected device.
    auto &device = Registry::get<DeviceController>();
    if (!(device.isReady() && !device.isConnecting()) && tries < 150) {
        QTimer::singleShot(100, this, [this, tries, ready] { waitForBluetooth(tries + 1, ready); });
        return;
    }
    if (!device.isReady())
        std::fprintf(stderr, "tour: the Bluetooth device did not connect\n");
    if (m_popupHeader && m_popupHeader->popup())
        m_popupHeader->popup()->dismiss();
    QTimer::singleShot(300, this, [this, ready] {
        if (m_popupHeader)
            clickNamed(m_popupHeader, QStringLiteral("HeaderBluetoothButton"));
        QTimer::singleShot(600, this, ready);
    });
}

} // namespace brenlow::tour
