// The data-logging page end to end: the real serial stack, the shell's router
// and the page's own buttons, against the device simulator with stored
// experiments on the virtual serial port.

#include "control/ControlController.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/SplineChart.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "device/usb/UsbConnection.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "shell/Router.h"
#include "support/SimulatorScreensFixture.h"
#include "support/QtPrinters.h"
#include "support/UserInput.h"
#include "SetupSteps.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPointer>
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

// The last message the data-logging page is asked to show while this lives.
struct LastMessage {
    explicit LastMessage(DataLoggingController *dataLogging)
    {
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, &scope,
                         [this](const QString &message) { text = message; });
    }
    QString text;
    QObject scope;
};

class DataLoggingPageSim : public SimulatorScreensFixture {
protected:
    // The run set up in the set-up dialog by clicks: the tiles of `ids` on and
    // every other off, the rate (by its code) and the number of samples.
    void setUpByClicks(DataLoggingPage *page, const QList<qint64> &ids, const QString &rateCode, const QString &samples)
    {
        auto *box = page->findChild<SplineBox *>();
        ASSERT_NE(box, nullptr);
        RecordingSubToolbar *buttons = box->subToolbar();
        ASSERT_TRUE(waitUntil([&] { return canAct(buttons->setupButton()); }));
        click(buttons->setupButton());
        SetupModal *dialog = openedSetup(page);
        ASSERT_NE(dialog, nullptr);
        for (const qint64 id : device->sensorsId())
            ASSERT_NO_FATAL_FAILURE(setTile(dialog, id, ids.contains(id)));
        ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(rateCode).str, samples));
        ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    }

    // Record, clicked once the line view offers it and it can act (no
    // longer busy with the start of a run before).
    void recordByClick(DataLoggingPage *page)
    {
        auto *box = page->findChild<SplineBox *>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(waitUntil([&] { return canAct(box->subToolbar()->recordButton()); }));
        click(box->subToolbar()->recordButton());
    }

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

    // Files > Download, the list's experiment at `index`, Download: true once
    // its rows are in, `rows` of them (or, at -1, as many as the list says).
    bool downloadAt(DataLoggingPage *page, int index, qsizetype rows = -1)
    {
        if (!pressDownload(page, index))
            return false;
        if (rows < 0)
            rows = device->experimentsInfo().value(index).samples;
        return rows > 0 && waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == rows; });
    }

    // The data-logging page by the tiles, once it shows its toolbar.
    DataLoggingPage *openPage()
    {
        auto *page = qobject_cast<DataLoggingPage *>(
            openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
        if (page && !waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }))
            return nullptr;
        return page;
    }

    // Files > Download, the list's experiment at `index`, Download: the dialog,
    // or none when the list did not show that row.
    DownloadDialog *pressDownload(DataLoggingPage *page, int index)
    {
        chooseFilesItem(page, QStringLiteral("FilesDownload"));
        if (HasFatalFailure())
            return nullptr;
        DownloadDialog *dialog = nullptr;
        if (!waitUntil([&] {
                dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
                return dialog && !dialog->isShowingSpinner() && dialog->grid()->rowCount() > index;
            }))
            return nullptr;
        QTableWidget *grid = dialog->grid();
        click(grid->viewport(), grid->visualItemRect(grid->item(index, 2)).center());
        click(dialog->downloadButton());
        return dialog;
    }

    // A download given up with the dialog open: the dialog shows the end at its
    // next rebuild, a turn after the message; with the device's holds let go,
    // Download on the list's first row brings its `rows` whole.
    void downloadAgainAfterAGiveUp(DataLoggingPage *page, qsizetype rows)
    {
        auto shownDialog = [&] { return qobject_cast<DownloadDialog *>(page->downloadDialog()); };
        ASSERT_TRUE(waitUntil([&] { return shownDialog() && shownDialog()->downloadButton()->text() == "Download"; }))
            << "the button reads "
            << qPrintable(shownDialog() ? shownDialog()->downloadButton()->text() : QStringLiteral("(no dialog)"));
        DownloadDialog *dialog = shownDialog();
        ok(QStringLiteral("hold off"));
        QTableWidget *grid = dialog->grid();
        click(grid->viewport(), grid->visualItemRect(grid->item(0, 2)).center());
        click(dialog->downloadButton());
        ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == rows; }))
            << "rows: " << device->onlineData().size();
    }

    // Files > Download, the list's first experiment, Download: true once its rows are in.
    bool downloadFirst(DataLoggingPage *page, qsizetype rows) { return downloadAt(page, 0, rows); }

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

    // Files > Save by clicks: the path written, or "" with the message the page showed.
    QString saveByMenu(DataLoggingPage *page, QString *shown)
    {
        dialogs->saved.clear();
        QString message;
        const auto listening = QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                                                [&](const QString &text, double) { message = text; });
        chooseFilesItem(page, QStringLiteral("FilesLocalSave"));
        const bool written = waitUntil([&] {
            return (!dialogs->saved.isEmpty() && QFile::exists(dialogs->saved)) || !message.isEmpty();
        });
        QObject::disconnect(listening);
        if (shown)
            *shown = message;
        return written && message.isEmpty() ? dialogs->saved : QString();
    }

    // Files > Open of `path` by clicks: true once its rows are in.
    bool openByMenu(DataLoggingPage *page, const QString &path)
    {
        dialogs->path = path;
        int rowsRead = 0;
        bool renewed = false;
        const auto reading = QObject::connect(device, &DeviceController::onlineDataChanged, [&] { ++rowsRead; });
        // The page renews its line chart a moment after an open: the open ends there.
        const auto renewing = QObject::connect(dataLogging, &DataLoggingController::changed, [&] {
            renewed = renewed || (rowsRead > 0 && dataLogging->isSplineNeedReset());
        });
        chooseFilesItem(page, QStringLiteral("FilesLocalOpen"));
        const bool read = waitUntil([&] { return rowsRead > 0 && renewed; });
        QObject::disconnect(reading);
        QObject::disconnect(renewing);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        return read;
    }

    // The cable goes: the port disappears and the application sees it gone.
    bool pullCable()
    {
        simulator->unplug();
        return waitUntil([&] { return device->deviceId().isEmpty() && !usb->isConnecting(); });
    }

    // The same device back in, as the cable powers it up again: its sensors,
    // its recording set-up back to the one it starts with, on the port the
    // system gives it; then the page's USB button. True once the device is
    // ready and the page has its base data again.
    // `before`: control commands the device takes before the cable goes in.
    bool plugBack(DataLoggingPage *page, const QStringList &before = {})
    {
        simulator = std::make_unique<SimulatedDevice>(simulatorOptions());
        if (!simulator->start())
            return false;
        for (const QString &command : before)
            if (!simulator->command(command).startsWith(QLatin1String("ok")))
                return false;
        if (!waitUntil([&] { return page->header() && page->header()->usbButton() && page->header()->usbButton()->isVisible(); }))
            return false;
        click(page->header()->usbButton());
        if (!waitUntil([&] {
                return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty() &&
                       !dataLogging->isBaseDataPollRunning();
            }))
            return false;
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        return true;
    }

    // Two markers by clicks on the line chart.
    void markTwice(DataLoggingPage *page)
    {
        auto *box = page->findChild<SplineBox *>();
        ASSERT_NE(box, nullptr);
        // Offered once the page has taken the run's end, as the user sees it.
        ASSERT_TRUE(waitUntil([&] {
            QWidget *markers = page->toolbar()->button(QStringLiteral("ToolbarMarkers"));
            return markers && markers->isVisible() && markers->isEnabled();
        }));
        ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarMarkers")));
        ASSERT_TRUE(waitUntil([&] { return dataLogging->markActive(); }));
        const QRect area = box->chart()->plot()->axisRect()->rect();
        for (const int share : {1, 2}) {
            const QPoint at(area.left() + area.width() * share / 3, area.center().y());
            assertHitOwner(box->chart()->plot(), at);
            click(box->chart()->plot(), at);
            ASSERT_TRUE(waitUntil([&] { return dataLogging->markAnnotations().size() == share; }));
        }
    }

    // Stop, clicked once the line view offers it (the sub-toolbar is made
    // anew as the view and the device's state change).
    void clickStop(DataLoggingPage *page)
    {
        QWidget *stop = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            auto *box = page->findChild<SplineBox *>();
            stop = box ? box->subToolbar()->stopButton() : nullptr;
            return canAct(stop);
        }));
        click(stop);
    }

    DataLoggingController *dataLogging = nullptr;
    FileDialogs *dialogs = nullptr;
};

// A device with more sensors than its experiments record.
class DataLoggingReplugSim : public DataLoggingPageSim {
protected:
    QStringList simulatorOptions() const override { return {"--sensors", "30,51,54,21,33,82"}; }

    // Files > Save by clicks writes the run, and the page says nothing more
    // than `said` (collected in `messages`), also on the turns after the save.
    void expectSaveSaysNothingMore(DataLoggingPage *page, const QStringList &messages, const QStringList &said)
    {
        QString refused;
        const QString path = saveByMenu(page, &refused);
        EXPECT_FALSE(path.isEmpty()) << "said at the save: " << refused.toStdString();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(messages, said) << "after the save";
    }

    // What the page shows of the experiment and what it is made of.
    struct Shown {
        QList<qint64> columns;
        QList<std::pair<qint64, QList<std::optional<double>>>> values;
        QList<std::pair<QString, QList<QPointF>>> curves;
        QStringList table;
        QList<CropData> markers;
    };

    // The line chart's curves and the table, each by the view switch.
    void look(DataLoggingPage *page, Shown &out)
    {
        out.columns = device->onlineSensorsId();
        out.values = valuesByColumn();
        out.markers = dataLogging->markAnnotations();
        ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Line")));
        waitUntil([&] { return !curves(page).isEmpty(); });
        // Drawn on the next turns once the chart is shown.
        const auto settled = [&] {
            const auto now = curves(page);
            QCoreApplication::processEvents();
            return !now.isEmpty() && curves(page) == now;
        };
        waitUntil(settled);
        out.curves = curves(page);
        ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Table")));
        const qsizetype cells = (1 + out.columns.size()) * (1 + device->onlineData().size());
        waitUntil([&] { return tableText(page).size() == cells; });
        out.table = tableText(page);
        ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Line")));
    }

    // Connected by the header, the page opened, sensors 54 and 21 set up at
    // ten a second for 1000 samples and recording, 20 samples or more in.
    void recordLiveRun(DataLoggingPage *&page)
    {
        ASSERT_TRUE(connectByUsb());
        page = openPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("03"), QStringLiteral("1000")));
        ASSERT_NO_FATAL_FAILURE(recordByClick(page));
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01") && device->onlineData().size() >= 20; }));
    }

    void expectSame(const Shown &now, const Shown &before, const char *when)
    {
        EXPECT_EQ(now.columns, before.columns) << when;
        EXPECT_EQ(now.values.size(), before.values.size()) << when;
        for (qsizetype k = 0; k < std::min(now.values.size(), before.values.size()); ++k) {
            EXPECT_EQ(now.values[k].first, before.values[k].first) << when << ": column " << k;
            EXPECT_EQ(now.values[k].second, before.values[k].second) << when << ": column " << k;
        }
        QStringList names, namesBefore;
        for (const auto &curve : now.curves)
            names.append(curve.first);
        for (const auto &curve : before.curves)
            namesBefore.append(curve.first);
        EXPECT_EQ(names, namesBefore) << when << ": the chart's legend";
        EXPECT_TRUE(now.curves == before.curves) << when << ": the chart's curves";
        EXPECT_EQ(now.table.mid(0, 1 + now.columns.size()), before.table.mid(0, 1 + before.columns.size()))
            << when << ": the table's headers";
        EXPECT_TRUE(now.table == before.table) << when << ": the table's cells";
        EXPECT_EQ(now.markers, before.markers) << when;
    }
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
    ASSERT_TRUE(waitUntil([&] {
        downloadItem = page->toolbar()->menuItem(QStringLiteral("FilesDownload"));
        return downloadItem && downloadItem->isVisible();
    }));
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

// A slow but steady link (replies in chunks of 1 to 8 bytes, 15 ms apart, as
// a poor Bluetooth connection gives them): the 300 rows come whole, nothing is
// said, and no packet is asked for again while it arrives. The time it takes
// is printed beside the time its characters need at that pace.
TEST_F(DataLoggingPageSim, OnASlowLinkA300RowDownloadCompletesWithNothingSaid)
{
    ok(QStringLiteral("store 30,54 02 300 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    QStringList messages;
    QObject scope;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, &scope,
                     [&](const QString &text) { messages << text; });
    ok(QStringLiteral("split on 15"));
    const std::uint64_t charsBefore = ResponseParser::to().receivedChars();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == 300; }, 60000))
        << "rows: " << device->onlineData().size() << ", the download stands at " << device->downloadPercentage()
        << " %, said: " << messages.join(" / ").toStdString();
    const qint64 ms = elapsed.elapsed();
    const std::uint64_t chars = ResponseParser::to().receivedChars() - charsBefore;
    // 1 to 8 bytes every 15 ms: 4.5 bytes, 9 characters, on average.
    std::printf("300-row download at split on 15: %lld ms for %llu characters, which need %llu ms at that pace\n",
                static_cast<long long>(ms), static_cast<unsigned long long>(chars),
                static_cast<unsigned long long>(chars * 15 / 9));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
    EXPECT_EQ(count("47"), 0) << "a packet was asked for again";
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
}

// Downloaded by keys: Files and its Download entry pressed with Space, Tab
// to the list and Return on its first row. The rows arrive, the dialog closes
// itself, and the keyboard is back, marked, on the Files button that opened
// it (the toolbar made anew with the rows in between).
TEST_F(DataLoggingPageSim, ADownloadByKeysGivesTheKeyboardBackToTheFilesButton)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    // Tab until the named control holds the keyboard, then Space (or Return) on it.
    const auto reachAndPress = [&](const QString &name, Qt::Key key) {
        bool reached = false;
        for (int i = 0; i < 60 && !reached; ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            reached = focusName() == name;
        }
        if (reached)
            pressKey(root.get(), key);
        return reached;
    };
    ASSERT_TRUE(waitUntil([&] {
        QWidget *files = page->toolbar()->button(QStringLiteral("ToolbarFiles"));
        return files && files->isVisible();
    }));
    ASSERT_TRUE(reachAndPress(QStringLiteral("ToolbarFiles"), Qt::Key_Space)) << "Tab never reaches Files";
    ASSERT_TRUE(waitUntil([&] {
        QWidget *entry = page->toolbar()->menuItem(QStringLiteral("FilesDownload"));
        return entry && entry->isVisible() && entry->isEnabled();
    }));
    ASSERT_TRUE(reachAndPress(QStringLiteral("FilesDownload"), Qt::Key_Space)) << "Tab never reaches Download";
    DownloadDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && !dialog->isShowingSpinner() && dialog->grid()->rowCount() == 1;
    }));
    ASSERT_TRUE(reachAndPress(QStringLiteral("DownloadGrid"), Qt::Key_Return)) << "Tab never reaches the list";

    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == 120; }))
        << "rows: " << device->onlineData().size();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focusName().toStdString(), "ToolbarFiles");
    EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus)) << "no mark";
}

// Closed during a long transfer, the dialog ends it: the device is told, and
// a recording made next holds the page alone, from its first sample, under
// its own title.
TEST_F(DataLoggingPageSim, ClosingTheDialogDuringADownloadEndsItAndTheNextRunHoldsThePageAlone)
{
    ok(QStringLiteral("store 30,51,54 05 10000 2024-03-05T13:07:09"));
    ok(QStringLiteral("set rate 05")); // the run recorded next: 100 samples at 100 a second
    ok(QStringLiteral("set samples 01"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    DownloadDialog *dialog = pressDownload(page, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return device->downloadPercentage() > 0; }));
    click(dialog->closeButton()->findChild<QAbstractButton *>());

    ASSERT_TRUE(waitUntil([&] { return count("48") == 1; })) << "the device was told to end the transfer";
    EXPECT_EQ(page->downloadDialog(), nullptr);
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->downloadPercentage(), 0);

    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 100; }))
        << "rows: " << device->onlineData().size();
    for (qsizetype i = 0; i < device->onlineData().size(); ++i)
        ASSERT_EQ(device->onlineData()[i].sampleNumber, i);
    EXPECT_FALSE(dataLogging->isAfterDownload());
    EXPECT_FALSE(dataLogging->loggingChartTitle().contains(QStringLiteral("05-03-2024")))
        << dataLogging->loggingChartTitle().toStdString();
    EXPECT_EQ(device->onlineRate().code, "05");
}

// The cable pulled during a download: the download ends with a message, and
// nothing of it is on the page.
TEST_F(DataLoggingPageSim, AnUnplugDuringADownloadEndsItWithAMessage)
{
    ok(QStringLiteral("store 30,51,54 05 10000 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return device->downloadPercentage() > 0; }));
    const LastMessage said(dataLogging);
    const QString &message = said.text;

    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty() && !page->downloadDialog(); }))
        << "the download's end is said: " << message.toStdString();
    EXPECT_EQ(message, "The experiment could not be read");
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_TRUE(device->onlineData().isEmpty());
}

// The list lost on its request and on its one resend: the dialog says so and
// asks again at the user's word.
TEST_F(DataLoggingPageSim, AListThatNeverComesIsSaidAndAskedForAgain)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ok(QStringLiteral("hold 45 0"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesDownload")));
    DownloadDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && dialog->isShowingListFailure();
    }, 20000)) << "the list's failure is said";
    EXPECT_EQ(count("45"), 2) << "asked once and resent once";
    EXPECT_EQ(dialog->listFailureText()->text(), "The list of experiments could not be read");
    EXPECT_TRUE(dialog->askAgainButton()->isVisible());

    ok(QStringLiteral("hold off"));
    click(dialog->askAgainButton());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isShowingSpinner() && !dialog->isShowingListFailure(); }));
    EXPECT_EQ(dialog->grid()->rowCount(), 1);
    EXPECT_EQ(count("45"), 3);
}

// The list shown once, then the device records a third experiment and the
// status the Files menu asks for is lost: the dialog shows no list until the
// device's list of now has come, and Clear last deletes the row it showed last.
TEST_F(DataLoggingPageSim, AListHeldFromBeforeIsNeverShownNorCleared)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ok(QStringLiteral("store 51 00 5"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    const auto shownList = [&]() -> DownloadDialog * {
        auto *dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && !dialog->isShowingSpinner() && !dialog->isShowingListFailure() ? dialog : nullptr;
    };
    const auto rows = [&] {
        QStringList samples;
        QTableWidget *grid = shownList()->grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            samples << grid->item(r, 4)->text();
        return samples;
    };
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesDownload")));
    ASSERT_TRUE(waitUntil([&] { return shownList(); }));
    ASSERT_EQ(rows(), (QStringList{"120", "5"}));
    click(shownList()->closeButton()->findChild<QAbstractButton *>());
    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog(); }));

    ok(QStringLiteral("store 54 02 7 2024-03-06T10:00:00"));
    ok(QStringLiteral("only 83"));
    ok(QStringLiteral("drop 1"));
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesDownload")));
    ASSERT_TRUE(waitUntil([&] { return shownList(); }));
    EXPECT_EQ(rows(), (QStringList{"120", "5", "7"})) << "the first list shown is the device's of now";
    ok(QStringLiteral("only all"));

    click(shownList()->clearLastButton());
    ASSERT_TRUE(waitUntil([&] { return shownList() && rows().size() == 2; }));
    EXPECT_EQ(rows(), (QStringList{"120", "5"}));
    // The device holds what the dialog shows.
    click(shownList()->closeButton()->findChild<QAbstractButton *>());
    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog(); }));
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesDownload")));
    ASSERT_TRUE(waitUntil([&] { return shownList(); }));
    EXPECT_EQ(rows(), (QStringList{"120", "5"}));
}

// A device that never starts the download asked for: after the command's
// resends the download ends with a message, and the dialog downloads again.
TEST_F(DataLoggingPageSim, ADownloadTheDeviceNeverStartsEndsWithAMessage)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ok(QStringLiteral("hold 44 0"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    const LastMessage said(dataLogging);
    const QString &message = said.text;
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty(); })) << "the download waits for good";
    EXPECT_EQ(message, "The experiment could not be read");
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(count("44"), 6) << "the command and its five resends";
    ASSERT_NO_FATAL_FAILURE(downloadAgainAfterAGiveUp(page, 120));
}

// A device that answers every request for the next packet with the packet
// before (the transfer goes round): the download ends with the message of a
// given-up wait, the device is told the transfer is over, and the dialog
// downloads again.
TEST_F(DataLoggingPageSim, ATransferThatGoesRoundEndsWithAMessage)
{
    ok(QStringLiteral("store 30,54 02 1000 2024-03-05T13:07:09"));
    ok(QStringLiteral("hold 46 3"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    const LastMessage said(dataLogging);
    const QString &message = said.text;
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty(); }, 30000))
        << "the download stands at " << device->downloadPercentage() << " %";
    EXPECT_EQ(message, "The experiment could not be read");
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_TRUE(device->onlineData().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return count("48") == 1; })) << "the device was told the download is over";
    ASSERT_NO_FATAL_FAILURE(downloadAgainAfterAGiveUp(page, 1000));
}

// A download of 10 000 rows whose last packet never comes: its request is
// lost, the packet asked for again comes cut short, and the device starts a
// run of its own (10 a second, 100 samples), whose samples end the wait for
// that packet and whose status closes the dialog. The download ends unfinished
// and the page says so; the device's run then shows on the page the download
// had emptied, as a run of its own, whole.
TEST_F(DataLoggingPageSim, ADownloadThatEndsWithoutItsLastPacketSaysSo)
{
    ok(QStringLiteral("store 30,54 02 10000 2024-03-05T13:07:09"));
    ok(QStringLiteral("set rate 03"));
    ok(QStringLiteral("set samples 01"));
    // A packet carries 763 bytes; the first 16 of the first packet and the
    // first 3 of every other are its head, the rest the samples.
    qint64 sampleBytes = 0;
    for (const qint64 id : {30, 54})
        sampleBytes += Sensors::getSensorData(id).bytes.value_or(2);
    const qint64 data = 10000 * sampleBytes;
    const int packets = 1 + int((data - (763 - 16) + (763 - 3) - 1) / (763 - 3));
    ok(QStringLiteral("hold 46 %1").arg(packets - 1));
    ok(QStringLiteral("only 54"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    QStringList messages;
    QObject scope;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, &scope,
                     [&](const QString &text) { messages << text; });
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return count("46") == packets; }, 60000))
        << "the download stands at " << device->downloadPercentage() << " %";
    ok(QStringLiteral("truncate 1"));
    ASSERT_TRUE(waitUntil([&] { return count("47") >= 1; })) << "the last packet is asked for again";
    ok(QStringLiteral("record"));

    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty() && !page->downloadDialog(); }))
        << "the download stands at " << device->downloadPercentage() << " %";
    EXPECT_EQ(messages, QStringList{"The experiment could not be read"});
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->downloadPercentage(), 0);
    EXPECT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 100; }))
        << "rows: " << device->onlineData().size();
    EXPECT_FALSE(dataLogging->loggingChartTitle().contains(QStringLiteral("05-03-2024")))
        << "titled by the download: " << dataLogging->loggingChartTitle().toStdString();
    EXPECT_EQ(messages, QStringList{"The experiment could not be read"});
}

// The dialog closed before a busy device answered the download command (nor
// the end that follows): the end is written once, the download command never
// again, and Record goes out at once after the end, the run recorded whole.
TEST_F(DataLoggingPageSim, ClosingBeforeTheDeviceStartsTheDownloadEndsItBeforeRecord)
{
    ok(QStringLiteral("store 30,51,54 05 10000 2024-03-05T13:07:09"));
    ok(QStringLiteral("set rate 05")); // the run recorded next: 100 samples at 100 a second
    ok(QStringLiteral("set samples 01"));
    ok(QStringLiteral("hold 44 0"));
    ok(QStringLiteral("hold 48 0"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    DownloadDialog *dialog = pressDownload(page, 0);
    ASSERT_NE(dialog, nullptr);
    click(dialog->closeButton()->findChild<QAbstractButton *>());
    ASSERT_TRUE(waitUntil([&] { return count("48") == 1; })) << "the device was told to end the transfer";
    // On a loaded machine the click can come after the command's first
    // resend: what went before the end is the transfer's own, and any that
    // came after it is a write of an ended download.
    const int commandsBeforeTheEnd = simulator->number(QStringLiteral("count 44 before 48"));
    EXPECT_GE(commandsBeforeTheEnd, 1);
    ok(QStringLiteral("hold off"));

    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    EXPECT_EQ(count("44"), commandsBeforeTheEnd) << "the download command went again after its end";
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 100; }))
        << "rows: " << device->onlineData().size();
    EXPECT_EQ(count("44"), commandsBeforeTheEnd);
    EXPECT_EQ(count("46"), 0) << "no packet of the ended download was asked for";
    EXPECT_EQ(count("48"), 1);
    EXPECT_EQ(dataLogging->loggingChartTitle().contains(QStringLiteral("05-03-2024")), false);
}

TEST_F(DataLoggingPageSim, RunAtOneHundredSamplesASecondIsDrawnLiveUntilItEnds)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner(); }));
    // The run by the set-up dialog: two sensors, 100 a second, 1000 samples.
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {30, 54}, QStringLiteral("05"), QStringLiteral("1000")));
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    SplineChart *chart = box->chart();
    ASSERT_TRUE(waitUntil([&] { return canAct(box->subToolbar()->recordButton()); }));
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

// The page idle and empty; the device's own button starts a run of sensors 30
// and 54 at 10 a second, 10 samples: the page shows it as a new experiment,
// with its own columns and rate, Stop while it records, titled by its start.
// The next run the device starts finds that one on the page: the page keeps it
// whole and says so; the Clear button makes room, and the device's run then
// shows from its first sample, at its own rate.
TEST_F(DataLoggingPageSim, ARunStartedOnTheDeviceIsANewExperimentThatNeverMixesWithTheOneOnThePage)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<DataLoggingPage *>(
        openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner(); }));
    QStringList messages;
    // Heard while the list lives: the link's end at tear-down still speaks.
    QObject listening;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                     [&messages](const QString &text, double) { messages << text; });
    const auto expectRun = [&](const QString &rateCode, const char *when) {
        EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54})) << when;
        EXPECT_EQ(device->onlineRate().code, rateCode) << when;
        const QList<OnlineData> &rows = device->onlineData();
        for (qsizetype n = 0; n < rows.size(); ++n) {
            ASSERT_EQ(rows[n].sampleNumber, n) << when;
            ASSERT_EQ(rows[n].data.size(), 2) << when << ": sample " << n;
        }
    };
    const auto stopShown = [&] {
        auto *box = page->findChild<SplineBox *>();
        QWidget *stop = box ? box->subToolbar()->stopButton() : nullptr;
        return stop && stop->isVisible();
    };

    const QDateTime from = QDateTime::currentDateTime();
    for (const char *command : {"set mask 0005", "set rate 03", "set samples 00", "record 0"})
        ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(command)));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01") && stopShown(); }));
    const QDateTime start =
        QDateTime::fromString(dataLogging->loggingChartTitle(), QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
    EXPECT_TRUE(start.isValid() && start >= from.addSecs(-1) && start <= QDateTime::currentDateTime())
        << dataLogging->loggingChartTitle().toStdString();
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }))
        << "rows: " << device->onlineData().size();
    ASSERT_NO_FATAL_FAILURE(expectRun(QStringLiteral("03"), "the first run"));
    EXPECT_TRUE(messages.isEmpty());

    // The next run, one a second.
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("set rate 02")));
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("record 0")));
    ASSERT_TRUE(waitUntil([&] { return messages.contains(translate("Device_records_a_run_of_its_own")); }));
    ASSERT_TRUE(waitUntil([&] { return device->heldSampleCount() >= 1; })) << "the next run's samples wait aside";
    EXPECT_EQ(device->onlineData().size(), 10) << "the run on the page stays whole";
    ASSERT_NO_FATAL_FAILURE(expectRun(QStringLiteral("03"), "beside the next run"));

    ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarClear")));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= 2 && device->mainMode() == QLatin1String("01"); }))
        << "rows: " << device->onlineData().size();
    ASSERT_NO_FATAL_FAILURE(expectRun(QStringLiteral("02"), "the next run, once the page is cleared"));
    EXPECT_TRUE(stopShown());
    EXPECT_EQ(messages.size(), 1);
}

// The user is on the science section page when the device's own button
// starts a run (10 a second, 1000 samples): the empty data-logging page takes
// it, titled by its start. Three seconds in, the cable is pulled: the window
// says that the run goes on in the device's memory, and the data-logging page
// opened then shows the rows that came, under the run's own title.
TEST_F(DataLoggingPageSim, ARunCutByTheCableOnAnotherPageKeepsItsTitleAndTheDeviceKeepsTheRest)
{
    ASSERT_TRUE(connectByUsb());
    ASSERT_NE(tile(shell->router().top(), QStringLiteral("SCIENCE")), nullptr);
    click(tile(shell->router().top(), QStringLiteral("SCIENCE")));
    ASSERT_TRUE(waitUntil([&] { return tile(shell->router().top(), QStringLiteral("DATALOGGING")) != nullptr; }));
    const LastMessage said(dataLogging);
    for (const char *command : {"set mask 0005", "set rate 03", "set samples 02", "record 0"})
        ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(command)));
    ASSERT_TRUE(waitUntil([&] { return device->recordsRunOnScreen() && device->onlineData().size() >= 30; }))
        << "rows: " << device->onlineData().size();
    const QString title = dataLogging->loggingChartTitle();
    ASSERT_TRUE(QDateTime::fromString(title, QStringLiteral("HH:mm:ss, dd-MM-yyyy")).isValid()) << title.toStdString();

    ASSERT_TRUE(pullCable());
    EXPECT_TRUE(waitUntil([&] { return !said.text.isEmpty(); })) << "the cut is unsaid";
    EXPECT_EQ(said.text, translate(QStringLiteral("Device_run_goes_on_in_memory")));
    const qsizetype rows = device->onlineData().size();
    ASSERT_GE(rows, 30);

    click(tile(shell->router().top(), QStringLiteral("DATALOGGING")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == QLatin1String("/DataLoggingView"); }));
    auto *page = qobject_cast<DataLoggingPage *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));
    EXPECT_EQ(dataLogging->loggingChartTitle(), title);
    EXPECT_EQ(device->onlineData().size(), rows);
    for (qsizetype n = 0; n < device->onlineData().size(); ++n)
        ASSERT_EQ(device->onlineData()[n].sampleNumber, n);
}

// The page holds a run the user recorded (ten rows, one a second) and saved;
// the device then starts a run of its own beside it (the window says so), and
// the user clears the page by its Clear button: the device's run shows under
// its own start, as it would have on an empty page, and so does its saved
// file, not under the title of the run cleared to make room for it.
TEST_F(DataLoggingPageSim, ADeviceRunShownAfterAClearIsTitledByItsOwnStart)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {30, 54}, QStringLiteral("02"), QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }, 30000))
        << "rows: " << device->onlineData().size();
    const QString cleared = dataLogging->loggingChartTitle();
    QString refused;
    ASSERT_FALSE(saveByMenu(page, &refused).isEmpty()) << refused.toStdString();

    const LastMessage said(dataLogging);
    const QDateTime from = QDateTime::currentDateTime();
    for (const char *command : {"set mask 0005", "set rate 02", "set samples 00", "record 0"})
        ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(command)));
    ASSERT_TRUE(waitUntil([&] { return said.text == translate("Device_records_a_run_of_its_own"); }));
    const QDateTime seen = QDateTime::currentDateTime();
    ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarClear")));
    ASSERT_TRUE(waitUntil([&] { return !device->onlineData().isEmpty() && device->recordsRunOnScreen(); }))
        << "rows: " << device->onlineData().size();
    const QString title = dataLogging->loggingChartTitle();
    const QDateTime start = QDateTime::fromString(title, QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
    EXPECT_TRUE(start.isValid() && start >= from.addSecs(-1) && start <= seen) << title.toStdString();

    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }, 30000))
        << "rows: " << device->onlineData().size();
    const QString saved = saveByMenu(page, &refused);
    ASSERT_FALSE(saved.isEmpty()) << refused.toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(title.toUtf8()));
    EXPECT_FALSE(text.contains(cleared.toUtf8()));
}

// The page holds an experiment downloaded from the device (sensors 30 and 51,
// one a second) when the device starts a run of sensors 30 and 54 at ten a
// second, 100 samples: by its own button (it says so by a status) or found by
// its samples alone. The run waits aside, said, and the user clears the page
// by its Clear button: the run shows on the emptied page from its first sample
// to its end, every row with its two readings, under its own start, and its
// saved file reads back the same rows.
struct RunBesideADownload {
    const char *name;
    const char *start; // the simulator's command that starts the device's run
};

// Its name, in place of its bytes, in the case's full name.
void PrintTo(const RunBesideADownload &run, std::ostream *out) { *out << run.name; }

class DataLoggingClearedDownloadSim : public DataLoggingPageSim,
                                      public ::testing::WithParamInterface<RunBesideADownload> {};

TEST_P(DataLoggingClearedDownloadSim, ADeviceRunWaitingAsideShowsWholeOnceTheDownloadIsCleared)
{
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("store 30,51 02 20 2024-03-05T13:07:09")));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(downloadFirst(page, 20)) << "rows: " << device->onlineData().size();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51}));
    const QString downloaded = dataLogging->loggingChartTitle();

    const LastMessage said(dataLogging);
    for (const char *command : {"set mask 0005", "set rate 03", "set samples 01"})
        ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(command)));
    ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(GetParam().start)));
    ASSERT_TRUE(waitUntil([&] { return said.text == translate("Device_records_a_run_of_its_own"); }));
    EXPECT_EQ(device->onlineData().size(), 20) << "the download stays whole beside the device's run";
    ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarClear")));
    ASSERT_TRUE(waitUntil([&] { return !device->onlineData().isEmpty() && device->recordsRunOnScreen(); }))
        << "rows: " << device->onlineData().size() << ", held: " << device->heldSampleCount()
        << ", mode: " << device->mainMode().toStdString() << ", said: " << said.text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 100; },
                          30000))
        << "rows: " << device->onlineData().size() << ", said: " << said.text.toStdString();
    EXPECT_NE(said.text, translate("Device_run_kept_in_memory"));
    const QString title = dataLogging->loggingChartTitle();
    EXPECT_TRUE(QDateTime::fromString(title, QStringLiteral("HH:mm:ss, dd-MM-yyyy")).isValid() && title != downloaded)
        << "titled " << title.toStdString() << ", the download " << downloaded.toStdString();
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(device->onlineRate().code, "03");
    const QList<OnlineData> &rows = device->onlineData();
    for (qsizetype n = 0; n < rows.size(); ++n) {
        ASSERT_EQ(rows[n].sampleNumber, n);
        ASSERT_EQ(rows[n].data.size(), 2) << "sample " << n;
        ASSERT_TRUE(rows[n].data.value(0) && rows[n].data.value(1)) << "sample " << n;
    }
    const auto values = valuesByColumn();

    QString refused;
    const QString saved = saveByMenu(page, &refused);
    ASSERT_FALSE(saved.isEmpty()) << refused.toStdString();
    ASSERT_NO_FATAL_FAILURE(clickToolbar(page, QStringLiteral("ToolbarClear")));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().isEmpty(); }));
    ASSERT_TRUE(openByMenu(page, saved));
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(valuesByColumn(), values) << "the saved file's rows";
}

INSTANTIATE_TEST_SUITE_P(EachStart, DataLoggingClearedDownloadSim,
                         ::testing::Values(RunBesideADownload{"ByTheDevicesButton", "record 0"},
                                           RunBesideADownload{"FoundByItsSamples", "set mode 01"}),
                         [](const ::testing::TestParamInfo<RunBesideADownload> &info) {
                             return std::string(info.param.name);
                         });

// The user records sensors 30, 51 and 54 at ten a second; the status that
// ends the run is lost, and the device then starts a run of its own (sensors
// 30 and 54, 100 a second). The page keeps the user's run whole (its rows,
// columns, rate and title), the window says that the device records aside,
// and the kept experiment's Markers work meanwhile; once the device's run
// ends, the window says only that the run is kept in the device's memory, and
// Save writes the page's run.
TEST_F(DataLoggingPageSim, ALostEndOfTheUsersRunNeverMixesItWithTheDevicesOwnRun)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {30, 51, 54}, QStringLiteral("03"), QStringLiteral("100")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01") && !device->onlineData().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("only 83")));
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("drop 1")));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() == 100; }, 30000))
        << "rows: " << device->onlineData().size();
    ASSERT_TRUE(waitUntil([&] { return simulator->command(QStringLiteral("state")).contains(QLatin1String("mode=00")); }));
    const QString title = dataLogging->loggingChartTitle();
    const auto values = valuesByColumn();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 54}));

    for (const char *command : {"set mask 0005", "set rate 05", "set samples 02", "record 0"})
        ASSERT_NO_FATAL_FAILURE(ok(QString::fromLatin1(command)));
    ASSERT_TRUE(waitUntil([&] { return windowSays("Device_records_a_run_of_its_own"); }));
    EXPECT_EQ(device->onlineData().size(), 100);
    QWidget *markers = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        markers = page->toolbar()->button(QStringLiteral("ToolbarMarkers"));
        return markers && markers->isVisible() && markers->isEnabled();
    })) << "the kept experiment's tools work while the device's run waits aside";
    click(markers);
    ASSERT_TRUE(waitUntil([&] { return dataLogging->markActive(); }));
    ASSERT_TRUE(device->deviceRecords()) << "the device's run still goes on";

    ASSERT_TRUE(waitUntil([&] { return windowSays("Device_run_kept_in_memory"); }, 30000));
    EXPECT_EQ(device->mainMode(), "00");
    for (MessageBar *bar : root->findChildren<MessageBar *>())
        EXPECT_FALSE(bar->isVisible() && bar->text() == translate(QStringLiteral("Device_records_a_run_of_its_own")));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 100);
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
    EXPECT_EQ(valuesByColumn(), values);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 54}));
    EXPECT_EQ(device->onlineRate().code, "03");
    EXPECT_EQ(dataLogging->loggingChartTitle(), title);
    QString refused;
    EXPECT_FALSE(saveByMenu(page, &refused).isEmpty()) << refused.toStdString();
}

// The user records sensors 30 and 54 at ten a second, 100 samples; from 3 s
// on every status is lost, the run's end included, for longer than the
// status is asked at the first pace. The page goes on showing Stop, since
// nothing says the run ended, but the window says that the device could not
// be read, and the status is asked on. Once the link is clean the first status
// ends the run on the page: Record is back, the word goes, the rows are whole.
TEST_F(DataLoggingPageSim, ARunWhoseStatusesAreLongLostEndsOnThePageOnceOneComes)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {30, 54}, QStringLiteral("03"), QStringLiteral("100")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01") && device->onlineData().size() >= 30; }));
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("only 83")));
    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("drop 1000000")));
    ASSERT_TRUE(waitUntil([&] { return simulator->command(QStringLiteral("state")).contains(QLatin1String("mode=00")); },
                          30000));
    const int askedBeforeTheEnd = count("10");
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    const auto shown = [](QWidget *button) { return button && button->isVisible() && button->isEnabled(); };
    ASSERT_TRUE(waitUntil([&] { return windowSays("Device_could_not_be_read"); }, 60000))
        << "nothing said; the page shows Stop: " << shown(box->subToolbar()->stopButton());
    EXPECT_TRUE(shown(box->subToolbar()->stopButton())) << "no status said the run ended";
    // Past every request and resend that a watch of ten requests would make.
    ASSERT_TRUE(waitUntil([&] { return count("10") - askedBeforeTheEnd > 10 * (1 + 5) + 1; }, 60000))
        << "status requests since the run's end: " << count("10") - askedBeforeTheEnd;

    ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("drop 0")));
    ASSERT_TRUE(waitUntil([&] { return shown(box->subToolbar()->recordButton()); }, 30000))
        << "the page still records";
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_TRUE(waitUntil([&] { return !windowSays("Device_could_not_be_read"); }));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 100);
    for (qsizetype n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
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

// Downloaded, marked, the cable pulled and the same device plugged back: the
// experiment is the one downloaded, its columns, rows and markers, on the chart
// and in the table, and it is saved and read back as it was.
TEST_F(DataLoggingReplugSim, ADownloadedExperimentStaysWholeThroughAReplugToSaveAndReopen)
{
    ok(QStringLiteral("store 30,54,21,82 02 600 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(downloadFirst(page, 600)) << "rows: " << device->onlineData().size();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54, 21, 82}));
    ASSERT_NO_FATAL_FAILURE(markTwice(page));
    Shown before;
    ASSERT_NO_FATAL_FAILURE(look(page, before));
    ASSERT_EQ(before.table.size(), 5 * 601);

    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(plugBack(page));
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 54, 21, 33, 82})) << "the live screens have the device";
    Shown after;
    ASSERT_NO_FATAL_FAILURE(look(page, after));
    expectSame(after, before, "plugged back");

    QString shown;
    const QString path = saveByMenu(page, &shown);
    ASSERT_FALSE(path.isEmpty()) << "Save refused: " << shown.toStdString();
    ASSERT_TRUE(openByMenu(page, path));
    Shown reopened;
    ASSERT_NO_FATAL_FAILURE(look(page, reopened));
    expectSame(reopened, before, "reopened");
}

// A live run of two of the device's six sensors, saved; the cable pulled and
// the same device plugged back; then the saved file opened with no device, and
// a device plugged in: each time the run is as it was recorded, and saved.
TEST_F(DataLoggingReplugSim, ARecordedSubsetAndAnOpenedFileStayWholeThroughAReplug)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("05"), QStringLiteral("100")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 100; }))
        << "rows: " << device->onlineData().size();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 21}));
    Shown before;
    ASSERT_NO_FATAL_FAILURE(look(page, before));
    QString shown;
    const QString path = saveByMenu(page, &shown);
    ASSERT_FALSE(path.isEmpty()) << "Save refused: " << shown.toStdString();

    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(plugBack(page));
    Shown after;
    ASSERT_NO_FATAL_FAILURE(look(page, after));
    expectSame(after, before, "plugged back after the run");
    EXPECT_FALSE(saveByMenu(page, &shown).isEmpty()) << "Save refused: " << shown.toStdString();

    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(openByMenu(page, path));
    Shown opened;
    ASSERT_NO_FATAL_FAILURE(look(page, opened));
    expectSame(opened, before, "opened with no device");
    ASSERT_TRUE(plugBack(page));
    Shown plugged;
    ASSERT_NO_FATAL_FAILURE(look(page, plugged));
    expectSame(plugged, before, "a device plugged in after the open");
    EXPECT_FALSE(saveByMenu(page, &shown).isEmpty()) << "Save refused: " << shown.toStdString();
}

// A run recorded by clicks and cut by a click on Stop, then downloaded from
// the device by Files > Download: the device kept what it measured, so the
// downloaded run shows the rows and values that were shown live.
TEST_F(DataLoggingReplugSim, ARunRecordedLiveIsDownloadedWithTheValuesShownLive)
{
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordLiveRun(page));
    ASSERT_NO_FATAL_FAILURE(stopByClick(page->findChild<SplineBox *>()));
    Shown live;
    ASSERT_NO_FATAL_FAILURE(look(page, live));
    ASSERT_GE(live.table.size(), 3 * 21) << "headers and 20 rows or more";

    ASSERT_TRUE(downloadAt(page, 0)) << "rows: " << device->onlineData().size();
    EXPECT_TRUE(dataLogging->isAfterDownload());
    Shown downloaded;
    ASSERT_NO_FATAL_FAILURE(look(page, downloaded));
    expectSame(downloaded, live, "downloaded");
}

// The cable pulled from a downloaded, marked experiment and plugged into the
// device again while it records a run of its own: the experiment stays as it
// was, its rows, columns, markers and origin; the page shows the recording,
// whose samples go nowhere on screen; Stop ends it, and the run is then
// downloaded like any other.
TEST_F(DataLoggingReplugSim, ADeviceFoundRecordingLeavesTheDownloadedExperimentWhole)
{
    ok(QStringLiteral("store 30,54,21,82 02 600 2024-03-05T13:07:09"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(downloadFirst(page, 600)) << "rows: " << device->onlineData().size();
    ASSERT_NO_FATAL_FAILURE(markTwice(page));
    const QString title = dataLogging->loggingChartTitle();
    Shown before;
    ASSERT_NO_FATAL_FAILURE(look(page, before));

    ASSERT_TRUE(pullCable());
    // The device records all six sensors, ten samples a second.
    ASSERT_TRUE(plugBack(page, {"store 30,54,21,82 02 600 2024-03-05T13:07:09", "set rate 03", "set samples 02",
                                "set mode 01"}));
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        QWidget *stop = box->subToolbar()->stopButton();
        return device->mainMode() == QLatin1String("01") && stop && stop->isVisible();
    })) << "the page shows that the device records";
    // Samples of the device's run arrive meanwhile.
    const int replies = simulator->number(QStringLiteral("replies"));
    ASSERT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("replies")) >= replies + 10; }));
    Shown during;
    ASSERT_NO_FATAL_FAILURE(look(page, during));
    expectSame(during, before, "plugged into a device that records");
    EXPECT_TRUE(dataLogging->isAfterDownload());
    EXPECT_EQ(dataLogging->loggingChartTitle().toStdString(), title.toStdString());

    ASSERT_NO_FATAL_FAILURE(clickStop(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); })) << "Stop ends the run";
    Shown stopped;
    ASSERT_NO_FATAL_FAILURE(look(page, stopped));
    expectSame(stopped, before, "the run stopped");
    ASSERT_TRUE(downloadAt(page, 1)) << "rows: " << device->onlineData().size();
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 54, 21, 33, 82})) << "the run the device kept";
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty()) << "the downloaded run replaced the experiment";
}

// A live run whose cable is pulled while the device goes on recording, then
// plugged back in: the run goes on after its kept rows, under its own columns,
// with the sample numbers the device gives; stopped, it saves and opens whole.
// The pull says that the run goes on in the device's memory; the word goes
// once the run goes on on the page.
TEST_F(DataLoggingReplugSim, ALiveRunCutOffWhileTheDeviceRecordsGoesOnAfterItsKeptRows)
{
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordLiveRun(page));
    const QString title = dataLogging->loggingChartTitle();
    const QString goesOn = translate(QStringLiteral("Device_run_goes_on_in_memory"));
    QStringList said, withdrawn;
    QObject listening;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                     [&said](const QString &text, double) { said << text; });
    QObject::connect(dataLogging, &DataLoggingController::messageWithdrawn, &listening,
                     [&withdrawn](const QString &text) { withdrawn << text; });

    ASSERT_TRUE(pullCable());
    EXPECT_TRUE(waitUntil([&] { return said.contains(goesOn); })) << said.join(QStringLiteral(" | ")).toStdString();
    const QList<OnlineData> kept = device->onlineData();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 21}));
    const qint64 last = kept.last().sampleNumber;
    // Meanwhile the device took five more samples; 54 and 21 are its third
    // and fourth sensors.
    ASSERT_TRUE(plugBack(page, {"set mask 000c", "set rate 03", "set samples 02",
                                QStringLiteral("record %1").arg(last + 6)}));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= kept.size() + 10; }))
        << "rows: " << device->onlineData().size() << " of " << kept.size() << " kept";
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 21}));
    EXPECT_TRUE(device->onlineData().mid(0, kept.size()) == kept)
        << "the kept rows come first, as they were; the first row is now sample "
        << device->onlineData().value(0).sampleNumber;
    const OnlineData next = device->onlineData().value(kept.size());
    // Samples that came before the connection's first status were nobody's yet.
    EXPECT_GE(next.sampleNumber, last + 6) << "the device's numbers go on";
    ASSERT_EQ(next.data.size(), 2);
    EXPECT_EQ(next.data.id(0), 54);
    EXPECT_EQ(next.data.id(1), 21);
    EXPECT_EQ(dataLogging->loggingChartTitle().toStdString(), title.toStdString());
    EXPECT_FALSE(dataLogging->isAfterDownload());
    EXPECT_EQ(withdrawn.count(goesOn), 1) << "the run goes on on the page";

    ASSERT_NO_FATAL_FAILURE(clickStop(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); })) << "Stop ends the run";
    const QList<OnlineData> recorded = device->onlineData();
    const auto values = valuesByColumn();
    QString shown;
    const QString path = saveByMenu(page, &shown);
    ASSERT_FALSE(path.isEmpty()) << "Save refused: " << shown.toStdString();
    ASSERT_TRUE(openByMenu(page, path));
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 21}));
    EXPECT_EQ(valuesByColumn(), values);
    EXPECT_EQ(device->onlineData().size(), recorded.size());
}

// A live run cut off by the cable while the device goes on recording, then
// plugged back in: samples 0 … k kept, then k + 88 on. While it records, the
// time axis follows the samples' numbers (the newest sample in view, not off
// screen past an axis sized by the row count); recording and once stopped, no
// line is drawn across the 8.8 s in which the device measured nothing.
TEST_F(DataLoggingReplugSim, ALiveRunCutOffAndGoingOnShowsItsNewestSampleAndNoLineAcrossTheGap)
{
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordLiveRun(page));
    ASSERT_TRUE(pullCable());
    const qsizetype kept = device->onlineData().size();
    const qint64 last = device->onlineData().last().sampleNumber;
    ASSERT_TRUE(plugBack(page, {"set mask 000c", "set rate 03", "set samples 02",
                                QStringLiteral("record %1").arg(last + 88)}));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= kept + 10; }))
        << "rows: " << device->onlineData().size() << " of " << kept << " kept";
    const qint64 next = device->onlineData().value(kept).sampleNumber;
    ASSERT_GE(next, last + 88);

    SplineChart *chart = page->findChild<SplineBox *>()->chart();
    QCustomPlot *plot = chart->plot();
    QStringList names;
    for (const LoggingData &series : dataLogging->loggingData())
        if (series.id == 54 || series.id == 21)
            names.append(series.name);
    ASSERT_EQ(names.size(), 2);
    // What is wrong with the drawn sensor lines about the gap ("" when nothing):
    // a point inside it, a line from its start to its end, or no line after it.
    const auto acrossTheGap = [&]() -> std::string {
        const double from = chart->model().normalizedX(double(last)), to = chart->model().normalizedX(double(next));
        const double eps = (to - from) * 1e-6;
        for (int g = 0; g < plot->graphCount(); ++g) {
            QCPGraph *graph = plot->graph(g);
            if (!graph->visible() || !names.contains(graph->name()))
                continue;
            double before = -qInf();
            bool broken = true;
            int after = 0;
            for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
                if (std::isnan(it->value)) {
                    broken = true;
                    continue;
                }
                if (it->key >= to - eps)
                    ++after;
                if (it->key > from + eps && it->key < to - eps)
                    return graph->name().toStdString() + ": a point drawn at " + std::to_string(it->key);
                if (!broken && before <= from + eps && it->key >= to - eps)
                    return graph->name().toStdString() + ": a line from " + std::to_string(before) + " to "
                           + std::to_string(it->key);
                before = it->key;
                broken = false;
            }
            if (after < 2)
                return graph->name().toStdString() + ": no line after the gap";
        }
        return {};
    };
    // The view reaches the newest sample's time (to the rounding of its unit).
    const auto newest = [&] { return chart->model().normalizedX(double(device->onlineData().last().sampleNumber)); };
    const auto newestInView = [&] {
        QCoreApplication::processEvents();
        return plot->xAxis->range().upper >= newest() * (1 - 1e-9) && !chart->hasPendingPaint();
    };
    EXPECT_TRUE(waitUntil(newestInView)) << "recording: the view ends at " << plot->xAxis->range().upper
                                         << ", the newest sample is at " << newest();
    EXPECT_EQ(acrossTheGap(), "") << "recording";

    ASSERT_NO_FATAL_FAILURE(clickStop(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); })) << "Stop ends the run";
    EXPECT_TRUE(waitUntil(newestInView)) << "stopped: the view ends at " << plot->xAxis->range().upper
                                         << ", the newest sample is at " << newest();
    EXPECT_EQ(acrossTheGap(), "") << "stopped";
}

// Nothing on screen, and a device that already records when its cable goes in.
class DataLoggingFoundRecordingSim : public DataLoggingPageSim {
protected:
    // The device records at `rateCode` for `samplesCode` and has sent `sent`
    // samples when the header's USB button is pressed on the landing page; then
    // the data-logging page by its tiles.
    void plugIntoRecordingDevice(const QString &rateCode, const QString &samplesCode, int sent, DataLoggingPage *&page)
    {
        ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("set rate ") + rateCode));
        ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("set samples ") + samplesCode));
        ASSERT_NO_FATAL_FAILURE(ok(QStringLiteral("set mode 01")));
        ASSERT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("replies")) >= sent; }));
        ASSERT_TRUE(connectByUsb()) << "ready: " << device->isReady() << ", serial number "
                                    << device->snNumber().toStdString();
        page = qobject_cast<DataLoggingPage *>(
            openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));
    }

    // The rows so far are the run's samples in their order from `first`, each
    // with a reading of every sensor under that sensor's column.
    void expectWholeRows(qint64 first, const char *when)
    {
        const QList<qint64> columns = device->onlineSensorsId();
        EXPECT_EQ(columns, (QList<qint64>{30, 51, 54})) << when;
        const QList<OnlineData> &rows = device->onlineData();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const OnlineData &row = rows[i];
            ASSERT_EQ(row.sampleNumber, first + i) << when << ": row " << i;
            ASSERT_EQ(row.data.size(), columns.size()) << when << ": sample " << row.sampleNumber;
            for (qsizetype k = 0; k < columns.size(); ++k) {
                EXPECT_EQ(row.data.id(k), columns[k]) << when << ": sample " << row.sampleNumber;
                EXPECT_TRUE(row.data.value(k).has_value()) << when << ": sample " << row.sampleNumber << ", column " << k;
            }
        }
    }

    // The run is titled by its start: a time of this test, as a run started here is.
    static void expectTitledByItsStart(DataLoggingPage *page, const QDateTime &from)
    {
        const QString title = DataLoggingController::to().loggingChartTitle();
        const QDateTime start = QDateTime::fromString(title, QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
        EXPECT_TRUE(start.isValid() && start >= from.addSecs(-1) && start <= QDateTime::currentDateTime())
            << "title: " << title.toStdString();
        auto *shown = page->findChild<QLabel *>(QStringLiteral("SplineTitleText"));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(waitUntil([&] { return shown->text() == title; })) << "the chart shows " << shown->text().toStdString();
    }
};

// At 100 samples a second, with samples sent before the cable goes in: the
// page shows the run live from its first sample, far past the first status;
// Stop ends it with every sample the device took shown, and the run is then
// downloaded whole.
TEST_F(DataLoggingFoundRecordingSim, AtOneHundredASecondTheRunIsShownLiveUntilStopped)
{
    const QDateTime from = QDateTime::currentDateTime();
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(plugIntoRecordingDevice(QStringLiteral("05"), QStringLiteral("02"), 20, page));
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= 300; }))
        << "rows: " << device->onlineData().size() << ", mode " << device->mainMode().toStdString();
    ASSERT_EQ(device->mainMode(), "01");
    ASSERT_NO_FATAL_FAILURE(expectWholeRows(0, "while it records"));
    ASSERT_NO_FATAL_FAILURE(expectTitledByItsStart(page, from));
    EXPECT_TRUE(waitUntil([&] { return box->chart()->model().data().size() >= 300; })) << "drawn live";

    ASSERT_NO_FATAL_FAILURE(clickStop(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); })) << "Stop ends the run";
    ASSERT_NO_FATAL_FAILURE(expectWholeRows(0, "stopped"));
    const qsizetype taken = device->onlineData().size();
    EXPECT_LT(taken, 1000) << "stopped before its end";

    ASSERT_TRUE(downloadAt(page, 0)) << "rows: " << device->onlineData().size();
    EXPECT_EQ(device->onlineData().size(), taken) << "every sample the device took was shown";
}

// At 1 sample a second, a sample sent before the cable goes in: the run is
// shown to its end by itself, every sample a row with its readings, and then
// downloaded.
TEST_F(DataLoggingFoundRecordingSim, AtOneASecondTheRunIsShownToItsEnd)
{
    const QDateTime from = QDateTime::currentDateTime();
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(plugIntoRecordingDevice(QStringLiteral("02"), QStringLiteral("00"), 1, page));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= 3; }))
        << "rows: " << device->onlineData().size() << ", mode " << device->mainMode().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTitledByItsStart(page, from));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); }, 30000)) << "the run ends by itself";
    ASSERT_EQ(device->onlineData().size(), 10);
    ASSERT_NO_FATAL_FAILURE(expectWholeRows(0, "ended"));
    EXPECT_TRUE(downloadAt(page, 0, 10)) << "rows: " << device->onlineData().size();
}

// Files → Download by keys while the device records asks to stop the run
// first; the run then ends on the device by itself (its last sample taken):
// the question goes with it, and the keyboard, on the question's Stop, is back
// on Files, marked.
TEST_F(DataLoggingFoundRecordingSim, TheStopFirstQuestionGoesWhenTheRunEndsByItself)
{
    // Samples come only when asked for, so that the run ends when the test says.
    ok(QStringLiteral("steady on"));
    DataLoggingPage *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(plugIntoRecordingDevice(QStringLiteral("02"), QStringLiteral("00"), 0, page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    // Tab until the named control holds the keyboard, then Space on it.
    const auto reachAndPress = [&](const QString &name, bool press) {
        bool reached = false;
        for (int i = 0; i < 60 && !reached; ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            reached = focusName() == name;
        }
        if (reached && press)
            pressKey(root.get(), Qt::Key_Space);
        return reached;
    };
    ASSERT_TRUE(reachAndPress(QStringLiteral("ToolbarFiles"), true)) << "Tab never reaches Files";
    ASSERT_TRUE(waitUntil([&] {
        QWidget *entry = page->toolbar()->menuItem(QStringLiteral("FilesDownload"));
        return entry && entry->isVisible() && entry->isEnabled();
    }));
    ASSERT_TRUE(reachAndPress(QStringLiteral("FilesDownload"), true)) << "Tab never reaches Download";
    const ControlController &control = ControlController::to();
    ASSERT_TRUE(waitUntil([&] { return control.notice().kind == Notice::Kind::StopFirst; }));
    EXPECT_EQ(control.notice().text, translate("Velmora_records_sensors._STOP_recording?"));
    ASSERT_TRUE(reachAndPress(QStringLiteral("NoticeStopButton"), false)) << "Tab never reaches the question's Stop";

    ok(QStringLiteral("sample 10"));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); }, 30000)) << "the run ends by itself";
    EXPECT_TRUE(waitUntil([&] { return !control.notice().isShown(); })) << "the question stays";
    ASSERT_TRUE(waitUntil([&] { return focusName() == QLatin1String("ToolbarFiles"); }))
        << "the keyboard went to " << focusName().toStdString();
    EXPECT_TRUE(FocusRing::keyboardFocusOn(QApplication::focusWidget())) << "no mark";
}

} // namespace

namespace {

// What the set-up dialog shows: the tiles drawn outlined (in the run), the
// rate's and the samples' fields ("" for a hint).
struct ShownSetup {
    QList<qint64> run;
    QString rate;
    QString samples;
};

bool drawnInRun(QWidget *tile)
{
    // A tile in the run is outlined in the accent colour, 2 px wide.
    const QImage image = tile->grab().toImage();
    const QColor edge = image.pixelColor(image.width() / 2, int(image.devicePixelRatio()));
    return qAbs(edge.red() - 0x56) < 24 && qAbs(edge.green() - 0x9F) < 24 && qAbs(edge.blue() - 0xA8) < 24;
}

ShownSetup shownSetup(SetupModal *dialog)
{
    ShownSetup shown;
    for (const qint64 id : DeviceController::to().sensorsId())
        if (auto *tile = dialog->findChild<QWidget *>(QStringLiteral("SetupTile%1").arg(id)); tile && drawnInRun(tile))
            shown.run.append(id);
    Dropdown *rate = dialog->box()->rateDropdown();
    Dropdown *samples = dialog->box()->samplesDropdown();
    shown.rate = rate->currentIndex() < 0 ? QString() : rate->currentText();
    shown.samples = samples->currentIndex() < 0 ? QString() : samples->currentText();
    return shown;
}

// The set-up dialog opened by its button: it shows `run` at `rate`, 10
// samples; applied as it stands, then Record: the run holds exactly what it
// showed.
void recordAsShown(DataLoggingPage *page, const QList<qint64> &run, const QString &rate, const char *when)
{
    SCOPED_TRACE(when);
    auto *device = &DeviceController::to();
    // The chart's sub-toolbar button, looked up when used: the page renews its
    // charts and the toolbar its buttons as the state changes.
    const auto clickWhenReady = [&](bool setup) {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            auto *box = page->findChild<SplineBox *>();
            w = !box ? nullptr : setup ? static_cast<QWidget *>(box->subToolbar()->setupButton())
                                       : static_cast<QWidget *>(box->subToolbar()->recordButton());
            return canAct(w);
        }));
        click(w);
    };
    ASSERT_NO_FATAL_FAILURE(clickWhenReady(true));
    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget *>(QStringLiteral("SetupTile54")) != nullptr; }));
    QCoreApplication::processEvents();
    const ShownSetup shown = shownSetup(dialog);
    EXPECT_EQ(shown.run, run) << "the kept experiment's sensors";
    EXPECT_EQ(shown.rate, rate);
    EXPECT_EQ(shown.samples, QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));

    // The run has ended once the device's idle status follows its recording one
    // (a fast run may pass between two looks at the mode).
    bool started = false, ended = false;
    const auto watching = QObject::connect(device, &DeviceController::mainModeChanged, [&] {
        if (device->mainMode() == QLatin1String("01"))
            started = true;
        else if (started)
            ended = true;
    });
    ASSERT_NO_FATAL_FAILURE(clickWhenReady(false));
    const bool whole = waitUntil([&] { return ended; });
    QObject::disconnect(watching);
    ASSERT_TRUE(whole) << "rows: " << device->onlineData().size();
    EXPECT_EQ(device->onlineSensorsId(), shown.run);
    EXPECT_EQ(device->onlineRate().str, shown.rate);
    EXPECT_EQ(QString::number(device->onlineData().size()), shown.samples);
    for (const OnlineData &row : device->onlineData()) {
        QList<qint64> ids;
        for (const SensorData &value : row.data)
            ids.append(value.ID.value_or(-1));
        EXPECT_EQ(ids, shown.run) << "sample " << row.sampleNumber;
    }
}

} // namespace

// Light and sound (54, 21) at 100 a second, 10 samples, recorded; the cable
// pulled and the device plugged back with its own set-up (every sensor, the
// microphone among them, at 1 a second). The set-up dialog, opened and applied
// as it stands, shows what Record then records: those sensors, that rate and
// that many samples. The same once that run is saved and opened again.
TEST_F(DataLoggingReplugSim, AfterAReplugRecordRecordsTheSetUpTheDialogShows)
{
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    const auto clickWhenReady = [&](auto button) {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitUntil([&] { return canAct(w = button()); }));
        click(w);
    };
    ASSERT_NO_FATAL_FAILURE(clickWhenReady([&] { return box->subToolbar()->setupButton(); }));
    SetupModal *dialog = openedSetup(page);
    ASSERT_NE(dialog, nullptr);
    for (const qint64 id : device->sensorsId())
        ASSERT_NO_FATAL_FAILURE(setTile(dialog, id, id == 54 || id == 21));
    const QString hundred = CommonFunctions::getRate(QStringLiteral("05")).str;
    ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, hundred, QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    ASSERT_NO_FATAL_FAILURE(clickWhenReady([&] { return box->subToolbar()->recordButton(); }));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }))
        << "rows: " << device->onlineData().size();
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 21}));

    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(plugBack(page));
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(simulator->command(QStringLiteral("state")).contains(QStringLiteral("mask=all")));

    ASSERT_NO_FATAL_FAILURE(recordAsShown(page, {54, 21}, hundred, "after a re-plug"));

    // The run saved, the cable pulled, the file opened with no device, and the
    // device plugged back with its own set-up once more.
    QString refused;
    const QString path = saveByMenu(page, &refused);
    ASSERT_FALSE(path.isEmpty()) << "Save refused: " << refused.toStdString();
    ASSERT_TRUE(pullCable());
    ASSERT_TRUE(openByMenu(page, path));
    ASSERT_TRUE(plugBack(page));
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(simulator->command(QStringLiteral("state")).contains(QStringLiteral("mask=all")));
    ASSERT_NO_FATAL_FAILURE(recordAsShown(page, {54, 21}, hundred, "after an open"));
}

// A run of 100 samples at ten a second whose link loses samples after the
// twentieth (left out, damaged, cut short): the page shows what came, and once
// the run ends it says how many samples never arrived and that the device's
// memory holds the whole run; a clean run says nothing. A save afterwards
// writes what came and says nothing more.
TEST_F(DataLoggingReplugSim, SamplesThatNeverArriveAreSaidOnceTheRunEnds)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("03"), QStringLiteral("100")));
    const struct {
        const char *fault; // on the samples only, from the twentieth row on
        qsizetype lost;
    } cases[] = {{"drop 1", 1}, {"corrupt 3", 3}, {"truncate 2", 2}, {nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "a clean link");
        QStringList messages;
        QObject listening;
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                         [&messages](const QString &text, double) { messages << text; });
        ASSERT_NO_FATAL_FAILURE(recordByClick(page));
        ASSERT_TRUE(waitUntil([&] { return device->recordsRunOnScreen() && device->onlineData().size() >= 20; }));
        if (c.fault) {
            ok(QStringLiteral("only 84"));
            ok(QString::fromLatin1(c.fault));
        }
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00"); }, 30000))
            << "rows: " << device->onlineData().size();
        ok(QStringLiteral("clear"));
        EXPECT_EQ(device->onlineData().size(), 100 - c.lost);
        const QStringList said =
            c.lost > 0 ? QStringList{translate(QStringLiteral("Samples_lost_on_the_link")).arg(c.lost)} : QStringList{};
        EXPECT_EQ(messages, said);
        ASSERT_NO_FATAL_FAILURE(expectSaveSaysNothingMore(page, messages, said));
    }
}

// Runs whose first or last samples the link loses (the device keeps them in
// its memory, they never come): 100 at ten a second without its first three,
// ten at ten a second without its first, ten at one a second without its
// last. The page shows the rows that came and, once the run ends, says in the
// window's message how many never arrived and that the device's memory holds
// the whole run. A save afterwards writes what came and says nothing more.
TEST_F(DataLoggingReplugSim, SamplesLostAtARunsStartOrEndAreSaidOnceTheRunEnds)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char *rate;
        const char *samples;
        const char *loss;
        qint64 firstRow;
        qsizetype rows;
        int lost;
    } cases[] = {{"03", "100", "runloss first 3", 3, 97, 3},
                 {"03", "10", "runloss first 1", 1, 9, 1},
                 {"02", "10", "runloss last 1", 0, 9, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.loss);
        ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QString::fromLatin1(c.rate), QString::fromLatin1(c.samples)));
        QStringList messages;
        QObject listening;
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                         [&messages](const QString &text, double) { messages << text; });
        ok(QString::fromLatin1(c.loss));
        ASSERT_NO_FATAL_FAILURE(recordByClick(page));
        ASSERT_TRUE(waitUntil([&] { return device->recordsRunOnScreen(); }));
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && !messages.isEmpty(); }, 30000))
            << "rows: " << device->onlineData().size();
        const QList<OnlineData> &rows = device->onlineData();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.constFirst().sampleNumber, c.firstRow);
        const QString lost = translate(QStringLiteral("Samples_lost_on_the_link")).arg(c.lost);
        const QStringList said{lost};
        EXPECT_EQ(messages, said);
        auto *bar = root->findChild<MessageBar *>(QStringLiteral("WindowMessageBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible() && bar->text() == lost) << bar->text().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectSaveSaysNothingMore(page, messages, said));
    }
}

// The device's memory fills as the run on screen, which lost a sample on the
// link, ends: the run is not kept. The window says both, "Memory full" and the
// count, in one message, and not that the device's memory holds the run.
TEST_F(DataLoggingReplugSim, SamplesLostAsTheMemoryFillsAreSaidBesideMemoryFull)
{
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("03"), QStringLiteral("100")));
    QStringList messages;
    QObject listening;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                     [&messages](const QString &text, double) { messages << text; });
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->recordsRunOnScreen() && device->onlineData().size() >= 5; }));
    ok(QStringLiteral("only 84"));
    ok(QStringLiteral("drop 1"));
    // The memory takes as many runs as it can hold.
    while (simulator->command(QStringLiteral("store 54 02 1")).startsWith(QLatin1String("ok "))) {
    }
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && !messages.isEmpty(); }, 30000))
        << "rows: " << device->onlineData().size();
    ok(QStringLiteral("clear"));
    EXPECT_EQ(device->onlineData().size(), 99);
    const QString said = translate(QStringLiteral("Memory_full")) + QLatin1Char('\n') +
                         translate(QStringLiteral("Samples_lost_count")).arg(1);
    EXPECT_EQ(messages, (QStringList{translate(QStringLiteral("Memory_full")), said}))
        << "the count joins the word of the same status";
    auto *bar = root->findChild<MessageBar *>(QStringLiteral("WindowMessageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible() && bar->text() == said) << bar->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        expectSaveSaysNothingMore(page, messages, QStringList{translate(QStringLiteral("Memory_full")), said}));
}

// Ten rows recorded and marked twice, then Record or Download reach a device
// that never takes them: one that goes while its port stays (it stopped
// behind its adapter), where the link ends at their first write, or one that
// holds back every answer to the start. The page says why nothing came of
// it, and its experiment is as it was (its rows, columns, curves, table,
// markers and title), ready to be saved.
class DataLoggingStartNeverTakenSim : public DataLoggingReplugSim {
protected:
    // Connected by the header, sensors 54 and 21 recorded at 100 a second to
    // their ten rows, two markers set: what the page then shows.
    void recordTenRowsAndMark(DataLoggingPage *&page, Shown &shown, QString &title)
    {
        ok(QStringLiteral("fast on"));
        ASSERT_TRUE(connectByUsb());
        page = openPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("05"), QStringLiteral("10")));
        ASSERT_NO_FATAL_FAILURE(recordByClick(page));
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }))
            << "rows: " << device->onlineData().size();
        ASSERT_NO_FATAL_FAILURE(markTwice(page));
        ASSERT_NO_FATAL_FAILURE(look(page, shown));
        title = dataLogging->loggingChartTitle();
        ASSERT_FALSE(title.isEmpty());
    }

    // While `scope` lives: `started` is set once the device records, `ended`
    // once it has then left recording (a fast run may pass between two looks
    // at the mode).
    void watchRun(QObject &scope, bool &started, bool &ended)
    {
        QObject::connect(device, &DeviceController::mainModeChanged, &scope, [this, &started, &ended] {
            if (device->mainMode() == QLatin1String("01"))
                started = true;
            else if (started)
                ended = true;
        });
    }

    // What the page says from now on, while `scope` lives.
    void listen(QObject &scope, QStringList &said)
    {
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, &scope,
                         [&said](const QString &text, double) { said << text; });
    }

    bool linkEnded(DataLoggingPage *page)
    {
        return waitUntil([&] {
            return device->deviceId().isEmpty() && !usb->isOpen() && page->header() && page->header()->usbButton()
                   && page->header()->usbButton()->fillColor() == HeaderUsbBluetooth::kIdle;
        });
    }

    void expectKept(DataLoggingPage *page, const Shown &before, const QString &title, const char *when)
    {
        Shown now;
        ASSERT_NO_FATAL_FAILURE(look(page, now));
        expectSame(now, before, when);
        EXPECT_EQ(dataLogging->loggingChartTitle(), title) << when;
        QString refused;
        const QString saved = saveByMenu(page, &refused);
        ASSERT_FALSE(saved.isEmpty()) << when << ": " << refused.toStdString();
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(title.toUtf8())) << when << ": the file's title";
    }
};

TEST_F(DataLoggingStartNeverTakenSim, RecordForADeviceThatHasGoneLeavesTheExperimentOnThePage)
{
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));

    const LastMessage said(dataLogging);
    ok(QStringLiteral("unplug"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(linkEnded(page)) << "the link stays after a write failed";
    EXPECT_TRUE(waitUntil([&] { return !said.text.isEmpty(); })) << "Record did nothing, unsaid";
    EXPECT_EQ(said.text, translate(QStringLiteral("Device_did_not_start")));
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        IconButtonWidget *record = box->subToolbar()->recordButton();
        return record && !record->isBusy();
    })) << "Record stays busy once the link is gone";
    expectKept(page, before, title, "after Record");
}

// The device answers nothing to Record's start, its resends included: the
// start ends, said, Record is offered again, and a run the device then starts
// from its own button is its own: it waits aside beside the experiment, said,
// and once it ends the page says where it is kept.
TEST_F(DataLoggingStartNeverTakenSim, RecordThatTheDeviceNeverAnswersEndsSaidAndALaterRunIsTheDevicesOwn)
{
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));
    QStringList messages;
    QObject listening;
    listen(listening, messages);
    const int starts = count("22");

    ok(QStringLiteral("hold 22 0"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); })) << "the start waits for ever, unsaid";
    EXPECT_EQ(messages, QStringList{translate(QStringLiteral("Device_did_not_start"))});
    EXPECT_EQ(count("22") - starts, 6) << "the start and its five resends";
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        IconButtonWidget *record = box->subToolbar()->recordButton();
        return record && record->isVisible() && record->isEnabled() && !record->isBusy();
    })) << "Record is offered again";
    EXPECT_FALSE(device->startBelief().awaited());

    // The device's own button starts a run of its set-up.
    ok(QStringLiteral("hold off"));
    ok(QStringLiteral("record 0"));
    EXPECT_TRUE(waitUntil([&] {
        return messages.contains(translate(QStringLiteral("Device_run_kept_in_memory"))) && device->mainMode() == "00";
    })) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(messages, (QStringList{translate(QStringLiteral("Device_did_not_start")),
                                     translate(QStringLiteral("Device_records_a_run_of_its_own")),
                                     translate(QStringLiteral("Device_run_kept_in_memory"))}));
    expectKept(page, before, title, "after the device's own run");
}

// Record's start never reaches the device (lost on the way), and a valid
// frame that answers nothing (the device's clock, sent unasked) comes while
// it is awaited: any valid frame ends the resends, so they never give up. The
// start's own time limit asks the status, which reports the device idle: the
// start ends, said, Record is offered again, and the experiment on the page is
// as it was.
TEST_F(DataLoggingStartNeverTakenSim, RecordWhoseResendsAStrayFrameEndsIsNotLeftAwaitingItsStart)
{
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));
    QStringList messages;
    QObject listening;
    listen(listening, messages);
    const int starts = count("22");

    ok(QStringLiteral("hold 22 0"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return count("22") > starts; }));
    ok(QStringLiteral("timereply"));
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); })) << "Record awaits its start for ever, unsaid";
    EXPECT_EQ(messages, QStringList{translate(QStringLiteral("Device_did_not_start"))});
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        IconButtonWidget *record = box->subToolbar()->recordButton();
        return record && record->isVisible() && record->isEnabled() && !record->isBusy();
    })) << "Record is offered again";
    EXPECT_FALSE(device->startBelief().awaited());
    ok(QStringLiteral("hold off"));
    expectKept(page, before, title, "after the start ended");
}

// A slow but steady link (every reply in pieces 80 ms apart, as a poor
// Bluetooth connection gives them): Record over the ten rows on the page. The
// answers to the set-up and the start come late, yet nothing says that the
// device did not start: the start reaches the device once, and its run
// replaces the experiment, whole, under the title of its start.
TEST_F(DataLoggingStartNeverTakenSim, RecordOverASlowLinkStartsOnceAndShowsTheRunWhole)
{
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));
    QStringList messages;
    QObject listening;
    listen(listening, messages);
    bool started = false, ended = false;
    watchRun(listening, started, ended);
    const int starts = count("22");

    ok(QStringLiteral("split on 80"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return ended; })) << "rows: " << device->onlineData().size();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(count("22") - starts, 1) << "the start goes to the device once";
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 10);
    for (int n = 0; n < rows.size(); ++n)
        EXPECT_EQ(rows[n].sampleNumber, n);
    EXPECT_NE(dataLogging->loggingChartTitle(), title) << "titled by its start";
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty()) << "the experiment's markers went with it";
}

// At the same slow pace Record is pressed again while its start is awaited
// (its set-up has reached the device, the answers are still on their way):
// Record shows that its start is under way, and the second press sends
// nothing. The device gets one set-up and one start, never a set-up while it
// records, and its run replaces the experiment whole; then Record is offered
// again, no longer busy.
TEST_F(DataLoggingStartNeverTakenSim, RecordPressedAgainWhileItsStartIsAwaitedSendsNothingMore)
{
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));
    QStringList messages;
    QObject listening;
    listen(listening, messages);
    bool started = false, ended = false;
    watchRun(listening, started, ended);
    const int setUps = count("11");
    const int starts = count("22");

    ok(QStringLiteral("split on 80"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return count("11") > setUps; })) << "the set-up never reached the device";
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(started) << "the start was taken before the second press";
    const QPointer<IconButtonWidget> record = box->subToolbar()->recordButton();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(waitUntil([&] { return record && record->isBusy(); })) << "nothing shows that the start is under way";
    ASSERT_NE(record, nullptr);
    EXPECT_LT(record->drawOpacity(), 1.0);
    click(record);

    ASSERT_TRUE(waitUntil([&] { return ended; })) << "rows: " << device->onlineData().size();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(count("11") - setUps, 1) << "set-ups the device received";
    EXPECT_EQ(count("22") - starts, 1) << "starts the device received";
    EXPECT_EQ(device->onlineData().size(), 10);
    EXPECT_NE(dataLogging->loggingChartTitle(), title) << "titled by its start";
    EXPECT_TRUE(waitUntil([&] {
        IconButtonWidget *again = box->subToolbar()->recordButton();
        return again && again->isVisible() && again->isEnabled() && !again->isBusy();
    })) << "Record stays busy after its run";
}

TEST_F(DataLoggingStartNeverTakenSim, DownloadForADeviceThatHasGoneLeavesTheExperimentOnThePage)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    DataLoggingPage *page = nullptr;
    Shown before;
    QString title;
    ASSERT_NO_FATAL_FAILURE(recordTenRowsAndMark(page, before, title));

    const LastMessage said(dataLogging);
    ASSERT_NO_FATAL_FAILURE(chooseFilesItem(page, QStringLiteral("FilesDownload")));
    DownloadDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && !dialog->isShowingSpinner() && dialog->grid()->rowCount() > 0;
    }));
    QTableWidget *grid = dialog->grid();
    click(grid->viewport(), grid->visualItemRect(grid->item(0, 2)).center());
    ok(QStringLiteral("unplug"));
    click(dialog->downloadButton());
    ASSERT_TRUE(linkEnded(page));
    EXPECT_TRUE(waitUntil([&] { return !page->downloadDialog() && !said.text.isEmpty(); }));
    EXPECT_EQ(said.text, translate(QStringLiteral("Experiment_could_not_be_read")));
    EXPECT_FALSE(dataLogging->isOnDownloading());
    expectKept(page, before, title, "after Download");
}

// The device goes while its port stays in the system's list (it stopped
// behind its adapter): every write to the port fails. The first action that
// writes ends the link as a pulled cable does: the header's USB button turns
// idle, Record is no longer offered, a download under way ends with its
// message and its dialog closes. The USB
// button then connects the device plugged in again, and Record records.
TEST_F(DataLoggingReplugSim, ADeviceGoneWhileItsPortStaysEndsTheLinkAtTheFirstWriteThatFails)
{
    ok(QStringLiteral("fast on"));
    ASSERT_TRUE(connectByUsb());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("05"), QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10; }))
        << "rows: " << device->onlineData().size();
    const auto usbIdle = [&] {
        return page->header() && page->header()->usbButton()
               && page->header()->usbButton()->fillColor() == HeaderUsbBluetooth::kIdle;
    };
    ASSERT_FALSE(usbIdle());
    auto *box = page->findChild<SplineBox *>();
    ASSERT_NE(box, nullptr);

    // Gone with its port still listed; Record pressed.
    ok(QStringLiteral("unplug"));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    EXPECT_TRUE(waitUntil([&] { return device->deviceId().isEmpty() && !usb->isOpen() && usbIdle(); }))
        << "the link stays after a write failed";
    EXPECT_TRUE(waitUntil([&] {
        QWidget *record = box->subToolbar()->recordButton();
        return !record || !record->isEnabled();
    })) << "Record still offered with no device";

    // Plugged in again, connected by the USB button; a download started, and
    // the device gone once more while it runs.
    ASSERT_TRUE(plugBack(page, {QStringLiteral("store 30,51,54 05 10000 2024-03-05T13:07:09")}));
    ASSERT_NE(pressDownload(page, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return device->downloadPercentage() > 0; }));
    const LastMessage said(dataLogging);
    const QString &message = said.text;
    ok(QStringLiteral("unplug"));
    EXPECT_TRUE(waitUntil([&] { return !message.isEmpty() && !page->downloadDialog() && usbIdle(); }))
        << "said: " << message.toStdString();
    EXPECT_EQ(message, translate(QStringLiteral("Experiment_could_not_be_read")));
    EXPECT_FALSE(dataLogging->isOnDownloading());

    // And back: Record records.
    ASSERT_TRUE(plugBack(page, {QStringLiteral("fast on")}));
    ASSERT_NO_FATAL_FAILURE(setUpByClicks(page, {54, 21}, QStringLiteral("05"), QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(recordByClick(page));
    EXPECT_TRUE(waitUntil([&] {
        return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 10
               && device->onlineSensorsId() == QList<qint64>{54, 21};
    })) << "rows: " << device->onlineData().size();
}
