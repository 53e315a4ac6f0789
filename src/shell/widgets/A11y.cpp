#include "A11y.h"

#include "EscapeCloses.h"
#include "IconButtonWidget.h"
#include "TabStops.h"

#include "settings/Translations.h"

#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace brenlow {

namespace {

class FocusableAccessible final : public QAccessibleWidget {
public:
    explicit FocusableAccessible(A11yFocusable *w) : QAccessibleWidget(w, QAccessible::Button) {}
    A11yFocusable *focusable() const { return static_cast<A11yFocusable *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? focusable()->semanticLabel() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = !focusable()->isA11yEnabled();
        return s;
    }
    QStringList actionNames() const override
    {
        return focusable()->isA11yEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            focusable()->activate();
    }
    // The children's own nodes are left out.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

QAccessibleInterface *focusableFactory(const QString &, QObject *object)
{
    if (auto *w = qobject_cast<A11yFocusable *>(object))
        return new FocusableAccessible(w);
    return nullptr;
}

void installFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(focusableFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

A11yFocusable::A11yFocusable(QString semanticLabel, QWidget *child, std::function<void()> onActivate,
                             std::optional<bool> enabled, QWidget *parent)
    : QWidget(parent), m_label(std::move(semanticLabel)), m_child(child), m_onActivate(std::move(onActivate)),
      m_enabled(enabled.value_or(bool(m_onActivate)))
{
    installFactoryOnce();
    setAccessibleName(m_label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void A11yFocusable::setSemanticLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
}

void A11yFocusable::activate()
{
    if (m_enabled && m_onActivate)
        m_onActivate();
}

void A11yFocusable::becomeTabStop(qreal cornerRadius, qreal inset)
{
    if (!m_enabled || m_ringLayer)
        return;
    setFocusPolicy(Qt::TabFocus);
    m_ringLayer = new FocusRingLayer(this, cornerRadius, inset);
}

void A11yFocusable::setFocusRingShape(qreal cornerRadius, qreal inset)
{
    if (m_ringLayer)
        m_ringLayer->setShape(cornerRadius, inset);
}

void A11yFocusable::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Enter || key == Qt::Key_Return) && !event->isAutoRepeat()
        && m_enabled) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

A11yInkWell::A11yInkWell(const QString &semanticLabel, QWidget *child, std::function<void()> onTap,
                         std::function<void(QPoint)> onTapDown, QWidget *parent)
    : A11yFocusable(
          semanticLabel, child,
          onTap ? onTap
                : (onTapDown ? std::function<void()>([onTapDown] { onTapDown(QPoint(0, 0)); }) : std::function<void()>()),
          bool(onTap) || bool(onTapDown), parent),
      m_onTap(std::move(onTap)), m_onTapDown(std::move(onTapDown))
{
    setCursor(Qt::PointingHandCursor);
    // A child that takes focus itself (a button) answers the keyboard in its place.
    if (!child || child->focusPolicy() == Qt::NoFocus)
        becomeTabStop(8, 0);
}

void A11yInkWell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isA11yEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_onTapDown)
        m_onTapDown(event->position().toPoint());
}

void A11yInkWell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isA11yEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
}

A11yTextButton::A11yTextButton(const QString &semanticLabel, std::function<void()> onPressed, const QString &text,
                               QWidget *parent)
    : A11yFocusable(semanticLabel, new FocusRingButton(text, kElevatedCornerRadius), onPressed, bool(onPressed), parent)
{
    auto *b = static_cast<QPushButton *>(child());
    b->setFlat(true);
    b->setEnabled(bool(onPressed));
    if (onPressed)
        connect(b, &QPushButton::clicked, this, [onPressed] { onPressed(); });
}

QAbstractButton *A11yTextButton::button() const { return static_cast<QAbstractButton *>(child()); }

A11yElevatedButton::A11yElevatedButton(const QString &semanticLabel, std::function<void()> onPressed,
                                       const QString &text, QWidget *parent)
    : A11yFocusable(semanticLabel, new FocusRingButton(text, kElevatedCornerRadius), onPressed, true, parent)
{
    if (onPressed)
        connect(button(), &QPushButton::clicked, this, [onPressed] { onPressed(); });
}

FocusRingButton *A11yElevatedButton::button() const { return static_cast<FocusRingButton *>(child()); }

A11yModalCloseButton::A11yModalCloseButton(std::function<void()> onPressed, QWidget *parent)
    : A11yFocusable(translate(QStringLiteral("cancel")),
                    new IconButtonWidget(Qt::transparent, Qt::black, onPressed, 40,
                                         {.icon = Glyph::Close, .iconWidth = 24}),
                    onPressed, std::nullopt, parent)
{
    setFixedSize(40, 40);
    child()->setFocusPolicy(Qt::NoFocus);
    becomeTabStop(-1, 0);
    // Escape closes the dialog as this button does, while the dialog is on top.
    EscapeCloses::install(this, std::move(onPressed));
}

namespace {

// A control of `window` that can take the keyboard now: shown (nothing on
// its way up to the window hidden) and enabled.
bool canTakeFocus(const QWidget *w, const QWidget *window)
{
    return w && w->window() == window && window->isVisible() && w->isVisibleTo(window) && w->isEnabled();
}

// The first widget named `name` under `w` that `fits`. Children being
// deleted right now (the dialog going with its page) stand as null in their
// parent's list: they are stepped over.
QWidget *namedUnder(const QObject *w, const QString &name, const std::function<bool(const QWidget *)> &fits)
{
    for (QObject *child : w->children()) {
        auto *widget = child && child->isWidgetType() ? static_cast<QWidget *>(child) : nullptr;
        if (!widget || widget->isWindow())
            continue;
        if (widget->objectName() == name && fits(widget))
            return widget;
        if (QWidget *found = namedUnder(widget, name, fits))
            return found;
    }
    return nullptr;
}

} // namespace

A11yDialogFocusScope::A11yDialogFocusScope(QWidget *child, QWidget *parent) : QWidget(parent)
{
    setProperty(TabStops::kFocusLayer, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_focusChanged =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

A11yDialogFocusScope::~A11yDialogFocusScope()
{
    disconnect(m_focusChanged);
    // Deleted while shown (the dialog went without hiding first): the
    // keyboard goes back once the dialog is gone, not now, while whatever
    // holds both the dialog and its opener may be going too (then the call
    // goes with the opener).
    if (!isVisible() || !holds(QApplication::focusWidget()))
        return;
    if (QWidget *to = giveBackTarget())
        QMetaObject::invokeMethod(
            to,
            [to] {
                if (!QApplication::focusWidget() && to->window()->isVisible() && to->isVisibleTo(to->window())
                    && to->isEnabled())
                    to->setFocus(Qt::PopupFocusReason);
            },
            Qt::QueuedConnection);
}

QWidget *A11yDialogFocusScope::firstTextField() const
{
    for (QWidget *w : TabStops::inReadingOrder(this)) {
        if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly())
            return w;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->isReadOnly())
            return w;
        if (auto *rich = qobject_cast<QTextEdit *>(w); rich && !rich->isReadOnly())
            return w;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && !spin->isReadOnly())
            return w;
    }
    return nullptr;
}

bool A11yDialogFocusScope::focusNextPrevChild(bool next) { return TabStops::move(this, next); }

void A11yDialogFocusScope::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *focus = QApplication::focusWidget();
    if (holds(focus))
        return;
    if (!m_opener && focus && focus->window() == window()) {
        setOpener(focus);
        // Opened from another dialog's control (a menu's entry): should that
        // control be gone by the time this one closes (the menu closed), the
        // keyboard goes back to what opened that dialog.
        for (QWidget *w = focus->parentWidget(); w && !m_openersOpener; w = w->parentWidget())
            if (auto *outer = qobject_cast<A11yDialogFocusScope *>(w)) {
                m_openersOpener = outer->opener();
                m_openersOpenerName = outer->m_openerName;
            }
    }
    takeFocus(firstTextField());
}

void A11yDialogFocusScope::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised hides nothing that the user closed.
    if (!event->spontaneous())
        giveBack();
}

void A11yDialogFocusScope::keyPressEvent(QKeyEvent *event)
{
    // Escape goes on to whatever closes the dialog; every other key stops here.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    event->accept();
    // Held by the scope itself (a menu just opened, a dialog with no field),
    // the arrows go in: Down to its first control, Up to its last.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && QApplication::focusWidget() == this)
        focusNextPrevChild(event->key() == Qt::Key_Down);
}

void A11yDialogFocusScope::focusMoved(QWidget *now)
{
    if (!isVisible())
        return;
    if (!now) {
        // The control that held the keyboard went (a choice rebuilt the
        // dialog's content): the dialog takes it back once the rebuild is
        // done, before the next key, which would otherwise reach the page.
        QMetaObject::invokeMethod(this, &A11yDialogFocusScope::takeBack, Qt::QueuedConnection);
        return;
    }
    if (holds(now)) {
        m_last = now;
        return;
    }
    // Another window (a drop-down's list, a file dialog) and a layer drawn over
    // the dialog (a popup, a dialog opened over it) keep what they took.
    if (now->window() != window() || EscapeCloses::isAbove(now, this))
        return;
    takeBack();
}

void A11yDialogFocusScope::takeBack()
{
    if (!isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (holds(focus) || (focus && (focus->window() != window() || EscapeCloses::isAbove(focus, this))))
        return;
    QWidget *back = canTakeFocus(m_last, window()) && holds(m_last) ? m_last.data() : firstTextField();
    takeFocus(back);
}

QWidget *A11yDialogFocusScope::giveBackTarget() const
{
    for (const QPointer<QWidget> &opener : {m_opener, m_openersOpener})
        if (canTakeFocus(opener, window()) && !holds(opener))
            return opener;
    // Gone: the control of its name that stands in its place on the page.
    QWidget *page = parentWidget();
    while (page && !page->property("brenlowPage").toBool())
        page = page->parentWidget();
    for (const QString &name : {m_openerName, m_openersOpenerName})
        if (page && !name.isEmpty())
            if (QWidget *w = namedUnder(page, name, [this](const QWidget *w) {
                    return canTakeFocus(w, window()) && !holds(w);
                }))
                return w;
    // Else the page that the dialog stood over.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->property("brenlowPage").toBool() && canTakeFocus(w, window()) && !holds(w))
            return w;
    return nullptr;
}

void A11yDialogFocusScope::giveBack()
{
    // The keyboard elsewhere in this window already stays there. In another
    // window (a file dialog that the dialog's entry opened, which closes it),
    // it comes back to this one when that goes: to the opener, not to the
    // control that went with the dialog.
    QWidget *focus = QApplication::focusWidget();
    if (focus && !holds(focus) && focus->window() == window())
        return;
    if (QWidget *to = giveBackTarget())
        to->setFocus(Qt::PopupFocusReason);
}

void A11yDialogFocusScope::takeFocus(QWidget *to)
{
    (to ? to : this)->setFocus(Qt::OtherFocusReason);
}

} // namespace brenlow
