// The recording set-up dialog and the table of samples end to end: the real
// serial stack and the page's own buttons against the device simulator.

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SetupModal.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "device/usb/UsbConnection.h"
#include "protocol/CommonFunctions.h"
#include "shell/Router.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/SimulatorScreensFixture.h"

#include <QPushButton>
#include <QTest>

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
    usb->connect();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty(); }));
    auto *page = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner(); }));
    dataLogging->setActiveFunction(QStringLiteral("Table"));
    GridBox *table = page->findChild<GridBox *>(QStringLiteral("GridBox"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(waitUntil([&] { return table->subToolbar()->setupButton()->isEnabled(); }));
    QTest::mouseClick(table->subToolbar()->setupButton(), Qt::LeftButton);

    SetupModal *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = qobject_cast<SetupModal *>(page->setupDialog())); }));
    // Only 54 and 30 take part: 51 leaves the run.
    if (device->onlineSensorsId().contains(51))
        dialog->findChild<A11yFocusable *>(QStringLiteral("SetupTile51"))->activate();
    if (!device->onlineSensorsId().contains(54))
        dialog->findChild<A11yFocusable *>(QStringLiteral("SetupTile54"))->activate();
    if (!device->onlineSensorsId().contains(30))
        dialog->findChild<A11yFocusable *>(QStringLiteral("SetupTile30"))->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog->box()->rateDropdown() != nullptr; }));
    Dropdown *rate = dialog->box()->rateDropdown();
    const int oneSecond = rate->findText(CommonFunctions::getRate(QStringLiteral("02")).str);
    ASSERT_GE(oneSecond, 0);
    emit rate->activated(oneSecond);
    ASSERT_TRUE(waitUntil([&] { return device->onlineRate().code == "02"; }));
    Dropdown *samples = dialog->box()->samplesDropdown();
    emit samples->activated(samples->findText(QStringLiteral("1000")));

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
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SetupApply")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->setupDialog(); }));

    // Record: the table fills while the device records.
    ASSERT_TRUE(waitUntil([&] { return table->subToolbar()->recordButton() && table->subToolbar()->recordButton()->isEnabled(); }));
    QTest::mouseClick(table->subToolbar()->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() >= 10; }))
        << "rows " << table->model()->rowCount() << " mode " << device->mainMode().toStdString();
    EXPECT_EQ(table->model()->columnCount(), 3); // time, 30, 54
    EXPECT_FALSE(table->model()->cellText(5, 2).isEmpty());
    // Stopped by its button, unless the device has already taken every sample.
    if (device->mainMode() == "01") {
        ASSERT_TRUE(waitUntil([&] { return table->subToolbar()->stopButton() != nullptr || device->mainMode() != "01"; }));
        if (auto *stop = table->subToolbar()->stopButton())
            QTest::mouseClick(stop, Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == "00"; }));
}

} // namespace
