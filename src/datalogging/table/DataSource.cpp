/*
 * Turns samples into table texts and carries an edited number back into the experiment. Sensor
 * cells are matched by family or by joined position, and time cells are scaled by the current
 * rate. An edit passes through parsing and acceptance before applyEdit changes the store and then
 * the markers and note on that sample. The class keeps no state: rate, titles and series are read
 * from the shared controllers at each call.
 */
#include "DataSource.h"

#include "core/Helpers.h"
#include "core/Json.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitText.h"

#include <QRegularExpression>

#include <cmath>

namespace brenlow {

namespace {

double round4(double v) { return std::round(v * 10000) / 10000; }

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

} // namespace

// Ids that share a number share a column: a reading with id 12 can fill the column of id 30.
int DataSource::familyOf(qint64 id)
{
    switch (id) {
    case 30: case 12: case 18: return 0;
    case 23: return 1;
    case 13: case 19: case 51: return 2;
    case 21: return 3;
    case 20: return 4;
    case 54: return 5;
    case 24: return 6;
    case 33: return 7;
    case 84: case 25: return 8;
    case 27: return 9;
    case 64: return 10;
    case 82: return 11;
    case 83: return 12;
    case 85: return 13;
    default: return -1;
    }
}

QString DataSource::fixedText(double value, qint64 precision)
{
    // Negative precisions count as 0 and large ones as 20, which also keeps the narrowing to int
    // within range.
    const int decimals = int(std::clamp<qint64>(precision, 0, 20));
    return fixed(value, decimals);
}

QString DataSource::shortestText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return Json::formatDouble(value).value_or(QString());
}

std::optional<QString> DataSource::sensorCellText(const OnlineData &sample, qint64 id, int joinedIndex)
{
    // Only the reading the column shows is written out.
    const int family = familyOf(id);
    // A column without a family can only be a joined one, which needs an id from 10000 up and a
    // known position.
    if (family < 0 && (id < 10000 || joinedIndex < 0))
        return std::nullopt;
    int joined = 0;
    for (qsizetype k = 0; k < sample.data.size(); ++k) {
        const SensorData &reading = sample.data.column(k); // its value is value below
        const std::optional<double> value = sample.data.value(k);
        if (family < 0) {
            if (!reading.name || !reading.name->contains(QLatin1Char('(')))
                continue;
            // Joined readings are counted whether or not they hold a value, so a gap does not
            // shift later columns onto the wrong reading.
            if (joined++ != joinedIndex)
                continue;
            // The position is settled here, so a missing value leaves the cell empty instead of
            // trying the next reading.
            if (!value || std::isnan(*value))
                return std::nullopt;
            return shortestText(*value);
        }
        // Within a family, a reading without a value is passed over and a later one may fill the
        // cell. The decimals come from the reading itself.
        if (reading.ID && value && familyOf(*reading.ID) == family)
            return fixedText(*value, reading.precision.value_or(0));
    }
    return std::nullopt;
}

QString DataSource::getColumnTimeName(qint64 n)
{
    if (DeviceController::to().onlineRate().code == QLatin1String("00"))
        return translate(QStringLiteral("Sample"));
    QString title = DataLoggingController::to().localizedTimeAxisTitle(n);
    title.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return title;
}

QString DataSource::getColumnTimeValueExcel(double x)
{
    const Rate &rate = DeviceController::to().onlineRate();
    const double r = rate.value;
    const QString &code = rate.code;
    // These codes and "02" write the sample number unscaled; the remaining codes multiply it by
    // the rate's value. With a value of 0.1, sample 25 under code "03" reads "2.5".
    if (code == QLatin1String("00") || code == QLatin1String("01"))
        return fixed(x, 0);
    if (code == QLatin1String("02"))
        return fixed(x, 2);
    if (code == QLatin1String("03"))
        return fixed(x * r, 1);
    if (code == QLatin1String("04"))
        return fixed(x * r, 2);
    if (code == QLatin1String("05"))
        return fixed(x * r, 3);
    if (code == QLatin1String("06"))
        return fixed(x * r, 4);
    if (code == QLatin1String("07") || code == QLatin1String("08"))
        return fixed(x * r, 6);
    return fixed(x * r, 1);
}

QString DataSource::getColumnTimeValue(qint64 n, double x)
{
    const auto &dataLogging = DataLoggingController::to();
    const QString unit = dataLogging.samplesMode(n);
    // Samples become seconds through the rate's value: with a value of 2, sample 90 gives 90 / 60
    // * 2 = 3 minutes.
    if (unit == QLatin1String("second"))
        return getColumnTimeValueExcel(x);
    const double r = DeviceController::to().onlineRate().value;
    if (unit == QLatin1String("minute"))
        return Helpers::getTimeStringFromDouble_minute(x / 60 * r);
    return Helpers::getTimeStringFromDouble_hour(x / 3600 * r);
}

QString DataSource::sensorHeader(qint64 id)
{
    QString name;
    if (id < 10000) {
        name = Sensors::getSensorDisplayName(id);
    } else {
        // Joined ids pack a real sensor id and a coefficient offset by 10000, so a coefficient of
        // 10002 is shown as " (2)".
        name = Sensors::getSensorDisplayName(DeviceController::idCoefficient_getRealId(id)) + QStringLiteral(" (")
               + QString::number(DeviceController::idCoefficient_getCoefficient(id) - 10000) + QLatin1Char(')');
    }
    return UnitText::nameWithUnit(name, Helpers::getSensorUnitBySensorId_coefficient(id), UnitText::Brackets::Round);
}

std::optional<double> DataSource::parseEditText(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A number too large for a double reads as an infinity, which the decimal check refuses.
    if (!ok && !std::isinf(value))
        return std::nullopt;
    return value;
}

bool DataSource::acceptsEdit(const QString &current, double pending)
{
    // The comparison is with the text shown, so confirming "1.23" over a stored 1.2345 is no edit
    // and keeps the stored digits. An empty cell has no number to compare and goes on to the
    // numeric check.
    if (const auto now = parseEditText(current); now && *now == pending)
        return false;
    return Helpers::isNumericUsingRegularExpression(shortestText(pending));
}

// Expects a pending value that acceptsEdit has passed; nothing is checked again here.
void DataSource::applyEdit(qint64 sampleNumber, const QString &columnName, double pending)
{
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    device.editOnlineData(sampleNumber, columnName, pending);

    const Rate &rate = device.onlineRate();
    // Rounding makes the exact comparisons below workable: sample 3 at 0.1 gives
    // 0.30000000000000004, which becomes 0.3.
    const double x = rate.code == QLatin1String("00") ? double(sampleNumber) : round4(double(sampleNumber) * rate.value);
    // Works on a copy; the change reaches the controller through the setters below.
    auto moved = [pending](CropData marker) {
        marker.y = pending;
        marker.minX = 0;
        marker.minY = 0;
        return marker;
    };
    if (dataLogging.markBarAnnotation().mapperX == x)
        dataLogging.setMarkBarAnnotation(moved(dataLogging.markBarAnnotation()));
    for (const CropData &marker : dataLogging.markAnnotations())
        if (marker.mapperX == x) {
            dataLogging.editMarkAnnotations(moved(marker));
            break;
        }
    bool isId = false;
    // Sensor columns are named by their decimal id. Any other name, such as the time column's, has
    // no note to move.
    const qint64 lineId = columnName.toLongLong(&isId);
    if (!isId)
        return;
    for (const NoteData &note : dataLogging.noteAnnotations()) {
        if (round4(note.x) != x || note.lineId != lineId)
            continue;
        for (const LoggingData &series : dataLogging.loggingData()) {
            if (series.id != note.lineId)
                continue;
            NoteData edited = note;
            const double e = (series.maxY - series.minY) * 0.1;
            edited.y = pending;
            edited.isShowBubble = true;
            // The bubble leaves the top only when a tenth of the series' range would push it over
            // the maximum and there is room below. For a series from 0 to 10, a value of 9.5 gives
            // false (10.5 > 10 and 8.5 > 0), while 5 gives true.
            edited.isLocationTop = !(pending + e > series.maxY && pending - e > series.minY);
            dataLogging.EditNoteAnnotations(edited);
            break;
        }
        break;
    }
}

} // namespace brenlow
