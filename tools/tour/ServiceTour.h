#pragma once

// The service pages' states for the tour.

#include "TourInput.h"
#include "TourSimulator.h"

#include "device/DeviceController.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brenlow::tour {

// The number of a board that has not been numbered yet.
inline const QString kUnnumberedBoard = QStringLiteral("2000000000");

// The serial-number page after a Flash: a board not numbered yet is connected
// in place of the last one, the number after the last one logged is loaded ("Load last") and sent by
// "Flash"; once the device reports it the page logs it and offers the next
// one, and "Read" shows the board's new number.
inline void serialNumberFlashed(QWidget *page)
{
    ++preparing();
    QPointer<QWidget> guard(page);
    QTimer::singleShot(100, page, [guard] {
        auto &device = DeviceController::to();
        auto *fresh = guard ? guard->findChild<QLineEdit *>(QStringLiteral("NewSn")) : nullptr;
        QString sent;
        // The board in hand is swapped for one that has no number yet: the
        // header's USB button lets the link go, and takes it up again.
        if (fresh && askSimulator("set serial " + kUnnumberedBoard.toLatin1())
            && clickNamed(guard, QStringLiteral("HeaderUsbButton"))
            && waitFor("the USB link gone", [&device] { return device.deviceId().isEmpty(); })
            && clickNamed(guard, QStringLiteral("HeaderUsbButton"))
            && waitFor("the unnumbered board connected", [&device] {
                   return device.snNumber() == kUnnumberedBoard && device.isReady() && !device.isConnecting();
               })
            && clickNamed(guard, QStringLiteral("Read")) && clickNamed(guard, QStringLiteral("LoadLast"))
            && waitFor("the next number loaded", [&] { return fresh->text().size() == 10; })) {
            sent = fresh->text();
            if (clickNamed(guard, QStringLiteral("Flash")))
                waitFor("the flashed number logged", [&] { return fresh->text() != sent; });
            waitFor("the device's new number", [&device, sent] { return device.snNumber() == sent; });
            clickNamed(guard, QStringLiteral("Read"));
        }
        --preparing();
    });
}

} // namespace brenlow::tour
