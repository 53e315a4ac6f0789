// The data-logging page end to end: the real serial stack, the shell's router
// and the page's own buttons, against the device simulator with stored
// experiments on the virtual serial port.

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/SplineChart.h"
#include "shell/widgets/IconButtonWidget.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "settings/Locations.h"
#include "settings/files/FileAccess.h"
#include "shell/Router.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"
#include "SetupSteps.h"
#include "protocol/CommonFunctions.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <qcustomplot.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// The file dialogs as the user answers them: the save dialog takes the name it
// suggests in the folder it offers, the open dialog picks `path`.
class FileDialogs : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &, const QString &, const QStringList &) override
    {
        return path.isEmpty() ? std::nullopt : std::optional<PickedFile>(PickedFile{path});
    }
    std::optional<QString> saveFile(const QString &, const QString &folder, const QString &name, const QStringList &) override
    {
        saved = QDir(folder).filePath(name);
        return saved;
    }
    QString path;
    QString saved;
};

class DataLoggingPageSim : public SimulatorScreensFixture {
protected:
    void configure(CompositionParts &parts) override
    {
        SimulatorScreensFixture::configure(parts);
        parts.shellServices = [this] {
            Registry::put<Locations>(std::make_unique<TempLocations>(temp.path()));
            dialogs = &static_cast<FileDialogs &>(Registry::put<FilePicker>(std::make_unique<FileDialogs>()));
        };
    }
    void composed() override { dataLogging = &Registry::get<DataLoggingController>(); }
    QStringList simulatorOptions() const override { return {"--sensors", "30,51,54"}; }

    // A click on the toolbar's button, once shown: the toolbar lays itself out
    // again as the state changes.
    void clickToolbar(DataLoggingPage *page, const QString &name)
    {
        QWidget *button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            button = page->toolbar()->button(name);
            return button && button->isVisible();
        })) << name.toStdString();
        click(button);
    }

    // Files > `item` by clicks, once the item can be used.
    void chooseFilesItem(DataLoggingPage *page, const QString &item)
    {
        ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarFiles")));
        QWidget *entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            entry = page->toolbar()->menuItem(item);
            return entry && entry->isVisible() && entry->isEnabled();
        })) << item.toStdString();
        click(entry);
    }

    // Files > Download, the list's first experiment, Download: true once its rows are in.
    bool downloadFirst(DataLoggingPage *page, qsizetype rows)
    {
        chooseFilesItem(page, QStringLiteral("FilesDownload"));
        if (HasFatalFailure())
            return false;
        DownloadDialog *dialog = nullptr;
        if (!waitUntil([&] {
                dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
                return dialog && !dialog->isShowingSpinner() && dialog->grid()->rowCount() > 0;
            }))
            return false;
        QTableWidget *grid = dialog->grid();
        click(grid->viewport(), grid->visualItemRect(grid->item(0, 2)).center());
        click(dialog->downloadButton());
        return waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == rows; });
    }

    // Each column's values, by column id.
    QList<std::pair<qint64, QList<std::optional<double>>>> valuesByColumn() const
    {
        QList<std::pair<qint64, QList<std::optional<double>>>> out;
        const QList<qint64> &columns = device->onlineSensorsId();
        for (qsizetype k = 0; k < columns.size(); ++k) {
            QList<std::optional<double>> values;
            for (const OnlineData &row : device->onlineData())
                values.append(k < row.data.size() ? row.data.value(k) : std::nullopt);
            out.append({columns[k], values});
        }
        return out;
    }

    // The table's headers and cells as they read.
    static QStringList tableText(DataLoggingPage *page)
    {
        QAbstractItemModel *model = page->findChild<GridBox *>()->table()->model();
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c)
            out.append(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                out.append(model->index(r, c).data().toString());
        return out;
    }

    // The curves the chart draws: each visible graph's name and points.
    static QList<std::pair<QString, QList<QPointF>>> curves(DataLoggingPage *page)
    {
        QCustomPlot *plot = page->findChild<SplineBox *>()->chart()->plot();
        QList<std::pair<QString, QList<QPointF>>> out;
        for (int g = 0; g < plot->graphCount(); ++g) {
            QCPGraph *graph = plot->graph(g);
            if (!graph->visible())
                continue;
            QList<QPointF> points;
            for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
                points.append({it->key, it->value});
            out.append({graph->name(), points});
        }
        return out;
    }

    DataLoggingController *dataLogging = nullptr;
    FileDialogs *dialogs = nullptr;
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

TEST_F(DataLoggingPageSim, AnUnplugLeavesADownloadedExperimentWholeToViewSaveAndReopen)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));
    ASSERT_TRUE(downloadFirst(page, 120)) << "rows: " << device->onlineData().size();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    const auto values = valuesByColumn();
    // What the chart draws and the table shows of it.
    ASSERT_EQ(dataLogging->activeFunction(), "Line");
    ASSERT_TRUE(waitUntil([&] { return !curves(page).isEmpty(); }));
    const auto drawn = curves(page);
    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Table")));
    // The time column, one column a sensor, and their 120 rows.
    ASSERT_TRUE(waitUntil([&] { return tableText(page).size() == 3 + 120 * 3; })) << tableText(page).size();
    const QStringList table = tableText(page);

    // The cable goes: the sensing screen's placeholders come, the experiment stays.
    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty() && device->sensorsData().size() == 12; }));
    // The page's rebuilds run on the next turns of the event loop.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(valuesByColumn(), values);
    EXPECT_EQ(tableText(page), table);
    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Line")));
    // Drawn again once the chart is shown: the same curves as before.
    EXPECT_TRUE(waitUntil([&] { return curves(page) == drawn; })) << "curves: " << curves(page).size();

    // Files > Save, then Files > Open of that file: the same values under the same sensors.
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesLocalSave")));
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saved.isEmpty() && QFile::exists(dialogs->saved); }));
    dialogs->path = dialogs->saved;
    int rowsRead = 0;
    const auto reading = QObject::connect(device, &DeviceController::onlineDataChanged, [&] { ++rowsRead; });
    // A moment after an open the page starts its charts afresh: the test ends after that step.
    bool chartsRenewed = false;
    const auto renewing = QObject::connect(dataLogging, &DataLoggingController::changed,
                                           [&] { chartsRenewed = chartsRenewed || dataLogging->isSplineNeedReset(); });
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesLocalOpen")));
    ASSERT_TRUE(waitUntil([&] { return rowsRead > 0; }));
    QObject::disconnect(reading);
    EXPECT_EQ(device->sensorsData().size(), 3) << "the file's catalogue: the device's three sensors";
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    const auto reopened = valuesByColumn();
    EXPECT_EQ(reopened.size(), values.size());
    for (qsizetype k = 0; k < std::min(values.size(), reopened.size()); ++k) {
        EXPECT_EQ(reopened[k].first, values[k].first) << "column " << k;
        EXPECT_EQ(reopened[k].second, values[k].second) << "column " << k;
    }
    EXPECT_TRUE(waitUntil([&] { return chartsRenewed; }));
    QObject::disconnect(renewing);
}

} // namespace
