// The "deviceController" half of experiment files: writing it, reading it back,
// and joining a second experiment to the data on screen.

#include "DeviceController.h"
#include "UnitLabelRefresh.h"

#include "core/Helpers.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "protocol/Sensors.h"
#include "settings/FormatError.h"
#include "settings/JsonFields.h"
#include "settings/LandingController.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;

using JsonFields::array;
using JsonFields::member;

QList<qint64> columnIds(const OJson &half)
{
    QList<qint64> ids;
    for (const auto &v : array(half, "onlineSensorsId")) {
        if (!v.is_number_integer())
            throw FormatError(QStringLiteral("a column id is not an integer"));
        ids.append(v.get<qint64>());
    }
    return ids;
}

// The first catalogue entry of the column's sensor (by column id or real id).
const SensorData &templateFor(const QList<SensorData> &catalogue, qint64 columnId)
{
    const qint64 real = DeviceController::idCoefficient_getRealId(columnId);
    for (const auto &entry : catalogue)
        if (entry.ID == columnId || entry.ID == real)
            return entry;
    throw FormatError(QStringLiteral("column %1 has no sensor entry").arg(columnId));
}

// A sample row: "sampleNumber" a decimal text, "data" a text holding a list of
// numbers or nulls, one per column at most. `fileRow` marks rows of an opened
// experiment, whose values carry their column id and column name.
OnlineData readRow(const OJson &map, const QList<SensorData> &catalogue, const QList<qint64> &columns, bool fileRow)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("a sample row is not an object"));
    bool ok = false;
    OnlineData row;
    row.sampleNumber = JsonFields::text(map, "sampleNumber").toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("a sample number is not a decimal integer"));
    const OJson values = OJson::parse(JsonFields::text(map, "data").toStdString(), nullptr, false);
    if (!values.is_array())
        throw FormatError(QStringLiteral("the values of a sample row are not a list"));
    if (qsizetype(values.size()) > columns.size())
        throw FormatError(QStringLiteral("a sample row holds more values than columns"));
    for (qsizetype k = 0; k < qsizetype(values.size()); ++k) {
        const OJson &v = values[size_t(k)];
        if (!v.is_null() && !v.is_number())
            throw FormatError(QStringLiteral("a sample value is not a number"));
        SensorData entry = templateFor(catalogue, columns[k]);
        entry.value = v.is_null() ? std::nullopt : std::optional<double>(v.get<double>());
        if (fileRow) {
            const qint64 column = columns[k];
            QString name = Sensors::getSensorDisplayName(entry.ID.value_or(column));
            if (column >= 10000)
                name += QStringLiteral(" (%1)").arg(DeviceController::idCoefficient_getCoefficient(column) - 10000);
            entry.name = name;
            entry.iconID = column;
            entry.ID = column;
        }
        row.data.append(entry);
    }
    return row;
}

Rate readRate(const OJson &half) { return Rate::fromJson(member(half, "onlineRate")); }

bool unitFlag(const OJson &half, const char *key) { return Helpers::parseBool(JsonFields::text(half, key)); }

QList<qint64> realColumns(const QList<qint64> &ids)
{
    QList<qint64> real;
    for (qint64 id : ids)
        if (id < 10000)
            real.append(id);
    return real;
}

} // namespace

std::optional<JsonObject> DeviceController::getDataToFile(Json::WriteError *error) const
{
    auto refuse = [error](const QString &message) -> std::optional<JsonObject> {
        if (error)
            error->message = message;
        return std::nullopt;
    };
    QStringList rows;
    for (const auto &row : m_onlineData) {
        for (const auto &value : row.data)
            if (value.value && !std::isfinite(*value.value))
                return refuse(QStringLiteral("a sample value that is not finite has no JSON form"));
        auto text = Json::encode(row.toJson(), error);
        if (!text)
            return std::nullopt;
        rows.append(*text);
    }
    QStringList entries;
    for (const auto &entry : m_sensorsData) {
        auto text = Json::encode(entry.toJson(), error);
        if (!text)
            return std::nullopt;
        entries.append(*text);
    }
    QStringList ids;
    for (qint64 id : m_onlineSensorsId)
        ids.append(QString::number(id));
    auto rate = Json::encode(m_onlineRate.toJson(), error);
    if (!rate)
        return std::nullopt;

    auto *landing = Registry::find<LandingController>();
    JsonObject half;
    half.insert(QStringLiteral("onlineData"), RawJson{QLatin1Char('[') + rows.join(QStringLiteral(", ")) + QLatin1Char(']')});
    half.insert(QStringLiteral("sensorsData"), RawJson{QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')});
    half.insert(QStringLiteral("onlineSensorsId"), RawJson{QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
    half.insert(QStringLiteral("onlineRate"), RawJson{*rate});
    half.insert(QStringLiteral("temperatureUnitIsC"), landing ? landing->temperatureUnitIsC() : true);
    half.insert(QStringLiteral("distanceIsCm"), landing ? landing->distanceIsCm() : true);
    return half;
}

OnlineData DeviceController::onlineDataFromJson(const OJson &map) const
{
    return readRow(map, m_sensorsData, m_onlineSensorsId, false);
}

void DeviceController::getDataFromFile(const OJson &half)
{
    // Everything is read into a staging copy first.
    const bool celsius = unitFlag(half, "temperatureUnitIsC");
    const bool centimetres = unitFlag(half, "distanceIsCm");
    const QList<qint64> ids = columnIds(half);
    QList<SensorData> catalogue;
    for (const auto &entry : array(half, "sensorsData"))
        catalogue.append(SensorData::fromJson(entry));
    QList<OnlineData> rows;
    for (const auto &row : array(half, "onlineData"))
        rows.append(readRow(row, catalogue, ids, true));
    const Rate rate = readRate(half);

    if (auto *landing = Registry::find<LandingController>()) {
        landing->setTemperatureUnitIsC(celsius);
        landing->setDistanceIsCm(centimetres);
    }
    m_onlineSensorsId = ids;
    emit onlineSensorsIdChanged();
    m_sensorsData = catalogue;
    emit sensorsDataChanged();
    m_onlineData.clear();
    for (const auto &row : rows) {
        m_onlineData.append(row);
        emit onlineDataChanged();
    }
    if (rows.isEmpty())
        emit onlineDataChanged();
    m_onlineRate = rate;
    Helpers::refreshLocalizedUnitCaches();
    emit changed();
}

QString DeviceController::addExperimentConformErrMsg(const OJson &half) const
{
    const QString sameTypeAndRate = QStringLiteral("Files should have the same sensor type and sampling rate");
    const QString sameUnits = QStringLiteral("Files should have the same units");
    const QList<qint64> ids = columnIds(half);
    for (qint64 id : ids)
        if (id > 10000)
            return QStringLiteral("can't open concatenated file");
    const Rate rate = readRate(half);
    if (rate.value != m_onlineRate.value || rate.str != m_onlineRate.str || rate.code != m_onlineRate.code)
        return sameTypeAndRate;
    const QList<qint64> base = realColumns(m_onlineSensorsId);
    if (ids != base)
        return sameTypeAndRate;
    auto *landing = Registry::find<LandingController>();
    const bool distanceIsCm = landing ? landing->distanceIsCm() : true;
    const bool temperatureIsC = landing ? landing->temperatureUnitIsC() : true;
    if ((base.contains(84) || base.contains(85)) && distanceIsCm != unitFlag(half, "distanceIsCm"))
        return sameUnits;
    if ((base.contains(51) || base.contains(30)) && temperatureIsC != unitFlag(half, "temperatureUnitIsC"))
        return sameUnits;
    return QString();
}

void DeviceController::getAddExperimentDataFromFile(const OJson &deviceHalf, const OJson &dataLoggingHalf)
{
    const QList<qint64> base = realColumns(m_onlineSensorsId);
    if (base.isEmpty())
        return;
    // The current columns form n blocks of the real ones; this join is block n + 1.
    const qint64 n = m_onlineSensorsId.size() / base.size();
    const qint64 join = 10000 + n;
    // A joined id is the join number's digits followed by the real id's digits,
    // built as a number.
    QHash<qint64, qint64> newIds;
    for (qint64 real : base) {
        qint64 scale = 10;
        while (scale <= real)
            scale *= 10;
        newIds.insert(real, join * scale + real);
    }
    const QString suffix = QStringLiteral(" (%1)").arg(join - 10000);

    // Read everything before changing anything.
    QList<OnlineData> joinedRows;
    for (const auto &row : array(deviceHalf, "onlineData"))
        joinedRows.append(readRow(row, m_sensorsData, m_onlineSensorsId, false));
    QList<LoggingData> series;
    for (const auto &s : array(dataLoggingHalf, "loggingData")) {
        LoggingData d = LoggingData::fromJson(s);
        if (!newIds.contains(d.id))
            continue;
        d.id = newIds.value(d.id);
        d.name += suffix;
        d.isActive = false;
        d.isBarActive = false;
        series.append(d);
    }
    auto readMarkers = [&](const char *key) {
        QList<CropData> markers;
        for (const auto &m : array(dataLoggingHalf, key)) {
            CropData c = CropData::fromJson(m);
            if (!newIds.contains(c.relatedId))
                continue;
            c.relatedId = newIds.value(c.relatedId);
            markers.append(c);
        }
        return markers;
    };
    auto readNotes = [&](const char *key) {
        QList<NoteData> notes;
        const auto it = dataLoggingHalf.find(key);
        if (it == dataLoggingHalf.end())
            return notes;
        OJson list = *it;
        if (list.is_string())
            list = OJson::parse(list.get<std::string>(), nullptr, false);
        if (!list.is_array())
            throw FormatError(QStringLiteral("\"%1\" is not a list").arg(QString::fromLatin1(key)));
        for (const auto &entry : list) {
            NoteData note = NoteData::fromJson(entry);
            if (!newIds.contains(note.lineId))
                continue;
            note.lineId = newIds.value(note.lineId);
            notes.append(note);
        }
        return notes;
    };
    const QList<CropData> marks = readMarkers("markAnnotations");
    const QList<CropData> stayMarks = readMarkers("stayMarkAnnotations");
    const QList<NoteData> notes = readNotes("noteAnnotations");
    const QList<NoteData> barNotes = readNotes("barNoteAnnotations");

    // Commit.
    for (qint64 real : base)
        m_onlineSensorsId.append(newIds.value(real));
    if (joinedRows.size() < m_onlineData.size())
        m_onlineData.resize(joinedRows.size());
    for (qsizetype i = 0; i < m_onlineData.size(); ++i) {
        for (SensorData value : joinedRows[i].data) {
            const qint64 real = value.ID.value_or(0);
            value.ID = newIds.value(real, real);
            value.name = Sensors::getSensorDisplayName(real) + suffix;
            m_onlineData[i].data.append(value);
        }
    }
    emit onlineDataChanged();
    if (auto *dataLogging = Registry::find<DataLoggingController>()) {
        dataLogging->loggingDataRef().append(series);
        dataLogging->refreshLoggingData();
        dataLogging->markAnnotationsRef().append(marks);
        dataLogging->stayMarkAnnotationsRef().append(stayMarks);
        dataLogging->noteAnnotationsRef().append(notes);
        dataLogging->barNoteAnnotationsRef().append(barNotes);
        dataLogging->refreshAnnotations();
    }
    emit onlineSensorsIdChanged();
}

} // namespace brenlow
