#pragma once
// Input as a user gives it. Every press, move, wheel and key goes to the
// top-level window (its QWindow) at the control's mapped position, through the
// window-system path: Qt picks whatever widget is really on top there, and an
// event that widget ignores climbs to its parents, exactly as with a mouse.
// Screen tests of a user path use these instead of calling a handler or
// sending an event to an inner widget.
//
// Positions are in the coordinates of the widget named; a default position is
// the widget's centre. The widget's window must be shown.

#include <QList>
#include <QString>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <Qt>

#include <functional>

class QComboBox;
class QPointingDevice;
class QWidget;
class QWindow;

namespace brenlow::test {

// Where a failed input goes (a hidden control, a covered one, a window not
// shown): by default a test failure in the tests' build of this file and a
// line on standard error in the tour's; a handler set here takes them all.
using InputFailureHandler = std::function<void(const QString &message)>;
void setInputFailureHandler(InputFailureHandler handler);

// The visible widgets named `name` at or under `scope`, or in every window of
// the application when scope is null (a menu or a popup may be a window of its own).
QList<QWidget *> visibleNamed(QWidget *scope, const QString &name);

// The centre of a widget, in its own coordinates.
QPoint centreOf(const QWidget *widget);

// The widget that a pointer at `at` (widget coordinates) would reach: the
// deepest visible child of the top-level window there.
QWidget *widgetAt(const QWidget *widget, QPoint at);

// True when the widget at `at` is `widget` or one of its children; otherwise
// reports a failure naming what covers the control, and returns false.
bool assertHitOwner(const QWidget *widget, QPoint at);
bool assertHitOwner(const QWidget *widget);

void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget *widget, QPoint at);

// A press, held, without its release (a long press; release with release()).
void press(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void moveTo(QWidget *widget, QPoint at);
void release(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Press at the first point, move through the others, release at the last.
void drag(QWidget *widget, const QList<QPoint> &points, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The same stroke from another pointing device (a pen that the toolkit
// reports as mouse events of that device): press, moves, release.
void dragWith(const QPointingDevice *device, QWidget *widget, const QList<QPoint> &points,
              Qt::MouseButton button = Qt::LeftButton);

// One wheel turn: `angleDelta` in eighths of a degree (120 is one notch up).
void wheel(QWidget *widget, QPoint at, int angleDelta,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A touchpad pinch at `at`: the native zoom gesture's begin, one zoom event
// per step (each the change of magnification: 0.1 is 10 % closer, −0.1 farther)
// and its end.
void touchpadPinch(QWidget *widget, QPoint at, const QList<double> &steps);

// Two fingers on a touch screen: both pressed at the first pair of points,
// moved together through the following pairs, lifted at the last.
void touchPinch(QWidget *widget, const QList<QPair<QPoint, QPoint>> &fingers);

// One finger on a touch screen: pressed at the first point, moved through the
// others, lifted at the last.
void touchDrag(QWidget *widget, const QList<QPoint> &points);

// Turns the wheel over the scroll area that holds the widget until the
// widget's centre shows; false (with a failure recorded) when it never does.
bool wheelIntoView(QWidget *widget);

// Opens a drop-down by a click and clicks the entry that shows `text` in its
// list, turning the wheel over the list until the entry shows, as a user
// scrolls to it. False, with a test failure, when no entry shows it or the
// list does not open.
bool chooseItem(QComboBox *comboBox, const QString &text);

// A key press and release delivered to the window that holds `widget`, which
// hands it to its focus widget, as a keyboard does.
void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The keyboard's repeat of a held key: a press and release flagged as repeated.
void pressRepeatedKey(QWidget *widget, Qt::Key key);
// Typed text, one key at a time, to the window's focus widget.
void typeText(QWidget *widget, const QString &text);

// The window (QWindow) that input for `widget` goes to, with the widget's point
// mapped into it.
QWindow *windowFor(const QWidget *widget, QPoint at, QPoint *mapped);

} // namespace brenlow::test
