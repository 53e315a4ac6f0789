#include "CustomPointedPopup2.h"

#include "EscapeCloses.h"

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
        setFocusPolicy(Qt::StrongFocus);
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
        QPainterPath path;
        path.addPolygon(m_popup->pointer());
        path.closeSubpath();
        p.fillPath(path, m_popup->m_background);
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

CustomPointedPopup2::~CustomPointedPopup2() { delete m_layer.data(); }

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

QRectF CustomPointedPopup2::panelRect() const { return QRectF(m_offset, QSizeF(popupWidth(), m_height)); }

QPolygonF CustomPointedPopup2::pointer() const
{
    constexpr double kBase = 15, kHeight = 10;
    const double left = m_anchorRect.center().x() - kBase / 2;
    if (m_options.besideAnchor) {
        // Straight at the anchor's centre, from the panel's edge to the anchor's.
        const QRectF panel = panelRect();
        const double base = m_above ? panel.bottom() : panel.top();
        const double apex = m_above ? base + kHeight : base - kHeight;
        return QPolygonF({QPointF(left, base), QPointF(left + kBase, base), QPointF(left + kBase / 2, apex)});
    }
    const double top = m_offset.y() - kHeight;
    const double apex =
        left + kBase * apexFraction(m_options.triangleDirection.value_or(TriangleDirection::Straight));
    return QPolygonF({QPointF(left, top + kHeight), QPointF(left + kBase, top + kHeight), QPointF(apex, top)});
}

CustomPointedPopup2::Beside CustomPointedPopup2::placeBeside(const QRectF &anchor, QSizeF size, QSizeF area,
                                                             double lean, double radius,
                                                             Qt::LayoutDirection direction)
{
    constexpr double kPointer = 10;
    const double below = area.height() - kEdgeMargin - (anchor.bottom() + kPointer);
    const double over = anchor.top() - kPointer - kEdgeMargin;
    const bool above = size.height() > below && over > below;
    const double y = above ? anchor.top() - kPointer - size.height() : anchor.bottom() + kPointer;
    const double centre = anchor.center().x();
    double x = centre - size.width() / 2 + (direction == Qt::RightToLeft ? -lean : lean);
    // The pointer's base stands on the straight part of the panel's edge...
    x = std::clamp(x, centre + 7.5 + radius - size.width(), std::max(centre + 7.5 + radius - size.width(),
                                                                      centre - 7.5 - radius));
    // ...and the panel inside the window, which comes first.
    x = std::clamp(x, kEdgeMargin, std::max(kEdgeMargin, area.width() - kEdgeMargin - size.width()));
    return {QRectF(QPointF(x, y), size), above};
}

void CustomPointedPopup2::show(QWidget *item, QWidget *anchor)
{
    QWidget *window = anchor->window();
    m_item = item;
    const Qt::LayoutDirection direction = anchor->layoutDirection();
    m_anchorRect = QRectF(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    m_col = columnCount(m_requestedColumns);
    if (m_options.besideAnchor) {
        const Beside place = placeBeside(m_anchorRect, QSizeF(popupWidth(), m_height), window->size(),
                                         m_offsetPopup.x(), borderRadius(), direction);
        m_offset = place.panel.topLeft();
        m_above = place.above;
    } else {
        m_offset = calculateOffset(m_anchorRect, window->width(), popupWidth(), m_offsetPopup, direction);
    }

    delete m_layer.data();
    auto *layer = new PopupLayer(this, window);
    layer->setLayoutDirection(direction);
    m_layer = layer;
    EscapeCloses::install(layer, [this] { dismiss(); });
    auto *panel = new PopupPanel(layer, m_background, borderRadius(), [this] { itemClicked(m_item); });
    panel->setGeometry(panelRect().toRect());
    if (m_elevation > 0) {
        auto *shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(m_elevation * 2);
        // Away from the anchor, so that the shadow leaves it as it is drawn.
        shadow->setOffset(0, m_above ? -m_elevation / 2 : m_elevation / 2);
        shadow->setColor(QColor(0, 0, 0, 80));
        panel->setGraphicsEffect(shadow);
    }
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    if (item) {
        item->setParent(panel);
        column->addWidget(item, 0, Qt::AlignVCenter);
    }
    layer->show();
    layer->raise();
    layer->setFocus();
    m_shown = true;
}

void CustomPointedPopup2::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_layer) {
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
