#pragma once

#include "core/Scheduler.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace brenlow {

// The rows of the table of samples over the device store's samples: a time
// column, then one column per shown sensor ("Table": every run id once; "Line":
// the line-active series; "Bars": the column chart's series). Cells are made
// when the view asks for them, so new samples cost an insert of their rows (no
// reset) however long the experiment is; samples that come faster than frames
// are inserted together, at most once a frame (33 ms). The model holds rows
// only while its table is shown; an edit, a crop or a new experiment resets it.
class SamplesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString name;
        QString header;
        qint64 id = -1; // -1: the time column
        bool operator==(const Column &) const = default;
    };

    explicit SamplesTableModel(QObject *parent = nullptr);
    ~SamplesTableModel() override;

    // Rows are given for "Table", for "Line" split and for "Bars" split.
    static bool rowsShown();
    static QList<Column> wantedColumns(qint64 rowCount);

    const QList<Column> &columns() const { return m_columns; }
    // The row's sample number.
    qint64 sampleNumber(int row) const;
    // The text a cell shows ("" when it has none).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The submit step of an edit: value is the pending number (none: nothing).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Brings the model in line with the stores now, appended rows inserted
    // (tests and the view call it instead of waiting for the next turn).
    void sync();

signals:
    // After each change of rows: the view follows the newest row while recording.
    void rowsBuilt();

private:
    void requestSync();
    void onChanged();
    void onAppended(qsizetype first, qsizetype count);
    void resetAll();
    // Resets what no longer matches the stores; appended rows wait for their insert.
    void reconcile();
    void insertAccepted();

    QList<Column> m_columns;
    int m_rows = 0;
    // Rows the store has appended that the model takes (m_rows and those waiting for their insert).
    int m_accepted = 0;
    bool m_shown = false;
    // Change notices of the samples not yet answered by an insert or a reset.
    int m_pendingChanges = 0;
    QString m_timeHeader;
    QString m_timeUnit;
    QString m_rateCode;
    // Cells edited since the last reset show the typed number.
    QHash<quint64, double> m_edited;
    // A sync is asked for by more than the samples' change notices (which an
    // append that follows answers).
    bool m_syncForOthers = false;
    Scheduler::TimerId m_syncTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_insertTimer = Scheduler::kNoTimer;
    qint64 m_lastInsert = -1; // scheduler time of the last insert
};

} // namespace brenlow
