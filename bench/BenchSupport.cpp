/*
 * Builds a synthetic experiment: the device gets its sensors and rate first, then rows made from
 * its own sensor entries replace its data in one call.
 */
#include "BenchSupport.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "support/AppCore.h"

#include <QLoggingCategory>

namespace brenlow::bench {

ExperimentCore::ExperimentCore(int rows, const QList<qint64> &sensors, const QString &rateCode, double step,
                               bool runSensors)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    test::loadStringTable();
    test::registerCore(&link, &link);
    device = &Registry::get<DeviceController>();
    dataLogging = &Registry::get<DataLoggingController>();
    device->setDevice("usb", "usb", "USB");
    device->setSensorsId(sensors);
    for (qint64 id : sensors)
        device->appendSensorData(Sensors::getSensorData(id));
    if (runSensors)
        device->setOnlineSensorsIdList(sensors);
    device->setOnlineRate(CommonFunctions::getRate(rateCode));
    QList<OnlineData> all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        for (qsizetype k = 0; k < sensors.size(); ++k) {
            // A copy to fill in; index k matches sensors[k] because the loop above appended the
            // entries in that order.
            SensorData entry = device->sensorsData()[k];
            // A sawtooth restarting every 1000 rows: with step 0.125, row 1003 of sensor k = 2
            // reads 20 + 2 + 3 × 0.125 = 22.375.
            entry.value = 20.0 + k + (i % 1000) * step;
            row.data.append(entry);
        }
        all.append(std::move(row));
    }
    device->replaceOnlineDataList(all);
}

} // namespace brenlow::bench
