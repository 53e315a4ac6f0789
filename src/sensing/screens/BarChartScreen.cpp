/*
 * Draws the bar chart page of the live-sensing mode and turns its input into calls on
 * SensingController. State flows down: a refresh takes the bar settings and the sensor's data and
 * hands them to the box, which passes the values to the chart and updates its button row. Input
 * flows back: play, stop, the sensor list and the range dialog call the controller, whose signals
 * request the next refresh. The widgets therefore hold copies for drawing, and a change made to
 * those copies alone would be overwritten.
 */
#include "BarChartScreen.h"

#include "SensingScreenParts.h"
#include "SliderWidget.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"
#include "settings/UnitText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

namespace {

QString language()
{
    // find, so that the page also works without a landing controller; the language is then an
    // empty string.
    auto *landing = Registry::find<LandingController>();
    return landing ? landing->language() : QString();
}

QFont pixelFont(const QWidget *w, int px, QFont::Weight weight = QFont::Normal)
{
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// The transparent strip over the value axis that opens the range dialog.
class AxisTapArea : public QWidget {
public:
    AxisTapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("BarChartAxisTapArea"));
        setAccessibleName(translate(QStringLiteral("Auto_scale")));
        setCursor(Qt::PointingHandCursor);
        // A Tab stop that Space and Return press, ringed along its edge.
        setFocusPolicy(Qt::TabFocus);
        new FocusRingLayer(this, 8);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must fall inside the strip, so a press can be called off by dragging away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Auto-repeat is left out so that a held key acts once. Other keys go on to the base
        // class.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()
            && m_onTap) {
            event->accept();
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// A button with the sensor's icon in a white circle and a text in the bar colour.
class ChooserButton : public QAbstractButton {
public:
    explicit ChooserButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("BarChartSensorChooser"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(53);
    }
    void set(qint64 id, const QString &text, const QColor &color)
    {
        m_id = id;
        m_color = color;
        setText(text);
        setAccessibleName(text);
        const double w = QFontMetricsF(pixelFont(this, 17, QFont::DemiBold)).horizontalAdvance(text);
        // Left inset 6, icon circle 42, gap 12, the text and 20 at the right: a text 100 wide
        // gives a button of 180. The font and the first three numbers must match paintEvent, or
        // the text is cut or off balance.
        setFixedWidth(int(6 + 42 + 12 + w + 20));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn one pixel inside the edge, so the outline is not cut off by the widget's border.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor(QStringLiteral("#D6D6D6")), 1));
        p.setBrush(isDown() ? QColor(QStringLiteral("#EEEEEE")) : QColor(Qt::white));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRectF circle(6, (height() - 42) / 2.0, 42, 42);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QStringLiteral("#F3F3F3")));
        p.drawEllipse(circle);
        const QPixmap icon = renderSvg(Helpers::getIconStrBySensorId(m_id), QSizeF(28, 28), QColor(), devicePixelRatioF());
        // The target is 28 by 28 in logical units while the source rectangle is in the pixmap's
        // own pixels, so the whole icon is used on high-density screens too.
        p.drawPixmap(QRectF(circle.center() - QPointF(14, 14), QSizeF(28, 28)), icon, icon.rect());
        p.setFont(pixelFont(this, 17, QFont::DemiBold));
        p.setPen(m_color);
        p.drawText(QRectF(circle.right() + 12, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), height() / 2.0);
    }

private:
    qint64 m_id = 0;
    QColor m_color;
};

} // namespace

// ---- SensingBarChart ----

SensingBarChart::SensingBarChart(qint64 sensorId, const QString &unit, const QList<double> &values, double min,
                                 double max, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SensingBarChart"));
    setLayoutDirection(AppDirection::physicalLtr());
    // Created before setData, which ends in resizeEvent and sets the strip's geometry there.
    m_tapArea = new AxisTapArea([this] { showRangeDialog(); }, this);
    setData(sensorId, unit, values, min, max);
}

void SensingBarChart::setData(qint64 sensorId, const QString &unit, const QList<double> &values, double min,
                              double max)
{
    m_sensorId = sensorId;
    m_unit = unit;
    m_min = min;
    m_max = max;
    double divisor = 1;
    // A lux range spanning 10000 or more is shown in klx: a maximum of 50000 becomes 50, and a
    // reading of 12000 is drawn as 12.
    if (unit == QLatin1String("lx") && max - min >= 10000) {
        m_unit = QStringLiteral("klx");
        m_max = max / 1000;
        divisor = 1000;
    }
    m_points.clear();
    // The chart has a fixed number of places. Those beyond the readings get 0, which gives a
    // column without height, so five readings fill places 0 to 4 and the rest stay blank.
    for (int i = 0; i < kPlaces; ++i)
        m_points.append({double(i), i < values.size() ? values[i] / divisor : 0.0});
    // The strip's width depends on the digits of the range, so it is set again although the widget
    // kept its size. The handler does not use its event, so null will do.
    resizeEvent(nullptr);
    update();
}

QString SensingBarChart::axisTitle() const
{
    return UnitText::nameWithUnit(Sensors::getSensorDisplayName(m_sensorId), m_unit, UnitText::Brackets::Square);
}

QList<double> SensingBarChart::valueLabels() const
{
    QList<double> out;
    const double step = Helpers::getInterval(m_sensorId, m_min, m_max);
    // Written as negations so that a NaN is caught as well as an empty range or a step of zero;
    // one label at the minimum is left.
    if (!(m_max > m_min) || !(step > 0))
        return {m_min};
    // The bound keeps a step that is tiny against the range from producing endless labels.
    for (int i = 0; i <= 1000; ++i) {
        // Computed from the index instead of by repeated adding, so rounding errors do not pile
        // up. The small tolerance below keeps the label at the maximum when rounding lifts it
        // slightly above: 0 to 50 in steps of 10 gives six labels, 50 included.
        const double v = m_min + i * step;
        if (v > m_max + step * 1e-9)
            break;
        out.append(v);
    }
    return out;
}

QPainterPath SensingBarChart::columnPath(const QRectF &column, bool negative, double radius)
{
    QPainterPath path;
    if (column.width() <= 0 || column.height() <= 0)
        return path;
    // Half the width leaves room for two corners, and the height keeps the curve from running past
    // the base: radius 8 on a column 40 wide and 3 high becomes 3.
    const double r = std::min({radius, column.width() / 2, column.height()});
    const QRectF c = column;
    // The corners are rounded at the end away from zero: the top of a positive column, the bottom
    // of a negative one. The end on the zero line stays square.
    if (!negative) {
        path.moveTo(c.left(), c.bottom());
        path.lineTo(c.left(), c.top() + r);
        // Qt counts arc angles counter-clockwise from three o'clock, so starting at 180 with a
        // sweep of -90 goes from the left side up to the top edge.
        path.arcTo(QRectF(c.left(), c.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(c.right() - r, c.top());
        path.arcTo(QRectF(c.right() - 2 * r, c.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(c.right(), c.bottom());
    } else {
        path.moveTo(c.left(), c.top());
        path.lineTo(c.right(), c.top());
        path.lineTo(c.right(), c.bottom() - r);
        path.arcTo(QRectF(c.right() - 2 * r, c.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(c.left() + r, c.bottom());
        path.arcTo(QRectF(c.left(), c.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(c.left(), c.top());
    }
    path.closeSubpath();
    return path;
}

double SensingBarChart::tapAreaWidth(double min, double max)
{
    // The longer of the two limits, written with one decimal, sets the width: 0 to 450 gives
    // "450.0", five characters, so (5 - 3) * 4 + 32 = 40. A minus sign counts as a character.
    const auto length = std::max(QString::number(max, 'f', 1).size(), QString::number(min, 'f', 1).size());
    return double(length - 3) * 4 + 32;
}

QRectF SensingBarChart::plotRect() const
{
    // The plot starts after 40 for the turned axis title and the strip for the value labels: 80
    // for a range of 0 to 450. The 64 below hold the sample numbers and their title. Sizes stop at
    // zero in a very small widget.
    const double left = 40 + tapAreaWidth(m_min, m_max);
    return QRectF(left, 24, std::max(0.0, width() - left - 24), std::max(0.0, height() - 24.0 - 64));
}

QRectF SensingBarChart::columnRect(const BarChartData &point) const
{
    const QRectF plot = plotRect();
    // Places 0 to 12 centred in 13 equal slots.
    const double slot = plot.width() / kPlaces;
    // The half slot centres the column: a plot 650 wide has slots of 50, and place 0 sits 25 from
    // its left edge.
    const double cx = plot.left() + (point.x + 0.5) * slot;
    auto yOf = [&](double v) {
        // An empty range would divide by zero; with both ends at the bottom the column has no
        // height and columnPath returns an empty path.
        if (!(m_max > m_min))
            return plot.bottom();
        // Values outside the range stop at its edge. With a range of 0 to 50 and a plot 200 high,
        // 25 lies 100 above the bottom, and 80 is drawn at the full 200.
        return plot.bottom() - (std::clamp(v, m_min, m_max) - m_min) / (m_max - m_min) * plot.height();
    };
    // Zero is clamped like a value: with a range of 20 to 100 the columns grow from the bottom
    // edge.
    const double zero = yOf(0);
    const double top = yOf(point.value);
    const double w = slot * kColumnWidth;
    // Ordering the two heights gives a valid rectangle for negative values too, whose end lies
    // below the zero line.
    return QRectF(QPointF(cx - w / 2, std::min(zero, top)), QPointF(cx + w / 2, std::max(zero, top)));
}

void SensingBarChart::resizeEvent(QResizeEvent *)
{
    const double h = sensingScreenSize(this).height() - 300;
    m_tapArea->setGeometry(QRectF(0, 0, 40 + tapAreaWidth(m_min, m_max), std::min<double>(h, height())).toRect());
}

void SensingBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    if (plot.isEmpty())
        return;
    // Not clamped, unlike the one in columnRect: the labels already lie within the range, and the
    // zero line clamps its value before the call.
    auto yOf = [&](double v) {
        if (!(m_max > m_min))
            return plot.bottom();
        return plot.bottom() - (v - m_min) / (m_max - m_min) * plot.height();
    };
    // Grid and value labels.
    p.setFont(pixelFont(this, 13));
    for (double v : valueLabels()) {
        const double y = yOf(v);
        p.setPen(QPen(kGrid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(QColor(QStringLiteral("#333333")));
        p.drawText(QRectF(plot.left() - 70, y - 9, 64, 18), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', 0));
    }
    // Columns, without border.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Helpers::getBarSensingColorById(m_sensorId)));
    p.save();
    // One pixel more above and below keeps the smoothed column edges from being cut at the plot's
    // border.
    p.setClipRect(plot.adjusted(0, -1, 0, 1));
    for (const BarChartData &point : m_points)
        p.drawPath(columnPath(columnRect(point), point.value < 0));
    p.restore();
    // Axis lines: the value axis at the start, the sample axis at value 0.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    // Clamped the same way as the base of the columns, so the sample axis meets them even when
    // zero is outside the range.
    const double zero = yOf(std::clamp(0.0, m_min, m_max));
    p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    // Sample labels at the bottom edge.
    p.setFont(pixelFont(this, 13));
    p.setPen(QColor(QStringLiteral("#333333")));
    const double slot = plot.width() / kPlaces;
    for (int i = 0; i < kPlaces; ++i)
        p.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 4, slot, 18), Qt::AlignCenter, QString::number(i));
    // Axis titles, bold 15.
    p.setFont(pixelFont(this, 15, QFont::Bold));
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left(), plot.bottom() + 28, plot.width(), 24), Qt::AlignCenter,
               translate(QStringLiteral("Samples")));
    p.save();
    // The origin moves to the middle of the plot's left side before the turn, so the text reads
    // upwards. The rectangle is centred on that origin, and its width is the plot's height.
    p.translate(14, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter, axisTitle());
    p.restore();
}

SensingModal *SensingBarChart::showRangeDialog()
{
    // A dialog that is already there is returned, so a second tap does not stack another on top.
    if (m_dialog)
        return m_dialog;
    // Read before rebuildDialog, which hands these two numbers to the slider.
    readDialogRange();
    const QSizeF screen = sensingScreenSize(this);
    m_dialog = SensingModal::open(this, QSizeF(515, 260), QStringLiteral("BarChartRangeDialog"));
    (void)screen;
    rebuildDialog();
    return m_dialog;
}

void SensingBarChart::readDialogRange()
{
    // Taken from the controller and not from m_min and m_max, which may have been turned into klx
    // for drawing.
    const BarChartDisplay &bar = SensingController::to().data().barChart;
    m_dialogMin = bar.min;
    m_dialogMax = bar.max;
}

void SensingBarChart::chooseRange(int min, int max)
{
    auto &sensing = SensingController::to();
    sensing.setAllRanges(sensing.data().barChart.id, min, max);
    QPointer<SensingBarChart> self(this);
    // rebuildDialog puts a new slider in place of the one whose callback is still running, so it
    // is put off to a later turn of the scheduler. The chart may be gone by then, hence the
    // guarded pointer.
    Registry::get<Scheduler>().after(0, [self] {
        if (!self)
            return;
        // Read back instead of using min and max, because the controller may have limited or
        // refused them; the new slider then shows the range really in force.
        self->readDialogRange();
        self->rebuildDialog();
    });
}

void SensingBarChart::rebuildDialog()
{
    // The delayed call from chooseRange can arrive after the dialog was closed.
    if (!m_dialog)
        return;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("BarChartRangeContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<SensingModal> dialog = m_dialog;
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto *close = new IconButtonWidget(QColor(QStringLiteral("#F3F3F3")), Qt::black,
                                       [dialog] {
                                           if (dialog)
                                               dialog->close();
                                       },
                                       40, {.icon = Glyph::Close, .iconWidth = 24, .tooltip = translate("cancel")});
    close->setObjectName(QStringLiteral("DialogClose"));
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    auto *title = new QLabel(translate(QStringLiteral("Choose_range")), content);
    title->setObjectName(QStringLiteral("Choose_range"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: black;"));
    const bool endAligned = AppDirection::isRtlLocale(language());
    title->setAlignment((endAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    column->addWidget(title);
    const qint64 id = SensingController::to().data().barChart.id;
    QPointer<SensingBarChart> self(this);
    column->addWidget(new SliderWidget(m_dialogMin, m_dialogMax, id,
                                       [self](int min, int max) {
                                           if (self)
                                               self->chooseRange(min, max);
                                       },
                                       content));
    column->addStretch(1);
    m_dialog->setContent(content);
}

// ---- SensingBarChartBox ----

SensingBarChartBox::SensingBarChartBox(BarChartDisplay barChart, SensorData sensorData, double min, double max,
                                       QWidget *parent)
    : QWidget(parent), m_barChart(std::move(barChart)), m_sensorData(std::move(sensorData))
{
    setObjectName(QStringLiteral("SensingBarChartBox"));
    setLayoutDirection(AppDirection::physicalLtr());
    m_chart = new SensingBarChart(m_barChart.id, m_sensorData.unit.value_or(QString()), m_barChart.values, min, max,
                                  this);
    m_chooser = new ChooserButton(this);
    connect(m_chooser, &QAbstractButton::clicked, this, [this] { showSensorPopup(); });
    // Comes last because it ends in place(), which moves the chart, the chooser and the button and
    // needs them to exist.
    buildRow();
}

SensingBarChartBox::~SensingBarChartBox()
{
    if (m_popup)
        m_popup->dismiss();
}

QString SensingBarChartBox::chooserText() const
{
    return UnitText::nameWithUnit(Sensors::getSensorDisplayName(m_barChart.id), m_sensorData.unit.value_or(QString()),
                                  UnitText::Brackets::Round);
}

void SensingBarChartBox::setValues(const BarChartDisplay &barChart, const SensorData &sensorData, double min,
                                   double max)
{
    m_barChart = barChart;
    m_sensorData = sensorData;
    m_chart->setData(m_barChart.id, m_sensorData.unit.value_or(QString()), m_barChart.values, min, max);
    buildRow();
}

void SensingBarChartBox::buildRow()
{
    // m_chooser is created as a ChooserButton in the constructor, which is what makes this cast
    // valid.
    static_cast<ChooserButton *>(m_chooser)
        ->set(m_barChart.id, chooserText(), QColor(Helpers::getBarSensingColorById(m_barChart.id)));
    const bool play = showsPlay();
    // This runs on each refresh, so the button is replaced only when play and stop change over;
    // otherwise it would lose its press and keyboard focus with each new reading.
    if (!m_playStop || play != m_rowForPlay) {
        delete m_playStop;
        m_rowForPlay = play;
        if (play)
            m_playStop = new IconButtonWidget(
                kPlay, Qt::white,
                [] {
                    auto &sensing = SensingController::to();
                    // Cleared before the poll starts, so a new run begins with an empty chart; the
                    // speed of 1 then polls once a second.
                    sensing.removeAllBarChartValues();
                    sensing.setBarChartSpeed(1);
                },
                53, {.icon = Glyph::Play, .iconWidth = 30}, this);
        else
            m_playStop = new IconButtonWidget(kStop, Qt::white, [] { SensingController::to().setBarChartSpeed(-1); }, 53,
                                              {.icon = Glyph::Stop, .iconWidth = 28}, this);
        m_playStop->setObjectName(play ? QStringLiteral("BarChartPlay") : QStringLiteral("BarChartStop"));
        // A child made after its parent became visible stays hidden until it is shown.
        m_playStop->show();
    }
    // Needed even if the button stayed, because the chooser's width follows its text and shifts
    // the row.
    place();
}

void SensingBarChartBox::resizeEvent(QResizeEvent *) { place(); }

void SensingBarChartBox::place()
{
    const int rowHeight = 53;
    const int gap = 20;
    const QRect panel(0, 0, width(), std::max(0, height() - rowHeight - gap));
    m_chart->setGeometry(panel.adjusted(10, 10, -10, -10));
    // The row: chooser, a gap of 20, play or stop, a spacer of 70; centred.
    const int rowWidth = m_chooser->width() + 20 + m_playStop->width() + 70;
    // A box 800 wide with a chooser of 180 and a button of 53 has a row of 323, so the row starts
    // at 238. The spacer of 70 puts the two buttons 35 to the left of the true centre. A row that
    // is too wide starts at 0.
    const int x = std::max(0, (width() - rowWidth) / 2);
    const int y = height() - rowHeight;
    m_chooser->move(x, y);
    m_playStop->move(x + m_chooser->width() + 20, y);
}

void SensingBarChartBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#F3F3F3")));
    // The 53 and 20 repeat the row height and gap of place(); the painted panel and the chart
    // inside it fit only while both agree.
    p.drawRoundedRect(QRectF(0, 0, width(), std::max(0, height() - 53 - 20)), 20, 20);
}

void SensingBarChartBox::showSensorPopup()
{
    // An earlier popup is dismissed first, so two lists are not open at once.
    if (m_popup)
        m_popup->dismiss();
    const QString lang = language();
    PointedPopupOptions options;
    // Beside the chooser, pointing at it, in the card's white: the chooser and
    // Play stay in sight.
    options.besideAnchor = true;
    QPointer<SensingBarChartBox> self(this);
    options.onDismiss = [self] {
        // deleteLater and not delete, because the popup is still in the middle of its own
        // dismissal when it calls this.
        if (self && self->m_popup)
            self->m_popup->deleteLater();
    };
    m_popup = new CustomPointedPopup2(Qt::white, QPointF(50, 0), 2, 310, popupAdditionalWidth(lang), 15, options,
                                      this);
    m_popupSensors = sensingChoiceIds(DeviceController::to().sensorsData());
    auto *list = new SensingPopupCard(QStringLiteral("BarChartSensorList"), popupListWidth(lang), 8, 2);
    // The row stays left to right; its list reads in the language's direction.
    list->setLayoutDirection(Helpers::getTextDirection());
    for (qint64 id : m_popupSensors) {
        const SensingPopupEntry::Look look{28, 12, 40, id == m_barChart.id ? kPlay : QColor(Qt::black)};
        auto *entry = new SensingPopupEntry(Helpers::getIconStrBySensorId(id), Sensors::getSensorDisplayName(id), look, list);
        entry->setObjectName(QStringLiteral("BarChartSensor%1").arg(id));
        connect(entry, &QPushButton::clicked, this, [self, id] {
            if (self)
                self->chooseSensor(id);
        });
        list->layout()->addWidget(entry);
    }
    static_cast<QVBoxLayout *>(list->layout())->addStretch(1);
    m_popup->show(list, m_chooser);
}

void SensingBarChartBox::chooseSensor(qint64 id)
{
    auto &sensing = SensingController::to();
    // Choosing the sensor already shown just closes the list, and its bars and a running poll
    // stay. Another sensor clears the bars, takes its default range and stops the poll, so the
    // user starts the new run with play.
    if (id != sensing.data().barChart.id) {
        sensing.setBarChartSelectedSensor(id);
        sensing.setBarChartSpeed(-1);
    }
    if (m_popup)
        m_popup->dismiss();
}

// ---- BarChartScreen ----

BarChartScreen::BarChartScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarChartScreen"));
    auto &sensing = SensingController::to();
    connect(&sensing, &SensingController::dataChanged, this, [this] { m_refresh.request(); });
    connect(&sensing, &SensingController::changed, this, [this] { m_refresh.request(); });
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, [this] { m_refresh.request(); });
    connect(&device, &DeviceController::sensorsDataChanged, this, [this] { m_refresh.request(); });
    // Called directly so that the box exists when the constructor ends; later updates are
    // requested by the signals above.
    refresh();
}

void BarChartScreen::refresh()
{
    const BarChartDisplay bar = SensingController::to().data().barChart;
    const SensorData sensor = Helpers::getSensorDataSensing(bar.id);
    // The box is made once and then fed new values, so an open sensor list or range dialog is not
    // torn down by the next reading.
    if (!m_box) {
        m_box = new SensingBarChartBox(bar, sensor, bar.min, bar.max, this);
        m_box->show();
        // The page may already have its size when the box is made, and no resize event would
        // follow, so the layout is applied by hand.
        resizeEvent(nullptr);
    } else {
        m_box->setValues(bar, sensor, bar.min, bar.max);
    }
}

void BarChartScreen::resizeEvent(QResizeEvent *)
{
    if (!m_box)
        return;
    // The box takes at most the screen height less 150 and is centred vertically. A page of 900 by
    // 700 on a screen 800 high gives h = 650, so the box starts at 30, 25 and measures 840 by 640.
    const double h = std::min<double>(height(), sensingScreenSize(this).height() - 150);
    m_box->setGeometry(QRectF(30, (height() - h) / 2, std::max(0, width() - 60), h - 10).toRect());
}

} // namespace brenlow
