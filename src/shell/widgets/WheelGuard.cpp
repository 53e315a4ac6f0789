#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace brenlow {

namespace {

// A wheel over the control would otherwise give it the focus before any
// handler sees the wheel; without that bit only a click or Tab focuses it.
void dropWheelFocus(QWidget *widget)
{
    const Qt::FocusPolicy policy = widget->focusPolicy();
    if ((policy & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::Polish)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !isWheelGuarded(widget))
            return false;
        if (event->type() == QEvent::Polish) {
            dropWheelFocus(widget);
            return false;
        }
        if (widget->hasFocus() && !qobject_cast<QComboBox *>(widget))
            return false;
        // Filtered and ignored: the application hands the wheel on to the
        // control's parent, as for a wheel the control does not take.
        event->ignore();
        return true;
    }
};

QPointer<WheelGuard> g_guard;

} // namespace

bool isWheelGuarded(const QWidget *widget)
{
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget);
}

void installWheelGuard()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || g_guard)
        return;
    g_guard = new WheelGuard(app);
    app->installEventFilter(g_guard);
    for (QWidget *widget : QApplication::allWidgets())
        if (isWheelGuarded(widget))
            dropWheelFocus(widget);
}

} // namespace brenlow
