// The data-logging page end to end: the real serial stack, the shell's router
// and the page's own buttons, against the device simulator with stored
// experiments on the virtual serial port.

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/SplineChart.h"
#include "shell/widgets/IconButtonWidget.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "shell/Router.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"
#include "SetupSteps.h"
#include "protocol/CommonFunctions.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <qcustomplot.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class DataLoggingPageSim : public SimulatorScreensFixture {
protected:
    void composed() override { dataLogging = &Registry::get<DataLoggingController>(); }
    QStringList simulatorOptions() const override { return {"--sensors", "30,51,54"}; }

    DataLoggingController *dataLogging = nullptr;
};

TEST_F(DataLoggingPageSim, StoredExperimentIsListedSelectedAndDownloadedFromThePage)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ok(QStringLiteral("store 51 00 5"));
    ASSERT_TRUE(connectByUsb());

    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    // The base-data poll fills the sensor lists, then the page replaces its spinner.
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));

    click(page->toolbar()->button(QStringLiteral("ToolbarFiles")));
    QWidget *downloadItem = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (downloadItem = page->toolbar()->menuItem(QStringLiteral("FilesDownload"))); }));
    ASSERT_TRUE(downloadItem->isEnabled());
    click(downloadItem);

    DownloadDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && !dialog->isShowingSpinner();
    }));
    QTableWidget *grid = dialog->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 4)->text(), "120");
    EXPECT_EQ(grid->item(1, 4)->text(), "5");

    const QRect cell = grid->visualItemRect(grid->item(0, 2));
    click(grid->viewport(), cell.center());
    ASSERT_EQ(dataLogging->downloadGridIndex(), 0);
    click(dialog->downloadButton());

    // The rows arrive and the dialog closes itself.
    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == 120; }))
        << "rows: " << device->onlineData().size();
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(shell->router().currentRoute(), "/DataLoggingView");
}

TEST_F(DataLoggingPageSim, RunAtOneHundredSamplesASecondIsDrawnLiveUntilItEnds)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner(); }));
    // The run by the set-up dialog: two sensors, 100 a second, 1000 samples.
    auto *lineBox = page->findChild<SplineBox *>();
    ASSERT_NE(lineBox, nullptr);
    RecordingSubToolbar *buttons = lineBox->subToolbar();
    ASSERT_TRUE(waitUntil([&] { return buttons->setupButton()->isVisible() && buttons->setupButton()->isEnabled(); }));
    click(buttons->setupButton());
    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    for (const qint64 id : device->sensorsId())
        ASSERT_NO_FATAL_FAILURE(setTile(dialog, id, id == 30 || id == 54));
    ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(QStringLiteral("05")).str, QStringLiteral("1000")));
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    SplineChart *chart = box->chart();
    ASSERT_TRUE(waitUntil([&] {
        QWidget *record = box->subToolbar()->recordButton();
        return record && record->isVisible() && record->isEnabled();
    }));
    const double maximumBefore = dataLogging->lineChartMaximumX();

    click(box->subToolbar()->recordButton());
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    ASSERT_TRUE(waitUntil([&] { return box->subToolbar()->stopButton() && box->subToolbar()->stopButton()->isVisible(); }));
    // Drawn while it records, then the run ends by itself.
    ASSERT_TRUE(waitUntil([&] { return chart->model().data().size() > 100; }));
    EXPECT_EQ(device->mainMode(), "01");
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 1000; }, 30000))
        << "rows: " << device->onlineData().size();
    ASSERT_TRUE(waitUntil([&] { return chart->model().data().size() == 1000; }));
    EXPECT_GT(dataLogging->lineChartMaximumX(), maximumBefore);
    ASSERT_TRUE(waitUntil([&] { return box->subToolbar()->recordButton() && box->subToolbar()->recordButton()->isVisible(); }));
    EXPECT_GT(chart->activeGraphPoints(), 0);

    // Two markers by clicks on the plot open crop and regression.
    DataLoggingToolbar *toolbar = page->toolbar();
    auto shown = [&](const char *name) {
        QWidget *b = toolbar->button(QLatin1String(name));
        return b && b->isVisible() && b->isEnabled() ? b : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return shown("ToolbarMarkers") != nullptr; }));
    click(shown("ToolbarMarkers"));
    ASSERT_TRUE(waitUntil([&] { return dataLogging->markActive(); }));
    const QRect area = chart->plot()->axisRect()->rect();
    for (const int share : {1, 2}) {
        const QPoint at(area.left() + area.width() * share / 3, area.center().y());
        assertHitOwner(chart->plot(), at);
        click(chart->plot(), at);
        ASSERT_TRUE(waitUntil([&] { return dataLogging->markAnnotations().size() == share; }));
    }
    ASSERT_TRUE(waitUntil([&] { return shown("ToolbarCrop") != nullptr; }));
    EXPECT_NE(shown("ToolbarRegression"), nullptr);
}

} // namespace
