#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace brenlow {
class BleCentral;
class HeaderUsbBluetooth;
class Router;
} // namespace brenlow

namespace brenlow::tour {

// The shell's dialogs in the tour ("dialog:<what>" steps), opened as their
// header buttons open them: the Configuration dialog with and without a
// device, and the Bluetooth device list searching, connected and after a connection
// that failed (a device that never answers).
class ShellTour : public QObject {
public:
    // central: the tests' Bluetooth central when the tour has one (the device
    // list steps need it: no machine that runs the tour has an adapter).
    ShellTour(Router &router, BleCentral *central) : m_router(router), m_central(central) {}

    // Opens the dialog; what it does on later turns is counted among the
    // step's actions (preparing()), and fails the step when it cannot be done.
    // False when the dialog cannot be shown at all.
    bool show(const QString &what);
    // Before the next step: closes an open device list and plugs the USB
    // device in again after a step that unplugged it. True when then() will be
    // called once the device is back.
    bool restore(std::function<void()> then);
    // Disconnects the USB device by the header's button, as a user does (the
    // next step plugs it in again); false when that fails.
    bool unplug();
    // The device plugged in again after it was switched, away from the
    // computer, into `mode` ("01" recording, "02" running control rules): the
    // simulator takes the mode, the header's button unplugs the device and it
    // is plugged in again. The next step puts the device back to idle and plugs
    // it in once more. False when the device does not come back in that mode.
    bool reconnectInMode(const QString &mode);

private:
    enum class ListEnd { Scanning, Connected, Failed };
    bool showDeviceList(ListEnd end);
    HeaderUsbBluetooth *header() const;

    Router &m_router;
    BleCentral *m_central;
    QPointer<HeaderUsbBluetooth> m_popupHeader;
    bool m_reconnectUsb = false;
    bool m_backToIdle = false;
};

} // namespace brenlow::tour
