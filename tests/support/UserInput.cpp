/*
 * Feeds synthetic mouse, wheel, touch, gesture and key input to the top-level window that holds a
 * widget. The senders get that window and the mapped point from windowFor, which reports through
 * fail and gives null when no window is shown; nothing is sent then. Mouse strokes share
 * walkStroke and touch strokes share touchSteps, and both map the first point and reuse its
 * offset. wheelIntoView and chooseItem are built on these calls and read the widgets' state again
 * after each wheel turn. The failure handler, touch devices and gesture clock live as long as the
 * process.
 */
#include "support/UserInput.h"

// Built twice from this one source: for the tests, where a failure is a
// gtest failure, and for the tour, where it is a line on standard error.
#ifdef BRENLOW_USER_INPUT_GTEST
#include <gtest/gtest.h>
#endif

#include <cstdio>
#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace brenlow::test {

namespace {

// The static is made on first use and starts empty; an empty handler means the build's default
// report in fail().
InputFailureHandler &failureHandler()
{
    static InputFailureHandler handler;
    return handler;
}

void fail(const QString &message)
{
    // A handler that is set replaces the default report, so a test can expect a failure without
    // failing itself.
    if (failureHandler()) {
        failureHandler()(message);
        return;
    }
#ifdef BRENLOW_USER_INPUT_GTEST
    ADD_FAILURE() << message.toStdString();
#else
    std::fprintf(stderr, "input: %s\n", qPrintable(message));
#endif
}

// QTest takes a null position for "the window's centre"; the corner pixel is
// never a control's centre, so one pixel off it is as good.
QPoint notNull(QPoint p)
{
    return p.isNull() ? QPoint(1, 0) : p;
}

// Accepts null because assertHitOwner passes on whatever widgetAt found, which is null for a point
// outside the window.
QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(no name)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

} // namespace

// Replaces the handler for the whole process until the next call; an empty one brings the default
// report back.
void setInputFailureHandler(InputFailureHandler handler) { failureHandler() = std::move(handler); }

QList<QWidget *> visibleNamed(QWidget *scope, const QString &name)
{
    QList<QWidget *> found;
    const QList<QWidget *> scopes = scope ? QList<QWidget *>{scope} : QApplication::topLevelWidgets();
    for (QWidget *s : scopes) {
        // A hidden scope is passed over together with everything under it.
        if (!s->isVisible())
            continue;
        // findChildren looks only below its object, so the scope's own name needs this separate
        // test.
        if (s->objectName() == name)
            found.append(s);
        for (QWidget *w : s->findChildren<QWidget *>(name))
            if (w->isVisible())
                found.append(w);
    }
    return found;
}

// Whole-pixel division: a widget of 101 by 31 gives (50, 15).
QPoint centreOf(const QWidget *widget)
{
    return QPoint(widget->width() / 2, widget->height() / 2);
}

// Two cases fail differently: without a shown window the result is null and *mapped is left unset,
// so callers must test the result before they read the point. A hidden widget in a shown window is
// reported too, but the window and point are still returned and the input goes on to whatever
// stands there.
QWindow *windowFor(const QWidget *widget, QPoint at, QPoint *mapped)
{
    QWidget *top = widget->window();
    if (!top->isVisible() || !top->windowHandle()) {
        fail(describe(widget) + QStringLiteral(": its window is not shown"));
        return nullptr;
    }
    if (!widget->isVisible())
        fail(describe(widget) + QStringLiteral(" is hidden"));
    *mapped = widget->mapTo(top, at);
    return top->windowHandle();
}

QWidget *widgetAt(const QWidget *widget, QPoint at)
{
    QWidget *top = widget->window();
    const QPoint p = widget->mapTo(top, at);
    QWidget *hit = top->childAt(p);
    // childAt finds no child on the window's bare background, where the window itself is hit; a
    // point outside its rectangle hits nothing.
    return hit ? hit : (top->rect().contains(p) ? top : nullptr);
}

bool assertHitOwner(const QWidget *widget, QPoint at)
{
    QWidget *hit = widgetAt(widget, at);
    // A hit on a descendant counts as the control's own, such as the viewport inside a list.
    if (hit && (hit == widget || widget->isAncestorOf(hit)))
        return true;
    fail(QStringLiteral("%1 at (%2, %3) is covered by %4").arg(describe(widget)).arg(at.x()).arg(at.y()).arg(describe(hit)));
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

namespace {

enum class Stroke { Press, Move, Release };

// Walks a stroke through the window: press at the first point, a move to each
// other point, release at the last. Positions are mapped once, before the
// first event: a drag that moves or hides the widget still ends where the
// pointer really went.
void walkStroke(QWidget *widget, const QList<QPoint> &points,
                const std::function<void(QWindow *, Stroke, QPoint)> &send)
{
    // Must come before points.first() and points.last(), which need a non-empty list.
    if (points.isEmpty())
        return;
    QPoint first;
    QWindow *w = windowFor(widget, points.first(), &first);
    if (!w)
        return;
    // The widget's place in its window when the stroke starts. With the first point (5, 5) mapped
    // to (45, 35) the offset is (40, 30), so a later point (25, 5) goes to (65, 35) even if the
    // widget has moved by then.
    const QPoint offset = first - points.first();
    // A press or move may run code that destroys the window; the pointer turns null then, and the
    // remaining moves and the release are dropped.
    QPointer<QWindow> window(w);
    send(w, Stroke::Press, notNull(first));
    // Starts at the second point, so a single point gives a press and a release with no move. The
    // last point gets both a move and the release.
    for (qsizetype i = 1; i < points.size() && window; ++i)
        send(w, Stroke::Move, notNull(points[i] + offset));
    if (window)
        send(w, Stroke::Release, notNull(points.last() + offset));
}

} // namespace

void drag(QWidget *widget, const QList<QPoint> &points, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers)
{
    walkStroke(widget, points, [&](QWindow *w, Stroke step, QPoint at) {
        if (step == Stroke::Press)
            QTest::mousePress(w, button, modifiers, at);
        else if (step == Stroke::Move)
            QTest::mouseMove(w, at);
        else
            QTest::mouseRelease(w, button, modifiers, at);
    });
}

void wheel(QWidget *widget, QPoint at, int angleDelta, Qt::KeyboardModifiers modifiers)
{
    QPoint p;
    QWindow *w = windowFor(widget, at, &p);
    if (!w)
        return;
    const QPointF global = w->mapToGlobal(QPointF(p));
    // The pixel delta stays empty and the turn is vertical only, carried by the angle delta.
    QWindowSystemInterface::handleWheelEvent(w, QPointF(p), global, QPoint(), QPoint(0, angleDelta),
                                             modifiers);
    // Delivers the turn if it was queued, so that wheelIntoView and chooseItem can read the new
    // scroll position as soon as wheel() returns.
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

namespace {

// Made once and kept, so that the press, moves and release of a touch all come from the same
// device.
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

// Each call is 16 later than the one before (16, 32, 48), across pinches as well, so gesture
// events never share a timestamp or run backwards.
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
    // The pointer stays at one place while the steps change the zoom; an empty list still sends
    // the begin and the end.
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
    // One offset serves all fingers, taken from the first finger of the first step.
    const QPoint offset = first - steps.first().first();
    enum class Phase { Press, Move, Release };
    // The sequence is committed when it goes out of scope at the end of each call, so all fingers
    // of a step arrive in one touch event. A finger's id is its index in the list, so every step
    // must list the fingers in the same order.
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

bool wheelIntoView(QWidget *widget)
{
    // The visible region leaves out what the scroll area clips away; it is read afresh on each
    // call.
    const auto shown = [&] { return widget->visibleRegion().contains(centreOf(widget)); };
    QScrollArea *area = nullptr;
    // Stops at the nearest enclosing scroll area; outer ones are not turned.
    for (QWidget *up = widget->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (area) {
        QWidget *viewport = area->viewport();
        // A widget already in view gets no turn, and the limit ends a search that never brings it
        // in.
        for (int turn = 0; turn < 60 && !shown(); ++turn) {
            const int before = area->verticalScrollBar()->value();
            // The centre's height in the viewport picks the direction: in a viewport 400 high, a
            // centre at 650 is below the middle and turns down, one at -50 turns up.
            const QPoint at = widget->mapTo(viewport, centreOf(widget));
            // At the viewport's start edge, where no drop-down takes the wheel.
            wheel(viewport, QPoint(2, viewport->height() / 2), at.y() < viewport->height() / 2 ? 120 : -120);
            // A bar that did not move is at its end, or something else took the wheel, so more
            // turns would not help.
            if (area->verticalScrollBar()->value() == before)
                break;
        }
    }
    if (!shown())
        fail(describe(widget) + QStringLiteral(" cannot be scrolled into view"));
    return shown();
}

bool chooseItem(QComboBox *comboBox, const QString &text)
{
    const int index = comboBox->findText(text);
    if (index < 0) {
        fail(QStringLiteral("no entry %1 in %2").arg(text, describe(comboBox)));
        return false;
    }
    // The click lands on the centre, so that must show first; wheelIntoView records its own
    // failure.
    if (!comboBox->visibleRegion().contains(centreOf(comboBox)) && !wheelIntoView(comboBox))
        return false;
    click(comboBox);
    QAbstractItemView *list = comboBox->view();
    if (!list->isVisible()) {
        fail(describe(comboBox) + QStringLiteral(" did not open its list"));
        return false;
    }
    // The entry is addressed in the list's model, under its root and in the column the combo box
    // shows, since visualRect needs that index.
    const QModelIndex entry = list->model()->index(index, comboBox->modelColumn(), list->rootIndex());
    QWidget *viewport = list->viewport();
    // An entry partly shown takes a click at its centre.
    const auto shown = [&] { return viewport->rect().contains(list->visualRect(entry).center()); };
    // The top row at opening fixes the direction for the whole search: with row 10 on top, entry 3
    // turns up and entry 30 turns down.
    const int first = list->indexAt(QPoint(1, 1)).row();
    for (int turn = 0; turn < 100 && !shown(); ++turn)
        wheel(viewport, centreOf(viewport), index < first ? 120 : -120);
    if (!shown()) {
        fail(QStringLiteral("%1: entry %2 cannot be scrolled to").arg(describe(comboBox), text));
        return false;
    }
    // The pointer travels to the entry before the click, as a hand does; the
    // list ignores a release that comes too soon after opening without a move.
    moveTo(viewport, list->visualRect(entry).center());
    click(viewport, list->visualRect(entry).center());
    return true;
}

// An open popup holds the keyboard: the window system hands keys to its window.
QWindow *keyWindowFor(QWidget *widget)
{
    QPoint p;
    if (QWidget *popup = QApplication::activePopupWidget(); popup && popup->windowHandle())
        return popup->windowHandle();
    // Only the window matters for a key, so the mapped point is dropped; windowFor still reports a
    // window that is not shown.
    return windowFor(widget, QPoint(), &p);
}

void dragWith(const QPointingDevice *device, QWidget *widget, const QList<QPoint> &points, Qt::MouseButton button)
{
    walkStroke(widget, points, [&](QWindow *w, Stroke step, QPoint at) {
        // Indexed by the Stroke value, so the order here must stay that of the enum: press, move,
        // release.
        static constexpr QEvent::Type kTypes[] = {QEvent::MouseButtonPress, QEvent::MouseMove,
                                                  QEvent::MouseButtonRelease};
        // Sent directly instead of through QTest so that the event carries the given device. The
        // held buttons are empty at the release, since the button is up by then.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            w, device, QPointF(at), QPointF(w->mapToGlobal(at)),
            step == Stroke::Release ? Qt::MouseButtons() : Qt::MouseButtons(button), button, kTypes[int(step)]);
        QApplication::processEvents();
    });
}

void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow *w = keyWindowFor(widget))
        QTest::keyClick(w, key, modifiers);
}

void pressRepeatedKey(QWidget *widget, Qt::Key key)
{
    QWindow *w = keyWindowFor(widget);
    if (!w)
        return;
    // Both events carry the auto-repeat flag, the last argument, by which a widget can tell them
    // from a fresh key press.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleExtendedKeyEvent(
            w, type, key, Qt::NoModifier, 0, 0, 0, QString(), true);
    QApplication::processEvents();
}

void typeText(QWidget *widget, const QString &text)
{
    QPoint p;
    QWindow *w = windowFor(widget, QPoint(), &p);
    if (!w)
        return;
    for (const QChar c : text) {
        // The key code is 0 and only the text carries the character, so this suits text entry;
        // shortcuts and keys such as Enter need pressKey().
        qt_handleKeyEvent(w, QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        qt_handleKeyEvent(w, QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    }
    QApplication::processEvents();
}

} // namespace brenlow::test
