#pragma once

#include "SensorChooserButton.h"

#include "shell/widgets/CoalescedCall.h"

#include <QWidget>

#include <functional>

namespace brenlow {

class RecordingSubToolbar;
class SplineChart;

// The "Line" view: the live summary strip (empty: live text is off), the chart
// area (beside the table of samples while the split is on) and the sub-toolbar
// with the graph-settings button and the Set-up, Record and Stop buttons.
class SplineBox : public QWidget {
    Q_OBJECT
public:
    explicit SplineBox(QWidget *parent = nullptr);

    // The table shown beside the chart while the line split is on.
    using TableFactory = std::function<QWidget *(QWidget *parent)>;
    static void setTableFactory(TableFactory factory);

    SplineChart *chart() const { return m_chart; }
    RecordingSubToolbar *subToolbar() const { return m_subToolbar; }
    QWidget *graphSettingsButton() const { return m_graphSettings; }

private:
    void refresh();

    CoalescedCall m_refresh{this, [this] { refresh(); }};
    SplineChart *m_chart = nullptr;
    QWidget *m_chartFrame = nullptr;
    QWidget *m_table = nullptr;
    SensorChooserButton *m_graphSettings = nullptr;
    QWidget *m_graphSettingsGap = nullptr;
    RecordingSubToolbar *m_subToolbar = nullptr;
};

} // namespace brenlow
