#include "DataLoggingTour.h"
#include "LineChartTour.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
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

} // namespace

bool showDataLoggingStep(Router &router, const QString &what)
{
    if (what.startsWith(QLatin1String("line-")))
        return showLineChartStep(router, what.mid(5));
    auto *page = qobject_cast<DataLoggingPage *>(router.push(QStringLiteral("/DataLoggingView")));
    if (!page)
        return false;
    auto &dataLogging = DataLoggingController::to();
    fixtureExperiment();
    dataLogging.setLoggingChartTitle(QStringLiteral("Warming water"));
    const bool view = what == QLatin1String("Line") || what == QLatin1String("Bars") || what == QLatin1String("Table");
    dataLogging.setActiveFunction(view ? what : QStringLiteral("Line"));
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
        }
    });
    return true;
}

} // namespace brenlow::tour
