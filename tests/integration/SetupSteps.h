#pragma once

// The recording set-up dialog as a user fills it: the sensor tiles switched
// one click at a time, then the rate and the number of samples from their
// drop-downs. Every request that follows is the application's own.

#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SetupModal.h"
#include "datalogging/screens/SplineBox.h"
#include "device/DeviceController.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/SimulatorFixture.h"
#include "support/UserInput.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace brenlow::test {

// Whether a button of the recording sub-toolbar acts on a press now, as its
// look tells the user: shown, enabled and not busy. Set-up and Record are busy
// from Record's press until its start is taken or over, and a press on them
// does nothing meanwhile; a fast run can start and end within one turn of the
// event loop, and they are drawn free again on the next.
inline bool canAct(const QWidget *button)
{
    const auto *icon = qobject_cast<const IconButtonWidget *>(button);
    return button && button->isVisible() && button->isEnabled() && !(icon && icon->isBusy());
}

// Waits for the dialog that a click on a set-up button opened.
inline SetupModal *openedSetup(DataLoggingPage *page)
{
    SetupModal *dialog = nullptr;
    waitUntil([&] { return (dialog = qobject_cast<SetupModal *>(page->setupDialog())); });
    return dialog;
}

// Clicks the tile of `id` when the run's part in it differs from `in`; each
// click sends the run's sensors once, and the dialog redraws from the answer.
inline void setTile(SetupModal *dialog, qint64 id, bool in)
{
    auto &device = DeviceController::to();
    if (device.onlineSensorsId().contains(id) == in)
        return;
    QWidget *tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tile = dialog->findChild<QWidget *>(QStringLiteral("SetupTile%1").arg(id));
        return tile && tile->isVisible();
    })) << id;
    assertHitOwner(tile);
    click(tile);
    ASSERT_TRUE(waitUntil([&] { return device.onlineSensorsId().contains(id) == in; })) << id;
}

// The rate (by its shown text) and the samples from the dialog's drop-downs.
inline void chooseRun(SetupModal *dialog, const QString &rate, const QString &samples)
{
    ASSERT_TRUE(waitUntil([&] { return dialog->box()->rateDropdown() != nullptr; }));
    ASSERT_TRUE(chooseItem(dialog->box()->rateDropdown(), rate));
    ASSERT_TRUE(waitUntil([&] { return DeviceController::to().onlineRate().str == rate; }));
    // The dialog redraws its drop-downs for the new rate.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *list = dialog->box()->samplesDropdown();
        return list && list->isVisible() && !list->visibleRegion().isEmpty();
    }));
    ASSERT_TRUE(chooseItem(dialog->box()->samplesDropdown(), samples));
    ASSERT_TRUE(waitUntil([&] { return DeviceController::to().onlineSamples() == samples.toInt(); }));
}

inline void applySetup(DataLoggingPage *page, SetupModal *dialog)
{
    click(dialog->findChild<QPushButton *>(QStringLiteral("SetupApply")));
    ASSERT_TRUE(waitUntil([&] { return !page->setupDialog(); }));
}

// Stops a run still recording by the sub-toolbar's Stop, and waits for the
// device to be idle.
inline void stopByClick(SplineBox *box)
{
    auto &device = DeviceController::to();
    QWidget *stop = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        stop = box->subToolbar()->stopButton();
        return canAct(stop) || device.mainMode() == "00";
    }));
    if (device.mainMode() == "01")
        click(stop);
    ASSERT_TRUE(waitUntil([&] { return device.mainMode() == "00"; }));
}

// The display popup's `view` (Line, Bars, Table) by clicks, until the page
// shows it. The toolbar remakes its buttons when the device's state changes (a
// pulled cable): the one shown is clicked.
inline void chooseView(DataLoggingPage *page, const QString &view)
{
    QWidget *button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = visibleNamed(page, QStringLiteral("ToolbarView")).value(0)); }));
    click(button);
    QWidget *entry = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (entry = visibleNamed(nullptr, QStringLiteral("Display") + view).value(0)); }))
        << view.toStdString();
    click(entry);
    ASSERT_TRUE(waitUntil([&] { return DataLoggingController::to().activeFunction() == view; })) << view.toStdString();
}

} // namespace brenlow::test
