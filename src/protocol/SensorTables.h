#pragma once

#include "Rate.h"
#include "SensorData.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brenlow::Helpers {

// Presentation data of each sensor id. The temperature groups (ambient 30, 12,
// 18; external 13, 19, 51) are treated alike; ids without a row take the default.

QString getIconStrBySensorId(qint64 id);
QString getColorById(qint64 id);
// The default display range; the voltages default to 3 in data logging.
double getDefaultSoftwareMaxBySensorId(qint64 id, bool isDataLogging = false);
double getDefaultSoftwareMinBySensorId(qint64 id);
// The measuring range; temperatures and distance follow the unit settings.
double getDefaultHardwareMaxBySensorId(qint64 id);
double getDefaultHardwareMinBySensorId(qint64 id);
double getInterval(qint64 id, double min, double max);
QString getIconPictographBySensorId(qint64 id);

QStringList getNumberOfSamplesList();

// A stored control-rule bound re-expressed in the current units; flags: "1" at
// position 0 when the file's temperature unit differs, at position 1 when its
// distance unit does.
QString getValueByUnits(qint64 id, const QString &value, const QString &flags);

} // namespace brenlow::Helpers
