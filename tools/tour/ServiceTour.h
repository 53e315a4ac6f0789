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

// The board in hand swapped for one that has no number yet: the header's USB
// button lets the link go, and takes it up again.
inline bool connectUnnumberedBoard(const QPointer<QWidget> &page)
{
    auto &device = DeviceController::to();
    return askSimulator("set serial " + kUnnumberedBoard.toLatin1()) && clickNamed(page, QStringLiteral("HeaderUsbButton"))
           && waitFor("the USB link gone", [&device] { return device.deviceId().isEmpty(); })
           && clickNamed(page, QStringLiteral("HeaderUsbButton"))
           && waitFor("the unnumbered board connected", [&device] {
                  return device.snNumber() == kUnnumberedBoard && device.isReady() && !device.isConnecting();
              });
}

// "Read", then "Flash" of the New S/N: true once the device reports the number
// and the page has logged it and offers the next one.
inline bool flashNewNumber(const QPointer<QWidget> &page, const QPointer<QLineEdit> &fresh)
{
    auto &device = DeviceController::to();
    if (!fresh)
        return false;
    const QString sent = fresh->text();
    return clickNamed(page, QStringLiteral("Read")) && clickNamed(page, QStringLiteral("Flash"))
           && waitFor("the flashed number logged", [&] { return fresh && fresh->text() != sent; })
           && waitFor("the device's new number", [&device, sent] { return device.snNumber() == sent; });
}

// The serial-number page after two boards numbered one after the other. The
// first takes the number after the last one logged ("Load last"), which is the
// simulator's own number, so a second board is flashed with the number the page
// then offers; "Read" shows that new number, which the page showed no board
// with before.
inline void serialNumberFlashed(QWidget *page)
{
    QPointer<QWidget> held(page);
    later(page, QStringLiteral("the boards numbered"), [held] {
        QPointer<QLineEdit> fresh = held ? held->findChild<QLineEdit *>(QStringLiteral("NewSn")) : nullptr;
        if (!fresh) {
            failStep(QStringLiteral("no New S/N field"));
            return;
        }
        if (connectUnnumberedBoard(held) && clickNamed(held, QStringLiteral("LoadLast"))
            && waitFor("the next number loaded", [&] { return fresh && fresh->text().size() == 10; })
            && flashNewNumber(held, fresh) && connectUnnumberedBoard(held) && flashNewNumber(held, fresh))
            clickNamed(held, QStringLiteral("Read"));
    });
}

} // namespace brenlow::tour
