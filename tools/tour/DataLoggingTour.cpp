#include "DataLoggingTour.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/model/AnalysisTools.h"
#include "datalogging/screens/ColorModals.h"
#include "datalogging/screens/MarkerModals.h"
#include "datalogging/screens/StatisticsPopup.h"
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
        StatisticsPopup::show(page->toolbar()->button(QStringLiteral("ToolbarStatistics")));
    } else {
        return false;
    }
    return true;
}

} // namespace

bool showDataLoggingStep(Router &router, const QString &what)
{
    auto *page = qobject_cast<DataLoggingPage *>(router.push(QStringLiteral("/DataLoggingView")));
    if (!page)
        return false;
    auto &dataLogging = DataLoggingController::to();
    fixtureExperiment();
    dataLogging.setLoggingChartTitle(QStringLiteral("Warming water"));
    const bool view = what == QLatin1String("Line") || what == QLatin1String("Bars") || what == QLatin1String("Table");
    // The column chart's dialogs stand over the column view.
    const bool barsTool = QStringList{"barnote", "rangebar", "markerbar", "barcolor"}.contains(what);
    dataLogging.setActiveFunction(view ? what : barsTool ? QStringLiteral("Bars") : QStringLiteral("Line"));
    QPointer<DataLoggingPage> guard(page);
    // Popups and dialogs open once the page has laid out.
    QTimer::singleShot(150, page, [guard, what] {
        if (!guard)
            return;
        if (what == QLatin1String("files"))
            guard->toolbar()->openFilesMenu();
        else if (what == QLatin1String("display"))
            guard->toolbar()->openDisplayPopup();
        else if (what == QLatin1String("download")) {
            storedExperimentsList();
            DataLoggingController::to().setShowDownloadModal(true);
        } else {
            showToolStep(guard, what);
        }
    });
    return true;
}

} // namespace brenlow::tour
