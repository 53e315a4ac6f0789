#pragma once

#include "core/Scheduler.h"
#include "shell/widgets/CoalescedCall.h"

#include <QWidget>

class QTableView;

namespace brenlow {

class RecordingSubToolbar;
class SamplesTableModel;

// The table of samples: the page's "Table" view, and the side panel of the line
// chart and the column chart when they are split. A time column and one column
// per shown sensor; while the device is idle a double click edits a value.
// While recording, the table follows its newest row.
class GridBox : public QWidget {
    Q_OBJECT
public:
    explicit GridBox(QWidget *parent = nullptr);
    ~GridBox() override;

    QTableView *table() const { return m_table; }
    SamplesTableModel *model() const { return m_model; }
    RecordingSubToolbar *subToolbar() const { return m_subToolbar; }
    // The sub-toolbar stands under the table unless the table is a side panel.
    static bool hasSubToolbar();

signals:
    // The zero-delay task after a build scrolled to the last row.
    void followedLastRow();

private:
    void rebuild();
    void afterBuild();

    SamplesTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    RecordingSubToolbar *m_subToolbar = nullptr;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
    Scheduler::TimerId m_scrollTask = Scheduler::kNoTimer;
};

} // namespace brenlow
