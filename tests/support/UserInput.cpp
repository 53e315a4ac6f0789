#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace brenlow::test {

namespace {

// QTest takes a null position for "the window's centre"; the corner pixel is
// never a control's centre, so one pixel off it is as good.
QPoint notNull(QPoint p)
{
    return p.isNull() ? QPoint(1, 0) : p;
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(no name)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

} // namespace

QPoint centreOf(const QWidget *widget)
{
    return QPoint(widget->width() / 2, widget->height() / 2);
}

QWindow *windowFor(const QWidget *widget, QPoint at, QPoint *mapped)
{
    QWidget *top = widget->window();
    if (!top->isVisible() || !top->windowHandle()) {
        ADD_FAILURE() << describe(widget).toStdString() << ": its window is not shown";
        return nullptr;
    }
    if (!widget->isVisible())
        ADD_FAILURE() << describe(widget).toStdString() << " is hidden";
    *mapped = widget->mapTo(top, at);
    return top->windowHandle();
}

QWidget *widgetAt(const QWidget *widget, QPoint at)
{
    QWidget *top = widget->window();
    const QPoint p = widget->mapTo(top, at);
    QWidget *hit = top->childAt(p);
    return hit ? hit : (top->rect().contains(p) ? top : nullptr);
}

bool assertHitOwner(const QWidget *widget, QPoint at)
{
    QWidget *hit = widgetAt(widget, at);
    if (hit && (hit == widget || widget->isAncestorOf(hit)))
        return true;
    ADD_FAILURE() << describe(widget).toStdString() << " at (" << at.x() << ", " << at.y()
                  << ") is covered by " << describe(hit).toStdString();
    return false;
}

bool assertHitOwner(const QWidget *widget)
{
    return assertHitOwner(widget, centreOf(widget));
}

void click(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, at, &p))
        QTest::mouseClick(w, button, modifiers, notNull(p));
}

void click(QWidget *widget, Qt::MouseButton button)
{
    click(widget, centreOf(widget), button);
}

void doubleClick(QWidget *widget, QPoint at)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, at, &p))
        QTest::mouseDClick(w, Qt::LeftButton, {}, notNull(p));
}

void press(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, at, &p))
        QTest::mousePress(w, button, modifiers, notNull(p));
}

void moveTo(QWidget *widget, QPoint at)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, at, &p))
        QTest::mouseMove(w, notNull(p));
}

void release(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, at, &p))
        QTest::mouseRelease(w, button, modifiers, notNull(p));
}

void drag(QWidget *widget, const QList<QPoint> &points, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers)
{
    if (points.isEmpty())
        return;
    // Positions are mapped once, before the first event: a drag that moves or
    // hides the widget still ends where the pointer really went.
    QPoint first;
    QWindow *w = windowFor(widget, points.first(), &first);
    if (!w)
        return;
    const QPoint offset = first - points.first();
    QPointer<QWindow> window(w);
    QTest::mousePress(w, button, modifiers, notNull(first));
    for (qsizetype i = 1; i < points.size() && window; ++i)
        QTest::mouseMove(w, notNull(points[i] + offset));
    if (window)
        QTest::mouseRelease(w, button, modifiers, notNull(points.last() + offset));
}

void wheel(QWidget *widget, QPoint at, int angleDelta, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    QWindow *w = windowFor(widget, at, &p);
    if (!w)
        return;
    const QPointF global = w->mapToGlobal(QPointF(p));
    QWindowSystemInterface::handleWheelEvent(w, QPointF(p), global, QPoint(), QPoint(0, angleDelta),
                                             modifiers);
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

namespace {

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

QPointingDevice *touchpad()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    return device;
}

ulong gestureTime()
{
    static ulong time = 0;
    return time += 16;
}

} // namespace

void touchpadPinch(QWidget *widget, QPoint at, const QList<double> &steps)
{
    QPoint p;
    QWindow *w = windowFor(widget, at, &p);
    if (!w)
        return;
    const QPointF local(p);
    const QPointF global = w->mapToGlobal(local);
    QWindowSystemInterface::handleGestureEvent(w, gestureTime(), touchpad(), Qt::BeginNativeGesture, local, global, 2);
    for (double step : steps)
        QWindowSystemInterface::handleGestureEventWithRealValue(w, gestureTime(), touchpad(), Qt::ZoomNativeGesture,
                                                                step, local, global, 2);
    QWindowSystemInterface::handleGestureEvent(w, gestureTime(), touchpad(), Qt::EndNativeGesture, local, global, 2);
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

namespace {

// Fingers on a touch screen: each step gives every finger's point; the fingers
// press at the first step, move through the others and lift at the last.
void touchSteps(QWidget *widget, const QList<QList<QPoint>> &steps)
{
    if (steps.isEmpty() || steps.first().isEmpty())
        return;
    // Mapped once, as a drag is (see drag()).
    QPoint first;
    QWindow *w = windowFor(widget, steps.first().first(), &first);
    if (!w)
        return;
    const QPoint offset = first - steps.first().first();
    enum class Phase { Press, Move, Release };
    auto send = [&](const QList<QPoint> &points, Phase phase) {
        QTest::QTouchEventSequence sequence = QTest::touchEvent(w, touchScreen());
        for (qsizetype finger = 0; finger < points.size(); ++finger) {
            const QPoint at = points[finger] + offset;
            if (phase == Phase::Press)
                sequence.press(int(finger), at, w);
            else if (phase == Phase::Move)
                sequence.move(int(finger), at, w);
            else
                sequence.release(int(finger), at, w);
        }
    };
    send(steps.first(), Phase::Press);
    for (qsizetype i = 1; i < steps.size(); ++i)
        send(steps[i], Phase::Move);
    send(steps.last(), Phase::Release);
    QApplication::processEvents();
}

} // namespace

void touchPinch(QWidget *widget, const QList<QPair<QPoint, QPoint>> &fingers)
{
    QList<QList<QPoint>> steps;
    for (const auto &[a, b] : fingers)
        steps.append({a, b});
    touchSteps(widget, steps);
}

void touchDrag(QWidget *widget, const QList<QPoint> &points)
{
    QList<QList<QPoint>> steps;
    for (const QPoint &p : points)
        steps.append({p});
    touchSteps(widget, steps);
}

bool chooseItem(QComboBox *comboBox, const QString &text)
{
    const int index = comboBox->findText(text);
    if (index < 0) {
        ADD_FAILURE() << "no entry " << text.toStdString() << " in " << describe(comboBox).toStdString();
        return false;
    }
    click(comboBox);
    QAbstractItemView *list = comboBox->view();
    if (!list->isVisible()) {
        ADD_FAILURE() << describe(comboBox).toStdString() << " did not open its list";
        return false;
    }
    const QModelIndex entry = list->model()->index(index, comboBox->modelColumn(), list->rootIndex());
    list->scrollTo(entry);
    click(list->viewport(), list->visualRect(entry).center());
    return true;
}

void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    if (QWindow *w = windowFor(widget, QPoint(), &p))
        QTest::keyClick(w, key, modifiers);
}

void typeText(QWidget *widget, const QString &text)
{
    QPoint p;
    QWindow *w = windowFor(widget, QPoint(), &p);
    if (!w)
        return;
    for (const QChar c : text) {
        qt_handleKeyEvent(w, QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        qt_handleKeyEvent(w, QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    }
    QApplication::processEvents();
}

} // namespace brenlow::test
