#pragma once

#include "protocol/Rate.h"
#include "protocol/SensorData.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brenlow::Helpers {

// Lookups in the connected device's sensor list (first entry with that id).
int getSensorIndex(qint64 id);
// The device's entry, or a fresh catalogue entry (not added to the list).
SensorData getSensorDataSensing(qint64 id);
// Lookups in the catalogue of the experiment on screen (onlineSensorsData).
qint64 getPrecisionNumBySensorId(qint64 id);
QString getSensorUnitBySensorId(qint64 id);
// For a joined column id, the unit of its real sensor.
QString getSensorUnitBySensorId_coefficient(qint64 id);
// Rates offered by the recording set-up for the current run.
QList<Rate> getRateList();
QStringList getRateStrList();
// The sensor mask of a recording set-up: bit i set when the device's i-th
// sensor id is among `ids`, as 8 hex digits.
QString getSensValueBySensorsID(const QList<qint64> &ids);

} // namespace brenlow::Helpers
