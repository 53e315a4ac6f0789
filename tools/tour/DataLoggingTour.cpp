#include "DataLoggingTour.h"
#include "TourInput.h"
#include "TourSimulator.h"
#include "LineChartTour.h"
#include "SampleRun.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/model/AnalysisTools.h"
#include "datalogging/screens/StatisticsPopup.h"
#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/LegendModal.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "device/DeviceController.h"
#include "protocol/Sensors.h"
#include "shell/Router.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cmath>
#include <optional>
#include <utility>
#include <cstdio>

#include <qcustomplot.h>

namespace brenlow::tour {

namespace {

// One minute of the sample run at one sample a second, with two markers,
// always over the sensors the device reports (an experiment that an earlier
// picture downloaded has other columns).
void fixtureExperiment()
{
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    const QList<qint64> ids = device.sensorsId();
    if (ids.isEmpty())
        return;
    device.setOnlineSensorsIdList(ids);
    dataLogging.setDefaultLoggingDataArray();
    dataLogging.setDefaultActiveLoggingData();
    setRecordingRate(QStringLiteral("02"));
    for (int i = 0; i < 60; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        for (qint64 id : ids) {
            SensorData reading = Sensors::getSensorData(id);
            reading.value = sampleReading(id, i, 60);
            row.data.append(reading);
        }
        device.addOnlineData(row);
    }
    for (int x : {15, 40}) {
        CropData marker;
        marker.id = x;
        marker.x = x;
        marker.sampleNumber = x;
        marker.relatedId = ids.first();
        marker.mapperX = x;
        marker.y = device.onlineData()[x].data.first().value.value_or(0);
        marker.unit = device.onlineData()[x].data.first().unit.value_or(QString());
        dataLogging.addMarkAnnotations(marker);
    }
}

// Three experiments kept in the simulated device's memory, through its control
// socket, so the download dialog lists what the device answers.
bool storeExperimentsInTheDevice()
{
    // Stored once: a memory that holds them already (from an earlier picture)
    // is left as it is; one that holds others (a run an earlier picture
    // recorded) is emptied first.
    const auto state = askSimulator("state");
    if (!state)
        return false;
    if (state->contains(QLatin1String(" experiments=3 ")))
        return true;
    if (!askSimulator("set experiments 0"))
        return false;
    for (const char *line : {"store 30,54 02 1000 2024-03-04T10:07:09", "store 51 00 12 2024-03-05T11:07:09",
                             "store 30,21,82 02 3000 2024-03-06T12:07:09"})
        if (!askSimulator(line))
            return false;
    return true;
}

// Set while a picture's download may still be running.
bool &downloadStarted()
{
    static bool started = false;
    return started;
}

// Set while the device holds back the packets of a picture's download.
bool &downloadHeld()
{
    static bool held = false;
    return held;
}

// Whether the page's line chart has laid out its plot and drawn every marker
// of the experiment (each pill placed inside the plot, on a later layout pass
// than the line's); waited for. An experiment without markers, or markers that
// never show, fail the step: the pictures of the sample experiment show them.
bool lineChartSettled(const QPointer<DataLoggingPage> &page)
{
    const auto &dl = DataLoggingController::to();
    if (dl.markAnnotations().isEmpty() && dl.stayMarkAnnotations().isEmpty()) {
        failStep(QStringLiteral("the experiment has no markers to show"));
        return false;
    }
    // The pills named `name` inside the plot, one for each of `count` markers.
    const auto drawn = [](SplineChart *line, const QString &name, qsizetype count) {
        const QRect area = line->plot()->axisRect()->rect();
        const QList<QWidget *> pills = test::visibleNamed(line, name);
        return pills.size() == count && std::all_of(pills.begin(), pills.end(), [&](QWidget *pill) {
                   const int x = pill->mapTo(line->plot(), test::centreOf(pill)).x();
                   return x >= area.left() + 20 && x <= area.right();
               });
    };
    return waitFor("the line chart laid out",
                   [page] {
                       const SplineChart *chart = lineChartOf(page);
                       return chart && chart->isVisible() && chart->plot()->axisRect()->width() > 100
                              && !chart->model().data().noRows();
                   })
           && waitFor("the markers drawn", [page, &dl, drawn] {
                  SplineChart *line = lineChartOf(page);
                  return line && drawn(line, QStringLiteral("MarkerPill"), dl.markAnnotations().size())
                         && drawn(line, QStringLiteral("LockedMarkerPill"), dl.stayMarkAnnotations().size());
              });
}

// A click on column i of the column chart (its middle).
bool clickColumn(const QPointer<DataLoggingPage> &page, int i)
{
    BarChart *chart = nullptr;
    QCPBars *bars = nullptr;
    if (!waitFor("the column chart laid out", [&] {
            chart = page ? page->findChild<BarChart *>() : nullptr;
            if (!chart || !chart->isVisible())
                return false;
            for (int k = 0; k < chart->plot()->plottableCount(); ++k)
                if (auto *b = qobject_cast<QCPBars *>(chart->plot()->plottable(k)); b && b->data()->size() > i)
                    bars = b;
            return bars != nullptr;
        }))
        return false;
    // Found on this turn: clicked before the next.
    const auto column = bars->data()->at(i);
    const QPoint at(int(std::lround(bars->keyAxis()->coordToPixel(column->key))),
                    int(std::lround(bars->valueAxis()->coordToPixel(column->value / 2))));
    return clickAt(chart->plot(), at);
}

// A click on a marker pill where it shows (a regression label may lie over part of one).
bool clickShownPill(SplineChart *chart)
{
    if (!chart) {
        failStep(QStringLiteral("no line chart"));
        return false;
    }
    // The leftmost pill in sight, whatever the order of the chart's children,
    // so that every run picks the same marker.
    QList<QWidget *> pills = test::visibleNamed(chart, QStringLiteral("MarkerPill"));
    std::stable_sort(pills.begin(), pills.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QWidget *w : pills)
        if (const auto at = uncoveredPoint(w))
            return clickAt(w, *at);
    failStep(QStringLiteral("every marker pill is covered"));
    return false;
}

// The analysis tools' dialogs and popup over the fixture experiment, each
// opened as a user opens it; false for another step or when a click fails.
bool showToolStep(const QPointer<DataLoggingPage> &page, const QString &what)
{
    auto &d = DataLoggingController::to();
    // The page's parts are found again after every turn.
    const Scope toolbar = toolbarOf(page);
    const Scope chart = [page]() -> QWidget * { return lineChartOf(page); };
    // The dialogs of an earlier step have gone from the page.
    waitFor("the earlier dialogs closed",
            [] { return test::visibleNamed(nullptr, QStringLiteral("DataLoggingDialogColumn")).isEmpty(); });
    const qint64 id = d.getActiveLoggingData().id;
    const bool barsView = QStringList{"barnote", "rangebar"}.contains(what);
    if (!barsView && !lineChartSettled(page))
        return false;
    if (what == QLatin1String("average"))
        return clickNamed(toolbar, QStringLiteral("ToolbarAverage"));
    if (what == QLatin1String("regression")) {
        if (d.regressionList().isEmpty()
            && (!clickNamed(toolbar, QStringLiteral("ToolbarRegression"))
                || !waitFor("the regression", [&d] { return !d.regressionList().isEmpty(); })))
            return false;
        return clickNamed(chart, QStringLiteral("RegressionLabel"));
    }
    if (what == QLatin1String("title"))
        return clickNamed(chart, QStringLiteral("SplineTitleBar"));
    if (what == QLatin1String("note")) {
        QWidget *field = nullptr;
        // On a sample that has no note yet (the step is taken in two languages).
        int sample = 30;
        for (const NoteData &n : d.noteAnnotations())
            if (n.lineId == id && n.sampleNumber >= sample)
                sample = int(n.sampleNumber) + 1;
        return openNoteByClick(page, id, sample)
               && waitFor("the note's field",
                          [&] { return (field = test::visibleNamed(nullptr, QStringLiteral("NoteField")).value(0)); })
               && typeInto(field, QStringLiteral("The heater was switched off here."));
    }
    if (what == QLatin1String("barnote")) {
        QWidget *field = nullptr;
        return (d.barNoteActive() || clickNamed(toolbar, QStringLiteral("ToolbarAnnotation")))
               && waitFor("the annotation tool", [&d] { return d.barNoteActive(); }) && clickColumn(page, 30)
               && waitFor("the note's field",
                          [&] { return (field = test::visibleNamed(nullptr, QStringLiteral("NoteField")).value(0)); })
               && typeInto(field, QStringLiteral("The heater was switched off here."));
    }
    if (what == QLatin1String("marker")) {
        return !d.markAnnotations().isEmpty() && clickShownPill(lineChartOf(page));
    }
    if (what == QLatin1String("staymarker")) {
        // A marker locked in its dialog, then the locked one's dialog.
        if (d.stayMarkAnnotations().isEmpty()) {
            if (d.markAnnotations().isEmpty())
                return false;
            if (!clickShownPill(lineChartOf(page)) || !clickNamed(nullptr, QStringLiteral("MarkerLock"))
                || !waitFor("the locked marker", [&d] { return !d.stayMarkAnnotations().isEmpty(); }))
                return false;
        }
        // The locked pill where it shows (a regression label may lie over part
        // of it), once the chart has laid its annotations out again.
        QWidget *locked = nullptr;
        std::optional<QPoint> at;
        waitFor("a locked marker pill in sight", [&] {
            SplineChart *line = lineChartOf(page);
            if (!line)
                return false;
            for (QWidget *w : test::visibleNamed(line, QStringLiteral("LockedMarkerPill")))
                if ((at = uncoveredPoint(w))) {
                    locked = w;
                    return true;
                }
            return false;
        });
        if (!locked)
            return false;
        return clickAt(locked, *at);
    }
    if (what == QLatin1String("rangeline"))
        return clickNamed(chart, QStringLiteral("SplineValueAxisZone"));
    if (what == QLatin1String("rangebar"))
        return clickNamed(page, QStringLiteral("BarChartYAxisArea"));
    if (what == QLatin1String("statistics"))
        return clickNamed(toolbar, QStringLiteral("ToolbarStatistics"));
    return false;
}

// The steps of the table, the column chart and the set-up and legend dialogs:
// the display kind to show, and what to open once the page has laid out.
QString viewOfStep(const QString &what)
{
    if (what == QLatin1String("bars-notes"))
        return QStringLiteral("Bars");
    return QString();
}

void prepareViewStep(const QString &what)
{
    auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    if (what == QLatin1String("bars-notes") && !device.onlineSensorsId().isEmpty()) {
        // A sensor whose columns are not amber like the value labels.
        qint64 id = device.onlineSensorsId().first();
        for (const LoggingData &series : dataLogging.loggingData())
            if (device.onlineSensorsId().contains(series.id) && series.barColor.compare(QLatin1String("#E7A900"), Qt::CaseInsensitive) != 0) {
                id = series.id;
                break;
            }
        dataLogging.setBarActiveLoggingDataById(id);
        dataLogging.setMarkBarActive(true);
        const auto &rows = device.onlineData();
        for (int i : {4, 12}) {
            const qsizetype column = device.onlineSensorsId().indexOf(id);
            if (i >= rows.size() || column < 0 || column >= rows[i].data.size() || !rows[i].data[column].value)
                continue;
            NoteData note;
            note.id = 1700000000000 + i;
            note.lineId = id;
            note.x = i * device.onlineRate().value;
            note.y = *rows[i].data[column].value;
            note.sampleNumber = i;
            note.text = i == 4 ? QStringLiteral("Heater on") : QStringLiteral("Stirred");
            note.isEnabled = true;
            dataLogging.AddBarNoteAnnotations(note);
        }
    }
}

// Eight notches of the wheel at the column chart's left end, then a drag to
// the right that brings the first column to the axis: about the first quarter
// of the run shows.
bool zoomColumnsIn(const QPointer<DataLoggingPage> &page)
{
    QPointer<BarChart> chart;
    if (!waitFor("the column chart laid out", [&] {
            chart = page ? page->findChild<BarChart *>() : nullptr;
            return chart && chart->isVisible() && chart->plot() && chart->plot()->axisRect()->width() > 100;
        }))
        return false;
    // Held as a QPointer across the wheel's turns: a rebuilt chart fails the step.
    QPointer<QCustomPlot> plot = chart->plot();
    // At rest first: the axes keep their place over a few turns (the value
    // labels and notes of the first build move them).
    QRect lastArea;
    QCPRange lastRange;
    int still = 0;
    if (!waitFor("the column chart at rest", [&] {
            if (!plot)
                return false;
            const QRect area = plot->axisRect()->rect();
            const QCPRange range = plot->xAxis->range();
            still = area == lastArea && range == lastRange ? still + 1 : 0;
            lastArea = area;
            lastRange = range;
            return still >= 6;
        }))
        return false;
    const QRect area = plot->axisRect()->rect();
    const QPoint at(area.left() + 2, area.center().y());
    for (int notch = 0; notch < 8; ++notch) {
        if (!plot || !test::assertHitOwner(plot, at))
            return false;
        test::wheel(plot, at, 120);
        QCoreApplication::processEvents();
    }
    // Above the columns, where no column or note takes the press.
    const int y = area.top() + area.height() / 10;
    const QPoint from(area.left() + area.width() / 5, y);
    if (!plot || !test::assertHitOwner(plot, from))
        return false;
    test::drag(plot, {from, QPoint(area.left() + area.width() / 2, y), QPoint(area.left() + area.width() * 9 / 10, y)});
    return waitFor("the columns zoomed in", [chart] {
        if (!chart)
            return false;
        const auto [first, last] = chart->zoomWindow();
        return first == 0 && last < 0.4;
    });
}

bool openViewStepDialog(const QPointer<DataLoggingPage> &page, const QString &what)
{
    // The first columns close up, so that their labels and notes read well:
    // wheel notches at the axis' left end, as a user zooms in there.
    if (what == QLatin1String("bars-notes"))
        return zoomColumnsIn(page);
    if (what == QLatin1String("setup"))
        return clickNamed(page, QStringLiteral("SubToolbarSetup"));
    if (what == QLatin1String("legend"))
        return clickNamed(page, QStringLiteral("GraphSettingsButton"));
    if (what != QLatin1String("legend-colours"))
        return true;
    if (!clickNamed(page, QStringLiteral("GraphSettingsButton")))
        return false;
    const QList<qint64> ids = LegendBox::rowIds();
    if (!waitFor("the legend", [page] { return page && page->findChild<LegendBox *>() != nullptr; }) || ids.isEmpty())
        return false;
    // A row in the middle of the list, so that the popup shows whole.
    const qint64 id = ids.size() > 2 ? ids[2] : ids.first();
    return clickNamed(Scope([page]() -> QWidget * { return page ? page->findChild<LegendBox *>() : nullptr; }),
                      QStringLiteral("LegendColor%1").arg(id));
}

} // namespace

bool showDataLoggingStep(Router &router, const QString &what)
{
    // The packets that a picture held back go now.
    if (std::exchange(downloadHeld(), false))
        askSimulator("hold off");
    // A download of an earlier picture has ended before the next one starts:
    // its page, left between two pictures, took its dialog and so the
    // transfer with it.
    if (std::exchange(downloadStarted(), false)
        && !waitFor("the earlier download ended", [] { return !DataLoggingController::to().isOnDownloading(); }, kTransferWaitMs))
        return false;
    if (what.startsWith(QLatin1String("line-")))
        return showLineChartStep(router, what.mid(5));
    QPointer<DataLoggingPage> page = qobject_cast<DataLoggingPage *>(reach(router, QStringLiteral("/DataLoggingView")));
    if (!page || !stopRecordingByUser(page))
        return false;
    auto &dataLogging = DataLoggingController::to();
    // Each picture starts from the fixture on a fresh chart.
    freshDataLogging();
    fixtureExperiment();
    dataLogging.setLoggingChartTitle(QStringLiteral("Warming water"));
    const bool view = what == QLatin1String("Line") || what == QLatin1String("Bars") || what == QLatin1String("Table");
    // The column chart's dialogs stand over the column view.
    const bool barsTool = QStringList{"barnote", "rangebar"}.contains(what);
    dataLogging.setActiveFunction(view ? what : barsTool ? QStringLiteral("Bars") : QStringLiteral("Line"));
    if (const QString kind = viewOfStep(what); !kind.isEmpty())
        dataLogging.setActiveFunction(kind);
    prepareViewStep(what);
    // Popups and dialogs open once the page has laid out, as a user opens them.
    if (!waitFor("the page laid out", [page] { return page && page->isVisible() && page->toolbar()->isVisible(); }))
        return false;
    // On the line chart, the picture shows the markers where they stand.
    if (dataLogging.activeFunction() == QLatin1String("Line") && !lineChartSettled(page))
        return false;
    const Scope toolbar = toolbarOf(page);
    if (what == QLatin1String("files"))
        return clickNamed(toolbar, QStringLiteral("ToolbarFiles"));
    if (what == QLatin1String("open-dialog") || what == QLatin1String("save-dialog")) {
        // The desktop's dialog runs a loop of its own until it closes: its row
        // is pressed from the event loop (an action of the step, which counts
        // as done once the dialog is up), the picture is taken inside the
        // dialog's loop, and the next step closes it with Escape and begins
        // once the click has returned.
        if (!clickNamed(toolbar, QStringLiteral("ToolbarFiles")))
            return false;
        const QString row = what == QLatin1String("open-dialog") ? QStringLiteral("FilesLocalOpen")
                                                                 : QStringLiteral("FilesLocalSave");
        later(page, QStringLiteral("the file dialog"), [row] {
            // Whether the dialog showed while the click was held in it.
            auto shown = std::make_shared<bool>(false);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [shown] {
                if (qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                    *shown = true;
            });
            watch.start(25);
            if (clickNamed(nullptr, row) && !*shown)
                failStep(QStringLiteral("the file dialog did not open"));
        });
        return true;
    }
    if (what == QLatin1String("display"))
        return clickNamed(toolbar, QStringLiteral("ToolbarView"));
    if (what.startsWith(QLatin1String("download"))) {
        if (!storeExperimentsInTheDevice() || !clickNamed(toolbar, QStringLiteral("ToolbarFiles"))
            || !clickNamed(nullptr, QStringLiteral("FilesDownload"))
            || !waitFor("the device's experiments listed",
                        [] {
                            return DeviceController::to().experimentsInfo().size() == 3 &&
                                   DataLoggingController::to().downloadListRead();
                        }))
            return false;
        if (what == QLatin1String("download"))
            return true;
        // The longest run (the third row) chosen by a click on its row.
        QTableWidget *grid = nullptr;
        if (!waitFor("the list of experiments", [&grid] {
                grid = qobject_cast<QTableWidget *>(test::visibleNamed(nullptr, QStringLiteral("DownloadGrid")).value(0));
                return grid && grid->rowCount() == 3;
            }))
            return false;
        const QRect cell = grid->visualRect(grid->model()->index(2, 2));
        if (!clickAt(grid->viewport(), cell.center())
            || !waitFor("the row chosen", [] { return DataLoggingController::to().downloadGridIndex() == 2; }))
            return false;
        if (what == QLatin1String("download-chosen"))
            return true;
        // Its download under way: the button counts the per cent. The device
        // sends twelve packets and holds back the next one until the next
        // picture, so that the per cent is the same in every run.
        downloadStarted() = true;
        if (!askSimulator("hold 46 12"))
            return false;
        downloadHeld() = true;
        const auto packetsAsked = [] {
            const auto answer = askSimulator("count 46");
            return answer ? answer->section(QLatin1Char(' '), 1).toInt() : -1;
        };
        return clickNamed(nullptr, QStringLiteral("DownloadButton"))
               && waitFor("the thirteenth packet asked for", [&] { return packetsAsked() > 12; });
    }
    if (!view && viewOfStep(what).isEmpty() && !QStringList{"setup", "legend", "legend-colours"}.contains(what))
        return showToolStep(page, what);
    return openViewStepDialog(page, what);
}

} // namespace brenlow::tour
