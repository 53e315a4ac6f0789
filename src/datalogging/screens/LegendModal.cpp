/*
 * Builds the rows of the graph-settings dialog from the two controllers and turns taps into calls
 * on DataLoggingController. The flow runs one way: a tap changes the controller, its signals
 * request a rebuild through m_rebuild, and _showSensorsData deletes the rows and makes new ones
 * from the current series. Row widgets are therefore short-lived snapshots, and code that outlasts
 * a rebuild finds them by object name, which ends in the series id. The colour popup is held apart
 * from the rows, so it can stay open while they are replaced. LegendModal wraps the box in a frame
 * and hands closing to the controller.
 */
#include "LegendModal.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brenlow {

namespace {

const QString kStatus = QStringLiteral("assets/svg/DataLogging/status/");

// The pill with the sensor's icon and the row's label; its border marks the
// line-active series.
class NameArea : public QWidget {
public:
    // Keeps copies of what it paints and has no setters; a change of label or active state shows
    // up as a new widget from the next rebuild.
    NameArea(qint64 realId, const QString &label, bool active, QWidget *parent)
        : QWidget(parent), m_realId(realId), m_label(label), m_active(active)
    {
        setFixedHeight(50);
        setMinimumWidth(100);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = m_active ? 2.5 : 1;
        // A stroke is centred on its path, so the box is pulled in by half the pen: 1.25 px a side
        // for the 2.5 px border, 0.5 px for the thin one. Without this the widget's edge would cut
        // off the outer half.
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(QPen(QColor(m_active ? QStringLiteral("#D679B3") : QStringLiteral("#E0E0E0")), pen));
        p.drawPath(pill);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Left to right, the icon spans 12 to 42 and the text starts at 52; right to left, the
        // same distances count from the right edge.
        const QRectF icon(rtl ? width() - 42 : 12, (height() - 30) / 2.0, 30, 30);
        // Rendered for the screen's pixel ratio, then the whole pixmap is drawn into the 30 × 30
        // rectangle, so it stays sharp on scaled displays without growing.
        const QPixmap pm = renderSvg(Helpers::getIconStrBySensorId(m_realId), icon.size(), QColor(), devicePixelRatioF());
        p.drawPixmap(icon, pm, pm.rect());
        QFont f = font();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(Qt::black);
        // The 66 px taken off are 52 on the icon's side and 14 at the far end. At the minimum
        // width of 100 that leaves 34 px for the label, which is elided to fit.
        const QRectF text = rtl ? QRectF(14, 0, width() - 66, height()) : QRectF(52, 0, width() - 66, height());
        p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetrics(f).elidedText(m_label, Qt::ElideRight, int(text.width())));
    }

private:
    qint64 m_realId;
    QString m_label;
    bool m_active;
};

// A 45 × 45 circle with a grey border holding the series' colour.
class Swatch : public QWidget {
public:
    Swatch(const QString &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(45, 45);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(QStringLiteral("#9E9E9E")), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(m_colour));
        // Inset by 6 px, the colour disc is 33 px across and leaves a white band inside the grey
        // ring, so a pale series colour still has a visible edge.
        p.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
    }

private:
    QString m_colour;
};

// Returns a pointer into the controller's list, or null for an unknown id. Use it at once and do
// not store it: a change to that list can leave it dangling.
const LoggingData *seriesOf(qint64 id)
{
    for (const LoggingData &series : DataLoggingController::to().loggingData())
        if (series.id == id)
            return &series;
    return nullptr;
}

} // namespace

// The texts are stored in a series as they stand and compared again as text to mark the current
// swatch. Case counts: "#0a6d4e" does not match a series that holds "#0A6D4E".
const QStringList &LegendBox::swatchColours()
{
    static const QStringList colours = {QStringLiteral("#FD9A9E"), QStringLiteral("#D679B3"), QStringLiteral("#E7A900"),
                                        QStringLiteral("#565380"), QStringLiteral("#0a6d4e"), QStringLiteral("#569FA8")};
    return colours;
}

// Takes the real id, not a joined one. An id above 10000 has to be resolved first, as rowIds does,
// or its row would be missing.
bool LegendBox::hasRow(qint64 realId)
{
    static const QList<qint64> ids = {85, 20, 54, 24, 30, 12, 18, 23, 13, 19, 51, 33, 21, 27, 64, 83, 82, 25, 84};
    return ids.contains(realId);
}

QList<qint64> LegendBox::rowIds()
{
    QList<qint64> out;
    for (qint64 id : DeviceController::to().onlineSensorsId()) {
        // Ids above 10000 stand for joined columns and are resolved to the real sensor for the
        // lookup; 10000 itself still counts as a plain id. The list returned keeps the unresolved
        // id, because the series are stored under that one.
        const qint64 realId = id > 10000 ? DeviceController::idCoefficient_getRealId(id) : id;
        // The seriesOf test is what lets _showSensorsData dereference its result without a null
        // check; keep the two together.
        if (hasRow(realId) && seriesOf(id))
            out.append(id);
    }
    return out;
}

QString LegendBox::rowLabel(qint64 id)
{
    if (id <= 10000)
        return Sensors::getSensorDisplayName(id);
    // The number in brackets is the coefficient less 10000, so a coefficient of 10002 gives the
    // sensor's name followed by " (2)". It tells apart columns that share one real sensor.
    return Sensors::getSensorDisplayName(DeviceController::idCoefficient_getRealId(id)) + QStringLiteral(" (")
           + QString::number(DeviceController::idCoefficient_getCoefficient(id) - 10000) + QLatin1Char(')');
}

LegendBox::LegendBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LegendBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows' controls are the stops; the list around them is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("LegendRows"));
    // The selector names this widget alone, so the white background does not spread to the
    // controls inside it.
    list->setStyleSheet(QStringLiteral("#LegendRows { background: white; }"));
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 4, 0);
    m_rows->setSpacing(10);
    scroll->setWidget(list);
    column->addWidget(scroll);

    // The signals go through m_rebuild and not straight to _showSensorsData. A tap on a row can
    // raise them, and a direct call could delete that row's widget while its own handler is still
    // running.
    auto request = [this] { m_rebuild.request(); };
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    connect(&device, &DeviceController::changed, this, request);
    connect(&dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    // Fills the rows at once, so the box is complete when the constructor returns. It reads m_rows
    // and m_scroll, so it has to follow their setup.
    _showSensorsData();
}

LegendBox::~LegendBox()
{
    // Runs while the rows and m_scroll still exist, since the popup's findKeepInSight callback
    // reads them. If dismiss has already destroyed the popup, the QPointer is null and the delete
    // does nothing.
    if (m_popup)
        m_popup->dismiss();
    delete m_popup.data();
}

void LegendBox::_showSensorsData()
{
    QWidget *list = m_rows->parentWidget();
    // The rows made anew stand where the user scrolled them.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeAt hands over the item but not its widget, so both are deleted here, inner row parts
    // first. The closing stretch has neither layout nor widget and only loses its item. Deleting
    // at once, not later, frees the object names for the new rows; otherwise findChild could
    // return an old control.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *row = item->layout())
            while (QLayoutItem *part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        delete item->widget();
        delete item;
    }
    const qint64 activeId = DataLoggingController::to().getActiveLoggingData().id;
    for (qint64 id : rowIds()) {
        // A copy, so that nothing below depends on the controller's list staying unchanged while
        // the row is built.
        const LoggingData series = *seriesOf(id);
        const qint64 realId = id > 10000 ? DeviceController::idCoefficient_getRealId(id) : id;
        const QString label = rowLabel(id);
        const bool active = series.id == activeId;
        auto *row = new QHBoxLayout;
        row->setSpacing(10);

        // The handlers capture the id and not the series, so a tap acts on whatever the controller
        // holds under that id at that moment.
        auto *name = new A11yInkWell(label, new NameArea(realId, label, active, list), [id] { _onActive(id); }, {}, list);
        name->setObjectName(QStringLiteral("LegendName%1").arg(id));
        name->setProperty("lineActive", active);
        row->addWidget(name, 1);

        auto button = [list](const QString &objectName, const QString &icon, std::function<void()> action) {
            IconButtonWidget::Options options;
            options.borderColor = QColor(QStringLiteral("#D6D6D6"));
            options.imgPath = icon;
            options.iconWidth = options.iconHeight = 28;
            auto *b = new IconButtonWidget(Qt::white, Qt::black, std::move(action), 45, options, list);
            b->setObjectName(objectName);
            return b;
        };
        // The icon shows the other way of drawing, not the present one: a series with isPoint set
        // gets line.svg. The visibility button below works the other way round and shows the
        // current state.
        auto *point = button(QStringLiteral("LegendPoint%1").arg(id),
                             kStatus + (series.isPoint ? QStringLiteral("line.svg") : QStringLiteral("point.svg")),
                             [id] { _onPoint(id); });
        point->setProperty("icon", series.isPoint ? QStringLiteral("line") : QStringLiteral("point"));
        row->addWidget(point);
        // The line-active series gets an empty function, so its visibility button does nothing and
        // it cannot be hidden from here.
        auto *visible = button(QStringLiteral("LegendVisible%1").arg(id),
                               kStatus + (series.isVisible ? QStringLiteral("enable.svg") : QStringLiteral("disable.svg")),
                               active ? std::function<void()>() : [id] { _onEnabled(id); });
        visible->setProperty("icon", series.isVisible ? QStringLiteral("enable") : QStringLiteral("disable"));
        row->addWidget(visible);

        const QString swatchName = QStringLiteral("LegendColor%1").arg(id);
        auto *well = new A11yInkWell(translate(QStringLiteral("color")), new Swatch(series.color, list),
                                     [this, id, swatchName] {
                                         // The well does not exist yet while its constructor
                                         // arguments are evaluated, so the handler looks it up by
                                         // name when tapped.
                                         if (auto *anchor = findChild<QWidget *>(swatchName))
                                             openColorPopup(id, anchor);
                                     },
                                     {}, list);
        well->setObjectName(swatchName);
        // The swatch is round, and so is its ring.
        well->setFocusRingShape(-1, 0);
        row->addWidget(well);
        m_rows->addLayout(row);
    }
    // Takes up the spare height, so a few rows stay at the top with their normal spacing.
    m_rows->addStretch(1);
    // The list's new height first, then the place it was scrolled to.
    m_rows->activate();
    QCoreApplication::sendPostedEvents(list, QEvent::LayoutRequest);
    // setValue clamps to the bar's current range, hence the layout steps before it. If the list
    // has shrunk, a saved 200 with a new maximum of 120 ends at 120.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Keeps at most one popup: an open one is closed and deleted before the series is looked up, so an
// id without a series leaves none open.
void LegendBox::openColorPopup(qint64 id, QWidget *anchor)
{
    if (m_popup)
        m_popup->dismiss();
    delete m_popup.data();
    const LoggingData *series = seriesOf(id);
    if (!series)
        return;
    // Beside the swatch at its end side, pointing at it, in the bar's white and
    // as round: every row's name, buttons and swatch, the list's scroll bar and
    // the dialog's close button stay in sight. Where the window leaves no room
    // there for the strip, its six colours stand in two rows of three.
    QWidget *window = anchor->window();
    // The list's scroll bar, where it shows, stands between the swatch and
    // that side's room.
    QRect swatch(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    // The union moves the edge from which room is measured. Left to right, a swatch at x 500, 45
    // wide, with a bar at 550, 14 wide, gives 500 to 564, and the room starts at 564.
    if (QScrollBar *bar = m_scroll->verticalScrollBar(); bar->isVisible())
        swatch |= QRect(bar->mapTo(window, QPoint(0, 0)), bar->size());
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    constexpr double kStripWidth = 2 * CustomPointedPopup2::kColumnWidth + 235;
    // Uses x plus width because QRect::right() is one pixel short of the true edge.
    const double room = rtl ? swatch.left() : window->width() - swatch.x() - swatch.width();
    // The strip needs its full width plus a margin on both sides; an exact fit still counts.
    // Otherwise the two-row form is used, and the same flag sets the radius, bar size and grid
    // cells below.
    const bool strip = room >= kStripWidth + 2 * CustomPointedPopup2::kEdgeMargin;
    PointedPopupOptions options;
    options.besideAnchor = true;
    options.endSideFirst = true;
    options.popupBorderRadius = strip ? 30 : 20;
    // Found again at each placing: a change of the run or of a series makes
    // the rows anew while the popup is open.
    const QString swatchName = anchor->objectName();
    // The box is held by QPointer, so the callback returns an empty list once the box is gone. It
    // captures the swatch's name and not the anchor, which a rebuild deletes.
    options.findKeepInSight = [self = QPointer<LegendBox>(this), swatchName] {
        QList<QWidget *> keep;
        if (!self)
            return keep;
        // The trailing digits are required, so names such as LegendRows and LegendColorPopup do
        // not match.
        static const QRegularExpression rowControl(QStringLiteral("^Legend(Name|Point|Visible|Color)\\d+$"));
        for (QWidget *control : self->findChildren<QWidget *>())
            if (control->objectName() != swatchName && rowControl.match(control->objectName()).hasMatch())
                keep.append(control);
        keep.append(self->m_scroll->verticalScrollBar());
        if (QWidget *close = self->window()->findChild<QWidget *>(QStringLiteral("LegendModalClose")))
            keep.append(close);
        return keep;
    };
    m_popup = strip ? new CustomPointedPopup2(Qt::white, QPointF(-160, 0), 2, 60, 235, 15, options, this)
                    : new CustomPointedPopup2(Qt::white, QPointF(0, 0), 2, 120, 46, 15, options, this);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("LegendColorPopup"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#LegendColorPopup { background: white; border-radius: %1px; }").arg(strip ? 25 : 15));
    // Six buttons of 50 need 300 of the 365 in one row; three by two need 150 × 100 of the 180 ×
    // 110.
    bar->setFixedSize(strip ? QSize(365, 50) : QSize(180, 110));
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The buttons capture this pointer and not m_popup, so a click closes the popup it belongs to.
    // It reads null if that popup has gone by then.
    QPointer<CustomPointedPopup2> popup(m_popup);
    const QStringList colours = swatchColours();
    for (int i = 0; i < colours.size(); ++i) {
        const QString &colour = colours[i];
        IconButtonWidget::Options options;
        // Marked only on an exact match of the colour text.
        const bool marked = colour == series->color;
        // An unmarked button has a transparent border of the same width, so only the border's
        // colour differs between the two.
        options.borderColor = marked ? QColor(QStringLiteral("#000000")) : QColor(Qt::transparent);
        options.borderWidth = 2;
        options.imgPath = QStringLiteral("assets/svg/Control/operators/big.svg");
        options.iconWidth = options.iconHeight = 40;
        options.tooltip = colour;
        // 50 rather than 60 across, so that the six stay inside their bar 50 high.
        auto *b = new IconButtonWidget(QColor(colour), Qt::black, [id, colour, popup] {
            _onColor(id, colour);
            if (popup)
                popup->dismiss();
        }, 50, options, bar);
        b->setObjectName(QStringLiteral("Swatch") + colour.mid(1));
        b->setProperty("marked", marked);
        // With i at 4, the strip uses row 0, column 4; the two-row form uses row 1, column 1.
        grid->addWidget(b, strip ? 0 : i / 3, strip ? i : i % 3, Qt::AlignCenter);
    }
    m_popupContent = bar;
    m_popup->show(bar, anchor);
}

// Prediction data belongs to the active series, so it is dropped only when another one is chosen.
// The comparison has to come before setActiveLoggingDataById, which changes what it compares with.
void LegendBox::_onActive(qint64 id)
{
    auto &d = DataLoggingController::to();
    if (id != d.getActiveLoggingData().id) {
        d.resetPredictionData();
        d.setPredictionEditActiveToFalse();
    }
    d.setActiveLoggingDataById(id);
}

// Like the two handlers below, this changes only the controller; the row gets its new look from
// the rebuild that the controller's signals request.
void LegendBox::_onPoint(qint64 id) { DataLoggingController::to().setPointLoggingDataById(id); }

void LegendBox::_onEnabled(qint64 id) { DataLoggingController::to().setVisibleLoggingDataById(id); }

void LegendBox::_onColor(qint64 id, const QString &colour) { DataLoggingController::to().setColorLoggingDataById(id, colour); }

// The close callback only clears the controller's flag; it does not delete or hide the dialog
// itself.
LegendModal::LegendModal(QWidget *parent)
    : ModalFrame(QStringLiteral("LegendModal"), translate(QStringLiteral("Graph_settings")), kMaxWidth, kMaxHeight,
                 new LegendBox, [] { DataLoggingController::to().setShowLegendModal(false); }, parent)
{
    // The box is created inside the base class's arguments, before m_box can be set, so it is
    // fetched from the child tree afterwards.
    m_box = findChild<LegendBox *>();
}

} // namespace brenlow
