#include "DataLoggingTour.h"
#include "TourInput.h"
#include "LineChartTour.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/model/AnalysisTools.h"
#include "datalogging/screens/ColorModals.h"
#include "datalogging/screens/MarkerModals.h"
#include "datalogging/screens/StatisticsPopup.h"
#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/LegendModal.h"
#include "device/DeviceController.h"
#include "protocol/Sensors.h"
#include "shell/Router.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace brenlow::tour {

namespace {

// One minute of a warming sample at one sample a second, with two markers.
void fixtureExperiment()
{
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    if (!device.onlineData().isEmpty())
        return;
    QList<qint64> ids = device.onlineSensorsId();
    if (ids.isEmpty())
        ids = device.sensorsId();
    if (ids.isEmpty())
        return;
    device.setOnlineSensorsIdList(ids);
    Rate rate;
    rate.value = 1;
    rate.str = QStringLiteral("1 s");
    rate.code = QStringLiteral("02");
    device.setOnlineRate(rate);
    for (int i = 0; i < 60; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        for (qint64 id : ids) {
            SensorData reading = Sensors::getSensorData(id);
            reading.value = std::round((21 + 0.4 * i + 1.5 * std::sin(i / 6.0) + id % 7) * 100) / 100;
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

void storedExperimentsList()
{
    auto &device = DeviceController::to();
    DeviceStatus status = device.deviceStatus();
    status.experimentsCount = 3;
    device.clearExperimentsInfo();
    const QList<QList<int>> sensors = {{30, 54}, {51}, {30, 21, 82}};
    for (int i = 0; i < 3; ++i) {
        ExperimentInformation info;
        info.date = QStringLiteral("0%1 Mar 2024").arg(i + 4);
        info.dateTime = QStringLiteral("1%1:07:09").arg(i);
        info.rateData.str = i == 1 ? QStringLiteral("Manual") : QStringLiteral("1 s");
        info.samples = i == 1 ? 12 : 1000 * (i + 1);
        info.expNum = i + 1;
        info.expNumHex = QStringLiteral("0%1").arg(i + 1);
        info.sensIds = sensors[i];
        device.addExperimentInfo(info);
    }
    device.setDeviceStatus(status);
}

// The analysis tools' dialogs and popup over the fixture experiment; false
// for another step.
bool showToolStep(DataLoggingPage *page, const QString &what)
{
    auto &d = DataLoggingController::to();
    // A dialog of an earlier step is not shown again.
    d.resetAllModals();
    auto overlay = [page](QWidget *dialog) {
        // Dialogs that no control opens: placed where the page's dialogs stand.
        dialog->adjustSize();
        dialog->move((page->width() - dialog->width()) / 2, (page->height() - dialog->height()) / 2);
        dialog->show();
        dialog->raise();
    };
    if (what == QLatin1String("average")) {
        d.setShowAverageDataModal(true);
    } else if (what == QLatin1String("regression")) {
        if (d.regressionList().isEmpty())
            AnalysisTools::addRegression(d, DeviceController::to());
        if (!d.regressionList().isEmpty())
            d.setShowRegressionModal(d.regressionList().first().id, true);
    } else if (what == QLatin1String("title")) {
        d.setShowTitleModal(true);
    } else if (what == QLatin1String("note") || what == QLatin1String("barnote")) {
        NoteData note;
        note.id = 901;
        note.x = 30;
        note.sampleNumber = 30;
        note.text = QStringLiteral("The heater was switched off here.");
        const bool line = what == QLatin1String("note");
        note.lineId = line ? d.getActiveLoggingData().id : d.getBarActiveLoggingData().id;
        if (line) {
            d.removeNoteAnnotationsById(note.id);
            d.AddNoteAnnotations(note);
            d.setShowLineNoteModal(note.id, true);
        } else {
            d.removeBarNoteAnnotationsById(note.id);
            d.AddBarNoteAnnotations(note);
            d.setShowBarNoteModal(note.id, true);
        }
    } else if (what == QLatin1String("marker")) {
        if (!d.markAnnotations().isEmpty())
            d.setShowMarkerModal(d.markAnnotations().first().id, true);
    } else if (what == QLatin1String("staymarker")) {
        if (d.stayMarkAnnotations().isEmpty())
            d.addStayMarkAnnotations(CropData(25, 25, 25, 0, QString(), 0, d.getActiveLoggingData().id));
        d.setShowStayMarkerModal(d.stayMarkAnnotations().first().id, true);
    } else if (what == QLatin1String("markerbar")) {
        overlay(new MarkerBarModal(page));
    } else if (what == QLatin1String("rangeline")) {
        d.setShowLineRangeYModal(true);
    } else if (what == QLatin1String("rangebar")) {
        d.setShowBarRangeYModal(true);
    } else if (what == QLatin1String("linecolor")) {
        overlay(new LineColorModal(page));
    } else if (what == QLatin1String("barcolor")) {
        overlay(new BarColorModal(page));
    } else if (what == QLatin1String("statistics")) {
        clickNamed(page->toolbar(), QStringLiteral("ToolbarStatistics"));
    } else {
        return false;
    }
    return true;
}

// The steps of the table, the column chart and the set-up and legend dialogs:
// the display kind to show, and what to open once the page has laid out.
QString viewOfStep(const QString &what)
{
    if (what == QLatin1String("line-split"))
        return QStringLiteral("Line");
    if (what == QLatin1String("bars-notes"))
        return QStringLiteral("Bars");
    return QString();
}

void prepareViewStep(const QString &what)
{
    auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    if (what == QLatin1String("line-split") && !dataLogging.splitLineActive())
        dataLogging.setSplitLineActive();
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

void openViewStepDialog(DataLoggingPage *page, const QString &what)
{
    auto &dataLogging = DataLoggingController::to();
    // The first columns close up, so that their labels and notes read well.
    if (what == QLatin1String("bars-notes"))
        if (auto *chart = page->findChild<BarChart *>())
            chart->setZoomWindow(0, 0.06);
    if (what == QLatin1String("setup"))
        dataLogging.setShowSetupModal(true);
    else if (what == QLatin1String("legend") || what == QLatin1String("legend-colours"))
        dataLogging.setShowLegendModal(true);
    if (what != QLatin1String("legend-colours"))
        return;
    QPointer<DataLoggingPage> guard(page);
    QTimer::singleShot(150, page, [guard] {
        auto *box = guard ? guard->findChild<LegendBox *>() : nullptr;
        const QList<qint64> ids = LegendBox::rowIds();
        if (!box || ids.isEmpty())
            return;
        // A row in the middle of the list, so that the popup shows whole.
        const qint64 id = ids.size() > 2 ? ids[2] : ids.first();
        if (auto *swatch = box->findChild<QWidget *>(QStringLiteral("LegendColor%1").arg(id)))
            box->openColorPopup(id, swatch);
    });
}

} // namespace

bool showDataLoggingStep(Router &router, const QString &what)
{
    if (what.startsWith(QLatin1String("line-")))
        return showLineChartStep(router, what.mid(5));
    auto *page = qobject_cast<DataLoggingPage *>(reach(router, QStringLiteral("/DataLoggingView")));
    if (!page)
        return false;
    auto &dataLogging = DataLoggingController::to();
    fixtureExperiment();
    dataLogging.setLoggingChartTitle(QStringLiteral("Warming water"));
    const bool view = what == QLatin1String("Line") || what == QLatin1String("Bars") || what == QLatin1String("Table");
    // The column chart's dialogs stand over the column view.
    const bool barsTool = QStringList{"barnote", "rangebar", "markerbar", "barcolor"}.contains(what);
    dataLogging.setActiveFunction(view ? what : barsTool ? QStringLiteral("Bars") : QStringLiteral("Line"));
    if (const QString kind = viewOfStep(what); !kind.isEmpty())
        dataLogging.setActiveFunction(kind);
    prepareViewStep(what);
    QPointer<DataLoggingPage> guard(page);
    // Popups and dialogs open once the page has laid out.
    QTimer::singleShot(150, page, [guard, what] {
        if (!guard)
            return;
        if (what == QLatin1String("files"))
            clickNamed(guard->toolbar(), QStringLiteral("ToolbarFiles"));
        else if (what == QLatin1String("display"))
            clickNamed(guard->toolbar(), QStringLiteral("ToolbarView"));
        else if (what == QLatin1String("download")) {
            storedExperimentsList();
            DataLoggingController::to().setShowDownloadModal(true);
        } else {
            showToolStep(guard, what);
        }
        openViewStepDialog(guard, what);
    });
    return true;
}

} // namespace brenlow::tour
