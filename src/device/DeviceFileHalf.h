#pragma once

// The "deviceController" half of an experiment file, read but not yet applied,
// and the columns of a second experiment about to be joined.

#include "protocol/OnlineData.h"
#include "protocol/Rate.h"
#include "protocol/SensorData.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

// A whole half, checked: committing it cannot fail.
struct DeviceFileHalf {
    bool temperatureUnitIsC = true;
    bool distanceIsCm = true;
    QList<qint64> onlineSensorsId;
    QList<SensorData> sensorsData;
    QList<OnlineData> onlineData;
    Rate onlineRate;
};

// The device side of joining a second experiment: its columns' new ids and its
// rows, cut to what the open experiment keeps.
struct JoinedColumns {
    // Base id (a real sensor id of the open experiment) -> its joined column id.
    QHash<qint64, qint64> joinedIds;
    // In base-id order.
    QList<qint64> newColumns;
    QList<OnlineData> rows;
    // An empty reading of each current column, for the rows cut short.
    QList<SensorData> blanks;
};

namespace DeviceFile {

// The sample rows of a file read straight from its text, before the catalogue
// that reads their values (later in the file) is known: each row's number and
// its values' text, a view into the file's text (which must outlive it), so a
// long recording costs no JSON value per row.
struct PlainRows {
    struct Row {
        qint64 sampleNumber = 0;
        std::string_view data;
    };
    std::vector<Row> rows;
};

// Reads the sample rows of one experiment: the catalogue entry of each column is
// looked up once. Both lists must outlive the reader.
class RowReader {
public:
    RowReader(const QList<SensorData> &catalogue, const QList<qint64> &columns, bool fileRow);
    // Throws FormatError.
    OnlineData read(const nlohmann::ordered_json &map);
    // A row of its number and its values' text.
    OnlineData read(qint64 sampleNumber, std::string_view values);

private:
    // The entries of columns 0..k (k's looked up at its first value), shared by every row read.
    const std::shared_ptr<const QList<SensorData>> &columnTemplates(qsizetype k);
    const QList<SensorData> &m_catalogue;
    const QList<qint64> &m_columns;
    bool m_fileRow;
    std::shared_ptr<const QList<SensorData>> m_templates;
    std::vector<std::optional<double>> m_values; // reused from row to row
};

// How the rows end where rowsFitColumns looks at them: as they stand (a file's,
// a joined file's), or as a file is written from them, each filled with empty
// readings up to the last column (the experiment on screen).
enum class RowEnds { AsTheyStand, Padded };

// The one rule for sample rows and their column ids, kept by a save, an open and
// a join alike: value k of a row is a reading of column k, no row runs past the
// last column, and, when there are rows, some row reaches it. A row may end
// early (a sample cut short), but in a file columns that no row reaches name
// sensors the samples never had: read against them, every value would stand
// under another sensor. A save writes every row out to the last column, so a
// run whose last sensor never had a reading is written and read back whole.
bool rowsFitColumns(const QList<OnlineData> &rows, const QList<qint64> &columns,
                    RowEnds ends = RowEnds::AsTheyStand);

// The compact JSON of a sample row, as OnlineData::toJson encodes it, with
// empty readings (nulls) after its own up to `columns` values.
void appendRowJson(QByteArray &out, const OnlineData &row, qsizetype columns = 0);

// A sample row: "sampleNumber" a decimal text, "data" a text holding a list of
// numbers or nulls, at most one per column. Each value is a copy of the first
// catalogue entry of its column's sensor; `fileRow` marks rows of an opened
// experiment, whose values carry their column id. Throws FormatError.
OnlineData readSampleRow(const nlohmann::ordered_json &map, const QList<SensorData> &catalogue,
                         const QList<qint64> &columns, bool fileRow);

} // namespace DeviceFile

} // namespace brenlow
