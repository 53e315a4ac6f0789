/*
 * Puts the bar chart, an optional side grid and a sub-toolbar with a display-sensor button into
 * one widget, and keeps them in step with the device and logging controllers. Controller signals
 * ask m_rebuild for a rebuild; rebuild() then sets the grid's visibility, rebuilds the chart and
 * refreshes the toolbar. A click on the sensor button opens a list of the online sensors. Choosing
 * one only changes the controller's bar-active entry, and the button takes its text and colour
 * from that entry at the next rebuild.
 */
#include "BarChartBox.h"

#include "BarChart.h"
#include "GridBox.h"
#include "RecordingSubToolbar.h"
#include "SensorChooserButton.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/SensorTables.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"
#include "settings/UnitText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Ids up to 9999 pass through unchanged; from 10000 on the controller maps them to the id that the
// icon lookup needs.
qint64 realId(qint64 id) { return id > 9999 ? DeviceController::idCoefficient_getRealId(id) : id; }

// One entry of the display-sensor popup.
class SensorEntry : public QAbstractButton {
public:
    SensorEntry(qint64 id, QWidget *parent) : QAbstractButton(parent), m_id(id)
    {
        setObjectName(QStringLiteral("BarSensorEntry%1").arg(id));
        // The text holds the whole name, which accessibility reads in full even when paintEvent()
        // draws it shortened.
        setText(BarChartBox::popupEntryName(id));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
        QFont f = font();
        f.setPixelSize(15);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(rect()), 8, 8);
            p.fillPath(bg, QColor(QStringLiteral("#eeefef")));
        }
        const QPixmap pm = renderSvg(Helpers::getIconStrBySensorId(realId(m_id)), QSizeF(30, 30), QColor(),
                                     devicePixelRatioF());
        // The icon at the start edge of the language in force, the name after it.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The source is the pixmap's full pixel rectangle, so the icon fills 30 × 30 logical units
        // at any screen scale.
        p.drawPixmap(QRectF(rtl ? width() - 34 : 4, 1, 30, 30), pm, pm.rect());
        p.setPen(Qt::black);
        p.setFont(font());
        // With a 214 wide entry the text box is 156 wide: left to right the icon covers 4 to 34
        // and the text 54 to 210, right to left the text covers 4 to 160 and the icon 180 to 210.
        // Both leave a gap of 20.
        const QRectF textBox(rtl ? 4 : 54, 0, width() - 58, height());
        // AlignAbsolute stops Qt from mirroring left and right a second time in a right-to-left
        // layout, as the side is already chosen here.
        p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                   UnitText::inLanguageDirection(
                       QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textBox.width())),
                       layoutDirection()));
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), 8);
    }

private:
    qint64 m_id;
};

} // namespace

// Sizes the popup for k entries. Each takes 42, its height of 32 plus the list's spacing of 10, so
// three give a height of 136 and a vertical offset of -160. A change to the entry height, spacing
// or margins must be carried over here by hand. Language "ro" gets larger widths.
BarChartBox::PopupSize BarChartBox::popupSize(int k, const QString &language)
{
    const bool ro = language == QLatin1String("ro");
    return {k * 42.0 + 10, QPointF(50, -40 - 40.0 * k), ro ? 130.0 : 96.0, ro ? 260.0 : 230.0};
}

QString BarChartBox::popupEntryName(qint64 id) { return DeviceController::idCoefficient_getDisplayName(id); }

BarChartBox::BarChartBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarChartBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RecordingSubToolbar::kGapAbove);
    auto *chartRow = new QWidget(this);
    // Left to right in every language.
    chartRow->setLayoutDirection(Qt::LeftToRight);
    m_row = new QHBoxLayout(chartRow);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(30);
    m_side = new GridBox(chartRow);
    m_side->setObjectName(QStringLiteral("BarSideGridBox"));
    // Stretch 1 against 2 gives the chart twice the grid's share: of 930, less the spacing of 30,
    // about 300 and 600. When rebuild() hides the grid, the chart takes the whole row.
    m_row->addWidget(m_side, 1);
    m_chart = new BarChart(chartRow);
    m_row->addWidget(m_chart, 2);
    column->addWidget(chartRow, 1);
    m_subToolbar = new RecordingSubToolbar(this);
    m_subToolbar->setObjectName(QStringLiteral("BarSubToolbar"));
    column->addWidget(m_subToolbar);

    auto request = [this] { m_rebuild.request(); };
    auto &device = DeviceController::to();
    auto &d = DataLoggingController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::onlineDataChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    connect(&device, &DeviceController::mainModeChanged, this, request);
    connect(&device, &DeviceController::connectionChanged, this, request);
    connect(&d, &DataLoggingController::changed, this, request);
    connect(&d, &DataLoggingController::loggingDataChanged, this, request);
    connect(&d, &DataLoggingController::annotationsChanged, this, request);
    // Called directly so that the first state is in place without waiting for a signal; it needs
    // the grid, chart and toolbar made above.
    rebuild();
}

BarChartBox::~BarChartBox()
{
    // The popup is a child of this widget, but it is removed here, while the members still exist,
    // rather than later by the QWidget destructor. If dismissing already destroyed it, the guarded
    // pointer is null and the delete does nothing.
    if (m_popup)
        m_popup->dismiss();
    delete m_popup.data();
}

bool BarChartBox::event(QEvent *event)
{
    // A rebuild left pending is made up for when the widget is shown, before the base class
    // handles the event.
    if (event->type() == QEvent::ShowToParent && m_stale)
        rebuild();
    return QWidget::event(event);
}

void BarChartBox::rebuild()
{
    m_stale = false;
    const bool split = DataLoggingController::to().splitBarActive();
    m_side->setVisible(split);
    m_chart->build();
    _showSubToolbar();
}

void BarChartBox::_showSubToolbar()
{
    // Rebuilt on every live sample: the sensor button is made once and only
    // told what it shows, so that it never leaves the screen while a run
    // records, and its open list keeps pointing at it.
    const auto &device = DeviceController::to();
    if (device.onlineSensorsId().isEmpty()) {
        if (m_sensorButton) {
            // The open list is anchored to the button, so it goes before the button is deleted.
            if (m_popup)
                m_popup->dismiss();
            // Taking an item out of a layout does not delete its widget, so both are deleted. The
            // loop also removes the spacing added with the button, which would otherwise pile up
            // each time sensors vanish and return.
            while (QLayoutItem *item = m_subToolbar->leading()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            m_sensorButton = nullptr;
        }
    } else {
        if (!m_sensorButton) {
            auto *button = new SensorChooserButton(m_subToolbar);
            button->setObjectName(QStringLiteral("BarDisplaySensor"));
            button->setToolTip(QStringLiteral("Graph Setting"));
            connect(button, &QAbstractButton::clicked, this, [this, button] { getCustomBarDisplaySensorPopup(button); });
            m_subToolbar->leading()->addWidget(button, 1, Qt::AlignVCenter);
            m_subToolbar->leading()->addSpacing(10);
            m_sensorButton = button;
        }
        const LoggingData entry = DataLoggingController::to().getBarActiveLoggingData();
        const QString text = UnitText::nameWithUnit(DeviceController::idCoefficient_getDisplayName(entry.id), entry.unit,
                                                    UnitText::Brackets::Round);
        // Set only on a real change, so that live samples do not keep announcing the same name to
        // assistive tools.
        if (m_sensorButton->accessibleName() != text)
            m_sensorButton->setAccessibleName(text);
        m_sensorButton->setSensor(entry.id, text, QColor(entry.barColor));
    }
    m_subToolbar->rebuild();
}

// Null while no sensor is online.
QAbstractButton *BarChartBox::displaySensorButton() const { return m_sensorButton; }

void BarChartBox::getCustomBarDisplaySensorPopup(QWidget *anchor)
{
    // At most one popup exists: an earlier one is removed and the list is made afresh from the
    // sensors online now.
    if (m_popup)
        m_popup->dismiss();
    delete m_popup.data();
    const auto ids = DeviceController::to().onlineSensorsId();
    const PopupSize size = popupSize(int(ids.size()), LandingController::to().language());
    // Beside the button, pointing at it, in the card's white: the button and
    // the toolbar's other buttons stay in sight.
    PointedPopupOptions options;
    options.besideAnchor = true;
    m_popup = new CustomPointedPopup2(Qt::white, size.offset, 2, size.height, size.additionalWidth, 15, options, this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("BarSensorPopup"));
    // The toolbar stays left to right; its list reads in the language's direction.
    content->setLayoutDirection(Helpers::getTextDirection());
    content->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above, which keeps the style off the entries; the
    // two names must change together.
    content->setStyleSheet(QStringLiteral("#BarSensorPopup { background: white; border-radius: 10px; }"));
    content->setFixedWidth(int(size.columnWidth));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(8, 5, 8, 5);
    list->setSpacing(10);
    // Each entry keeps a guarded pointer to its own popup, not to m_popup, which may later hold
    // another one. Changing the bar-active sensor can set off other work, so the pointer is tested
    // again before dismissing.
    QPointer<CustomPointedPopup2> popup(m_popup);
    for (qint64 id : ids) {
        auto *entry = new SensorEntry(id, content);
        connect(entry, &QAbstractButton::clicked, this, [id, popup] {
            DataLoggingController::to().setBarActiveLoggingDataById(id);
            if (popup)
                popup->dismiss();
        });
        list->addWidget(entry);
    }
    m_popupContent = content;
    m_popup->show(content, anchor);
}

} // namespace brenlow
