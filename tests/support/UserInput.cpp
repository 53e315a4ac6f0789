#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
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

bool wheelIntoView(QWidget *widget)
{
    const auto shown = [&] { return widget->visibleRegion().contains(centreOf(widget)); };
    QScrollArea *area = nullptr;
    for (QWidget *up = widget->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (area) {
        QWidget *viewport = area->viewport();
        for (int turn = 0; turn < 60 && !shown(); ++turn) {
            const int before = area->verticalScrollBar()->value();
            const QPoint at = widget->mapTo(viewport, centreOf(widget));
            // At the viewport's start edge, where no drop-down takes the wheel.
            wheel(viewport, QPoint(2, viewport->height() / 2), at.y() < viewport->height() / 2 ? 120 : -120);
            if (area->verticalScrollBar()->value() == before)
                break;
        }
    }
    if (!shown())
        ADD_FAILURE() << describe(widget).toStdString() << " cannot be scrolled into view";
    return shown();
}

bool chooseItem(QComboBox *combo, int index)
{
    if (index < 0 || index >= combo->count()) {
        ADD_FAILURE() << describe(combo).toStdString() << " has no entry " << index;
        return false;
    }
    if (!combo->visibleRegion().contains(centreOf(combo)) && !wheelIntoView(combo))
        return false;
    click(combo);
    QAbstractItemView *view = combo->view();
    if (!view->isVisible()) {
        ADD_FAILURE() << describe(combo).toStdString() << ": a click does not open its list";
        return false;
    }
    const QModelIndex entry = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    QWidget *viewport = view->viewport();
    // An entry partly shown takes a click at its centre.
    const auto shown = [&] { return viewport->rect().contains(view->visualRect(entry).center()); };
    const int first = view->indexAt(QPoint(1, 1)).row();
    for (int turn = 0; turn < 100 && !shown(); ++turn)
        wheel(viewport, centreOf(viewport), index < first ? 120 : -120);
    if (!shown()) {
        ADD_FAILURE() << describe(combo).toStdString() << ": entry " << index << " cannot be scrolled to";
        return false;
    }
    // The pointer travels to the entry before the click, as a hand does; the
    // list ignores a release that comes too soon after opening without a move.
    moveTo(viewport, view->visualRect(entry).center());
    click(viewport, view->visualRect(entry).center());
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
