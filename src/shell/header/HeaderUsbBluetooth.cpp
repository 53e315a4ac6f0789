/*
 * Draws the header bar with its title and the Configuration, Bluetooth and USB buttons, and runs
 * what they do. Each redraw takes one path: currentState gathers the controllers' values into a
 * HeaderState, look turns that into a HeaderLook without touching any widget, and rebuild makes
 * the buttons from it. Presses act on the connections and do not repaint the buttons themselves; a
 * change signal or scheduleRebuild brings the new state to the bar. The Bluetooth popup belongs to
 * the bar and is tied to an event subscription that must be dropped together with it.
 */
#include "HeaderUsbBluetooth.h"

#include "DeviceListModal.h"
#include "UserLinkEnd.h"

#include "shell/configuration/ConfigurationDialog.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"

#include "coding/CodingController.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/UsbConnection.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageTypes.h"
#include "settings/Translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace brenlow {

namespace {

bool isLandingRoute(const QString &route)
{
    return route == QLatin1String("/") || route == QLatin1String("/ScienceNavigationView")
           || route == QLatin1String("/EngineeringNavigationView") || route == QLatin1String("/ArtNavigationView");
}

QString currentRoute()
{
    auto *navigation = Registry::find<Navigation>();
    // Without a Navigation the app counts as being on its landing page, so the Configuration
    // button can still be shown.
    return navigation ? navigation->currentRoute() : QStringLiteral("/");
}

} // namespace

HeaderLook HeaderUsbBluetooth::look(const HeaderState &s)
{
    HeaderLook look;
    // The serial number view wins over the height. A bar with a height of its own, outside that
    // view, leaves the title as HeaderLook has it.
    if (s.serialNumberView)
        look.title = QStringLiteral("Serial Number programming");
    else if (s.height == 0)
        look.title = translate(QStringLiteral("BrenLow"));
    look.configurationShown = !s.serialNumberView && isLandingRoute(s.route);
    // Outside main mode "00" the button stays in sight, but rebuild gives it no action.
    look.configurationEnabled = s.mainMode == QLatin1String("00");
    look.bluetoothShown = !s.serialNumberView && s.bluetoothAvailable;
    // Bluetooth needs a name and both sensor lists before it takes the connected colour, while for
    // USB the name "usb" is enough. As the name is either "usb" or something else, the two buttons
    // cannot both look connected.
    const bool bleReady = s.deviceName != QLatin1String("usb") && !s.deviceName.isEmpty() && s.hasSensorsData
                          && s.hasSensorsId;
    look.bluetoothColor = bleReady ? kConnected : kIdle;
    look.usbColor = s.deviceName == QLatin1String("usb") ? kConnected : kIdle;
    // The busy ring goes as soon as the name becomes "usb", even if the connecting flag is still
    // set at that moment.
    look.usbBusy = s.usbConnecting && s.deviceName != QLatin1String("usb");
    // The user's end of the link waits for the device's shell: pressed once.
    look.usbEnabled = !s.endingLink;
    return look;
}

HeaderState HeaderUsbBluetooth::currentState(double height)
{
    // A controller that is not registered leaves its fields at the HeaderState defaults, so the
    // bar can be built without any of them.
    HeaderState s;
    s.height = height;
    s.route = currentRoute();
    if (auto *serial = Registry::find<SerialNumberController>())
        s.serialNumberView = serial->isSerialNumberView();
    if (auto *device = Registry::find<DeviceController>()) {
        s.mainMode = device->mainMode();
        s.deviceName = device->deviceName();
        s.usbConnecting = device->isConnectingUsb();
        s.hasSensorsData = !device->sensorsData().isEmpty();
        s.hasSensorsId = !device->sensorsId().isEmpty();
    }
    s.endingLink = userIsEndingLink();
    if (auto *ble = Registry::find<BluetoothController>())
        s.bluetoothAvailable = ble->isBluetoothAvailable();
    return s;
}

QStringList HeaderUsbBluetooth::languagesList() { return LanguageTypes::getAllSorted(); }

HeaderUsbBluetooth::HeaderUsbBluetooth(double height, double endMargin, QWidget *parent)
    : QWidget(parent), m_height(height), m_endMargin(endMargin)
{
    setObjectName(QStringLiteral("HeaderUsbBluetooth"));
    setLayoutDirection(AppDirection::physicalLtr());
    // A height of 0 asks for the tall form: a bar of 80 with 20 above it, 100 in all. A height of
    // 60 gives exactly 60 with no top margin.
    const double barHeight = m_height == 0 ? 80 : m_height;
    setFixedHeight(int(barHeight + (m_height == 0 ? 20 : 0)));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(35, m_height == 0 ? 20 : 0, int(m_endMargin), 0);
    m_row->setSpacing(0);
    // The title is made once and put back into the row by each rebuild, unlike the buttons, which
    // are made anew.
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("HeaderTitle"));
    QFont font = m_title->font();
    font.setPointSize(24);
    font.setBold(true);
    m_title->setFont(font);
    m_title->setStyleSheet(QStringLiteral("color: #242424;"));
    // Each value that currentState reads can change on its own, so each source present is listened
    // to. The language is among them because the title, tooltips and accessible names are
    // translated while rebuilding.
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::changed, this, &HeaderUsbBluetooth::scheduleRebuild);
    if (auto *ble = Registry::find<BluetoothController>())
        connect(ble, &BluetoothController::changed, this, &HeaderUsbBluetooth::scheduleRebuild);
    if (auto *serial = Registry::find<SerialNumberController>())
        connect(serial, &SerialNumberController::changed, this, &HeaderUsbBluetooth::scheduleRebuild);
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, &HeaderUsbBluetooth::scheduleRebuild);
    if (auto *navigation = Registry::find<Navigation>())
        connect(navigation, &Navigation::currentRouteChanged, this, &HeaderUsbBluetooth::scheduleRebuild);
    rebuild();
}

HeaderUsbBluetooth::~HeaderUsbBluetooth()
{
    // The children go after this body, the popup's device list among them, and
    // what they change on the way (closing the list stops the scan) must not
    // reach this half-destroyed bar.
    const QObject *sources[] = {Registry::find<DeviceController>(), Registry::find<BluetoothController>(),
                                Registry::find<SerialNumberController>(), Registry::find<LandingController>(),
                                Registry::find<Navigation>()};
    for (const QObject *source : sources)
        if (source)
            QObject::disconnect(source, nullptr, this, nullptr);
    // onDismiss drops the subscription through its pointer to this bar, so the popup is dismissed
    // here, while the bar's members still exist.
    if (m_popup)
        m_popup->dismiss();
}

// Asks for all the width there is; 100 is the tall form's height, and the fixed height set in the
// constructor is what really holds.
QSize HeaderUsbBluetooth::sizeHint() const { return {QWIDGETSIZE_MAX, 100}; }

QString HeaderUsbBluetooth::titleText() const { return m_title->text(); }

void HeaderUsbBluetooth::scheduleRebuild()
{
    m_rebuild.request();
}

void HeaderUsbBluetooth::rebuild()
{
    const HeaderLook look = HeaderUsbBluetooth::look(currentState(m_height));
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // The title is spared because it is used again below. The buttons go by deleteLater, since
        // one of them may still be in the middle of its press.
        if (QWidget *w = item->widget(); w && w != m_title)
            w->deleteLater();
        delete item;
    }
    m_title->setText(look.title);
    m_row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    // Adds the gap of 10 before the button, so a button that is left out leaves no gap behind.
    auto addButton = [this](IconButtonWidget *button, const char *name, const QString &key) {
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(translate(key));
        m_row->addSpacing(10);
        m_row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    auto options = [](const char *svg, const QString &key) {
        IconButtonOptions o;
        o.imgPath = QStringLiteral("assets/svg/General/%1.svg").arg(QLatin1String(svg));
        o.iconWidth = 50;
        o.iconHeight = 50;
        o.tooltip = translate(key);
        return o;
    };
    // The old buttons are already on their way out, and a pointer left over from the last pass
    // would be used by openPopup as its anchor.
    m_configuration = nullptr;
    m_bluetooth = nullptr;
    if (look.configurationShown) {
        // Left empty when the button is not to act; the USB button below is handled the same way.
        std::function<void()> press;
        if (look.configurationEnabled)
            press = [this] { showConfiguration(); };
        m_configuration = addButton(new IconButtonWidget(kConfiguration, Qt::white, press, kButtonSize,
                                                         options("settings", QStringLiteral("Configuration")), this),
                                    "HeaderConfigurationButton", QStringLiteral("Configuration"));
    }
    if (look.bluetoothShown)
        m_bluetooth = addButton(new IconButtonWidget(look.bluetoothColor, Qt::white, [this] { pressBluetooth(); },
                                                     kButtonSize, options("bluetooth", QStringLiteral("Bluetooth")), this),
                                "HeaderBluetoothButton", QStringLiteral("Bluetooth"));
    std::function<void()> usbPress;
    if (look.usbEnabled)
        usbPress = [this] { pressUsb(); };
    m_usb = addButton(new IconButtonWidget(look.usbColor, Qt::white, usbPress, kButtonSize,
                                           options("usb", QStringLiteral("USB")), this),
                      "HeaderUsbButton", QStringLiteral("USB"));
    // The former ring was a child of the former USB button and goes with it, so the pointer is
    // cleared even when no new ring is made.
    m_usbBusy = nullptr;
    if (look.usbBusy) {
        // The ring of the Bluetooth list's connecting state, round the
        // button: the link is being tried, nothing is connected yet. Presses
        // go through it to the button.
        auto *ring = new Loader(m_usb);
        ring->setObjectName(QStringLiteral("HeaderUsbBusy"));
        ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        ring->setGeometry(m_usb->rect());
        ring->show();
        m_usbBusy = ring;
    }
}

void HeaderUsbBluetooth::pressUsb()
{
    auto *device = Registry::find<DeviceController>();
    auto *usb = Registry::find<UsbConnection>();
    if (!device || !usb)
        return;
    // Asked again here because the button on screen may have been built before the wait began.
    if (userIsEndingLink())
        return;
    if (device->deviceName() == QLatin1String("usb")) {
        // The action can run after the bar has gone, so it captures nothing and finds the
        // connection when it runs.
        endLinkByUser([] {
            if (auto *link = Registry::find<UsbConnection>())
                link->disconnect();
        });
        // Shown while the link waits for the shell (the bar is built again
        // as the wait ends).
        scheduleRebuild();
    } else {
        // Nothing is redrawn here: the connecting state reaches the bar through DeviceController's
        // change signal.
        usb->connect();
    }
}

void HeaderUsbBluetooth::pressBluetooth()
{
    auto *connection = Registry::find<BluetoothConnection>();
    if (!connection || !connection->isAvailable())
        return;
    if (currentRoute() == QLatin1String("/CodingView")) {
        auto *coding = Registry::find<CodingController>();
        // In the coding view its controller has a say first; if it is absent or answers false, the
        // list does not open.
        if (!coding || !coding->handleCodingViewInWin())
            return;
    }
    // Checked after the coding controller has had its turn, so the popup is never opened from a
    // bar that is out of sight by then.
    if (!isVisible())
        return;
    openPopup();
}

void HeaderUsbBluetooth::openPopup()
{
    // A second press while the list is open must not make another popup, which would overwrite
    // m_popup and m_popupSubscription and leave the first one without its owner's handle.
    if (m_popup && m_popup->isShown())
        return;
    PointedPopupOptions options;
    // Under the Bluetooth button, pointing at it, leaning away from the
    // window's edge: the bar's other buttons stay in sight.
    options.besideAnchor = true;
    // Fixed at opening and used again on dismissal: if the route changes while the list is open,
    // the menu flag set for the coding view is still cleared.
    const bool onCoding = currentRoute() == QLatin1String("/CodingView");
    // The callbacks below can be called after the bar is destroyed; the QPointer then reads as
    // null and they do nothing.
    QPointer<HeaderUsbBluetooth> self(this);
    options.onDismiss = [self, onCoding] {
        if (!self)
            return;
        // Only this popup's own wait goes.
        MyApp::to().eventHandler.remove(self->m_popupSubscription);
        self->m_popupSubscription = {};
        if (onCoding)
            if (auto *coding = Registry::find<CodingController>())
                coding->setIsMenuOpened(false);
        // The popup is deleted later because this callback belongs to its own dismissal. The
        // device list goes with it, and the list's destructor stops the scan.
        if (self->m_popup)
            self->m_popup->deleteLater();
    };
    // Creating the modal already starts the search or trims the results, before the popup is on
    // screen. It has no parent until it is handed to show.
    auto *modal = new BleModal;
    // The panel and its pointer in the list's own colour.
    m_popup = new CustomPointedPopup2(modal->palette().color(QPalette::Window), kPopupOffset, kPopupColumns,
                                      kPopupHeight, kPopupAdditionalWidth, kPopupElevation, options, this);
    if (onCoding)
        if (auto *coding = Registry::find<CodingController>())
            coding->setIsMenuOpened(true);
    // Without a Bluetooth button in the current row the popup points at the bar itself.
    m_popup->show(modal, m_bluetooth ? static_cast<QWidget *>(m_bluetooth) : this);
    // Whatever the event carries, its arrival closes the popup. The subscription is kept so that
    // onDismiss can remove just this one from the shared handler.
    m_popupSubscription = MyApp::to().eventHandler.subscribe([self](const EventArgs &) {
        if (self && self->m_popup)
            self->m_popup->dismiss();
    });
}

void HeaderUsbBluetooth::showConfiguration() { ConfigurationDialog::showFor(this); }

} // namespace brenlow
