#include "CustomPointedPopup2.h"

#include "A11y.h"
#include "AnchorFollower.h"
#include "EscapeCloses.h"
#include "FocusRing.h"
#include "TabStops.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace brenlow {

// The full-window layer: catches the pointer outside the panel and draws the pointer.
class PopupLayer : public QWidget {
public:
    PopupLayer(CustomPointedPopup2 *popup, QWidget *window) : QWidget(window), m_popup(popup)
    {
        setObjectName(QStringLiteral("CustomPointedPopup2"));
        setProperty("brenlowOverlay", true);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->buttons() == Qt::LeftButton || event->buttons() == Qt::RightButton)
            m_popup->dismiss();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPolygonF pointer = m_popup->pointer();
        if (pointer.size() < 3)
            return;
        QPainterPath path;
        path.addPolygon(pointer);
        path.closeSubpath();
        p.fillPath(path, m_popup->m_background);
        // Its two free sides edged as faintly as the panel's shadow, so that a
        // white pointer still shows on a white dialog; the edges stop short of
        // the apex, which touches the anchor, so that they leave it as it is.
        if (m_popup->m_background.alpha() > 0) {
            p.setPen(QPen(QColor(0, 0, 0, 60), 1));
            for (const QPointF &corner : {pointer[0], pointer[1]}) {
                const QLineF side(pointer[2], corner);
                p.drawLine(side.pointAt(2 / side.length()), corner);
            }
        }
    }

private:
    CustomPointedPopup2 *m_popup;
};

namespace {

// The panel: a card of the popup's colour; a click that no inner control takes
// counts as a click on the item.
class PopupPanel : public QWidget {
public:
    PopupPanel(QWidget *parent, QColor background, double radius, std::function<void()> onClick)
        : QWidget(parent), m_background(background), m_radius(radius), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("CustomPointedPopup2Panel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(path, m_background);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    QColor m_background;
    double m_radius;
    std::function<void()> m_onClick;
};

// A menu's entries under the pointer. Moved onto an entry that can act, the
// pointer marks it: the keyboard goes to it as from a pointer (no ring), so
// that the arrows go on from there. Moved off the entry it marked, the
// pointer leaves none marked (the keyboard goes back to the menu itself); an
// entry that the keys marked keeps its ring. Only a pointer that moved counts:
// one resting where a menu opened by a key shows its entries marks none.
class MenuPointer : public QObject {
public:
    MenuPointer(QWidget *menu, QObject *parent)
        : QObject(parent), m_menu(menu), m_moves(FocusRing::pointerMoves())
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *entry = qobject_cast<QAbstractButton *>(watched);
        if (!entry || !entry->isVisible())
            return false;
        if (event->type() == QEvent::MouseMove) {
            const quint64 moves = FocusRing::pointerMoves();
            if (moves != m_moves && entry->isEnabled() && !entry->hasFocus())
                entry->setFocus(Qt::MouseFocusReason);
            m_moves = moves;
        } else if (event->type() == QEvent::Leave) {
            if (entry->hasFocus() && !FocusRing::keyboardFocusOn(entry) && m_menu && m_menu->isVisible())
                m_menu->setFocus(Qt::MouseFocusReason);
        }
        return false;
    }

private:
    QPointer<QWidget> m_menu;
    quint64 m_moves;
};

} // namespace

double CustomPointedPopup2::apexFraction(TriangleDirection direction)
{
    switch (direction) {
    case TriangleDirection::Straight: return 0.5;
    case TriangleDirection::Left: return 0.25;
    case TriangleDirection::Right: return 1.0;
    case TriangleDirection::FullLeft: return -0.5;
    case TriangleDirection::FullRight: return 2.0;
    }
    return 0.5;
}

CustomPointedPopup2::CustomPointedPopup2(QColor backgroundColor, QPointF offsetPopup, int widthColumns,
                                         double popupHeight, double popupAdditionalWidth, double popupElevation,
                                         Options options, QObject *parent)
    : QObject(parent), m_background(backgroundColor), m_offsetPopup(offsetPopup), m_requestedColumns(widthColumns),
      m_height(popupHeight), m_additionalWidth(popupAdditionalWidth), m_elevation(popupElevation),
      m_options(std::move(options)), m_col(columnCount(widthColumns))
{
}

CustomPointedPopup2::~CustomPointedPopup2()
{
    // The follower calls back into this popup: it goes first.
    delete m_follower.data();
    delete m_layer.data();
}

QPointF CustomPointedPopup2::calculateOffset(const QRectF &anchor, double screenWidth, double width,
                                             QPointF offsetPopup, Qt::LayoutDirection direction)
{
    double x = anchor.left() + anchor.width() / 2 - width / 2;
    if (x < kEdgeMargin)
        x = kEdgeMargin;
    if (x + width > screenWidth && x > kEdgeMargin) {
        const double x2 = screenWidth - width - kEdgeMargin;
        if (x2 > kEdgeMargin)
            x = x2;
    }
    const double dx = direction == Qt::RightToLeft ? x - offsetPopup.x() : x + offsetPopup.x();
    return {dx, anchor.bottom() + kEdgeMargin + offsetPopup.y()};
}

QRectF CustomPointedPopup2::panelRect() const { return QRectF(m_offset, QSizeF(popupWidth(), popupHeight())); }

QPolygonF CustomPointedPopup2::pointer() const
{
    if (m_options.besideAnchor)
        return pointerBeside(panelRect(), m_anchorRect, m_side);
    constexpr double kBase = 15, kHeight = 10;
    const double left = m_anchorRect.center().x() - kBase / 2;
    const double top = m_offset.y() - kHeight;
    const double apex =
        left + kBase * apexFraction(m_options.triangleDirection.value_or(TriangleDirection::Straight));
    return QPolygonF({QPointF(left, top + kHeight), QPointF(left + kBase, top + kHeight), QPointF(apex, top)});
}

QPolygonF CustomPointedPopup2::pointerBeside(const QRectF &panel, const QRectF &anchor, Side side)
{
    constexpr double kBase = 15, kHeight = 10;
    const QPointF centre = anchor.center();
    switch (side) {
    case Side::Below:
    case Side::Above: {
        const bool above = side == Side::Above;
        const double base = above ? panel.bottom() : panel.top();
        const double apex = above ? base + kHeight : base - kHeight;
        return QPolygonF({QPointF(centre.x() - kBase / 2, base), QPointF(centre.x() + kBase / 2, base),
                          QPointF(centre.x(), apex)});
    }
    case Side::Left:
    case Side::Right: {
        const bool left = side == Side::Left;
        const double base = left ? panel.right() : panel.left();
        // At the anchor's edge also where the panel stands past a control
        // beside the anchor (placeBeside).
        const double apex = left ? std::max(base + kHeight, anchor.left()) : std::min(base - kHeight, anchor.right());
        return QPolygonF({QPointF(base, centre.y() - kBase / 2), QPointF(base, centre.y() + kBase / 2),
                          QPointF(apex, centre.y())});
    }
    }
    return {};
}

CustomPointedPopup2::Beside CustomPointedPopup2::placeBeside(const QRectF &anchor, QSizeF size, QSizeF area,
                                                             double lean, double radius,
                                                             Qt::LayoutDirection direction,
                                                             const QList<QRectF> &keepInSight, bool endSideFirst)
{
    constexpr double kPointer = 10, kHalfBase = 7.5;
    // The widest control beside the anchor that the pointer reaches across.
    constexpr double kStepOver = 24;
    const bool rtl = direction == Qt::RightToLeft;
    // Along an edge of the anchor: centred on it, leant, with the pointer's base
    // on the straight part of the panel's edge and, first, inside the window.
    auto along = [&](double centre, double length, double extent, double shift) {
        double start = centre - length / 2 + shift;
        start = std::clamp(start, centre + kHalfBase + radius - length,
                           std::max(centre + kHalfBase + radius - length, centre - kHalfBase - radius));
        return std::clamp(start, kEdgeMargin, std::max(kEdgeMargin, extent - kEdgeMargin - length));
    };
    auto vertical = [&](bool above, double shift) {
        double y = above ? anchor.top() - kPointer - size.height() : anchor.bottom() + kPointer;
        y = std::clamp(y, kEdgeMargin, std::max(kEdgeMargin, area.height() - kEdgeMargin - size.height()));
        const double x = along(anchor.center().x(), size.width(), area.width(), rtl ? -shift : shift);
        return Beside{QRectF(QPointF(x, y), size), above ? Side::Above : Side::Below};
    };
    auto sideways = [&](bool right) {
        double x = right ? anchor.right() + kPointer : anchor.left() - kPointer - size.width();
        const double y = along(anchor.center().y(), size.height(), area.height(), 0);
        // A narrow control to keep in sight right beside the anchor at that
        // side (a list's scroll bar beside its rows' last control) is stepped
        // over where the window has room: the panel stands past it and the
        // pointer reaches across it to the anchor.
        for (const QRectF &r : keepInSight) {
            const bool inReach = r.top() <= anchor.center().y() && r.bottom() >= anchor.center().y() &&
                                 r.width() <= kStepOver &&
                                 (right ? r.left() >= anchor.right() && r.left() < anchor.right() + kPointer
                                        : r.right() <= anchor.left() && r.right() > anchor.left() - kPointer);
            const double past = right ? r.right() + kPointer : r.left() - kPointer - size.width();
            if (inReach && past >= kEdgeMargin && past + size.width() <= area.width() - kEdgeMargin)
                x = past;
        }
        return Beside{QRectF(QPointF(x, y), size), right ? Side::Right : Side::Left};
    };
    const double below = area.height() - kEdgeMargin - (anchor.bottom() + kPointer);
    const double over = anchor.top() - kPointer - kEdgeMargin;
    const double after = area.width() - kEdgeMargin - (anchor.right() + kPointer);
    const double before = anchor.left() - kPointer - kEdgeMargin;
    const bool fitsBelow = size.height() <= below, fitsOver = size.height() <= over;
    const bool fitsAfter = size.width() <= after, fitsBefore = size.width() <= before;
    auto clear = [&](const Beside &place) {
        return std::none_of(keepInSight.begin(), keepInSight.end(),
                            [&](const QRectF &r) { return place.panel.intersects(r); });
    };
    if (endSideFirst && (rtl ? fitsBefore : fitsAfter)) {
        const Beside end = sideways(!rtl);
        if (clear(end))
            return end;
    }
    // Under it, or over it where only that has room; where neither side has
    // room either, on the roomier of the two, inside the window.
    const bool vertically = fitsBelow || fitsOver || !(fitsAfter || fitsBefore);
    const bool above = !fitsBelow && (fitsOver || over > below);
    // At its side, its end side (the right left to right) where that has room.
    const bool right = rtl ? !fitsBefore : fitsAfter;
    const Beside first = vertically ? vertical(above, lean) : sideways(right);
    if (clear(first))
        return first;
    // Something to keep in sight is under it: leant the other ways, then on the
    // other side that has room, then at a side; else where it was first.
    QList<Beside> others;
    constexpr double kFar = 1e6;
    for (const bool overIt : {false, true})
        if (overIt ? fitsOver : fitsBelow)
            for (const double shift : {lean, -kFar, kFar})
                others.append(vertical(overIt, shift));
    for (const bool end : {true, false})
        if ((end != rtl) ? fitsAfter : fitsBefore)
            others.append(sideways(end != rtl));
    for (const Beside &place : others)
        if (clear(place))
            return place;
    return first;
}

void CustomPointedPopup2::show(QWidget *item, QWidget *anchor)
{
    QWidget *window = anchor->window();
    m_item = item;
    m_anchor = anchor;
    m_anchorRect = QRectF();
    const Qt::LayoutDirection direction = anchor->layoutDirection();
    m_col = columnCount(m_requestedColumns);

    delete m_layer.data();
    delete m_follower.data();
    auto *layer = new PopupLayer(this, window);
    layer->setLayoutDirection(direction);
    m_layer = layer;
    EscapeCloses::install(layer, [this] { dismiss(); });
    auto *panel = new PopupPanel(layer, m_background, borderRadius(), [this] { itemClicked(m_item); });
    m_panel = panel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    // Open, the popup keeps the keyboard among its own controls; it gives it
    // back to its anchor (or, where the anchor takes no focus, to what held
    // it) when it goes.
    auto *scope = new A11yDialogFocusScope(nullptr, panel);
    m_scope = scope;
    // Its controls are read in the direction its content is laid out in (a
    // menu laid out in the language's direction beside a left-to-right row).
    if (item && item->testAttribute(Qt::WA_SetLayoutDirection))
        scope->setLayoutDirection(item->layoutDirection());
    if (item)
        scope->layout()->addWidget(item);
    column->addWidget(scope, 0, Qt::AlignVCenter);
    keepAnchorAsOpener();
    place();
    // Placed again when the window is resized or the page moves the anchor,
    // also when a rebuild of the page replaced the anchor by a new one.
    m_follower = new AnchorFollower(AnchorFollower::sameNamed(anchor),
                                    [this] {
                                        if (!m_shown)
                                            return;
                                        if (m_follower && m_follower->anchor())
                                            m_anchor = m_follower->anchor();
                                        keepAnchorAsOpener();
                                        place();
                                    },
                                    layer);
    layer->show();
    layer->raise();
    m_shown = true;
    if (m_options.menu)
        startMenu();
}

void CustomPointedPopup2::startMenu()
{
    if (!m_scope || !m_item)
        return;
    auto *pointer = new MenuPointer(m_scope, m_scope);
    for (QAbstractButton *entry : m_item->findChildren<QAbstractButton *>()) {
        // Moves over an entry reach it without a button held.
        entry->setMouseTracking(true);
        entry->installEventFilter(pointer);
    }
    if (!FocusRing::lastInputWasKey())
        return;
    QWidget *current = m_options.currentEntry.isEmpty()
                           ? nullptr
                           : m_item->findChild<QAbstractButton *>(m_options.currentEntry);
    const QList<QWidget *> stops = TabStops::inReadingOrder(m_scope);
    if (!current || !stops.contains(current))
        current = stops.value(0);
    if (current)
        current->setFocus(Qt::TabFocusReason);
}

void CustomPointedPopup2::keepAnchorAsOpener()
{
    if (m_scope && m_anchor && m_anchor->focusPolicy() != Qt::NoFocus)
        m_scope->setOpener(m_anchor);
}

void CustomPointedPopup2::place()
{
    if (!m_layer || !m_panel)
        return;
    QWidget *window = m_layer->parentWidget();
    // A successor not shown yet has no place: the last one holds until it shows.
    if (m_anchor && m_anchor->window() == window && (m_anchor->isVisible() || m_anchorRect.isNull()))
        m_anchorRect = QRectF(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
    if (QLayout *column = m_panel->layout()) {
        m_panel->ensurePolished();
        if (m_item)
            m_item->ensurePolished();
        m_itemNeeds = QSizeF(column->minimumSize());
    }
    if (m_options.besideAnchor) {
        QList<QWidget *> keepers;
        for (const QPointer<QWidget> &w : m_options.keepInSight)
            keepers.append(w.data());
        if (m_options.findKeepInSight)
            keepers.append(m_options.findKeepInSight());
        QList<QRectF> keep;
        for (QWidget *w : keepers)
            if (w && w->isVisible() && w->window() == window)
                keep.append(QRectF(w->mapTo(window, QPoint(0, 0)), w->size()));
        const Beside place = placeBeside(m_anchorRect, QSizeF(popupWidth(), popupHeight()), window->size(),
                                         m_offsetPopup.x(), borderRadius(), m_layer->layoutDirection(), keep,
                                         m_options.endSideFirst);
        m_offset = place.panel.topLeft();
        m_side = place.side;
    } else {
        m_offset = calculateOffset(m_anchorRect, window->width(), popupWidth(), m_offsetPopup,
                                   m_layer->layoutDirection());
        // The pointer, drawn at the anchor's centre, stands on the straight part
        // of the panel's top edge, where an offset pushed from a window's edge
        // would leave it beside the panel...
        const double centre = m_anchorRect.center().x(), width = popupWidth(), reach = 7.5 + borderRadius();
        double x = std::clamp(m_offset.x(), centre + reach - width, std::max(centre + reach - width, centre - reach));
        // ...and the panel inside the window, which comes first.
        x = std::clamp(x, kEdgeMargin, std::max(kEdgeMargin, window->width() - kEdgeMargin - width));
        const double y = std::clamp(m_offset.y(), kEdgeMargin,
                                    std::max(kEdgeMargin, window->height() - kEdgeMargin - popupHeight()));
        m_offset = QPointF(x, y);
    }
    m_layer->setGeometry(window->rect());
    m_panel->setGeometry(panelRect().toRect());
    if (m_elevation > 0 && !m_panel->graphicsEffect()) {
        auto *shadow = new QGraphicsDropShadowEffect(m_panel);
        shadow->setBlurRadius(m_elevation * 2);
        shadow->setColor(QColor(0, 0, 0, 80));
        m_panel->setGraphicsEffect(shadow);
    }
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_panel->graphicsEffect())) {
        // Away from the anchor, so that the shadow leaves it as it is drawn.
        const double away = m_elevation / 2;
        switch (m_side) {
        case Side::Below: shadow->setOffset(0, away); break;
        case Side::Above: shadow->setOffset(0, -away); break;
        case Side::Left: shadow->setOffset(-away, 0); break;
        case Side::Right: shadow->setOffset(away, 0); break;
        }
    }
    m_layer->update();
}

void CustomPointedPopup2::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    // The layer goes later; its follower, which calls back into this popup
    // (gone by then perhaps), goes now.
    delete m_follower.data();
    if (m_layer) {
        // Hiding the layer gives the keyboard back to the control that opened
        // the popup (its focus scope). As a focus that a popup gives back, it
        // shows its ring when the popup was closed from the keyboard (FocusRing).
        m_layer->hide();
        m_layer->deleteLater();
        m_layer = nullptr;
    }
    if (m_options.onDismiss)
        m_options.onDismiss();
}

void CustomPointedPopup2::itemClicked(QWidget *item)
{
    if (m_options.onClickWidget)
        m_options.onClickWidget(item);
    dismiss();
}

} // namespace brenlow
