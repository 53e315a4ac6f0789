#pragma once

#include "shell/widgets/CoalescedCall.h"
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/Event.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"

class QHBoxLayout;
class QLabel;

namespace brenlow {

class CustomPointedPopup2;
class IconButtonWidget;

// What the bar shows, from the controllers' values.
struct HeaderState {
    QString route = QStringLiteral("/");
    bool serialNumberView = false;
    QString mainMode = QStringLiteral("00");
    QString deviceName;
    // A USB port is open and its device has not answered yet.
    bool usbConnecting = false;
    bool hasSensorsData = false;
    bool hasSensorsId = false;
    bool bluetoothAvailable = false;
    // The user's end of the link waits for the device's shell.
    bool endingLink = false;
    double height = 0;
};

struct HeaderLook {
    // Empty: a translation of "BrenLow" (titleKey) or nothing.
    QString title;
    bool configurationShown = false;
    bool configurationEnabled = false;
    bool bluetoothShown = false;
    QColor bluetoothColor;
    QColor usbColor;
    // The busy ring round the USB button: a USB link is being tried.
    bool usbBusy = false;
    bool usbEnabled = true;
};

// The bar across the top of the landing and mode screens: a title at the start
// and up to three round buttons at the end (Configuration, Bluetooth, USB),
// always laid out left to right, rebuilt on every change of the device state.
class HeaderUsbBluetooth : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kConnected{QStringLiteral("#569FA8")};
    static inline const QColor kIdle{QStringLiteral("#CDE1E2")};
    static inline const QColor kConfiguration{QStringLiteral("#FD9A9E")};
    static constexpr double kButtonSize = 60;
    static constexpr double kPopupHeight = 360;
    static constexpr double kPopupAdditionalWidth = 120;
    static constexpr double kPopupElevation = 15;
    static constexpr int kPopupColumns = 3;
    static inline const QPointF kPopupOffset{-110, -40};

    // height 0: the landing style (80 high, top margin 20, the application title).
    HeaderUsbBluetooth(double height, double endMargin, QWidget *parent = nullptr);
    ~HeaderUsbBluetooth() override;

    static HeaderLook look(const HeaderState &state);
    // The state of the application now, for a bar of this height.
    static HeaderState currentState(double height);
    // The language names of the Configuration dialog, sorted.
    static QStringList languagesList();

    QSize sizeHint() const override;
    // The presses, as the buttons run them.
    void pressUsb();
    void pressBluetooth();
    void showConfiguration();

    IconButtonWidget *configurationButton() const { return m_configuration; }
    IconButtonWidget *bluetoothButton() const { return m_bluetooth; }
    IconButtonWidget *usbButton() const { return m_usb; }
    // The busy ring over the USB button while a USB link is tried, else null.
    QWidget *usbBusyRing() const { return m_usbBusy; }
    QString titleText() const;
    CustomPointedPopup2 *popup() const { return m_popup; }

public slots:
    void rebuild();

private:
    void scheduleRebuild();
    void openPopup();

    double m_height;
    double m_endMargin;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
    QHBoxLayout *m_row = nullptr;
    QLabel *m_title = nullptr;
    QPointer<IconButtonWidget> m_configuration;
    QPointer<IconButtonWidget> m_bluetooth;
    QPointer<IconButtonWidget> m_usb;
    QPointer<QWidget> m_usbBusy;
    QPointer<CustomPointedPopup2> m_popup;
    Event<>::Subscription m_popupSubscription;
};

} // namespace brenlow
