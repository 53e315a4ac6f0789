/*
 * Supplies the pieces that sensing dialogs and popup menus are built from. A dialog starts with
 * SensingModal::open, which shows an empty panel; the caller then fills it through setContent, for
 * instance with a titled frame wrapped by sensingDialogBody so that the action button stays below
 * the scrolling part. The builder functions hand back widgets that Qt's parent tree takes over
 * once they are placed. The router from the Registry is optional throughout: without it, modals
 * attach to the context's window and remove themselves.
 */
#include "SensingScreenParts.h"

#include "core/Registry.h"
#include "protocol/SensorData.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/widgets/A11y.h"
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
#include <QVBoxLayout>

namespace brenlow {

// The root view counts only once it has a width, so a view not yet laid out gives way to the
// widget's window, and with neither the result is 1400 by 760.
QSizeF sensingScreenSize(const QWidget *widget)
{
    if (auto *router = Registry::find<Router>(); router && router->rootView() && router->rootView()->width() > 0)
        return router->rootView()->size();
    if (widget && widget->window())
        return widget->window()->size();
    return QSizeF(1400, 760);
}

// Keeps the device's order. A sensor without an ID enters as 0 and stays in the list.
QList<qint64> sensingChoiceIds(const QList<SensorData> &sensors)
{
    QList<qint64> ids;
    qint64 previous = -1;
    for (const SensorData &s : sensors) {
        const qint64 id = s.ID.value_or(0);
        const bool repeatedVoltage = id == 64 && previous == 64;
        // Updated before the skip, so a whole run of 64 collapses to one entry, while 64, 33, 64
        // keeps both voltages because the skipped 33 stands between them.
        previous = id;
        if (id == 33 || id == 85 || id == 23 || id == 24 || repeatedVoltage)
            continue;
        ids.append(id);
    }
    return ids;
}

// The factor drops just above 1000, so height does not grow steadily: 1000 gives 900, 1001 about
// 751, and 1200 gives 900 again.
double sensingDialogHeight(double screenHeight) { return screenHeight * (screenHeight > 1000 ? 0.75 : 0.9); }

// The modal comes back without content; the caller fills it with setContent.
SensingModal *SensingModal::open(const QWidget *context, QSizeF panelSize, const QString &objectName)
{
    auto *modal = new SensingModal(panelSize);
    modal->setObjectName(objectName);
    if (auto *router = Registry::find<Router>()) {
        router->pushDialog(modal);
    } else {
        // Without the application's router (a page shown on its own).
        QWidget *host = context ? context->window() : nullptr;
        // The parent is set before the geometry, since a child's geometry is relative to its
        // parent, and raise puts the modal above siblings that already exist.
        modal->setParent(host);
        if (host)
            modal->setGeometry(host->rect());
        modal->show();
        modal->raise();
    }
    return modal;
}

SensingModal::SensingModal(QSizeF panelSize, QWidget *parent) : Page(parent), m_panelSize(panelSize)
{
    // The barrier paints itself over the page below.
    setStyleSheet(QStringLiteral("brenlow--SensingModal { background: transparent; }"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("SensingModalPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the white background and round corners on the panel
    // itself; a bare rule would cascade to every widget inside it.
    m_panel->setStyleSheet(QStringLiteral("#SensingModalPanel { background: white; border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(24, 20, 24, 20);
    // The keyboard stays in the dialog while it is open, also when a choice
    // makes its content anew.
    m_scope = new A11yDialogFocusScope(nullptr, m_panel);
    layout->addWidget(m_scope);
}

// Needs a new widget each time, because the one held is scheduled for deletion.
void SensingModal::setContent(QWidget *content)
{
    if (m_content) {
        // Out of the panel at once: only the new content is found and shown.
        m_content->hide();
        m_content->setParent(nullptr);
        // Deletion waits for the event loop, so a control in the old content can ask for its own
        // replacement and still finish its handler.
        m_content->deleteLater();
    }
    m_content = content;
    m_scope->layout()->addWidget(content);
}

// Pops only when this modal is on top, since pop would otherwise take away another page. In every
// other case, including no router, the modal hides now and is deleted when control returns to the
// event loop.
void SensingModal::close()
{
    if (auto *router = Registry::find<Router>(); router && router->top() == this) {
        router->pop();
        return;
    }
    hide();
    deleteLater();
}

// Black at 138 of 255, a little over half opaque. The panel is a child widget, so it is painted
// over this shade.
void SensingModal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

// The one place that sizes the panel: it shrinks to fit and is centred. A 500 by 600 panel in a
// 400 by 700 modal becomes 400 by 600 at (0, 50).
void SensingModal::resizeEvent(QResizeEvent *)
{
    const QSizeF size(std::min<double>(m_panelSize.width(), width()), std::min<double>(m_panelSize.height(), height()));
    m_panel->setGeometry(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size).toRect());
}

// Presses that the panel's children leave unhandled travel up to here too, so the position is
// tested against the panel before closing.
void SensingModal::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

// The text is kept here and not given to QPushButton, so the accessible name has to be set by
// hand. Mouse tracking delivers moves without a button held, which the hover shade depends on.
SensingPopupEntry::SensingPopupEntry(const QString &iconPath, const QString &text, const Look &look, QWidget *parent)
    : QPushButton(parent), m_icon(iconPath), m_text(text), m_look(look)
{
    setAccessibleName(text);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(look.height);
    setMouseTracking(true);
}

// Only the first move after entering needs a repaint; leaveEvent clears the flag for the next
// visit.
void SensingPopupEntry::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pointerMoved) {
        m_pointerMoved = true;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void SensingPopupEntry::leaveEvent(QEvent *event)
{
    m_pointerMoved = false;
    update();
    QPushButton::leaveEvent(event);
}

// Draws everything itself without the base button. With an icon of 24 and a gap of 10, the icon
// starts at 8 and the text at 42; mirrored in a width of 200, the icon starts at 168 and the text
// area ends at 158.
void SensingPopupEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || (underMouse() && m_pointerMoved))
        p.fillRect(rect(), QColor(0, 0, 0, 12));
    const double size = m_look.iconSize;
    const QPixmap icon = renderSvg(m_icon, QSizeF(size, size), QColor(), devicePixelRatioF());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconX = rtl ? width() - 8 - size : 8;
    // The source rectangle is in the pixmap's own pixels and the target in logical units, so the
    // icon keeps its size on high-density screens.
    p.drawPixmap(QRectF(iconX, (height() - size) / 2.0, size, size), icon, icon.rect());
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(m_look.color);
    const QRectF text = rtl ? QRectF(0, 0, iconX - m_look.gap, height())
                            : QRectF(iconX + size + m_look.gap, 0, width(), height());
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, QRectF(rect()), 8);
}

// Sets up the empty column only; whoever builds the menu adds the entries to this layout.
SensingPopupCard::SensingPopupCard(const QString &objectName, double width, int verticalMargin, int spacing)
{
    setObjectName(objectName);
    setFixedWidth(int(width));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, verticalMargin, 6, verticalMargin);
    column->setSpacing(spacing);
}

void SensingPopupCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

QLabel *sensingDialogTitle(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(translate(key), parent);
    // Named by the key and not the translated text, so a lookup by name works in each language.
    label->setObjectName(key);
    label->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: black;"));
    return label;
}

// The content has no parent yet; it gets one when it is placed in a dialog. The title's stretch
// pushes the close button to the far end, and later parts go into the returned column below that
// row.
SensingDialogFrame sensingDialogFrame(const QString &objectName, const std::function<void()> &close)
{
    auto *content = new QWidget;
    content->setObjectName(objectName);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(sensingDialogTitle(QStringLiteral("Choose_sensor"), content), 1);
    auto *button = new A11yInkWell(translate(QStringLiteral("cancel")),
                                   new IconButtonWidget(Qt::transparent, Qt::black, close, 40,
                                                        {.icon = Glyph::Close, .iconWidth = 32}),
                                   close);
    button->setObjectName(QStringLiteral("DialogClose"));
    button->setFixedSize(40, 40);
    titleRow->addWidget(button);
    column->addLayout(titleRow);
    return {content, column};
}

IconButtonWidget *sensingChoiceButton(const QString &icon, const QString &tooltip, bool chosen,
                                      std::function<void()> onPressed)
{
    static const QColor chosenBorder(QStringLiteral("#569FA8"));
    static const QColor otherBorder(QStringLiteral("#D6D6D6"));
    auto *button = new IconButtonWidget(Qt::white, Qt::black, std::move(onPressed), 80,
                                        {.borderColor = chosen ? chosenBorder : otherBorder,
                                         .borderWidth = 2,
                                         .iconHeight = 80,
                                         .iconScale = 0.7,
                                         .iconWidth = 80,
                                         .imgPath = icon,
                                         .tooltip = tooltip});
    // Exposes the choice as a property, since otherwise it shows only in the border colour.
    button->setProperty("chosen", chosen);
    return button;
}

// Calls make once per index in rising order. Index 5 lands in row 1, column 1, both counted from
// 0.
QWidget *sensingChoiceGrid(int count, const std::function<QWidget *(int)> &make, QWidget *parent, int rowHeight)
{
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    for (int i = 0; i < count; ++i) {
        // The row takes the height; the round button keeps its own size.
        if (rowHeight > 0)
            grid->setRowMinimumHeight(i / 4, rowHeight);
        grid->addWidget(make(i), i / 4, i % 4, Qt::AlignCenter);
    }
    // All four columns get a stretch even when fewer are filled, so two choices keep their places
    // and do not spread over the full width.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    return box;
}

// The scroll area takes ownership of the content and the body that of the button. Only the scroll
// area stretches, so a lack of height is taken from it.
QWidget *sensingDialogBody(QWidget *content, const QString &scrollName, QPushButton *action)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(scrollName);
    // No stop of its own: Tab goes to its controls, each scrolled into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which matters because the horizontal scroll bar is
    // off and wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    column->addWidget(action, 0, Qt::AlignHCenter);
    return body;
}

QPushButton *sensingDialogAction(const QString &text, const QString &objectName, QWidget *parent)
{
    // Its keyboard mark is the ring along its pill, as on the dialog's other stops.
    auto *action = new FocusRingButton(text, 25, parent);
    action->setObjectName(objectName);
    // The 48 equals the panel's left and right margins of 24 each. The height of 50 is twice the
    // radius of 25 used for both the focus ring and the style sheet, so change them together.
    action->setFixedSize(500 - 48, 50);
    action->setCursor(Qt::PointingHandCursor);
    action->setStyleSheet(QStringLiteral("QPushButton { background: #569FA8; color: white; border: none; "
                                         "border-radius: 25px; font-size: 18px; font-weight: 600; }"
                                         "QPushButton:pressed { background: #4A8A92; }"));
    return action;
}

} // namespace brenlow
