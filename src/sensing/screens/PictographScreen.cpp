/*
 * Shows chosen sensors as rows of eleven pictures that fill up with the reading, and lets the user
 * add, edit, reorder and remove them. SensingController holds the order as positions in the
 * device's sensor list; refresh turns those positions into rows and looks up each sensor's range
 * by id. A row's index on the page, its position in the device list and its sensor id are three
 * different numbers, and the methods convert between them. Mouse gestures, the row menu and the
 * dialog change the controller, whose signals then request a refresh. The dialog works on a copy
 * until it is applied.
 */
#include "PictographScreen.h"

#include "SensingScreenParts.h"
#include "SliderWidget.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "sensing/SensingController.h"
#include "settings/AppDirection.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

namespace {

// Sensors with these ids are not collected as candidates in showDialog, so they cannot be newly
// chosen for a row.
bool excludedFromPictographs(qint64 id) { return id == 23 || id == 24 || id == 33 || id == 85; }

// One row: the sensor's icon, its strip and the menu button, on a tile in the
// sensor's colour; laid out left to right whatever the language.
class PictographRow : public QWidget {
public:
    // The row only displays and reports its parts. Gestures are handled by the page's event
    // filter, and refresh passes an empty onMenu because it connects the menu button itself once
    // the row's place is known.
    PictographRow(int position, qint64 id, double level, std::function<void()> onMenu, QWidget *parent)
        : QWidget(parent), m_position(position), m_id(id)
    {
        setObjectName(QStringLiteral("PictographRow%1").arg(position));
        setAccessibleName(Sensors::getSensorDisplayName(id));
        setLayoutDirection(AppDirection::physicalLtr());
        setFixedHeight(int(PictographScreen::kRowHeight));
        setCursor(Qt::OpenHandCursor);
        m_strip = new Pictograph(1, 10, level, Helpers::getIconPictographBySensorId(id), 80, this);
        m_menu = new IconButtonWidget(Qt::transparent, Qt::white, std::move(onMenu), 44,
                                      {.icon = Glyph::MoreVertical, .iconWidth = 30,
                                       .tooltip = translate(QStringLiteral("Configuration"))},
                                      this);
        m_menu->setObjectName(QStringLiteral("PictographRowMenu"));
    }
    int position() const { return m_position; }
    qint64 sensorId() const { return m_id; }
    Pictograph *strip() const { return m_strip; }
    IconButtonWidget *menuButton() const { return m_menu; }
    void setLevel(double level) { m_strip->setLevel(level); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The row is divided into quarters: at a width of 800 the strip covers 200 to 600 and the
        // button is centred at 700. paintEvent uses the same quarter to centre the icon at 100.
        const double quarter = width() / 4.0;
        m_strip->setGeometry(QRectF(quarter, 2, width() - 2 * quarter, height() - 4).toRect());
        m_menu->move(int(width() - quarter / 2 - m_menu->width() / 2), (height() - m_menu->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Helpers::getColorById(m_id)));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        const double quarter = width() / 4.0;
        const QPointF c(quarter / 2, height() / 2.0);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 30, 30);
        // The icon is looked up by sensor id at every paint, so the row keeps no pixmap that would
        // have to follow a change of pixel ratio.
        const QPixmap icon = renderSvg(Helpers::getIconStrBySensorId(m_id), QSizeF(36, 36), QColor(), devicePixelRatioF());
        p.drawPixmap(QRectF(c - QPointF(18, 18), QSizeF(36, 36)), icon, icon.rect());
    }

private:
    // The index in the device's sensor list, not the row's place on the page. Together with m_id
    // it decides whether refresh can keep the row.
    int m_position;
    qint64 m_id;
    Pictograph *m_strip;
    IconButtonWidget *m_menu;
};

} // namespace

// ---- Pictograph ----

Pictograph::Pictograph(double min, double max, double level, QString icon, double size, QWidget *parent)
    : QWidget(parent), m_min(min), m_max(max), m_level(level), m_icon(std::move(icon)), m_size(size)
{
    setObjectName(QStringLiteral("Pictograph"));
    // Presses on the strip have to land on the row, where the page's event filter picks them up as
    // swipes and drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Pictograph::setLevel(double level)
{
    // refresh sets the level of every row each time, so an unchanged one is dropped here to save a
    // repaint that draws eleven pictures.
    if (level == m_level)
        return;
    m_level = level;
    update();
}

int Pictograph::fullPictures() const
{
    // The index of the last full picture. A negative level gives -1, so none is full, while level
    // 0 still fills the first; 4.6 rounds to 5 and fills six, those for 0 to 5.
    return m_level < 0 ? -1 : int(std::round(std::clamp(m_level, 0.0, 10.0)));
}

void Pictograph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Eleven pictures for the values 0 to 10, evenly across the strip, as large
    // as the strip allows up to the size asked for.
    const double size = std::min({m_size, width() / 11.0, double(height())});
    // On a strip this small there is nothing worth rendering, as before the first layout.
    if (size <= 1)
        return;
    // Each picture is centred in its own eleventh: at a width of 440 the step is 40 and the
    // centres are at 20, 60 and so on up to 420.
    const double step = width() / 11.0;
    const int full = fullPictures();
    const qreal dpr = devicePixelRatioF();
    // Both versions are rendered once per paint and reused for all eleven places.
    const QPixmap picture = renderSvg(m_icon, QSizeF(size, size), QColor(), dpr);
    const QPixmap faint = renderSvg(m_icon, QSizeF(size, size), QColor(255, 255, 255, 31), dpr);
    for (int v = 0; v <= 10; ++v) {
        const QPointF c(step * (v + 0.5), height() / 2.0);
        const QRectF box(c - QPointF(size / 2, size / 2), QSizeF(size, size));
        const QPixmap &pm = v <= full ? picture : faint;
        p.drawPixmap(box, pm, pm.rect());
    }
    (void)m_min;
    (void)m_max;
}

// ---- PictographScreen ----

PictographScreen::PictographScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PictographScreen"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PictographScroll"));
    // The rows' controls are the stops; the list around them is none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    // The area does not resize its widget by itself here; placeRows gives the list its size.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("PictographRows"));
    m_list->setLayoutDirection(AppDirection::physicalLtr());
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The viewport can change width without the page doing so, so its resizes are watched
    // separately and lead to placeRows.
    m_scroll->viewport()->installEventFilter(this);
    m_list->setAutoFillBackground(false);

    // The tile lives in the scrolled list, so it moves along below the last row.
    m_addTile = new QWidget(m_list);
    m_addTile->setObjectName(QStringLiteral("PictographAddTile"));
    m_addTile->setAttribute(Qt::WA_StyledBackground);
    m_addTile->setStyleSheet(QStringLiteral("#PictographAddTile { background: #F3F3F3; border-radius: 20px; }"));
    m_addTile->setFixedHeight(int(kRowHeight));
    auto *tileRow = new QHBoxLayout(m_addTile);
    m_addButton = new IconButtonWidget(Qt::white, Qt::black, [this] { showDialog(); }, 60,
                                       {.iconHeight = 36, .iconWidth = 36,
                                        .imgPath = QStringLiteral("assets/svg/Art/add.svg"),
                                        .tooltip = translate(QStringLiteral("Add_sensor"))},
                                       m_addTile);
    m_addButton->setObjectName(QStringLiteral("PictographAdd"));
    tileRow->addWidget(m_addButton, 0, Qt::AlignCenter);

    auto &sensing = SensingController::to();
    // All five signals go through the same CoalescedCall instead of calling refresh directly.
    connect(&sensing, &SensingController::itemsOrderChanged, this, [this] { m_refresh.request(); });
    connect(&sensing, &SensingController::dataChanged, this, [this] { m_refresh.request(); });
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, [this] { m_refresh.request(); });
    connect(&device, &DeviceController::sensorsDataChanged, this, [this] { m_refresh.request(); });
    connect(&device, &DeviceController::sensorsIdChanged, this, [this] { m_refresh.request(); });
    // Called directly so that the rows are there when the constructor returns.
    refresh();
}

PictographScreen::~PictographScreen()
{
    // An open menu is dismissed before the page and its rows go, since it points at a button in
    // one of them.
    if (m_menu)
        m_menu->dismiss();
}

double PictographScreen::level(double value, double min, double max)
{
    // Equal ends would divide by zero; such a range counts as level 0, which still shows the first
    // picture full.
    if (!(max != min))
        return 0;
    // With a range of 0 to 50 a value of 25 gives 5; values outside the range stay at 0 or 10.
    return std::clamp((value - min) / (max - min) * 10, 0.0, 10.0);
}

int PictographScreen::reorderTarget(int oldIndex, int reportedNewIndex)
{
    // The reported index still counts the dragged row at its old place. Moving row 1 behind row 3
    // is reported as 4 and lands at 3 once the row is taken out; moving up needs no correction.
    return oldIndex < reportedNewIndex ? reportedNewIndex - 1 : reportedNewIndex;
}

QList<int> PictographScreen::shownPositions() const
{
    const auto &sensors = DeviceController::to().sensorsData();
    QList<int> out;
    // The stored order can name positions the connected device does not have; those are passed
    // over here but stay in the order.
    for (int p : SensingController::to().itemsShowOrder())
        if (p >= 0 && p < sensors.size())
            out.append(p);
    return out;
}

QList<QWidget *> PictographScreen::rows() const { return m_rows; }

bool PictographScreen::addEnabled() const
{
    const auto &sensing = SensingController::to();
    // The add button is usable while at least one entry of the full order is not among the shown
    // ones by count; showDialog still returns without a dialog if none of them is a candidate.
    return sensing.itemsShowOrder().size() < sensing.itemsOrder().size();
}

int PictographScreen::rangeIndexOf(qint64 id) const
{
    const auto &ranges = SensingController::to().data().pictographRanges;
    for (int i = 0; i < ranges.size(); ++i)
        if (ranges[i].id == id)
            return i;
    // Callers take -1 as "no range stored": refresh then hides the strip and showDialog falls back
    // to the defaults.
    return -1;
}

// Brings the rows in line with the shown order, reusing widgets where it can, then reconnects
// their menu buttons and lays them out. The order matters: m_rows has to be complete before the
// buttons are tied to places and placeRows runs.
void PictographScreen::refresh()
{
    const auto &sensing = SensingController::to();
    const auto &sensors = DeviceController::to().sensorsData();
    const QList<int> positions = shownPositions();
    // Rows are kept while they show the same position and sensor; the others
    // are made again.
    QList<QWidget *> rows;
    // Holds the rows not matched yet; whatever remains after the loop belongs to entries that are
    // gone or have changed.
    QList<QWidget *> old = m_rows;
    for (int d = 0; d < positions.size(); ++d) {
        const int p = positions[d];
        const SensorData &s = sensors[p];
        const qint64 id = s.ID.value_or(0);
        const int range = rangeIndexOf(id);
        // A sensor without a range shows an empty strip; one without a
        // reading (no device, or none read yet) a strip with no picture full.
        const double lvl = range < 0 || !s.value ? -1
                                                 : level(*s.value, sensing.data().pictographRanges[range].min,
                                                         sensing.data().pictographRanges[range].max);
        PictographRow *row = nullptr;
        for (QWidget *w : old) {
            auto *r = static_cast<PictographRow *>(w);
            if (r->position() == p && r->sensorId() == id) {
                row = r;
                // Taken out at once, so that a row is neither matched twice nor deleted below. The
                // break has to follow because the list being iterated has just changed.
                old.removeOne(w);
                break;
            }
        }
        // A new row needs the page's event filter for its gestures, and an explicit show because
        // its parent may already be visible.
        if (!row) {
            row = new PictographRow(p, id, lvl, {}, m_list);
            row->installEventFilter(this);
            row->show();
        }
        row->setLevel(lvl);
        row->strip()->setVisible(range >= 0);
        rows.append(row);
    }
    qDeleteAll(old);
    m_rows = rows;
    // The menu buttons follow their row's place.
    for (int d = 0; d < m_rows.size(); ++d) {
        auto *row = static_cast<PictographRow *>(m_rows[d]);
        // A kept row may have moved, and its old connection still carries the former index.
        // Without the disconnect one click would call showRowMenu for both places.
        disconnect(row->menuButton(), nullptr, this, nullptr);
        connect(row->menuButton(), &QAbstractButton::clicked, this, [this, d] { showRowMenu(d); });
        row->menuButton()->setEnabled(true);
    }
    m_addButton->setEnabled(addEnabled());
    placeRows();
}

void PictographScreen::resizeEvent(QResizeEvent *)
{
    // The list leaves 60 of the width free and stops growing at 1300: a page 1000 wide gives 940
    // starting at 30, one 1600 wide gives 1300 starting at 150.
    const double w = std::min<double>(width() - 60, 1300);
    m_scroll->setGeometry(QRectF((width() - w) / 2, 10, w, std::max(0, height() - 20)).toRect());
    placeRows();
}

// Stacks the rows from the top with the add tile last, then sizes the list to the total height so
// that the scroll area knows how far it can scroll.
void PictographScreen::placeRows()
{
    const int w = m_scroll->viewport()->width();
    int y = 0;
    for (QWidget *row : m_rows) {
        // A row being swiped or dragged follows the mouse and is left where it is, for instance
        // when a refresh comes in the middle of a gesture. Its space is still counted below, so
        // the other rows do not close the gap.
        if (row != m_pressedRow || m_gesture == Gesture::None)
            row->setGeometry(0, y, w, int(kRowHeight));
        y += int(kRowHeight + kRowSpacing);
    }
    m_addTile->setGeometry(0, y, w, int(kRowHeight));
    y += int(kRowHeight);
    m_list->resize(w, y);
}

// Handles the viewport's resizes and the rows' mouse events. A gesture runs from press through
// move to release on the same row: its direction is fixed once the mouse has moved far enough, and
// the order is changed only on release.
bool PictographScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize)
            placeRows();
        // Only observed; the viewport still has to process the event itself.
        return false;
    }
    auto *row = qobject_cast<QWidget *>(watched);
    if (!row || !m_rows.contains(row))
        return false;
    const int index = int(m_rows.indexOf(row));
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressedRow = row;
        // Measured in the list's coordinates, because the row moves under the mouse and its own
        // coordinates would move with it.
        m_pressPoint = row->mapTo(m_list, mouse->position().toPoint());
        m_gesture = Gesture::None;
        // The press is consumed here. The row keeps the mouse until the release, so the moves
        // arrive at this filter even outside its edges.
        return true;
    }
    case QEvent::MouseMove: {
        if (row != m_pressedRow)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint now = row->mapTo(m_list, mouse->position().toPoint());
        const QPoint delta = now - m_pressPoint;
        // Up to 8 pixels of movement still count as a plain press. Beyond that the larger
        // direction wins and stays: 20 across and 5 down is a swipe, even if the mouse later turns
        // downward.
        if (m_gesture == Gesture::None && delta.manhattanLength() > 8)
            m_gesture = std::abs(delta.x()) > std::abs(delta.y()) ? Gesture::Swipe : Gesture::Drag;
        // Where the row would stand without the gesture; the offset is added to this each time, so
        // it does not accumulate.
        const int home = int(index * (kRowHeight + kRowSpacing));
        if (m_gesture == Gesture::Swipe)
            row->move(delta.x(), home);
        else if (m_gesture == Gesture::Drag) {
            row->move(0, home + delta.y());
            // Drawn above its neighbours, which it passes over while being dragged.
            row->raise();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (row != m_pressedRow)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint delta = row->mapTo(m_list, mouse->position().toPoint()) - m_pressPoint;
        const Gesture gesture = m_gesture;
        // The gesture ends before anything is changed, so that the placeRows call below moves this
        // row as well.
        m_pressedRow = nullptr;
        m_gesture = Gesture::None;
        // A swipe counts in either direction, but only past a third of the row's width; a shorter
        // one lets the row spring back.
        if (gesture == Gesture::Swipe && std::abs(delta.x()) > row->width() / 3) {
            swipeRow(index);
        } else if (gesture == Gesture::Drag) {
            // The place counted before the row was taken out: the rows whose
            // middle the dragged row's middle has passed.
            const double stride = kRowHeight + kRowSpacing;
            const double centre = index * stride + delta.y() + kRowHeight / 2;
            int above = 0;
            for (int j = 0; j < m_rows.size(); ++j)
                if (j != index && j * stride + kRowHeight / 2 < centre)
                    ++above;
            // Converts the place into the form reorderTarget expects. Row 0 dragged past the
            // middle of row 2 has two rows above it, is reported as 3 and lands at 2. Row 1 barely
            // moved has one above, is reported as 2 and lands at 1, so nothing changes.
            const int reported = above >= index ? above + 1 : above;
            if (reorderTarget(index, reported) != index)
                dragRow(index, reported);
        }
        // Puts the row back in line after an unfinished or ineffective gesture too, when no
        // refresh would do it.
        placeRows();
        return true;
    }
    default:
        return false;
    }
}

void PictographScreen::dragRow(int oldIndex, int reportedNewIndex)
{
    auto &sensing = SensingController::to();
    const int target = reorderTarget(oldIndex, reportedNewIndex);
    if (oldIndex < 0 || oldIndex >= m_rows.size() || target < 0 || target >= m_rows.size())
        return;
    // Rows index the shown entries; entries past the device's list have none.
    const QList<int> &order = sensing.itemsShowOrder();
    // Row indexes are translated through the device positions. With three sensors and the order 5,
    // 0, 2 the rows show 0 and 2, so moving row 0 to row 1 means moving entry 1 to entry 2 of the
    // order.
    const int from = int(order.indexOf(static_cast<PictographRow *>(m_rows[oldIndex])->position()));
    const int to = int(order.indexOf(static_cast<PictographRow *>(m_rows[target])->position()));
    if (from >= 0 && to >= 0)
        sensing.setItemsShowOrder(from, to);
}

void PictographScreen::swipeRow(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return;
    // The controller is given the position in the device list, not the row index. The row widget
    // stays until a refresh finds its entry gone.
    SensingController::to().removeItemsShowOrder(static_cast<PictographRow *>(m_rows[rowIndex])->position());
}

void PictographScreen::showRowMenu(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return;
    // Only one row menu is open at a time; m_menu is about to be replaced and the old one could
    // not be reached afterwards.
    if (m_menu)
        m_menu->dismiss();
    PointedPopupOptions options;
    // Beside the row's menu button, pointing at it: the button and the rows
    // around it stay in sight.
    options.besideAnchor = true;
    QPointer<PictographScreen> self(this);
    options.onDismiss = [self] {
        // Deleted later rather than at once, because the menu can be dismissed from the click
        // handler of one of its own entries.
        if (self && self->m_menu)
            self->m_menu->deleteLater();
    };
    m_menu = new CustomPointedPopup2(Qt::white, QPointF(-20, 0), 2, 95, 10, 15, options, this);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("PictographRowMenuList"));
    column->setFixedWidth(140);
    // The rows stay left to right; the menu reads in the language's direction,
    // its entries at the start edge.
    const Qt::LayoutDirection direction = Helpers::getTextDirection();
    column->setLayoutDirection(direction);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 4, 4);
    // Adds one entry; the key serves both as translation key and as the end of the object name.
    auto entry = [&](const QString &key, std::function<void()> action) {
        auto *b = new FocusRingButton(translate(key), 0, column);
        b->setObjectName(QStringLiteral("PictographMenu") + key);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 15px; text-align: %1; padding: 6px 10px; "
                                        "color: black; border: none; } QPushButton:hover { background: #F0F0F0; }")
                             .arg(direction == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left")));
        connect(b, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(b);
    };
    // The entry keeps the row's index from when the menu opened; editRow and removeRow check it
    // against the rows present when it is clicked.
    entry(QStringLiteral("Edit"), [self, rowIndex] {
        if (self)
            self->editRow(rowIndex);
    });
    entry(QStringLiteral("Remove"), [self, rowIndex] {
        if (self)
            self->removeRow(rowIndex);
    });
    // Shown last, once the column has its entries; the row's own button is the anchor.
    m_menu->show(column, static_cast<PictographRow *>(m_rows[rowIndex])->menuButton());
}

void PictographScreen::editRow(int rowIndex)
{
    // The menu goes first so that it does not stay open over the dialog.
    if (m_menu)
        m_menu->dismiss();
    if (rowIndex >= 0 && rowIndex < m_rows.size())
        showDialog(QStringLiteral("edit"), static_cast<PictographRow *>(m_rows[rowIndex])->sensorId());
}

void PictographScreen::removeRow(int rowIndex)
{
    swipeRow(rowIndex);
    if (m_menu)
        m_menu->dismiss();
}

// Opens the dialog for adding a sensor or editing a row. It returns null, leaving the earlier
// dialog state untouched, when there is no sensor to choose.
SensingModal *PictographScreen::showDialog(const QString &mode, qint64 currentSensorId)
{
    const auto &sensing = SensingController::to();
    const auto &sensors = DeviceController::to().sensorsData();
    QList<qint64> candidates;
    // The edited sensor comes first, because the dialog starts with the first candidate. It is
    // added separately, as the loop below skips sensors already shown.
    if (currentSensorId != 0)
        candidates.append(currentSensorId);
    for (int p : sensing.itemsOrder()) {
        // Leaves out positions the device does not have and those already shown, so a sensor
        // cannot be chosen for a second row.
        if (p < 0 || p >= sensors.size() || sensing.itemsShowOrder().contains(p))
            continue;
        const qint64 id = sensors[p].ID.value_or(0);
        if (!excludedFromPictographs(id))
            candidates.append(id);
    }
    if (candidates.isEmpty())
        return nullptr;
    m_mode = mode;
    m_currentSensorId = currentSensorId;
    m_candidates = candidates;
    const qint64 first = candidates.first();
    const int range = rangeIndexOf(first);
    // Adding starts from the sensor's default range even if one is stored; editing starts from the
    // stored one when there is one.
    if (mode == QLatin1String("add") || range < 0)
        m_dialogData = {first, Helpers::getDefaultSoftwareMinBySensorId(first),
                        Helpers::getDefaultSoftwareMaxBySensorId(first), range};
    else
        m_dialogData = {first, sensing.data().pictographRanges[range].min, sensing.data().pictographRanges[range].max,
                        range};
    // The dialog lists these sensors whether or not they can be chosen; m_candidates decides which
    // buttons react.
    m_dialogSensors = sensingChoiceIds(sensors);
    const QSizeF screen = sensingScreenSize(this);
    // An earlier dialog is closed before m_dialog is overwritten.
    closeDialog();
    m_dialog = SensingModal::open(this, QSizeF(515, sensingDialogHeight(screen.height())),
                                  QStringLiteral("PictographDialog"));
    rebuildDialog();
    return m_dialog;
}

void PictographScreen::chooseSensor(qint64 id)
{
    // Keeps a sensor that is already shown, or otherwise not on offer, from getting into the
    // working copy.
    if (!m_candidates.contains(id))
        return;
    // The range starts at the defaults even when the edited sensor itself is chosen again, which
    // drops a range changed before.
    m_dialogData = {id, Helpers::getDefaultSoftwareMinBySensorId(id), Helpers::getDefaultSoftwareMaxBySensorId(id),
                    rangeIndexOf(id)};
    rebuildDialog();
}

void PictographScreen::chooseRange(int min, int max)
{
    m_dialogData.min = min;
    m_dialogData.max = max;
    // The content is built again so that the slider starts from the range now held in
    // m_dialogData.
    rebuildDialog();
}

void PictographScreen::applyDialog()
{
    auto &sensing = SensingController::to();
    // Taken as copies, so that the steps below do not depend on members that could change while
    // the controller's signals are handled.
    const DialogData d = m_dialogData;
    const QString mode = m_mode;
    const qint64 current = m_currentSensorId;
    // The range is set before the sensor is put into the order, because refresh looks it up by id
    // to decide whether the row shows its strip.
    sensing.setAllRanges(d.id, d.min, d.max);
    // With the same sensor only the range was edited, so the row keeps its place in the order.
    if (mode == QLatin1String("edit") && d.id == current) {
        closeDialog();
        return;
    }
    // Choosing another sensor while editing replaces the row: the old position is taken out first,
    // then the new one is added as in add mode.
    if (mode == QLatin1String("edit"))
        sensing.removeItemsShowOrder(Helpers::getSensorIndex(current));
    const int position = Helpers::getSensorIndex(d.id);
    // The device list may have changed since the dialog opened; a sensor no longer found there is
    // not added, and the dialog still closes.
    if (position >= 0)
        sensing.addItemsShowOrder(position);
    closeDialog();
}

void PictographScreen::closeDialog()
{
    if (m_dialog)
        m_dialog->close();
    // showDialog and rebuildDialog go by this pointer, so a closed dialog must not linger in it
    // until it is destroyed.
    m_dialog = nullptr;
}

// Makes the content again from the working copy after each choice and hands it to the open dialog.
void PictographScreen::rebuildDialog()
{
    if (!m_dialog)
        return;
    // The dialog's controls hold the page weakly: should the page go first,
    // they close the dialog and change nothing.
    QPointer<PictographScreen> self(this);
    const std::function<void()> closeIt = sensingDialogCloser(this, m_dialog);
    const auto [content, column] = sensingDialogFrame(QStringLiteral("PictographDialogContent"), closeIt);

    const QList<qint64> sensors = m_dialogSensors;
    column->addWidget(sensingChoiceGrid(int(sensors.size()), [&](int i) -> QWidget * {
        const qint64 id = sensors[i];
        // Stays empty for sensors that are no candidates, so their buttons appear in the grid but
        // choose nothing.
        std::function<void()> press;
        if (m_candidates.contains(id))
            press = [self, id] {
                if (self)
                    self->chooseSensor(id);
            };
        auto *b = sensingChoiceButton(Helpers::getIconStrBySensorId(id), Sensors::getSensorDisplayName(id),
                                      id == m_dialogData.id, press);
        b->setObjectName(QStringLiteral("DialogSensor%1").arg(id));
        return b;
    }, content));
    column->addWidget(sensingDialogTitle(QStringLiteral("Choose_range"), content));
    column->addWidget(new SliderWidget(m_dialogData.min, m_dialogData.max, m_dialogData.id,
                                       [self](int min, int max) {
                                           if (self)
                                               self->chooseRange(min, max);
                                       },
                                       content));
    column->addStretch(1);
    // The wording follows the mode, but both buttons run applyDialog, which tells the cases apart
    // itself.
    auto *action = sensingDialogAction(
        translate(m_mode == QLatin1String("add") ? QStringLiteral("Add_sensor") : QStringLiteral("Apply_changes")),
        QStringLiteral("PictographDialogAction"), content);
    // Tied to the button rather than to the page, so that a click still reaches closeIt after the
    // page is gone.
    connect(action, &QPushButton::clicked, action, [self, closeIt] {
        if (self)
            self->applyDialog();
        else
            closeIt();
    });
    m_dialog->setContent(sensingDialogBody(content, QStringLiteral("PictographDialogScroll"), action));
}

} // namespace brenlow
