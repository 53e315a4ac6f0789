#pragma once

// The service pages' states for the tour.

#include "TourInput.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brenlow::tour {

// The serial-number page after a Flash: the number after the last one logged
// ("Load last"), sent by "Flash"; once the device reports it the page logs it
// and offers the next one.
inline void serialNumberFlashed(QWidget *page)
{
    ++preparing();
    QPointer<QWidget> guard(page);
    QTimer::singleShot(100, page, [guard] {
        auto *fresh = guard ? guard->findChild<QLineEdit *>(QStringLiteral("NewSn")) : nullptr;
        QString sent;
        if (fresh && clickNamed(guard, QStringLiteral("LoadLast"))
            && waitFor("the next number loaded", [&] { return fresh->text().size() == 10; })) {
            sent = fresh->text();
            if (clickNamed(guard, QStringLiteral("Flash")))
                waitFor("the flashed number logged", [&] { return fresh->text() != sent; });
            clickNamed(guard, QStringLiteral("Read"));
        }
        --preparing();
    });
}

} // namespace brenlow::tour
