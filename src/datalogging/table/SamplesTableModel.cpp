/*
 * Presents the run's samples as table rows without copying them: cells are read from the store on
 * demand, and the model keeps just the row counts, columns and unit it has announced to its views.
 * Appended samples are accepted first (m_accepted) and inserted later in batches (m_rows follows),
 * while other changes lead to a deferred reconcile, which resets the model if what it shows no
 * longer fits. m_pendingChanges and m_syncForOthers tell these two paths apart. Edits pass through
 * setData to DataSource, with the typed value held in m_edited until the next reset.
 */
#include "SamplesTableModel.h"

#include "DataSource.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"

#include <algorithm>

namespace brenlow {

namespace {

// The shortest time between two batches of inserted rows, in milliseconds.
constexpr qint64 kInsertFrameMs = 33;

// The row fills the upper 32 bits and the column the lower ones: row 1, column 2 gives 4294967298.
// Casting through quint32 keeps a sign from spreading into the other half.
quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

// Counts the joined ids that come before this one in the run: with 30, 10500, 10600 the last gets
// 1. Ids below 10000 and ids not in the run give -1.
int joinedIndexOf(qint64 id)
{
    if (id < 10000)
        return -1;
    int k = 0;
    for (qint64 runId : DeviceController::to().onlineSensorsId()) {
        if (runId == id)
            return k;
        if (runId >= 10000)
            ++k;
    }
    return -1;
}

} // namespace

SamplesTableModel::SamplesTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    // Marks that something besides sample data asked for the sync, so that onAppended does not
    // cancel it.
    auto request = [this] {
        m_syncForOthers = true;
        requestSync();
    };
    connect(&device, &DeviceController::onlineDataChanged, this, &SamplesTableModel::onChanged);
    connect(&device, &DeviceController::onlineDataAppended, this, &SamplesTableModel::onAppended);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::mainModeChanged, this, request);
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    connect(&dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    // The first state is set directly, without reset signals, as no view can be attached during
    // construction.
    m_shown = rowsShown();
    m_rows = m_accepted = m_shown ? int(device.onlineData().size()) : 0;
    m_columns = wantedColumns(m_rows);
    m_timeUnit = dataLogging.samplesMode(m_rows - 1);
    m_rateCode = device.onlineRate().code;
}

SamplesTableModel::~SamplesTableModel()
{
    // The timer callbacks capture this, so they must be cancelled. find is used because the
    // scheduler may already be gone at shutdown.
    if (auto *scheduler = Registry::find<Scheduler>()) {
        scheduler->cancel(m_syncTimer);
        scheduler->cancel(m_insertTimer);
    }
}

bool SamplesTableModel::rowsShown()
{
    const auto &d = DataLoggingController::to();
    const QString &kind = d.activeFunction();
    return kind == QLatin1String("Table") || (kind == QLatin1String("Line") && d.splitLineActive())
           || (kind == QLatin1String("Bars") && d.splitBarActive());
}

QList<SamplesTableModel::Column> SamplesTableModel::wantedColumns(qint64 rowCount)
{
    QList<Column> out;
    const QString time = DataSource::getColumnTimeName(rowCount - 1);
    // The id -1 marks the time column, which cellText and the editing rules rely on standing
    // first.
    out.append({time, time, -1});
    const auto &d = DataLoggingController::to();
    QList<qint64> ids;
    if (d.activeFunction() == QLatin1String("Line")) {
        ids.append(d.getActiveLoggingData().id);
    } else if (d.activeFunction() == QLatin1String("Bars")) {
        ids.append(d.getBarActiveLoggingData().id);
    } else {
        // A sensor listed twice in the run gets one column, at its first place.
        for (qint64 id : DeviceController::to().onlineSensorsId())
            if (!ids.contains(id))
                ids.append(id);
    }
    for (qint64 id : ids)
        out.append({QString::number(id), DataSource::sensorHeader(id), id});
    return out;
}

qint64 SamplesTableModel::sampleNumber(int row) const
{
    const auto &rows = DeviceController::to().onlineData();
    return row >= 0 && row < rows.size() ? rows[row].sampleNumber : -1;
}

QString SamplesTableModel::cellText(int row, int column) const
{
    const auto &rows = DeviceController::to().onlineData();
    // The store can change before the deferred sync runs, so the row is checked against both the
    // announced count and the samples really held.
    if (row < 0 || row >= m_rows || row >= rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const Column &c = m_columns[column];
    // The unit follows the rows announced, not the store's size, so all time cells agree until the
    // insert updates them.
    if (c.id < 0)
        return DataSource::getColumnTimeValue(m_rows - 1, double(rows[row].sampleNumber));
    // An edited cell shows the number as entered, not rounded to the sensor's precision.
    if (auto it = m_edited.constFind(cellKey(row, column)); it != m_edited.constEnd())
        return DataSource::shortestText(*it);
    return DataSource::sensorCellText(rows[row], c.id, joinedIndexOf(c.id)).value_or(QString());
}

int SamplesTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int SamplesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SamplesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant SamplesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns[section].header;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags SamplesTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The time column is never editable, and sensor cells only while the run is at rest; setData
    // applies the same test through flags().
    if (index.column() > 0 && DeviceController::to().screenRunAtRest())
        f |= Qt::ItemIsEditable;
    return f;
}

bool SamplesTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !value.isValid() || value.isNull())
        return false;
    bool ok = false;
    const double pending = value.toDouble(&ok);
    if (!ok)
        return false;
    const QString current = cellText(index.row(), index.column());
    if (!DataSource::acceptsEdit(current, pending))
        return false;
    const int row = index.row();
    const int column = index.column();
    const qint64 sample = sampleNumber(row);
    const QString name = m_columns[column].name;
    // Stored before the signal, because views read the cell again as soon as dataChanged arrives.
    m_edited.insert(cellKey(row, column), pending);
    emit dataChanged(index, index);
    // The store tells us of the changed samples, which rebuilds the rows.
    DataSource::applyEdit(sample, name, pending);
    return true;
}

void SamplesTableModel::onChanged()
{
    // Counted rather than flagged, so that onAppended can tell its own notice from earlier
    // unhandled changes.
    ++m_pendingChanges;
    requestSync();
}

void SamplesTableModel::onAppended(qsizetype first, qsizetype count)
{
    // The append's own change notice came just before: no reset for it.
    const auto size = DeviceController::to().onlineData().size();
    // Rows are taken as an append only if they continue exactly where the accepted ones end and no
    // other change is waiting. With 100 accepted, first 100, count 5 and size 105 fit; anything
    // else is left to the pending reconcile.
    if (!m_shown || m_pendingChanges != 1 || first != m_accepted || first + count != size)
        return;
    m_pendingChanges = 0;
    m_accepted = int(size);
    // The append answered the change notice: nothing else asked for a sync.
    auto &scheduler = Registry::get<Scheduler>();
    if (!m_syncForOthers) {
        scheduler.cancel(m_syncTimer);
        m_syncTimer = Scheduler::kNoTimer;
    }
    // Each insert lays out and repaints the whole view: samples that come
    // faster than frames are inserted together, at most once a frame.
    if (scheduler.isActive(m_insertTimer))
        return;
    // Before the first insert the wait is 0. Afterwards it is what remains of the frame: 23 ms if
    // the last insert was 10 ms ago, 0 if it was 50 ms ago.
    const qint64 since = m_lastInsert < 0 ? kInsertFrameMs : scheduler.now() - m_lastInsert;
    m_insertTimer = scheduler.after(int(std::clamp<qint64>(kInsertFrameMs - since, 0, kInsertFrameMs)), [this] {
        m_insertTimer = Scheduler::kNoTimer;
        insertAccepted();
    });
}

void SamplesTableModel::insertAccepted()
{
    if (m_accepted <= m_rows)
        return;
    m_lastInsert = Registry::get<Scheduler>().now();
    // The range is inclusive, so going from 100 to 105 rows announces 100 to 104. m_rows may
    // change only between the begin and end calls.
    beginInsertRows(QModelIndex(), m_rows, m_accepted - 1);
    m_rows = m_accepted;
    endInsertRows();
    // The time unit and header follow the count of rows.
    const auto &d = DataLoggingController::to();
    const QString unit = d.samplesMode(m_rows - 1);
    const QString header = DataSource::getColumnTimeName(m_rows - 1);
    // A new unit changes the texts of rows already shown, so the whole time column is announced
    // again.
    if (unit != m_timeUnit && m_rows > 1) {
        m_timeUnit = unit;
        emit dataChanged(index(0, 0), index(m_rows - 1, 0));
    }
    m_timeUnit = unit;
    if (!m_columns.isEmpty() && header != m_columns[0].header) {
        m_columns[0].name = m_columns[0].header = header;
        emit headerDataChanged(Qt::Horizontal, 0, 0);
    }
    emit rowsBuilt();
}

// Requests made before the timer fires share one reconcile, so a burst of signals costs at most
// one reset.
void SamplesTableModel::requestSync()
{
    auto &scheduler = Registry::get<Scheduler>();
    if (scheduler.isActive(m_syncTimer))
        return;
    m_syncTimer = scheduler.after(0, [this] {
        // Cleared first, so that a request raised during reconcile can start a new timer.
        m_syncTimer = Scheduler::kNoTimer;
        reconcile();
    });
}

// Brings the model up to date at once. After a reset the insert finds nothing to do; otherwise it
// adds the accepted rows without waiting for the frame.
void SamplesTableModel::sync()
{
    reconcile();
    insertAccepted();
}

void SamplesTableModel::reconcile()
{
    m_syncForOthers = false;
    const auto &device = DeviceController::to();
    const auto &d = DataLoggingController::to();
    const bool shown = rowsShown();
    const int rows = shown ? int(device.onlineData().size()) : 0;
    const QList<Column> columns = wantedColumns(rows);
    const QString unit = d.samplesMode(rows - 1);
    // While the table stays hidden it has no rows, so sample changes need no reset and are
    // forgotten.
    if (!shown && !m_shown)
        m_pendingChanges = 0;
    // Appended rows waiting for their insert are no reason to reset: compare
    // with the table as that insert leaves it.
    QString unitShown = m_timeUnit;
    QList<Column> columnsShown = m_columns;
    if (m_accepted > m_rows) {
        unitShown = d.samplesMode(m_accepted - 1);
        if (!columnsShown.isEmpty())
            columnsShown[0].name = columnsShown[0].header = DataSource::getColumnTimeName(m_accepted - 1);
    }
    if (shown != m_shown || m_pendingChanges > 0 || rows != m_accepted || columns != columnsShown
        || unit != unitShown || device.onlineRate().code != m_rateCode) {
        // The reset takes in all samples, so an insert still waiting is dropped.
        Registry::get<Scheduler>().cancel(m_insertTimer);
        m_insertTimer = Scheduler::kNoTimer;
        beginResetModel();
        m_shown = shown;
        m_rows = m_accepted = rows;
        m_columns = columns;
        m_timeUnit = unit;
        m_rateCode = device.onlineRate().code;
        m_pendingChanges = 0;
        // Edits are keyed by row and column, which may stand for other cells after the reset; from
        // here on the store's values are shown.
        m_edited.clear();
        endResetModel();
        emit rowsBuilt();
    }
}

} // namespace brenlow
