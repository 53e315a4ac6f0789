/*
 * Paints one frame's grid from the colours and borders that the art controller's data gives, with
 * the role fixed at construction deciding cell sizes, colour source and whether there is a gesture
 * state. On the drawing surface, press, move and release go to that state, and a press released on
 * its own cell is passed on as a tap too. The state calls back into the widget for cell boxes and
 * to open the popup, whose buttons in turn call the state's copy, cut and paste.
 */
#include "ArtCanvas.h"

#include "ArtGridPaint.h"

#include "art/ArtController.h"
#include "settings/Translations.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// A touch pad counts as touch, and airbrush and puck count as pen. An event without a device, or
// with another device type, is handled as a mouse.
PointerKind kindOf(const QMouseEvent *event)
{
    const QPointingDevice *device = event->pointingDevice();
    if (!device)
        return PointerKind::mouse;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen:
    case QInputDevice::DeviceType::TouchPad:
        return PointerKind::touch;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck:
        return PointerKind::pen;
    default:
        return PointerKind::mouse;
    }
}

// The key gives both the translated label and the object name, so "Copy" is found as
// "ArtCanvasPopupCopy" in each language.
QPushButton *popupButton(const QString &key, QWidget *parent)
{
    auto *button = new FocusRingButton(translate(key), 0, parent);
    button->setObjectName(QStringLiteral("ArtCanvasPopup") + key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(30);
    button->setStyleSheet(QStringLiteral("QPushButton { color: black; font-size: 15px; border: none; text-align: left;"
                                         " padding: 0 10px; } QPushButton:hover { background: #fff3e6; }"));
    return button;
}

} // namespace

ArtCanvas::ArtCanvas(ArtController &art, Role role, QWidget *parent) : QWidget(parent), m_art(art), m_role(role)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (role == Role::DrawingSurface) {
        setObjectName(QStringLiteral("ArtCanvasMain"));
        m_updateId = QStringLiteral("main_");
        m_state = std::make_unique<ArtCanvasState>(art);
        // The boxes are worked out at each call, so the state follows a resize without being told.
        m_state->setCellBoxes([this](int row, int column) { return cellRect(row, column); });
        m_state->setPopupHandler([this](const SelectedPopup &popup) { openPopup(popup); });
        m_popupAnchor = new QWidget(this);
        m_popupAnchor->setObjectName(QStringLiteral("ArtCanvasPopupAnchor"));
        m_popupAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_popupAnchor->hide();
        setCursor(Qt::CrossCursor);
        setAccessibleName(translate(QStringLiteral("Art")));
    }
    connect(&art, &ArtController::changed, this, qOverload<>(&QWidget::update));
    // The id is compared when the signal arrives, so one set later through setFrameIndex or
    // setUpdateId works without connecting again.
    connect(&art, &ArtController::rebuild, this, [this](const QStringList &ids) {
        if (ids.contains(m_updateId))
            update();
    });
}

// The popup goes while the members its buttons use still exist; the base class deletes remaining
// children only after those are gone. The QPointer is null if the popup was already deleted
// elsewhere.
ArtCanvas::~ArtCanvas()
{
    if (m_popup)
        delete m_popup.data();
}

// Only a thumbnail derives its update id from the frame: index 3 gives "end_3". The other roles
// keep the id they have.
void ArtCanvas::setFrameIndex(int index)
{
    m_frameIndex = index;
    if (m_role == Role::Thumbnail)
        m_updateId = QStringLiteral("end_") + QString::number(index);
    update();
}

void ArtCanvas::setForceLayerNum(int layer)
{
    m_layer = layer;
    update();
}

double ArtCanvas::columnWidth() const
{
    // Width and height of a preview cell come from the same call, which keeps the cells square.
    if (m_role == Role::LayerPreview)
        return ArtGridLayout::layerPreviewRowHeight(width(), height());
    return ArtGridLayout::columnWidth(width());
}

double ArtCanvas::rowHeight() const
{
    switch (m_role) {
    case Role::DrawingSurface: return ArtGridLayout::mainRowHeight(artScreenHeight(this));
    case Role::Thumbnail: return ArtGridLayout::stripRowHeight(artScreenHeight(this));
    case Role::LayerPreview: return ArtGridLayout::layerPreviewRowHeight(width(), height());
    }
    return 0;
}

// A layer preview is centred as a square on the shorter side: in a 200 by 120 widget the side is
// 120 and the origin (40, 0). The other roles start at the top left corner.
ArtCanvasState::CellBoxes ArtCanvas::boxes() const
{
    QPointF origin(0, 0);
    if (m_role == Role::LayerPreview) {
        const double s = std::min(width(), height());
        origin = QPointF((width() - s) / 2, (height() - s) / 2);
    }
    return ArtGridLayout::cellBoxes(origin, columnWidth(), rowHeight());
}

QRectF ArtCanvas::cellRect(int row, int column) const { return boxes()(row, column); }

// The drawing surface needs m_state, which exists in that role alone. The frame index matters only
// to the two previews, and the thumbnail passes no layer.
QString ArtCanvas::cellColor(int row, int column) const
{
    switch (m_role) {
    case Role::DrawingSurface:
        return ArtCellStyle::drawingSurfaceColor(m_art, m_state->isGestureActive(), row, column);
    case Role::LayerPreview: return ArtCellStyle::previewColor(m_art, m_frameIndex, m_layer, false, row, column);
    case Role::Thumbnail: return ArtCellStyle::previewColor(m_art, m_frameIndex, std::nullopt, true, row, column);
    }
    return {};
}

CellBorder ArtCanvas::cellBorder(int row, int column) const
{
    if (m_role == Role::DrawingSurface)
        return ArtCellStyle::getEditedCellBorder(m_art, row, column);
    return ArtCellStyle::previewBorder();
}

// A popup that still exists but is no longer shown counts as none.
CustomPointedPopup2 *ArtCanvas::popup() const { return m_popup && m_popup->isShown() ? m_popup.data() : nullptr; }

void ArtCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintArtGrid(p, boxes(), [this](int r, int c) { return cellColor(r, c); },
                 [this](int r, int c) { return cellBorder(r, c); });
}

void ArtCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!m_state) {
        // An ignored press goes on to the parent widget, so a preview can sit inside something
        // clickable.
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = event->position();
    // Each press starts afresh, so pressing a second button during a left press ends the chance of
    // a tap.
    m_tapStart.reset();
    m_tapCell.reset();
    if (event->button() == Qt::LeftButton) {
        m_tapStart = at;
        m_tapCell = m_state->getCellNumByPosition(at);
    }
    m_state->press(at, kindOf(event), int(event->buttons()));
    update();
}

void ArtCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_state || event->buttons() == Qt::NoButton)
        return;
    const QPointF at = event->position();
    // The distance is the sum of both axes: with a limit of 10, moving 6 across and 5 down gives
    // 11 and rules the tap out. Coming back to the start does not restore it, while the drag
    // itself goes on either way.
    if (m_tapStart && (at - *m_tapStart).manhattanLength() > QApplication::styleHints()->startDragDistance())
        m_tapStart.reset();
    m_state->drag(at);
    update();
}

void ArtCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_state)
        return;
    const QPointF at = event->position();
    // The gesture is ended before the tap is reported, so the state handles the tap after its
    // release.
    m_state->release(at);
    // A tap: the primary button pressed and released on the same cell without
    // moving further than the toolkit's drag distance.
    if (event->button() == Qt::LeftButton && m_tapStart && m_tapCell &&
        (at - *m_tapStart).manhattanLength() <= QApplication::styleHints()->startDragDistance()) {
        const auto cell = m_state->getCellNumByPosition(at);
        // Even a move within the drag distance is no tap when it crosses into a neighbouring cell.
        if (cell && *cell == *m_tapCell)
            m_state->tap(cell->row, cell->column);
    }
    m_tapStart.reset();
    m_tapCell.reset();
    update();
}

// Shows the popup beside the selected cell. An earlier popup is deleted first, so the canvas has
// one at most.
void ArtCanvas::openPopup(const SelectedPopup &selected)
{
    if (m_popup)
        delete m_popup.data();
    // The anchor takes the cell's place, rounded outwards to whole pixels: edges at 10.4 and 20.6
    // become 10 and 21.
    m_popupAnchor->setGeometry(cellRect(selected.row, selected.column).toAlignedRect());
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    m_popup = new CustomPointedPopup2(Qt::white, QPointF(0, 0), 2, selected.height, 0, 15, options, this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ArtCanvasPopup"));
    content->setFixedWidth(SelectedPopup::kColumnWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The click handlers keep their own pointer to this popup, so they dismiss it and not a later
    // one held in m_popup. Row and column are copied too, since the handlers run after this call
    // has returned.
    QPointer<CustomPointedPopup2> popup(m_popup);
    const int row = selected.row;
    const int col = selected.column;
    for (const QString &key : selected.entries) {
        auto *button = popupButton(key, content);
        connect(button, &QPushButton::clicked, this, [this, key, row, col, popup] {
            if (key == QLatin1String("Copy"))
                m_state->copySelection();
            else if (key == QLatin1String("Cut"))
                m_state->cutSelection();
            else
                m_state->pasteCopiedSelectionAt(row, col);
            // The popup may have been deleted by now; the pointer is then null.
            if (popup)
                popup->dismiss();
            update();
        });
        column->addWidget(button);
        // Gaps go only between buttons: three different entries take 3 × 30 + 2 × 10 = 110 pixels.
        if (key != selected.entries.last())
            column->addSpacing(10);
    }
    m_popup->show(content, m_popupAnchor);
}

} // namespace brenlow
