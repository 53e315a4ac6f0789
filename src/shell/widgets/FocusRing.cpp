#include "FocusRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWidget>

#include <algorithm>

namespace brenlow {

namespace {

enum class Input { None, Keyboard, Pointer };

// Whether a focus of that reason is a keyboard one, after the user's last input.
bool keyboardFocus(Qt::FocusReason reason, Input last)
{
    switch (reason) {
    case Qt::MouseFocusReason:
        return false;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return last != Input::Pointer;
    default:
        return last == Input::Keyboard;
    }
}

// A window taking the focus for a while (another application, a dialog of
// its own) hands it back as it was: the mark stays as the focus left it.
bool passingFocus(const QFocusEvent *event) { return event->reason() == Qt::ActiveWindowFocusReason; }

// The kind of the user's last input, seen before any widget acts on it; and
// the "keyboardFocus" mark of the widget that the focus comes to, set before
// the widget itself sees the event. The mark tells how the widget's latest
// focus came, and counts only while it holds the focus: it is left as it is
// when the focus goes (a widget being destroyed loses its focus too).
class InputFollower : public QObject {
public:
    using QObject::QObject;
    Input last = Input::None;
    QPointF pointer;
    quint64 moves = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                const auto *focus = static_cast<const QFocusEvent *>(event);
                if (!passingFocus(focus))
                    mark(widget, keyboardFocus(focus->reason(), last));
            }
            break;
        // A key is offered to shortcuts first, where it may act already (Escape
        // closes a drop-down's list there).
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            last = Input::Keyboard;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            last = Input::Pointer;
            break;
        case QEvent::MouseMove:
            // The window system's moves reach the window first (and then a
            // widget); Qt's own, as a widget shows, reach a widget only.
            if (watched->isWindowType()) {
                const QPointF at = static_cast<const QMouseEvent *>(event)->globalPosition();
                if (at != pointer)
                    ++moves;
                pointer = at;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

public:
    void mark(QWidget *widget, bool fromKeyboard)
    {
        if (widget->property(FocusRing::kProperty).toBool() == fromKeyboard)
            return;
        widget->setProperty(FocusRing::kProperty, fromKeyboard);
        // Style sheets read dynamic properties only when they polish the widget.
        QStyle *style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        widget->update();
    }
};

QPointer<InputFollower> g_follower;

// The follower of the running application; the shell starts it.
InputFollower *follower()
{
    if (!g_follower) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        g_follower = new InputFollower(app);
        app->installEventFilter(g_follower);
    }
    return g_follower;
}

} // namespace

void FocusRing::followApplication() { follower(); }

bool FocusRing::keyboardFocusOn(const QWidget *widget)
{
    return widget->hasFocus() && widget->property(kProperty).toBool();
}

bool FocusRing::lastInputWasKey()
{
    const InputFollower *f = follower();
    return f && f->last == Input::Keyboard;
}

quint64 FocusRing::pointerMoves()
{
    const InputFollower *f = follower();
    return f ? f->moves : 0;
}

void FocusRing::paint(QPainter &painter, const QRectF &box, qreal radius)
{
    const auto stroke = [&](const QColor &colour, qreal width, qreal inset) {
        const QRectF line = box.adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(colour, width));
        if (radius < 0)
            painter.drawEllipse(line);
        else
            painter.drawRoundedRect(line, std::max<qreal>(0, radius - inset), std::max<qreal>(0, radius - inset));
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    stroke(kColour, kWidth, kWidth / 2);
    stroke(kInnerColour, kInnerWidth, kWidth + kInnerWidth / 2);
    painter.restore();
}

void FocusRing::handBack(QWidget *widget, Qt::FocusReason reason)
{
    widget->setFocus(reason);
    if (InputFollower *f = follower())
        f->mark(widget, keyboardFocus(reason, f->last));
}

FocusRingLayer::FocusRingLayer(QWidget *owner, qreal cornerRadius, qreal inset)
    : QWidget(owner), m_owner(owner), m_radius(cornerRadius), m_inset(inset)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(owner->rect());
    raise();
    owner->installEventFilter(this);
}

void FocusRingLayer::setShape(qreal cornerRadius, qreal inset)
{
    m_radius = cornerRadius;
    m_inset = inset;
    update();
}

bool FocusRingLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_owner->rect());
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingLayer::paintEvent(QPaintEvent *)
{
    if (!FocusRing::keyboardFocusOn(m_owner))
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset), m_radius);
}

FocusRingButton::FocusRingButton(const QString &text, qreal cornerRadius, QWidget *parent)
    : QPushButton(text, parent), m_cornerRadius(cornerRadius)
{
}

void FocusRingButton::setCornerRadius(qreal cornerRadius)
{
    m_cornerRadius = cornerRadius;
    update();
}

void FocusRingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's own focus frame is left out; the ring below takes its place.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(painter, QRectF(rect()), m_cornerRadius);
}

namespace {
// The ring's own width, the white line's and a few pixels of the handle between.
constexpr qreal kMinimumHandleRing = 2 * (FocusRing::kWidth + FocusRing::kInnerWidth) + 12;
} // namespace

FocusRingSlider::FocusRingSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void FocusRingSlider::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The option names no part to draw (QSlider's own paint names them after
    // this call): the groove and the handle, and the tick marks where asked.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != QSlider::NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_Slider, option);
    if (!FocusRing::keyboardFocusOn(this))
        return;
    const QRectF handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // A round ring on the handle, whatever the handle's own shape, large
    // enough to leave the handle's middle in sight and kept inside the slider.
    const qreal side = std::min<qreal>(std::max({handle.width(), handle.height(), kMinimumHandleRing}), height());
    QRectF box(handle.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    box.moveLeft(std::clamp<qreal>(box.left(), 0, width() - side));
    box.moveTop(std::clamp<qreal>(box.top(), 0, height() - side));
    FocusRing::paint(painter, box, -1);
}

} // namespace brenlow
