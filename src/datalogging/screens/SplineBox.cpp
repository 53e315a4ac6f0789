#include "SplineBox.h"

#include "RecordingSubToolbar.h"
#include "SplineChart.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/SensorTables.h"
#include "settings/Translations.h"
#include "shell/widgets/Glyph.h"
#include "settings/UnitText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

namespace {

SplineBox::TableFactory &tableFactory()
{
    static SplineBox::TableFactory factory;
    return factory;
}

// The rounded, pressable graph-settings button.
class GraphSettingsButton : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QStringLiteral("#f4dec7")));
        const double radius = std::min(50.0, height() / 2.0);
        p.drawRoundedRect(rect(), radius, radius);
    }
    void mousePressEvent(QMouseEvent *) override
    {
        auto &dataLogging = DataLoggingController::to();
        dataLogging.setPredictionEditActiveToFalse();
        dataLogging.setShowLegendModal(true);
    }
};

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
    area->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(area);
    // The panel where the column chart and the table have theirs.
    row->setContentsMargins(0, 0, 0, RecordingSubToolbar::kGapAbove);
    row->setSpacing(30);
    if (tableFactory()) {
        m_table = tableFactory()(area);
        if (m_table)
            row->addWidget(m_table, 1);
    }
    m_chart = new SplineChart(area);
    row->addWidget(m_chart, 2);
    column->addWidget(area, 1);

    // The sub-toolbar shared with the column chart and the table, the
    // graph-settings button before its Set-up, Record and Stop buttons.
    m_subToolbar = new RecordingSubToolbar(this);
    m_subToolbar->setObjectName(QStringLiteral("SplineSubToolbar"));
    m_subToolbar->setBeforeCommand([] { DataLoggingController::to().setPredictionEditActiveToFalse(); });
    m_graphSettings = new GraphSettingsButton(m_subToolbar);
    m_graphSettings->setObjectName(QStringLiteral("GraphSettingsButton"));
    m_graphSettings->setToolTip(translate(QStringLiteral("Graph_settings")));
    m_graphSettings->setAccessibleName(translate(QStringLiteral("Graph_settings")));
    m_graphSettings->setCursor(Qt::PointingHandCursor);
    m_graphSettings->setFixedHeight(50);
    auto *inner = new QHBoxLayout(m_graphSettings);
    inner->setContentsMargins(10, 5, 16, 5);
    inner->setSpacing(8);
    m_graphSettingsIcon = new QLabel(m_graphSettings);
    m_graphSettingsIcon->setFixedSize(36, 36);
    m_graphSettingsText = new QLabel(m_graphSettings);
    QFont font;
    font.setPixelSize(16);
    m_graphSettingsText->setFont(font);
    inner->addWidget(m_graphSettingsIcon);
    inner->addWidget(m_graphSettingsText);
    m_subToolbar->leading()->addWidget(m_graphSettings, 0, Qt::AlignVCenter);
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
    if (!shown)
        return;
    const LoggingData active = dataLogging.getActiveLoggingData();
    const QString text = UnitText::nameWithUnit(DeviceController::idCoefficient_getDisplayName(active.id), active.unit,
                                                UnitText::Brackets::Round);
    if (m_graphSettingsText->text() != text) {
        m_graphSettingsText->setText(text);
        m_graphSettingsText->setAccessibleName(text);
        m_graphSettings->setFixedWidth(RecordingSubToolbar::sensorButtonWidth(m_graphSettingsText->font(), text));
    }
    const QString style = QStringLiteral("color: %1;").arg(active.color);
    if (m_graphSettingsText->styleSheet() != style)
        m_graphSettingsText->setStyleSheet(style);
    const QString icon = Helpers::getIconStrBySensorId(DeviceController::idCoefficient_getRealId(active.id));
    if (icon == m_iconPath)
        return;
    m_iconPath = icon;
    const qreal dpr = devicePixelRatioF();
    QPixmap circle(QSize(36, 36) * dpr);
    circle.setDevicePixelRatio(dpr);
    circle.fill(Qt::transparent);
    {
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0, 0, 36, 36));
        const QPixmap glyph = renderSvg(icon, QSizeF(27, 27), QColor(), dpr);
        p.drawPixmap(QRectF(4.5, 4.5, 27, 27), glyph, QRectF(glyph.rect()));
    }
    m_graphSettingsIcon->setPixmap(circle);
}

} // namespace brenlow
