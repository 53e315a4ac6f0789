/*
 * Shows a colour picker in a panel beside a swatch and passes each change to a callback. open()
 * builds the dialog, ties a follower to the swatch and hands the dialog to the router, or shows it
 * as an ordinary widget when the router has no root view. placePanel() settles the anchor, the
 * side and the panel's geometry; pointer() and paintEvent() work from these, so the panel is
 * placed before the triangle is drawn.
 */
#include "ControlColorDialog.h"

#include "core/Registry.h"
#include "shell/Router.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/AnchorFollower.h"
#include "shell/widgets/ColorPickerPanel.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

namespace brenlow {

namespace {
constexpr int kRadius = 16;
}

ControlColorDialog::ControlColorDialog(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                       QWidget *parent)
    : Page(parent), m_onColorChanged(std::move(onColorChanged))
{
    setObjectName(QStringLiteral("ControlColorDialog"));
    // The page around the panel stays as it is.
    setStyleSheet(QStringLiteral("#ControlColorDialog { background: transparent; }"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ControlColorDialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#ControlColorDialogPanel { background: white; border-radius: %1px; }").arg(kRadius));
    auto *column = new QVBoxLayout(m_panel);
    // Kept compact (400 high), so that in a 760-high window it has room under
    // a second row's swatch, clear of the rows' fields.
    column->setContentsMargins(16, 16, 16, 14);
    m_picker = new ColorPickerPanel(m_panel);
    m_picker->setAreaWidth(300);
    m_picker->setSliderSize(QSize(260, 40));
    m_picker->setSpacing(4);
    m_picker->setColor(start);
    m_dialogData = start.name(QColor::HexRgb).toLower();
    // The keyboard stays in the dialog while it is open.
    column->addWidget(new A11yDialogFocusScope(m_picker, m_panel));
    m_panel->adjustSize();
    connect(m_picker, &ColorPickerPanel::colorChanged, this, [this](const QColor &c) {
        if (m_onColorChanged)
            m_onColorChanged(c);
        // Updated after the callback, which therefore still finds the previous colour in
        // dialogData(). Red 10, green 109, blue 78 is kept as "#0a6d4e"; alpha is dropped.
        m_dialogData = c.name(QColor::HexRgb).toLower();
        m_picker->setColor(QColor(m_dialogData));
    });
}

ControlColorDialog *ControlColorDialog::open(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                             std::function<QWidget *()> swatch)
{
    auto *dialog = new ControlColorDialog(start, std::move(onColorChanged));
    // Asked before swatch is moved into the follower, since the moved-from function can no longer
    // be called.
    QWidget *anchor = swatch ? swatch() : nullptr;
    if (anchor)
        dialog->m_follower = new AnchorFollower(std::move(swatch), [dialog] { dialog->placePanel(); }, dialog);
    if (auto *router = Registry::find<Router>(); router && router->rootView()) {
        router->pushDialog(dialog);
    } else {
        QWidget *host = anchor ? anchor->window() : nullptr;
        dialog->setParent(host);
        if (host)
            dialog->setGeometry(host->rect());
        dialog->show();
        dialog->raise();
    }
    return dialog;
}

void ControlColorDialog::close()
{
    auto *router = Registry::find<Router>();
    if (router && router->top() == this) {
        router->pop();
        return;
    }
    hide();
    // Deleted later because close() runs inside the dialog's own mouse and key handlers, which
    // still have to return.
    deleteLater();
}

void ControlColorDialog::mousePressEvent(QMouseEvent *event)
{
    // A press that the panel's children ignore travels up to the dialog, so the place of the press
    // decides, not its mere arrival.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void ControlColorDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

void ControlColorDialog::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placePanel();
}

void ControlColorDialog::placePanel()
{
    const QSize s = m_panel->sizeHint();
    if (QWidget *swatch = m_follower ? m_follower->anchor() : nullptr; swatch && swatch->isVisible())
        m_anchor = QRect(swatch->mapToGlobal(QPoint(0, 0)), swatch->size());
    // Without a swatch the panel is centred: 332 wide in a dialog 1000 wide, it starts at x 334.
    if (m_anchor.isNull()) {
        m_panel->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
        return;
    }
    // The anchor is kept in screen coordinates and mapped at each use, so it stays right when the
    // dialog itself has moved.
    const QRectF anchor(mapFromGlobal(m_anchor.topLeft()), m_anchor.size());
    const auto place = CustomPointedPopup2::placeBeside(anchor, s, size(), 0, kRadius, layoutDirection());
    m_side = place.side;
    m_panel->setGeometry(place.panel.toRect());
    // The triangle lies outside the panel, on the dialog, and has to be repainted when the panel
    // moves.
    update();
}

QPolygonF ControlColorDialog::pointer() const
{
    if (m_anchor.isNull())
        return {};
    // From the panel's edge to the swatch's, at the swatch's centre.
    const QRectF anchor(mapFromGlobal(m_anchor.topLeft()), m_anchor.size());
    return CustomPointedPopup2::pointerBeside(QRectF(m_panel->geometry()), anchor, m_side);
}

void ControlColorDialog::paintEvent(QPaintEvent *)
{
    const QPolygonF triangle = pointer();
    if (triangle.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(triangle);
}

} // namespace brenlow
