// The "deviceController" half of experiment files: writing it, reading it into a
// staging record and applying that, and the columns of a joined second experiment.

#include "DeviceController.h"
#include "DeviceFileHalf.h"
#include "SampleValuesText.h"
#include "UnitLabelRefresh.h"

#include "core/Helpers.h"
#include "core/JsonRead.h"
#include "core/Registry.h"
#include "protocol/Sensors.h"
#include "settings/FormatError.h"
#include "settings/JsonFields.h"
#include "settings/LandingController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;

using JsonFields::array;
using JsonFields::member;

// Keeps the file's order and any duplicates, since the position of an id is the position of its
// values in a sample row. A number written as 84.0 is refused like a text would be.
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
    // The column id and its real id are both tried on each entry, so whichever matching entry
    // stands earlier in the catalogue wins. The result refers into the catalogue, so callers copy
    // it before changing anything.
    const qint64 real = DeviceController::idCoefficient_getRealId(columnId);
    for (const auto &entry : catalogue)
        if (entry.ID == columnId || entry.ID == real)
            return entry;
    throw FormatError(QStringLiteral("column %1 has no sensor entry").arg(columnId));
}

Rate readRate(const OJson &half) { return Rate::fromJson(member(half, "onlineRate")); }

bool unitFlag(const OJson &half, const char *key) { return Helpers::parseBool(JsonFields::text(half, key)); }

// Ids of 10000 and above are left out, which drops the joined columns: {84, 51, 1000184, 1000151}
// gives {84, 51}. Order is kept, because block positions are worked out from it.
QList<qint64> realColumns(const QList<qint64> &ids)
{
    QList<qint64> real;
    for (qint64 id : ids)
        if (id < 10000)
            real.append(id);
    return real;
}

} // namespace

// The template list starts empty but not null, so columnTemplates can ask its size and copy it at
// the first value.
DeviceFile::RowReader::RowReader(const QList<SensorData> &catalogue, const QList<qint64> &columns, bool fileRow)
    : m_catalogue(catalogue), m_columns(columns), m_fileRow(fileRow),
      m_templates(std::make_shared<const QList<SensorData>>())
{
}

// The first catalogue entry of each column's sensor, as its values carry it;
// a column's entry is looked up at its first value.
const std::shared_ptr<const QList<SensorData>> &DeviceFile::RowReader::columnTemplates(qsizetype k)
{
    if (k < m_templates->size())
        return m_templates;
    // A list handed out earlier may be shared by rows already read, so it is never changed: a copy
    // is grown and takes its place.
    auto grown = std::make_shared<QList<SensorData>>(*m_templates);
    while (grown->size() <= k) {
        // The size of the grown list is the index of the next column lacking an entry. The index
        // is not checked here; both paths of read() compare the number of values with the columns
        // first.
        const qint64 column = m_columns[grown->size()];
        SensorData entry = templateFor(m_catalogue, column);
        // A file row's values carry the column id itself, so joined columns stay apart from the
        // base column of the same sensor. Otherwise the catalogue's own id and name stay, which
        // readJoinedColumns relies on to find the joined id.
        if (m_fileRow) {
            entry.name = DeviceController::idCoefficient_getDisplayName(column);
            entry.iconID = column;
            entry.ID = column;
        }
        // A value standing in the catalogue entry must not pass for a reading of the sample.
        entry.value.reset();
        grown->append(std::move(entry));
    }
    m_templates = std::move(grown);
    return m_templates;
}

OnlineData DeviceFile::RowReader::read(const OJson &map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("a sample row is not an object"));
    bool ok = false;
    // An empty text or a number beyond 64 bits also leaves ok false, so neither turns into sample
    // 0.
    const qint64 sampleNumber = JsonFields::text(map, "sampleNumber").toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("a sample number is not a decimal integer"));
    const OJson &data = JsonFields::member(map, "data");
    if (!data.is_string())
        throw FormatError(QStringLiteral("\"data\" is not a text"));
    // The text is passed on as a view into the JSON value, without a copy; the map has to live
    // until the row is read.
    return read(sampleNumber, data.get_ref<const std::string &>());
}

OnlineData DeviceFile::RowReader::read(qint64 sampleNumber, std::string_view text)
{
    OnlineData row;
    row.sampleNumber = sampleNumber;
    // The common form, a flat list of numbers, is read without a JSON value per row.
    std::vector<std::optional<double>> &quick = m_values;
    // A false result only means the quick form does not apply; the text then goes to the full
    // parser below, which decides whether it is acceptable.
    if (readSampleValues(text, quick)) {
        // More values than columns would index past the column list in columnTemplates. Fewer are
        // accepted, and the row simply ends early.
        if (qsizetype(quick.size()) > m_columns.size())
            throw FormatError(QStringLiteral("a sample row holds more values than columns"));
        row.data.reserve(qsizetype(quick.size()));
        for (qsizetype k = 0; k < qsizetype(quick.size()); ++k)
            row.data.appendValue(columnTemplates(k), quick[size_t(k)]);
        return row;
    }
    const OJson values = JsonRead::parse(text);
    if (!values.is_array())
        throw FormatError(QStringLiteral("the values of a sample row are not a list"));
    if (qsizetype(values.size()) > m_columns.size())
        throw FormatError(QStringLiteral("a sample row holds more values than columns"));
    row.data.reserve(qsizetype(values.size()));
    for (qsizetype k = 0; k < qsizetype(values.size()); ++k) {
        const OJson &v = values[size_t(k)];
        // A null is an empty reading and keeps its place, so the values after it stay under their
        // own columns.
        if (!v.is_null() && !v.is_number())
            throw FormatError(QStringLiteral("a sample value is not a number"));
        // A value too large for a double would have no form to be saved in again.
        if (v.is_number() && !std::isfinite(v.get<double>()))
            throw FormatError(QStringLiteral("a sample value is out of range"));
        row.data.appendValue(columnTemplates(k), v.is_null() ? std::nullopt : std::optional<double>(v.get<double>()));
    }
    return row;
}

// Looks the column entries up anew at each call. For many rows, keep one RowReader, which
// remembers them.
OnlineData DeviceFile::readSampleRow(const OJson &map, const QList<SensorData> &catalogue, const QList<qint64> &columns,
                                     bool fileRow)
{
    return RowReader(catalogue, columns, fileRow).read(map);
}

bool DeviceFile::rowsFitColumns(const QList<OnlineData> &rows, const QList<qint64> &columns, RowEnds ends)
{
    // An empty list of rows passes, and so does a padded one, whatever the row lengths. Taken as
    // they stand, rows of 2 and 1 values against 3 columns fail, while rows of 1 and 3 pass.
    bool reachesLast = rows.isEmpty() || ends == RowEnds::Padded;
    for (const OnlineData &row : rows) {
        const qsizetype n = row.data.size();
        if (n > columns.size())
            return false;
        for (qsizetype k = 0; k < n; ++k)
            if (row.data.id(k) != columns[k])
                return false;
        reachesLast = reachesLast || n == columns.size();
    }
    return reachesLast;
}

void DeviceFile::appendRowJson(QByteArray &out, const OnlineData &row, qsizetype columns)
{
    // Only digits, signs, points, exponents, commas and nulls: nothing to escape.
    char buf[Json::kDoubleChars];
    out += R"({"sampleNumber":")";
    out.append(buf, std::to_chars(buf, buf + sizeof buf, row.sampleNumber).ptr - buf);
    out += R"(","data":"[)";
    // The larger of the two counts is used, so a row is padded but never cut. Sample 7 with the
    // one value 1.5 and three columns becomes {"sampleNumber":"7","data":"[1.5,null,null]"}.
    for (qsizetype k = 0; k < std::max(row.data.size(), columns); ++k) {
        if (k > 0)
            out += ',';
        const std::optional<double> value = k < row.data.size() ? row.data.value(k) : std::nullopt;
        // A length of 0 stands for an empty reading as well as for a value without a written form;
        // both become null.
        const std::size_t n = value ? Json::formatDouble(*value, buf) : 0;
        if (n > 0)
            out.append(buf, qsizetype(n));
        else
            out += "null";
    }
    out += R"(]"})";
}

// Each part is encoded to text first and the object is put together last, so a part that fails
// ends the save with no half-filled result.
std::optional<JsonObject> DeviceController::getDataToFile(Json::WriteError *error) const
{
    auto refuse = [error](const QString &message) -> std::optional<JsonObject> {
        if (error)
            error->message = message;
        return std::nullopt;
    };
    QByteArray rows = "[";
    // An estimate to spare regrowth, not a limit: with 3 columns it is 36 + 10 * 4 = 76 bytes a
    // row.
    rows.reserve(m_onlineData.size() * (36 + 10 * (m_onlineSensorsId.size() + 1)));
    for (qsizetype i = 0; i < m_onlineData.size(); ++i) {
        const OnlineData &row = m_onlineData[i];
        // Checked before the row is written, because otherwise such a value could be saved as null
        // and its loss go unnoticed.
        for (qsizetype k = 0; k < row.data.size(); ++k)
            if (const auto value = row.data.value(k); value && !std::isfinite(*value))
                return refuse(QStringLiteral("a sample value that is not finite has no JSON form"));
        if (i > 0)
            rows += ", ";
        // Padding to the column count makes the written rows reach the last column, which
        // readFileHalf demands of them.
        DeviceFile::appendRowJson(rows, row, m_onlineSensorsId.size());
    }
    rows += ']';
    QStringList entries;
    for (const auto &entry : onlineSensorsData()) {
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
    half.insert(QStringLiteral("onlineData"), RawJson{std::move(rows)});
    half.insert(QStringLiteral("sensorsData"), RawJson{QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')});
    half.insert(QStringLiteral("onlineSensorsId"), RawJson{QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
    half.insert(QStringLiteral("onlineRate"), RawJson{*rate});
    half.insert(QStringLiteral("temperatureUnitIsC"), landing ? landing->temperatureUnitIsC() : true);
    half.insert(QStringLiteral("distanceIsCm"), landing ? landing->distanceIsCm() : true);
    return half;
}

OnlineData DeviceController::onlineDataFromJson(const OJson &map) const
{
    return DeviceFile::readSampleRow(map, onlineSensorsData(), m_onlineSensorsId, false);
}

bool DeviceController::experimentIsConsistent() const
{
    // Written, every row reaches the last column (getDataToFile).
    if (!DeviceFile::rowsFitColumns(m_onlineData, m_onlineSensorsId, DeviceFile::RowEnds::Padded))
        return false;
    // Without rows no column entry is ever looked up on reading, so gaps in the catalogue do no
    // harm.
    if (m_onlineData.isEmpty())
        return true;
    // Rows reach every column: each needs the entry its values are read back with.
    const QList<SensorData> &catalogue = onlineSensorsData();
    // The same match as in templateFor, answered instead of thrown; the two have to change
    // together.
    return std::all_of(m_onlineSensorsId.begin(), m_onlineSensorsId.end(), [&](qint64 column) {
        const qint64 real = idCoefficient_getRealId(column);
        return std::any_of(catalogue.begin(), catalogue.end(),
                           [&](const SensorData &entry) { return entry.ID == column || entry.ID == real; });
    });
}

// Fills only the staging record and throws on bad input, so nothing of the open experiment has
// changed when a file is refused.
DeviceFileHalf DeviceController::readFileHalf(const OJson &half, const DeviceFile::PlainRows *plainRows)
{
    DeviceFileHalf staged;
    staged.temperatureUnitIsC = unitFlag(half, "temperatureUnitIsC");
    staged.distanceIsCm = unitFlag(half, "distanceIsCm");
    staged.onlineSensorsId = columnIds(half);
    for (const auto &entry : array(half, "sensorsData"))
        staged.sensorsData.append(SensorData::fromJson(entry));
    const OJson &rows = array(half, "onlineData");
    // The reader keeps references to both staged lists, so they must be complete before the first
    // row and stay untouched until the last.
    DeviceFile::RowReader reader(staged.sensorsData, staged.onlineSensorsId, true);
    if (plainRows) {
        staged.onlineData.reserve(qsizetype(plainRows->rows.size()));
        for (const auto &row : plainRows->rows)
            staged.onlineData.append(reader.read(row.sampleNumber, row.data));
    } else {
        staged.onlineData.reserve(qsizetype(rows.size()));
        for (const auto &row : rows)
            staged.onlineData.append(reader.read(row));
    }
    // The values took their column's id while being read, so what remains to be caught is a set of
    // rows that all end before the last column.
    if (!DeviceFile::rowsFitColumns(staged.onlineData, staged.onlineSensorsId))
        throw FormatError(QStringLiteral("the sample rows do not match the column ids"));
    staged.onlineRate = readRate(half);
    return staged;
}

// Each list is replaced before its own signal, so a directly connected slot finds that list new
// while later ones are still the old. Only changed(), sent last, finds everything in place.
void DeviceController::commitFileHalf(DeviceFileHalf staged)
{
    if (auto *landing = Registry::find<LandingController>()) {
        landing->setTemperatureUnitIsC(staged.temperatureUnitIsC);
        landing->setDistanceIsCm(staged.distanceIsCm);
    }
    m_onlineSensorsId = std::move(staged.onlineSensorsId);
    emit onlineSensorsIdChanged();
    m_keptSensorsData.reset();
    m_sensorsData = std::move(staged.sensorsData);
    emit sensorsDataChanged();
    m_onlineData = std::move(staged.onlineData);
    forgetLostSamples();
    emit onlineDataChanged();
    m_onlineRate = std::move(staged.onlineRate);
    // Has to follow the unit flags and the new lists, and precede changed(), so listeners find
    // labels in the opened file's units.
    Helpers::refreshLocalizedUnitCaches();
    emit changed();
}

void DeviceController::getDataFromFile(const OJson &half) { commitFileHalf(readFileHalf(half)); }

// An empty text means the file can be joined. Malformed fields are not reported this way but throw
// FormatError.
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
    // Order counts: {51, 84} does not match {84, 51}. Only the real columns of the open experiment
    // are compared, so one that already has joined columns can take another.
    if (ids != base)
        return sameTypeAndRate;
    auto *landing = Registry::find<LandingController>();
    const bool distanceIsCm = landing ? landing->distanceIsCm() : true;
    const bool temperatureIsC = landing ? landing->temperatureUnitIsC() : true;
    // A unit flag matters only when a column depends on it; without 84 or 85, files with different
    // distance units still conform.
    if ((base.contains(84) || base.contains(85)) && distanceIsCm != unitFlag(half, "distanceIsCm"))
        return sameUnits;
    if ((base.contains(51) || base.contains(30)) && temperatureIsC != unitFlag(half, "temperatureUnitIsC"))
        return sameUnits;
    return QString();
}

JoinedColumns DeviceController::readJoinedColumns(const OJson &deviceHalf) const
{
    JoinedColumns join;
    const QList<qint64> base = realColumns(m_onlineSensorsId);
    // Also guards the division below. commitJoinedColumns takes the empty result as nothing to do.
    if (base.isEmpty())
        return join;
    // The current columns form n blocks of the real ones; this join is block n + 1.
    const qint64 n = m_onlineSensorsId.size() / base.size();
    // With base {84, 51} the first join has n = 2 / 2 = 1 and prefix 10001; the next finds four
    // columns and uses 10002.
    const qint64 prefix = 10000 + n;
    // A joined id is the prefix's digits followed by the real id's digits.
    for (qint64 real : base) {
        // Finds the smallest power of ten above the real id: 84 gives 100, hence 10001 * 100 + 84
        // = 1000184. The comparison includes equality so that 100 gets 1000 and keeps its three
        // digits.
        qint64 scale = 10;
        while (scale <= real)
            scale *= 10;
        const qint64 joined = prefix * scale + real;
        join.joinedIds.insert(real, joined);
        join.newColumns.append(joined);
    }
    // The rows this experiment keeps, and the second one's rows as its own file
    // lays them out (under the base columns), keep the rule a save and an open
    // keep; then so do the joined rows.
    const OJson &rows = array(deviceHalf, "onlineData");
    const qsizetype kept = std::min(m_onlineData.size(), qsizetype(rows.size()));
    if (!DeviceFile::rowsFitColumns(m_onlineData.mid(0, kept), m_onlineSensorsId, DeviceFile::RowEnds::Padded))
        throw FormatError(QStringLiteral("the sample rows do not match the column ids"));
    join.rows.reserve(qsizetype(rows.size()));
    DeviceFile::RowReader reader(onlineSensorsData(), base, false);
    for (const auto &row : rows)
        join.rows.append(reader.read(row));
    if (!DeviceFile::rowsFitColumns(join.rows, base))
        throw FormatError(QStringLiteral("the joined sample rows do not match the column ids"));
    // A row of this experiment cut short has empty readings up to its last
    // column, so that the joined values stand under the joined columns.
    for (qint64 column : m_onlineSensorsId) {
        SensorData entry = templateFor(onlineSensorsData(), column);
        entry.ID = column;
        entry.name = idCoefficient_getDisplayName(column);
        entry.value.reset();
        join.blanks.append(std::move(entry));
    }
    // Renaming waits until the rows were checked against the base ids, which the joined ids would
    // no longer match.
    for (OnlineData &read : join.rows) {
        for (qsizetype k = 0; k < read.data.size(); ++k) {
            SensorData value = read.data.at(k);
            const qint64 real = value.ID.value_or(0);
            value.ID = join.joinedIds.value(real, real);
            value.name = idCoefficient_getDisplayName(*value.ID);
            read.data.set(k, value);
        }
    }
    return join;
}

void DeviceController::commitJoinedColumns(JoinedColumns join)
{
    if (join.newColumns.isEmpty())
        return;
    // The shorter experiment sets the length: 500 rows joined with 300 leave 300, and surplus rows
    // of the second are not used.
    if (join.rows.size() < m_onlineData.size())
        m_onlineData.resize(join.rows.size());
    for (qsizetype i = 0; i < m_onlineData.size(); ++i) {
        SampleReadings &data = m_onlineData[i].data;
        // With two columns, a row holding one value gets the blank of column 1, so the joined
        // values start at index 2.
        for (qsizetype k = data.size(); k < m_onlineSensorsId.size(); ++k)
            data.append(join.blanks[k]);
        data.append(join.rows[i].data);
    }
    // Must come after the loop, whose padding runs to the old column count; blanks holds no
    // entries for the new columns.
    m_onlineSensorsId.append(join.newColumns);
    emit onlineDataChanged();
    emit onlineSensorsIdChanged();
}

} // namespace brenlow
