/*
 * Shows one to four gauge cards and lets the user change what each one displays. A refresh reads
 * the slots from SensingController, pairs each with its sensor's data and hands both to a card,
 * which turns them into GaugeInputs for its drawing style. Changes announced by the controllers
 * request a refresh through one shared CoalescedCall. A card's settings dialog edits a working
 * copy, and the controller is written to only when that copy is applied. A card's index is its
 * slot number, so cards are added and removed at the end of the list.
 */
#include "GaugesScreen.h"

#include "SensingScreenParts.h"
#include "SliderWidget.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/ScreenUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// One gauge style offered in the dialog: type is the string a slot stores and makeGaugeStyle
// receives, label is a translation key.
struct StyleChoice {
    const char *type;
    const char *label;
    const char *icon;
};
constexpr StyleChoice kStyles[] = {
    {"LinearGauge", "Bar", "assets/svg/Sensing/gauges/slider.svg"},
    {"RadialGauge", "Analog", "assets/svg/Sensing/gauges/gauge.svg"},
    {"DigitalGauge", "Digital", "assets/svg/Sensing/gauges/number.svg"},
    {"CircleColorGauge", "Color_change", "assets/svg/Sensing/gauges/circle.svg"},
};

// The sensor's icon on a white circle in a 70 × 70 box.
QPixmap sensorBadge(qint64 id, qreal dpr)
{
    // The pixmap is allocated in device pixels, 140 × 140 at a ratio of 2, while the painter below
    // keeps working in the 70 × 70 logical box.
    QPixmap pm(QSize(70, 70) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(15, 15, 40, 40));
    // The 28 wide icon starts at 21, so its centre is at 35, the same as that of the circle.
    const QPixmap icon = renderSvg(Helpers::getIconStrBySensorId(id), QSizeF(28, 28), QColor(), dpr);
    p.drawPixmap(QRectF(21, 21, 28, 28), icon, icon.rect());
    return pm;
}

} // namespace

// ---- GaugeDisplayWidget ----

GaugeDisplayWidget::GaugeDisplayWidget(GaugeDisplay gaugeDisplay, SensorData sensorData, double min, double max,
                                       int index, GaugeLayout layout, QWidget *parent)
    : QWidget(parent), m_gaugeDisplay(std::move(gaugeDisplay)), m_sensorData(std::move(sensorData)), m_min(min),
      m_max(max), m_index(index), m_layout(layout)
{
    setObjectName(QStringLiteral("GaugeCard%1").arg(index));
    setAccessibleName(translate(QStringLiteral("Choose_sensor")));
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this,
                [this] { setAccessibleName(translate(QStringLiteral("Choose_sensor"))); });
    setCursor(Qt::PointingHandCursor);
    // The whole card is one pressable area: a Tab stop, ringed along its edge.
    setFocusPolicy(Qt::TabFocus);
    new FocusRingLayer(this, 20);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("GaugeSensorIcon"));
    m_icon->setFixedSize(70, 70);
    // Clicks on the icon have to reach the card, which is the widget that opens the dialog.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setPixmap(sensorBadge(m_gaugeDisplay.id, devicePixelRatioF()));
    // gaugeInputs reads the members set in the initialiser list, so the style starts with the
    // slot's real values.
    m_gauge = makeGaugeStyle(m_gaugeDisplay.type, gaugeInputs(), m_layout, this);
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::connectionChanged, this, [this] { update(); });
}

GaugeInputs GaugeDisplayWidget::gaugeInputs() const
{
    GaugeInputs in;
    in.sensorId = m_gaugeDisplay.id;
    in.unit = m_sensorData.unit.value_or(QString());
    in.min = m_min;
    in.max = m_max;
    // No reading (no device, or none read yet) shows as none, not as 0.
    in.measured = m_sensorData.value.has_value();
    // The 0 only fills the field when there is no reading; measured is what tells it apart from a
    // real 0.
    double value = m_sensorData.value.value_or(0);
    const auto *landing = Registry::find<LandingController>();
    const bool inches = landing && !landing->distanceIsCm();
    // Only these two styles get a value cut to one decimal, and only with inches: 12.34 becomes
    // 12.3. The others receive it unrounded.
    if (inches && (m_gaugeDisplay.type == QLatin1String("LinearGauge") ||
                   m_gaugeDisplay.type == QLatin1String("CircleColorGauge")))
        value = GaugeValues::roundToTenth(value);
    in.value = value;
    return in;
}

void GaugeDisplayWidget::setValues(const GaugeDisplay &gaugeDisplay, const SensorData &sensorData, double min,
                                   double max, const GaugeLayout &layout)
{
    // Both comparisons need the old members, so they come before the assignments below.
    const bool sameIcon = gaugeDisplay.id == m_gaugeDisplay.id;
    // The layout counts as part of the style because makeGaugeStyle takes it only at creation; a
    // new gauge count or screen size therefore needs a new style widget.
    const bool sameStyle = gaugeDisplay.type == m_gaugeDisplay.type && layout.shown == m_layout.shown &&
                           layout.screen == m_layout.screen;
    m_gaugeDisplay = gaugeDisplay;
    m_sensorData = sensorData;
    m_min = min;
    m_max = max;
    m_layout = layout;
    if (!sameIcon)
        m_icon->setPixmap(sensorBadge(m_gaugeDisplay.id, devicePixelRatioF()));
    if (sameStyle) {
        // Keeping the widget lets the style move from its old value to the new one instead of
        // starting afresh.
        m_gauge->setInputs(gaugeInputs());
        return;
    }
    delete m_gauge;
    m_gauge = makeGaugeStyle(m_gaugeDisplay.type, gaugeInputs(), m_layout, this);
    // A child created under a parent that is already visible stays hidden until it is shown. The
    // card's own size has not changed either, so no resize event would place the new child.
    m_gauge->show();
    placeChildren();
}

void GaugeDisplayWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kCardColor);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

void GaugeDisplayWidget::resizeEvent(QResizeEvent *) { placeChildren(); }

// Runs after a resize and after the style widget is replaced, since the position depends on both
// the card's size and the style's type.
void GaugeDisplayWidget::placeChildren()
{
    const double w = width();
    const double h = height();
    // The icon at the bottom left whatever the language.
    m_icon->move(0, int(h - 70));
    // The gauge between the icon and an empty box, moved 70 toward the start,
    // then by the style's own nudge toward the end. Worked out left to right;
    // right to left the gauge stands where that place is mirrored, as far from
    // the card's end edge as it stands from the start edge left to right.
    double shift = -70;
    if (auto *linear = qobject_cast<LinearGauge *>(m_gauge))
        shift += linear->endShift();
    else if (qobject_cast<CircleColorGauge *>(m_gauge))
        shift += 70;
    QSizeF size = m_gauge->sizeHint();
    // Equal minimum and maximum mean a fixed size, and then the real width counts instead of the
    // hint.
    if (m_gauge->minimumWidth() == m_gauge->maximumWidth())
        size.setWidth(m_gauge->width());
    if (m_gauge->minimumHeight() == m_gauge->maximumHeight())
        size.setHeight(m_gauge->height());
    else
        size.setHeight(h - 12);
    // The digital style takes the card's width less 140, but at least 260: a 500 wide card gives
    // 360, a 300 wide one 260.
    if (qobject_cast<DigitalGauge *>(m_gauge))
        size.setWidth(std::max(260.0, w - 140));
    // With a card 400 wide, a style 200 wide and a shift of -70, the centre is 70 + 65 + 100 - 70
    // = 165, so the left edge is at 65. The inner maximum below keeps the upper bound from going
    // under 0 when the gauge is wider than the card, as std::clamp requires ordered bounds.
    const double centre = 70 + (w - 70 - size.width()) / 2 + size.width() / 2 + shift;
    // The nudges never push the gauge off its card (narrow cards, right-to-left).
    double left = std::clamp(centre - size.width() / 2, 0.0, std::max(0.0, w - size.width()));
    // In the same example the mirrored left edge is 400 - 200 - 65 = 135.
    if (AppDirection::isRtl(layoutDirection()))
        left = w - size.width() - left;
    m_gauge->setGeometry(QRectF(left, (h - size.height()) / 2, size.width(), size.height()).toRect());
}

void GaugeDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to be inside the card, so a press can be cancelled by moving off it before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showDialog();
}

void GaugeDisplayWidget::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Auto-repeat is left out so that a held key counts as one press.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        showDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

SensingModal *GaugeDisplayWidget::showDialog()
{
    // m_dialog is a QPointer and turns null when the dialog is destroyed. While one is open a
    // second request returns it and leaves its unsaved choices alone.
    if (m_dialog)
        return m_dialog;
    // The working copy starts from what the card shows now; closing without applying leaves the
    // slot as it was.
    m_dialogData = {m_gaugeDisplay.id, m_gaugeDisplay.type, m_min, m_max};
    // The list is taken once, so the choices stay in place across rebuilds even if the device's
    // sensors change meanwhile.
    m_dialogSensors = sensingChoiceIds(DeviceController::to().sensorsData());
    const QSizeF screen = sensingScreenSize(this);
    m_dialog = SensingModal::open(this, QSizeF(515, sensingDialogHeight(screen.height())),
                                  QStringLiteral("GaugeSettingsDialog"));
    rebuildDialog();
    return m_dialog;
}

void GaugeDisplayWidget::chooseSensor(qint64 id)
{
    m_dialogData.id = id;
    // The old range belonged to the previous sensor, so the new one starts with its own defaults.
    // Choosing the current sensor again resets its range too.
    m_dialogData.min = Helpers::getDefaultSoftwareMinBySensorId(id);
    m_dialogData.max = Helpers::getDefaultSoftwareMaxBySensorId(id);
    rebuildDialog();
}

void GaugeDisplayWidget::chooseType(const QString &type)
{
    // Sensor and range are kept, since they do not depend on the style.
    m_dialogData.type = type;
    rebuildDialog();
}

void GaugeDisplayWidget::chooseRange(int min, int max)
{
    m_dialogData.min = min;
    m_dialogData.max = max;
    rebuildDialog();
}

void GaugeDisplayWidget::applyDialog()
{
    // A local copy keeps the three writes below consistent whatever the controller's signals set
    // off in between.
    const DialogData d = m_dialogData;
    auto &sensing = SensingController::to();
    sensing.setSelectedGauge(d.type, m_index);
    sensing.setSelectedSensor(d.id, m_index);
    // Style and sensor are stored by slot, but the range is stored by sensor id and carries no
    // slot number.
    sensing.setAllRanges(d.id, d.min, d.max);
    closeDialog();
}

void GaugeDisplayWidget::closeDialog()
{
    if (m_dialog)
        m_dialog->close();
    // Cleared at once, so that the next showDialog opens a new dialog even if the closed one has
    // not been destroyed yet.
    m_dialog = nullptr;
}

// Builds the whole content anew from m_dialogData after each choice, so the marked buttons and the
// slider follow the working copy without separate updates. Without an open dialog it does nothing,
// which lets the choose methods be called at any time.
void GaugeDisplayWidget::rebuildDialog()
{
    if (!m_dialog)
        return;
    // The dialog's controls hold the card weakly: should the card go first,
    // they close the dialog and change nothing.
    QPointer<GaugeDisplayWidget> self(this);
    const std::function<void()> closeIt = sensingDialogCloser(this, m_dialog);
    const auto [content, column] = sensingDialogFrame(QStringLiteral("GaugeSettingsContent"), closeIt);

    auto grid = [content](int count, const std::function<QWidget *(int)> &make) {
        return sensingChoiceGrid(count, make, content, 100);
    };
    const QList<qint64> sensors = m_dialogSensors;
    column->addWidget(grid(int(sensors.size()), [&](int i) {
        const qint64 id = sensors[i];
        // The button's action outlives this function, so it captures self and id by value, unlike
        // the surrounding lambda, which runs only while the grid is being built.
        auto *b = sensingChoiceButton(Helpers::getIconStrBySensorId(id), Sensors::getSensorDisplayName(id),
                                      id == m_dialogData.id, [self, id] {
                                          if (self)
                                              self->chooseSensor(id);
                                      });
        b->setObjectName(QStringLiteral("DialogSensor%1").arg(id));
        return b;
    }));
    column->addWidget(sensingDialogTitle(QStringLiteral("Choose_gauge_type"), content));
    // The count has to match the number of entries in kStyles, because i indexes that table
    // directly.
    column->addWidget(grid(4, [&](int i) {
        const QString type = QString::fromLatin1(kStyles[i].type);
        auto *b = sensingChoiceButton(QString::fromLatin1(kStyles[i].icon),
                                      translate(QString::fromLatin1(kStyles[i].label)), type == m_dialogData.type,
                                      [self, type] {
                                          if (self)
                                              self->chooseType(type);
                                      });
        b->setObjectName(QStringLiteral("DialogStyle") + type);
        return b;
    }));
    column->addWidget(sensingDialogTitle(QStringLiteral("Choose_range"), content));
    column->addSpacing(15);
    column->addWidget(new SliderWidget(m_dialogData.min, m_dialogData.max, m_dialogData.id,
                                       [self](int min, int max) {
                                           if (self)
                                               self->chooseRange(min, max);
                                       },
                                       content));
    column->addStretch(1);
    auto *apply = sensingDialogAction(translate(QStringLiteral("Apply_settings")), QStringLiteral("ApplySettings"), content);
    // The button itself is the connection's context. With the card as context the connection would
    // end with the card, and closeIt could not run in that case.
    connect(apply, &QPushButton::clicked, apply, [self, closeIt] {
        if (self)
            self->applyDialog();
        else
            closeIt();
    });
    m_dialog->setContent(sensingDialogBody(content, QStringLiteral("GaugeSettingsScroll"), apply));
}

// ---- GaugesScreen ----

GaugesScreen::GaugesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GaugesScreen"));
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("LiveTextSensorSummary"));
    m_summary->setFixedHeight(0);
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("GaugeGrid"));
    m_dots = new QWidget(this);
    m_dots->setObjectName(QStringLiteral("GaugeCountButtons"));
    m_dots->setFixedHeight(50);
    // A layout built with a widget as parent installs itself there; buildCountButtons fetches it
    // again through layout().
    new QHBoxLayout(m_dots);
    m_dots->layout()->setContentsMargins(0, 0, 0, 0);
    auto &sensing = SensingController::to();
    connect(&sensing, &SensingController::changed, this, [this] { m_refresh.request(); });
    connect(&sensing, &SensingController::dataChanged, this, [this] { m_refresh.request(); });
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::sensorsDataChanged, this, [this] { m_refresh.request(); });
    // The first fill is direct, so the cards exist as soon as the constructor returns.
    refresh();
}

// Four gauges stand two by two, fewer in a single row: 3 gives three columns.
int GaugesScreen::columns(int shown) { return shown == 4 ? 2 : std::clamp(shown, 1, 3); }

double GaugesScreen::cellHeight(int shown, double screenHeight)
{
    // A screen 820 high leaves 600 for the grid: one row of 600, or two rows of 300 with four
    // gauges.
    const double h = screenHeight - 220;
    return shown == 4 ? h / 2 : h;
}

QString GaugesScreen::countButtonAsset(int n, int shown)
{
    // The chosen count has an "s" before its number: with 2 shown, button 2 uses s2.svg and button
    // 3 uses 3.svg.
    return QStringLiteral("assets/svg/Sensing/gauges/") + (n == shown ? QStringLiteral("s") : QString()) +
           QString::number(n) + QStringLiteral(".svg");
}

void GaugesScreen::refresh()
{
    auto &sensing = SensingController::to();
    const int shown = std::clamp(sensing.numbersOfGaugesToDisplay(), 1, 4);
    // Until the sensing data is initialised there are no slots, and the page shows no cards.
    const QList<GaugeDisplay> gaugeSlots = sensing.sensingDataInitialized ? sensing.data().gauges : QList<GaugeDisplay>();
    const int count = std::min<int>(shown, int(gaugeSlots.size()));
    const GaugeLayout layout{shown, sensingScreenSize(this)};
    // Surplus cards go from the end, so the remaining ones keep the index they were created with,
    // which applyDialog uses as the slot number.
    while (m_cards.size() > count)
        delete m_cards.takeLast();
    for (int i = 0; i < count; ++i) {
        const GaugeDisplay &slot = gaugeSlots[i];
        const SensorData sensor = Helpers::getSensorDataSensing(slot.id);
        if (i < m_cards.size()) {
            m_cards[i]->setValues(slot, sensor, slot.min, slot.max, layout);
        } else {
            auto *card = new GaugeDisplayWidget(slot, sensor, slot.min, slot.max, i, layout, m_grid);
            card->show();
            m_cards.append(card);
        }
    }
    // m_dotsFor starts at 0, which the clamped count cannot be, so the first refresh builds the
    // buttons; later ones do so only when the count changes.
    if (m_dotsFor != shown)
        buildCountButtons();
    layoutCards();
}

void GaugesScreen::buildCountButtons()
{
    const int shown = std::clamp(SensingController::to().numbersOfGaugesToDisplay(), 1, 4);
    m_dotsFor = shown;
    // Deleting a button also takes its item out of the layout. The loop below then clears the
    // stretches and spacings, which would otherwise pile up with every rebuild.
    qDeleteAll(m_countButtons);
    m_countButtons.clear();
    auto *row = static_cast<QHBoxLayout *>(m_dots->layout());
    while (row->count())
        delete row->takeAt(0);
    row->addStretch(1);
    for (int n = 1; n <= 4; ++n) {
        auto *b = new IconButtonWidget(Qt::transparent, Qt::black,
                                       [n] { SensingController::to().setNumbersOfGaugesToDisplay(n); }, 44,
                                       {.iconHeight = 40,
                                        .iconWidth = 40,
                                        .imgPath = countButtonAsset(n, shown),
                                        .tooltip = QString::number(n) + QLatin1Char(' ') +
                                                   translate(QStringLiteral("Choose_sensor"))});
        b->setObjectName(QStringLiteral("GaugeCount%1").arg(n));
        b->setProperty("chosen", n == shown);
        m_countButtons.append(b);
        row->addWidget(b);
        row->addSpacing(20);
    }
    row->addStretch(1);
}

void GaugesScreen::resizeEvent(QResizeEvent *) { layoutCards(); }

void GaugesScreen::layoutCards()
{
    // The grid is shaped by the count asked for, not by the number of cards, so it keeps its size
    // when there are fewer slots.
    const int shown = std::clamp(SensingController::to().numbersOfGaugesToDisplay(), 1, 4);
    const QSizeF screen = sensingScreenSize(this);
    SliverGridDelegateWithFixedCrossAxisCountAndFixedHeight grid;
    grid.crossAxisCount = columns(shown);
    grid.mainAxisSpacing = 10;
    grid.crossAxisSpacing = 10;
    grid.height = cellHeight(shown, screen.height());
    const double side = 20;
    const double gridWidth = std::max(0.0, width() - 2 * side);
    // Division rounded up: 4 gauges in 2 columns give (4 + 1) / 2 = 2 rows, 3 in 3 columns give 5
    // / 3 = 1.
    const int rows = (shown + grid.crossAxisCount - 1) / grid.crossAxisCount;
    const double gridHeight = rows * grid.height + (rows - 1) * grid.mainAxisSpacing;
    const double dotsHeight = 50;
    // Grid, gap and buttons are centred as one block: with a height of 800 and a grid of 610 the
    // top is (800 - 610 - 50 - 10) / 2 = 65. On a page too low for them the block starts at 0 and
    // runs over the bottom.
    const double top = std::max(0.0, (height() - gridHeight - dotsHeight - 10) / 2);
    m_summary->setGeometry(0, int(top), width(), 0);
    m_grid->setGeometry(int(side), int(top), int(gridWidth), int(gridHeight));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setGeometry(grid.tileRect(i, gridWidth, rtl).toRect());
    m_dots->setGeometry(0, int(top + gridHeight + 10), width(), int(dotsHeight));
}

} // namespace brenlow
