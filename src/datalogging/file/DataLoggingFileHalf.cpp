// The "dataLoggingController" half of experiment files: writing it, reading it
// into a staging record and applying that, and the annotations of a joined
// second experiment.

#include "DataLoggingFileHalf.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceFileHalf.h"
#include "settings/FormatError.h"
#include "settings/JsonFields.h"
#include "core/Helpers.h"
#include "core/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;
using JsonFields::array;

// "[" + the compact JSON of each record, joined by `separator`, + "]".
template<typename List>
std::optional<RawJson> encodeList(const List &list, const QString &separator, Json::WriteError *error)
{
    // The first record that cannot be encoded ends the whole list with no value, so a caller never
    // gets a shortened array. An empty list gives "[]".
    QStringList texts;
    texts.reserve(list.size());
    for (const auto &record : list) {
        auto text = Json::encode(record.toJson(), error);
        if (!text)
            return std::nullopt;
        texts.append(*text);
    }
    return RawJson{QLatin1Char('[') + texts.join(separator) + QLatin1Char(']')};
}

bool flag(const OJson &half, const char *key) { return Helpers::parseBool(JsonFields::text(half, key)); }

// An optional scalar written as a text holding a finite double.
std::optional<double> optionalReal(const OJson &half, const char *key)
{
    // A missing key is not an error: the empty result later makes commitFileHalf keep the value
    // the controller has. A key that is present but unreadable does throw.
    if (!half.contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = JsonFields::text(half, key).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw FormatError(QStringLiteral("\"%1\" is not a number").arg(QString::fromLatin1(key)));
    return value;
}

std::optional<qint64> optionalInteger(const OJson &half, const char *key)
{
    if (!half.contains(key))
        return std::nullopt;
    bool ok = false;
    // Whole numbers only: a text like "3.0" fails the conversion and throws, where optionalReal
    // would take it.
    const qint64 value = JsonFields::text(half, key).toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("\"%1\" is not an integer").arg(QString::fromLatin1(key)));
    return value;
}

QList<CropData> markers(const OJson &half, const char *key)
{
    QList<CropData> list;
    for (const auto &entry : array(half, key))
        list.append(CropData::fromJson(entry));
    return list;
}

// Optional; a text holding the array is read like the array.
QList<NoteData> notes(const OJson &half, const char *key)
{
    QList<NoteData> list;
    const auto it = half.find(key);
    if (it == half.end())
        return list;
    // Declared outside the branch because value may point to it for the rest of the function.
    OJson decoded;
    const OJson *value = &*it;
    if (value->is_string()) {
        decoded = JsonRead::parse(value->get_ref<const std::string &>());
        value = &decoded;
    }
    // Tested after the decoding, so a text that holds some other JSON value is refused just like a
    // direct one.
    if (!value->is_array())
        throw FormatError(QStringLiteral("\"%1\" is not a list").arg(QString::fromLatin1(key)));
    for (const auto &entry : *value)
        list.append(NoteData::fromJson(entry));
    return list;
}

} // namespace

std::optional<JsonObject> DataLoggingController::getDataToFile(Json::WriteError *error) const
{
    // Every failure leaves before the object is built or on the way to it, so the caller gets
    // either a complete half or nothing. The message is stored only when the caller passed an
    // error to fill.
    auto refuse = [error](const QString &message) -> std::optional<JsonObject> {
        if (error)
            error->message = message;
        return std::nullopt;
    };
    // A prediction value without a finite form would be written as null and
    // come back as a gap: refuse it, as the sample rows are.
    for (const auto &row : m_predictionData)
        for (qsizetype k = 0; k < row.data.size(); ++k)
            if (const auto value = row.data.value(k); value && !std::isfinite(*value))
                return refuse(QStringLiteral("a predicted value that is not finite has no JSON form"));
    // The lists are encoded first and tested together below. Only the prediction rows are joined
    // with a space after the comma; to a JSON reader both forms are the same.
    const auto predictions = encodeList(m_predictionData, QStringLiteral(", "), error);
    const auto series = encodeList(m_loggingData, QStringLiteral(","), error);
    const auto marks = encodeList(m_markAnnotations, QStringLiteral(","), error);
    const auto stayMarks = encodeList(m_stayMarkAnnotations, QStringLiteral(","), error);
    const auto lineNotes = encodeList(m_noteAnnotations, QStringLiteral(","), error);
    const auto barNotes = encodeList(m_barNoteAnnotations, QStringLiteral(","), error);
    const auto regressions = encodeList(m_regressionList, QStringLiteral(","), error);
    if (!predictions || !series || !marks || !stayMarks || !lineNotes || !barNotes || !regressions)
        return std::nullopt;
    // optionalReal refuses a range that is not finite, so writing one would produce a file that
    // readFileHalf rejects.
    for (double v : {m_lineChartMaximumX, m_lineChartMinimumX, m_barChartMaximumX, m_barChartMinimumX})
        if (!std::isfinite(v))
            return refuse(QStringLiteral("an x range that is not finite has no JSON form"));

    JsonObject half;
    half.insert(QStringLiteral("predictionData"), *predictions);
    half.insert(QStringLiteral("loggingData"), *series);
    half.insert(QStringLiteral("loggingChartTitle"), m_loggingChartTitle);
    half.insert(QStringLiteral("activeFunction"), m_activeFunction);
    half.insert(QStringLiteral("lineChartMaximumX"), m_lineChartMaximumX);
    half.insert(QStringLiteral("lineChartMinimumX"), m_lineChartMinimumX);
    half.insert(QStringLiteral("isCroped"), m_isCroped);
    half.insert(QStringLiteral("noteActive"), m_noteActive);
    half.insert(QStringLiteral("markAnnotations"), *marks);
    half.insert(QStringLiteral("stayMarkAnnotations"), *stayMarks);
    half.insert(QStringLiteral("noteAnnotations"), *lineNotes);
    // An index that is not set leaves its key out instead of writing a placeholder.
    // optionalInteger turns the missing key back into an empty value on reading.
    if (m_seriesActiveControllerIndex)
        half.insert(QStringLiteral("seriesActiveControllerIndex"), *m_seriesActiveControllerIndex);
    if (m_seriesActiveDataYIndex)
        half.insert(QStringLiteral("seriesActiveDataYIndex"), *m_seriesActiveDataYIndex);
    half.insert(QStringLiteral("markActive"), m_markActive);
    half.insert(QStringLiteral("markBarActive"), m_markBarActive);
    half.insert(QStringLiteral("splitLineActive"), m_splitLineActive);
    half.insert(QStringLiteral("splitBarActive"), m_splitBarActive);
    half.insert(QStringLiteral("isBarNeedReset"), m_isBarNeedReset);
    half.insert(QStringLiteral("barChartMaximumX"), m_barChartMaximumX);
    half.insert(QStringLiteral("barChartMinimumX"), m_barChartMinimumX);
    half.insert(QStringLiteral("barNoteActive"), m_barNoteActive);
    half.insert(QStringLiteral("barNoteAnnotations"), *barNotes);
    half.insert(QStringLiteral("regressionList"), *regressions);
    return half;
}

DataLoggingFileHalf DataLoggingController::readFileHalf(const OJson &half, const QList<SensorData> &catalogue,
                                                        const QList<qint64> &columns)
{
    if (!half.is_object())
        throw FormatError(QStringLiteral("the data-logging half is not an object"));
    // Everything is read into this record and no member is assigned here. A FormatError from a
    // late field therefore leaves the controller exactly as it was, even after hundreds of rows
    // were read. Keep it that way when adding a field: read it here, assign it in commitFileHalf.
    DataLoggingFileHalf staged;
    DeviceFile::RowReader reader(catalogue, columns, false);
    for (const auto &row : array(half, "predictionData"))
        staged.predictionData.append(reader.read(row));
    for (const auto &entry : array(half, "loggingData"))
        staged.loggingData.append(LoggingData::fromJson(entry));
    staged.loggingChartTitle = JsonFields::text(half, "loggingChartTitle");
    staged.activeFunction = JsonFields::text(half, "activeFunction");
    // The four x range ends and the two active indices stay optional in the record, so that the
    // commit can tell a missing key from a stored 0.
    staged.lineChartMaximumX = optionalReal(half, "lineChartMaximumX");
    staged.lineChartMinimumX = optionalReal(half, "lineChartMinimumX");
    staged.isCroped = flag(half, "isCroped");
    staged.noteActive = flag(half, "noteActive");
    staged.markAnnotations = markers(half, "markAnnotations");
    staged.stayMarkAnnotations = markers(half, "stayMarkAnnotations");
    staged.noteAnnotations = notes(half, "noteAnnotations");
    staged.seriesActiveControllerIndex = optionalInteger(half, "seriesActiveControllerIndex");
    staged.seriesActiveDataYIndex = optionalInteger(half, "seriesActiveDataYIndex");
    staged.markActive = flag(half, "markActive");
    staged.markBarActive = flag(half, "markBarActive");
    staged.splitLineActive = flag(half, "splitLineActive");
    staged.splitBarActive = flag(half, "splitBarActive");
    staged.isBarNeedReset = flag(half, "isBarNeedReset");
    staged.barChartMaximumX = optionalReal(half, "barChartMaximumX");
    staged.barChartMinimumX = optionalReal(half, "barChartMinimumX");
    staged.barNoteActive = flag(half, "barNoteActive");
    staged.barNoteAnnotations = notes(half, "barNoteAnnotations");
    for (const auto &entry : array(half, "regressionList"))
        staged.regressionList.append(Regression::fromJson(entry));
    return staged;
}

void DataLoggingController::commitFileHalf(DataLoggingFileHalf staged)
{
    // The file's series replace the defaults of their ids; series of joined
    // columns come after them.
    m_loggingData = getDefaultLoggingDataArray();
    // With defaults of ids 1, 2 and 3, a file holding 2 and 7 ends as 1, 2, 3, 7: series 2 is
    // overwritten in its place and 7 is appended. The pointer from findSeries is used at once,
    // before a later append can move the list's storage.
    for (LoggingData &series : staged.loggingData) {
        if (LoggingData *existing = findSeries(series.id))
            *existing = std::move(series);
        else
            m_loggingData.append(std::move(series));
    }
    m_predictionData = std::move(staged.predictionData);
    m_loggingChartTitle = std::move(staged.loggingChartTitle);
    m_activeFunction = std::move(staged.activeFunction);
    // A range end the file lacks keeps its current value: with a maximum of 60 and no
    // "lineChartMaximumX", it stays 60. The flags, texts and lists around it are replaced in any
    // case.
    m_lineChartMaximumX = staged.lineChartMaximumX.value_or(m_lineChartMaximumX);
    m_lineChartMinimumX = staged.lineChartMinimumX.value_or(m_lineChartMinimumX);
    m_isCroped = staged.isCroped;
    m_noteActive = staged.noteActive;
    m_markAnnotations = std::move(staged.markAnnotations);
    m_stayMarkAnnotations = std::move(staged.stayMarkAnnotations);
    m_noteAnnotations = std::move(staged.noteAnnotations);
    // Assigned only when the file had the key; a plain assignment would clear the current index
    // for a file without it.
    if (staged.seriesActiveControllerIndex)
        m_seriesActiveControllerIndex = staged.seriesActiveControllerIndex;
    if (staged.seriesActiveDataYIndex)
        m_seriesActiveDataYIndex = staged.seriesActiveDataYIndex;
    m_markActive = staged.markActive;
    m_markBarActive = staged.markBarActive;
    m_splitLineActive = staged.splitLineActive;
    m_splitBarActive = staged.splitBarActive;
    m_isBarNeedReset = staged.isBarNeedReset;
    m_barChartMaximumX = staged.barChartMaximumX.value_or(m_barChartMaximumX);
    m_barChartMinimumX = staged.barChartMinimumX.value_or(m_barChartMinimumX);
    m_barNoteActive = staged.barNoteActive;
    m_barNoteAnnotations = std::move(staged.barNoteAnnotations);
    m_regressionList = std::move(staged.regressionList);
    // The signals come after the last assignment, so a directly connected slot that reads the
    // controller finds the series, annotations, ranges and flags all from the same file.
    emit loggingDataChanged();
    emit annotationsChanged();
    emit computationalSensorsChanged();
    emit changed();
}

void DataLoggingController::getDataFromFile(const OJson &half)
{
    // The prediction rows are read against the sensors and columns that DeviceController holds at
    // this moment, so these must already match the file. readFileHalf finishes before
    // commitFileHalf starts, which makes the load all or nothing as far as format errors go.
    const auto &device = DeviceController::to();
    commitFileHalf(readFileHalf(half, device.onlineSensorsData(), device.onlineSensorsId()));
}

// The keys of joinedIds are ids as the second file uses them, the values the ids of the joined
// columns. As in readFileHalf, the result is only collected here, and a FormatError leaves the
// controller untouched.
JoinedAnnotations DataLoggingController::readJoinedAnnotations(const OJson &half, const QHash<qint64, qint64> &joinedIds)
{
    JoinedAnnotations joined;
    if (!half.is_object())
        throw FormatError(QStringLiteral("the data-logging half is not an object"));
    for (const auto &entry : array(half, "loggingData")) {
        LoggingData series = LoggingData::fromJson(entry);
        // A series whose id has no joined column is dropped without an error.
        if (!joinedIds.contains(series.id))
            continue;
        // The id has to be replaced before the name is looked up, since the display name is that
        // of the joined column and not the one stored in the file.
        series.id = joinedIds.value(series.id);
        series.name = DeviceController::idCoefficient_getDisplayName(series.id);
        // Joined series start inactive in both respects, whatever the second file says.
        series.isActive = false;
        series.isBarActive = false;
        joined.loggingData.append(series);
    }
    // Annotations of a sensor outside the base columns have no place to go.
    auto onJoinedColumns = [&](QList<CropData> list) {
        // The list is a copy, so the ids can be rewritten in place. With a map of 5 to 105, a
        // marker related to 5 is kept and now relates to 105, while one related to 9 is left out.
        // The order of the kept markers does not change.
        QList<CropData> kept;
        for (CropData &marker : list)
            if (joinedIds.contains(marker.relatedId)) {
                marker.relatedId = joinedIds.value(marker.relatedId);
                kept.append(marker);
            }
        return kept;
    };
    auto notesOnJoinedColumns = [&](QList<NoteData> list) {
        // The same filter for notes, which are tied to their series by lineId instead of
        // relatedId.
        QList<NoteData> kept;
        for (NoteData &note : list)
            if (joinedIds.contains(note.lineId)) {
                note.lineId = joinedIds.value(note.lineId);
                kept.append(note);
            }
        return kept;
    };
    joined.markAnnotations = onJoinedColumns(markers(half, "markAnnotations"));
    joined.stayMarkAnnotations = onJoinedColumns(markers(half, "stayMarkAnnotations"));
    joined.noteAnnotations = notesOnJoinedColumns(notes(half, "noteAnnotations"));
    joined.barNoteAnnotations = notesOnJoinedColumns(notes(half, "barNoteAnnotations"));
    return joined;
}

void DataLoggingController::commitJoinedAnnotations(JoinedAnnotations joined)
{
    // Appends without looking for series or annotations of the same id, unlike commitFileHalf, so
    // committing the same record twice would add everything twice. The base experiment's own
    // entries stay in front, and its predictions, regressions, ranges and flags are not touched.
    m_loggingData.append(joined.loggingData);
    m_markAnnotations.append(joined.markAnnotations);
    m_stayMarkAnnotations.append(joined.stayMarkAnnotations);
    m_noteAnnotations.append(joined.noteAnnotations);
    m_barNoteAnnotations.append(joined.barNoteAnnotations);
    // Sent once all five lists have grown, so a slot does not meet annotations whose series is
    // still to come.
    emit loggingDataChanged();
    emit annotationsChanged();
}

} // namespace brenlow
