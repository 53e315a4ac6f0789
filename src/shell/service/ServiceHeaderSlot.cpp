/*
 * Builds a title row with one USB button whose text follows the connection. No state is kept here:
 * the label and the click each ask the registered UsbConnection whether it is open at that moment.
 * A click only opens or closes the connection; the label is set once at the start and then on the
 * device controller's changed signal.
 */
#include "ServiceHeaderSlot.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace brenlow {

namespace {

bool usbOpen()
{
    auto *usb = Registry::find<UsbConnection>();
    // With no connection registered this counts as closed, so the button reads "Connect USB".
    return usb && usb->isOpen();
}

} // namespace

QWidget *makeServiceHeader(QWidget *parent, const QString &title, int height, int endMargin)
{
    Q_UNUSED(height) // the row takes its own height
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("ServiceHeader"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, endMargin, 8);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("HeaderTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; color: #242424;"));
    layout->addWidget(label);
    layout->addStretch(1);
    auto *usbButton = new QPushButton(bar);
    usbButton->setObjectName(QStringLiteral("HeaderUsbButton"));
    const auto refresh = [usbButton] {
        const bool open = usbOpen();
        usbButton->setText(open ? QStringLiteral("Disconnect USB") : QStringLiteral("Connect USB"));
        usbButton->setAccessibleName(usbButton->text());
    };
    refresh();
    QObject::connect(usbButton, &QPushButton::clicked, bar, [] {
        auto *usb = Registry::find<UsbConnection>();
        if (!usb)
            return;
        if (usb->isOpen())
            usb->disconnect();
        else
            usb->connect();
    });
    // The button is the context object, so Qt drops this connection when the button is destroyed
    // and refresh cannot run on a dangling pointer.
    if (auto *device = Registry::find<DeviceController>())
        QObject::connect(device, &DeviceController::changed, usbButton, refresh);
    layout->addWidget(usbButton);
    return bar;
}

} // namespace brenlow
