/*
 * Lets the user pick one of the run's sensors and give its line or column a colour. A choice in
 * the drop-down becomes an index into m_ids and goes through select() to m_selected, which
 * applyColour() reads when a colour button is clicked. The drop-down's items are built in the
 * order of m_ids, so the two must be renewed together. Changes of the device's sensors do this
 * through the refresh handler, which ends in rebuildDropdown().
 */
#include "ColorModals.h"

#include "datalogging/model/AnalysisTools.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/FocusRing.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlow {

ColorDialog::ColorDialog(Chart chart, QWidget *parent)
    : ToolDialogCard(chart == Chart::Line ? QStringLiteral("LineColorModal") : QStringLiteral("BarColorModal"), kSize,
                     parent),
      m_chart(chart)
{
    m_ids = AnalysisTools::colourableSensorIds(DeviceController::to());
    if (!m_ids.isEmpty())
        m_selected = m_ids.first();

    addCloseRow([] { DataLoggingController::to().setShowLineColorModal(); }, true);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(30, 0, 30, 20);
    content->setSpacing(30);
    m_dropdownSlot = new QVBoxLayout;
    m_dropdownSlot->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_dropdownSlot);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addStretch();
    for (const QString &colour : AnalysisTools::kSeriesColours) {
        auto *button = new FocusRingButton(QString(), -1, box());
        // The object name is the colour without its first character, so a "#102030" would give
        // "Colour102030".
        button->setObjectName(QStringLiteral("Colour") + colour.mid(1));
        button->setAccessibleName(colour);
        button->setFixedSize(50, 50);
        button->setCursor(Qt::PointingHandCursor);
        // The buttons are reached with the Tab key, and a click does not move the focus to them.
        button->setFocusPolicy(Qt::TabFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #bdbdbd;"
                                             " border-radius: 25px; }")
                                  .arg(colour));
        connect(button, &QPushButton::clicked, this, [this, colour] { applyColour(colour); });
        row->addWidget(button);
        m_colours.append(button);
    }
    row->addStretch();
    content->addLayout(row);
    content->addStretch();
    column()->addLayout(content, 1);
    rebuildDropdown();

    // The sensors of the device and of the run may change while it is shown.
    auto refresh = [this] {
        // The chosen sensor is kept while it is still in the list; otherwise the first one takes
        // its place, or -1 when the list is empty.
        m_ids = AnalysisTools::colourableSensorIds(DeviceController::to());
        if (!m_ids.contains(m_selected))
            m_selected = m_ids.isEmpty() ? -1 : m_ids.first();
        rebuildDropdown();
    };
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::sensorsDataChanged, this, refresh);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, refresh);
}

// Replaces the drop-down with one for the current m_ids and m_selected. The old one is deleted
// only when control returns to the event loop, so it is hidden at once and the two never show
// together.
void ColorDialog::rebuildDropdown()
{
    if (m_dropdown) {
        m_dropdown->hide();
        m_dropdown->deleteLater();
    }
    QVariantList items;
    for (qint64 id : m_ids)
        items.append(Sensors::getSensorDisplayName(id));
    // With no sensor selected the index is -1, and the empty value passed below leaves the hint
    // showing.
    const qsizetype at = m_ids.indexOf(m_selected);
    DropdownControlOptions options;
    options.dropdownWidth = 300;
    m_dropdown = new DropdownControl(at >= 0 ? items.at(at) : QVariant(),
                                     translate(QStringLiteral("Select_sampling_rate")), items,
                                     [this, items](const QVariant &value) {
                                         // The items are this build's own copy, while m_ids may
                                         // already be newer when an old drop-down still reports,
                                         // so the index is checked against the present list.
                                         const qsizetype index = items.indexOf(value);
                                         if (index >= 0 && index < m_ids.size())
                                             select(m_ids.at(index));
                                     },
                                     options, box());
    m_dropdown->setObjectName(QStringLiteral("ColourSensorDropdown"));
    m_dropdown->setAccessibleName(translate(QStringLiteral("Sensor")));
    m_dropdownSlot->addWidget(m_dropdown, 0, Qt::AlignHCenter);
}

// Ids that are not in the list are refused. m_selected is set before the drop-down is moved, so a
// call back into here with the same id returns at the first test.
void ColorDialog::select(qint64 id)
{
    if (!m_ids.contains(id) || id == m_selected)
        return;
    m_selected = id;
    if (m_dropdown)
        m_dropdown->setCurrentIndex(int(m_ids.indexOf(id)));
}

// The colour goes to the controller under the selected sensor's id, and the chart kind given at
// construction decides whether lines or columns receive it. A selection of -1 means there is no
// sensor to colour.
void ColorDialog::applyColour(const QString &colour)
{
    if (m_selected < 0)
        return;
    auto &d = DataLoggingController::to();
    if (m_chart == Chart::Line)
        d.setLineChartColorByName(m_selected, colour);
    else
        d.setBarChartColorByName(m_selected, colour);
}

} // namespace brenlow
