/*
 * Builds the line view as a column: a strip of no height, a row with the chart and an optional
 * table beside it, and the sub-toolbar with a graph-settings button in front. Signals from the
 * data-logging and device controllers request refresh(), which reads the state anew and sets what
 * is shown. The table comes from a factory shared by all boxes and read only during construction,
 * so it has to be set before a box is made.
 */
#include "SplineBox.h"

#include "RecordingSubToolbar.h"
#include "SplineChart.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// A local static is created on first use, so a factory can be set even during static
// initialisation; until then it is empty.
SplineBox::TableFactory &tableFactory()
{
    static SplineBox::TableFactory factory;
    return factory;
}

} // namespace

void SplineBox::setTableFactory(TableFactory factory) { tableFactory() = std::move(factory); }

SplineBox::SplineBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplineBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Live text is off: the summary strip stays empty.
    auto *summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("LiveTextDataLoggingSummary"));
    summary->setFixedHeight(0);
    column->addWidget(summary);

    auto *area = new QWidget(this);
    // Keeps the table left of the chart in right-to-left languages too.
    area->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(area);
    // The panel where the column chart and the table have theirs.
    row->setContentsMargins(0, 0, 0, RecordingSubToolbar::kGapAbove);
    row->setSpacing(30);
    if (tableFactory()) {
        m_table = tableFactory()(area);
        // The factory may return null; the chart then has the row to itself.
        if (m_table)
            row->addWidget(m_table, 1);
    }
    m_chart = new SplineChart(area);
    // Stretch 2 against the table's 1: a row 930 wide, less the 30 between, gives about 300 and
    // 600. A hidden table takes no room, so the chart then fills the row.
    row->addWidget(m_chart, 2);
    column->addWidget(area, 1);

    // The sub-toolbar shared with the column chart and the table, the
    // graph-settings button before its Set-up, Record and Stop buttons.
    m_subToolbar = new RecordingSubToolbar(this);
    m_subToolbar->setObjectName(QStringLiteral("SplineSubToolbar"));
    m_subToolbar->setBeforeCommand([] { DataLoggingController::to().setPredictionEditActiveToFalse(); });
    m_graphSettings = new SensorChooserButton(m_subToolbar);
    m_graphSettings->setObjectName(QStringLiteral("GraphSettingsButton"));
    m_graphSettings->setToolTip(translate(QStringLiteral("Graph_settings")));
    m_graphSettings->setAccessibleName(translate(QStringLiteral("Graph_settings")));
    connect(m_graphSettings, &QAbstractButton::clicked, this, [] {
        auto &dataLogging = DataLoggingController::to();
        // Prediction editing ends before the dialog opens, as it does for the chart's title and
        // value-axis taps.
        dataLogging.setPredictionEditActiveToFalse();
        dataLogging.setShowLegendModal(true);
    });
    m_subToolbar->leading()->addWidget(m_graphSettings, 1, Qt::AlignVCenter);
    // A widget rather than layout spacing, so that refresh() can hide the gap along with the
    // button.
    m_graphSettingsGap = new QWidget(m_subToolbar);
    m_graphSettingsGap->setFixedWidth(10);
    m_subToolbar->leading()->addWidget(m_graphSettingsGap);
    column->addWidget(m_subToolbar);

    auto &dataLogging = DataLoggingController::to();
    auto &device = DeviceController::to();
    auto request = [this] { m_refresh.request(); };
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    connect(&dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    // Sets the first state directly, since no signal need arrive after construction.
    refresh();
}

void SplineBox::refresh()
{
    auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    if (m_table)
        m_table->setVisible(dataLogging.splitLineActive());
    const bool shown = !device.onlineSensorsId().isEmpty();
    m_graphSettings->setVisible(shown);
    m_graphSettingsGap->setVisible(shown);
    // The hidden button keeps its last sensor; a change of the online sensors requests another
    // refresh, which sets it again before it matters.
    if (!shown)
        return;
    const LoggingData active = dataLogging.getActiveLoggingData();
    const QString text = UnitText::nameWithUnit(DeviceController::idCoefficient_getDisplayName(active.id), active.unit,
                                                UnitText::Brackets::Round);
    m_graphSettings->setSensor(active.id, text, QColor(active.color));
}

} // namespace brenlow
