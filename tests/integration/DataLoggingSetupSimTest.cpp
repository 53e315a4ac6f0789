// The recording set-up dialog and the table of samples end to end: the real
// serial stack and the page's own buttons against the device simulator.

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SetupModal.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "device/usb/UsbConnection.h"
#include "protocol/CommonFunctions.h"
#include "shell/Router.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"
#include "SetupSteps.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class DataLoggingSetupSim : public SimulatorScreensFixture {
protected:
    void composed() override { dataLogging = &Registry::get<DataLoggingController>(); }
    QStringList simulatorOptions() const override { return {"--sensors", "30,51,54"}; }

    DataLoggingController *dataLogging = nullptr;
};

TEST_F(DataLoggingSetupSim, ChoicesReachTheDeviceAndRecordingFillsTheTable)
{
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));
    // The table from the toolbar's view popup.
    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Table")));
    GridBox *table = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (table = page->findChild<GridBox *>(QStringLiteral("GridBox"))); }));
    ASSERT_TRUE(waitUntil([&] { return canAct(table->subToolbar()->setupButton()); }));
    click(table->subToolbar()->setupButton());

    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    // Only 54 and 30 take part: 51 leaves the run. A tile is a switch: 51
    // out, in again, and out for good.
    for (const auto &[id, in] : std::initializer_list<std::pair<qint64, bool>>{
             {51, false}, {51, true}, {51, false}, {54, true}, {30, true}})
        ASSERT_NO_FATAL_FAILURE(setTile(dialog, id, in));
    ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(QStringLiteral("02")).str, QStringLiteral("1000")));

    // The simulator writes the mask with 4 hex digits up to ffff.
    const uint mask = Helpers::getSensValueBySensorsID({30, 54}).toUInt(nullptr, 16);
    const QString wanted = QStringLiteral("mask=%1 rate=02 samples=%2")
                               .arg(mask, mask > 0xffff ? 8 : 4, 16, QLatin1Char('0'))
                               .arg(CommonFunctions::samplesNumToCode(1000).toLower());
    QString state;
    ASSERT_TRUE(waitUntil([&] {
        state = simulator->command(QStringLiteral("state")).toLower();
        return state.contains(wanted);
    })) << state.toStdString() << " wanted " << wanted.toStdString();
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));

    // Record: the table fills while the device records.
    ASSERT_TRUE(waitUntil([&] { return canAct(table->subToolbar()->recordButton()); }));
    click(table->subToolbar()->recordButton());
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() >= 10; }))
        << "rows " << table->model()->rowCount() << " mode " << device->mainMode().toStdString();
    EXPECT_EQ(table->model()->columnCount(), 3); // time, 30, 54
    EXPECT_FALSE(table->model()->cellText(5, 2).isEmpty());
    // Stopped by its button, unless the device has already taken every sample.
    if (device->mainMode() == "01") {
        ASSERT_TRUE(waitUntil([&] {
            QWidget *stop = table->subToolbar()->stopButton();
            return (stop && stop->isVisible()) || device->mainMode() != "01";
        }));
        if (auto *stop = table->subToolbar()->stopButton(); stop && stop->isVisible())
            click(stop);
    }
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == "00"; }));
}

// A device that records the microphone, which the dialog offers no tile for.
class MicrophoneSetupSim : public DataLoggingSetupSim {
protected:
    QStringList simulatorOptions() const override { return {"--sensors", "30,33,54"}; }
};

// The device's own set-up records every sensor. The teacher's first choice
// in the dialog (10000 samples at 100 a second) sends the sensors the dialog
// shows, so the recording holds the columns that can be seen and chosen.
TEST_F(MicrophoneSetupSim, TheFirstChoiceLeavesASensorWithoutATileOutOfTheRecording)
{
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner(); }));
    ASSERT_TRUE(waitUntil([&] { return device->onlineSensorsId() == QList<qint64>{30, 33, 54}; }))
        << "the device reports a run of every sensor";
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    // The toolbar remakes its buttons as the device's state changes: each is looked up when used.
    QWidget *setup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return canAct(setup = box->subToolbar()->setupButton()); }));
    click(setup);
    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget *>(QStringLiteral("SetupTile54")) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("SetupTile33")), nullptr);
    ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(QStringLiteral("05")).str, QStringLiteral("10000")));

    const QString wanted = QStringLiteral("mask=0005 rate=05 samples=03");
    QString state;
    ASSERT_TRUE(waitUntil([&] {
        state = simulator->command(QStringLiteral("state")).toLower();
        return state.contains(wanted);
    })) << state.toStdString() << " wanted " << wanted.toStdString();
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    ASSERT_TRUE(waitUntil([&] { return device->onlineSensorsId() == QList<qint64>{30, 54}; }));

    // The samples carry the two sensors shown, no more.
    QWidget *record = nullptr;
    ASSERT_TRUE(waitUntil([&] { return canAct(record = box->subToolbar()->recordButton()); }));
    click(record);
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= 5; }));
    for (const OnlineData &row : device->onlineData().mid(0, 5)) {
        QList<qint64> ids;
        for (qsizetype k = 0; k < row.data.size(); ++k)
            ids.append(row.data.at(k).ID.value_or(-1));
        EXPECT_EQ(ids, (QList<qint64>{30, 54})) << row.sampleNumber;
    }
    ASSERT_NO_FATAL_FAILURE(stopByClick(box));
}

// A device set up at 1000 samples a second, a rate the dialog's list does not
// offer: the dialog shows the list's hint for it, so Record records nothing
// and asks for a rate by opening the dialog; once one is chosen, Record
// records at the chosen rate.
TEST_F(DataLoggingSetupSim, RecordAsksForARateTheDialogDoesNotShowAndRecordsTheChosenOne)
{
    ok(QStringLiteral("set rate 06"));
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && device->onlineRate().code == "06"; }))
        << device->onlineRate().code.toStdString();
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    auto shownButton = [&](auto which) {
        QWidget *button = nullptr;
        EXPECT_TRUE(waitUntil([&] { return canAct(button = which()); }));
        return button;
    };
    auto setup = [&] { return static_cast<QWidget *>(box->subToolbar()->setupButton()); };
    auto record = [&] { return static_cast<QWidget *>(box->subToolbar()->recordButton()); };

    // The dialog shows the hint: no rate of its list is the device's.
    click(shownButton(setup));
    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->box()->rateDropdown() != nullptr; }));
    EXPECT_EQ(dialog->box()->rateDropdown()->currentIndex(), -1);
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));

    // Record asks for a rate: the dialog opens again and the device stays idle.
    click(shownButton(record));
    dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->box()->rateDropdown() != nullptr; }));
    EXPECT_EQ(dialog->box()->rateDropdown()->currentIndex(), -1);
    EXPECT_TRUE(dialog->box()->rateDropdown()->isMarked()) << "the field that wants a rate says so";
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_EQ(count("22"), 0) << "no start reached the device";
    EXPECT_TRUE(simulator->command(QStringLiteral("state")).contains(QStringLiteral("mode=00 ")));

    // A rate from the list, then Record records at it.
    ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(QStringLiteral("02")).str, QStringLiteral("100")));
    ASSERT_TRUE(waitUntil([&] { return dialog->box()->rateDropdown() && !dialog->box()->rateDropdown()->isMarked(); }));
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    click(shownButton(record));
    QString state;
    ASSERT_TRUE(waitUntil([&] {
        state = simulator->command(QStringLiteral("state")).toLower();
        return state.contains(QStringLiteral("mode=01")) || device->onlineData().size() >= 3;
    })) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("rate=02"))) << state.toStdString();
    EXPECT_EQ(page->setupDialog(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= 3; }));
    EXPECT_EQ(device->onlineRate().code, "02");
    ASSERT_NO_FATAL_FAILURE(stopByClick(box));
}

} // namespace
