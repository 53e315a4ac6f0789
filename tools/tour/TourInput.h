#pragma once

// The tour's way to its pages and dialogs: real clicks through the top-level
// window with the tests' own input (tests/support/UserInput), so that every
// picture is also proof that the path to it works by mouse. A control that is
// missing, hidden or covered is reported and counts as a failed step.

#include "support/UserInput.h"

#include "shell/Router.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

namespace brenlow::tour {

// Clicks the widget named `name` under `scope` (anywhere when null) at `at`
// (its centre by default), once one is shown there with nothing over it. A
// control that a rebuild is replacing may take a few turns of the event loop
// to appear; the wait is bounded.
inline bool clickNamed(QWidget *scope, const QString &name, Qt::MouseButton button = Qt::LeftButton,
                       std::optional<QPoint> at = std::nullopt)
{
    QList<QWidget *> candidates;
    for (int attempt = 0; attempt < 40; ++attempt) {
        QCoreApplication::processEvents();
        candidates = test::visibleNamed(scope, name);
        for (QWidget *target : candidates) {
            const QPoint point = at.value_or(test::centreOf(target));
            QWidget *hit = test::widgetAt(target, point);
            if (hit && (hit == target || target->isAncestorOf(hit))) {
                test::click(target, point, button);
                QCoreApplication::processEvents();
                return true;
            }
        }
        QEventLoop wait;
        QTimer::singleShot(25, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (candidates.isEmpty())
        std::fprintf(stderr, "tour: no visible control %s to click\n", qPrintable(name));
    else
        test::assertHitOwner(candidates.first(), at.value_or(test::centreOf(candidates.first())));
    return false;
}

// Preparations still running on their own (a page waiting for its web
// content): a step's settling time starts once none is left.
inline int &preparing()
{
    static int count = 0;
    return count;
}

// Runs the event loop until `done` holds, for at most `ms` (generous: the tour
// shares the machine with the test run); false, with a
// line naming `what`, when it never does.
inline bool waitFor(const char *what, const std::function<bool()> &done, int ms = 15000)
{
    for (int waited = 0; !done(); waited += 25) {
        if (waited >= ms) {
            std::fprintf(stderr, "tour: %s did not happen\n", what);
            return false;
        }
        QEventLoop wait;
        QTimer::singleShot(25, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return true;
}

// A click at `at` in `widget` when nothing covers that point there (a
// reported failure otherwise).
inline bool clickAt(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    if (!widget || !test::assertHitOwner(widget, at))
        return false;
    test::click(widget, at, button);
    QCoreApplication::processEvents();
    return true;
}

// A point of `widget` (its own coordinates) where nothing covers it, looked
// for across its middle row: a user clicks the part of a control that shows.
inline std::optional<QPoint> uncoveredPoint(QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return std::nullopt;
    const int y = widget->height() / 2;
    const int middle = widget->width() / 2;
    for (int step = 0; step <= middle; step += 2)
        for (int x : {middle - step, middle + step}) {
            if (x < 1 || x >= widget->width() - 1)
                continue;
            QWidget *hit = test::widgetAt(widget, QPoint(x, y));
            if (hit && (hit == widget || widget->isAncestorOf(hit)))
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Types into a text field that a click has focused, as a user does. The
// display of the tour has no window manager: the window is made the active
// one first, so that it takes the keyboard.
inline bool typeInto(QWidget *field, const QString &text)
{
    if (!field)
        return false;
    QWidget *window = field->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    if (!clickAt(field, test::centreOf(field))
        || !waitFor("focus on a text field", [field] { return field->hasFocus(); }))
        return false;
    test::typeText(field, text);
    return true;
}

// The landing and section tiles that lead to a route, in order; empty for a
// route that no tile leads to.
inline QStringList tilesTo(const QString &route)
{
    static const QMap<QString, QStringList> paths = {
        {QStringLiteral("/ScienceNavigationView"), {"SCIENCE"}},
        {QStringLiteral("/EngineeringNavigationView"), {"ENGINEERING"}},
        {QStringLiteral("/ArtNavigationView"), {"ART"}},
        {QStringLiteral("/Sensing"), {"SCIENCE", "SENSING"}},
        {QStringLiteral("/DataLoggingView"), {"SCIENCE", "DATALOGGING"}},
        {QStringLiteral("/Control"), {"ENGINEERING", "CONTROL"}},
        {QStringLiteral("/CodingView"), {"ENGINEERING", "CODING"}},
        {QStringLiteral("/Art"), {"ART", "ANIMATOR"}},
        {QStringLiteral("/ComposerView"), {"ART", "COMPOSER"}},
    };
    return paths.value(route);
}

// From the landing page, clicks the tiles that lead to `route`; its page, or
// null when a tile is missing or the click did not open the page. Routes no
// tile leads to (the service pages; the lesson-plan viewer, which opens from
// the system's file dialog) are pushed as their callers push them.
inline QWidget *reach(Router &router, const QString &route)
{
    const QStringList tiles = tilesTo(route);
    if (tiles.isEmpty())
        return router.push(route);
    for (const QString &tile : tiles)
        if (!clickNamed(router.top(), QStringLiteral("LottieButton_") + tile))
            return nullptr;
    if (router.currentRoute() != route) {
        std::fprintf(stderr, "tour: the tiles did not lead to %s\n", qPrintable(route));
        return nullptr;
    }
    return router.top();
}

} // namespace brenlow::tour
