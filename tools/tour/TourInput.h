#pragma once

// The tour's way to its pages and dialogs: real clicks through the top-level
// window with the tests' own input (tests/support/UserInput), so that every
// picture is also proof that the path to it works by mouse. A control that is
// missing, hidden or covered is reported and counts as a failed step.

#include "support/UserInput.h"

#include "shell/Router.h"

#include <QApplication>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace brenlow::tour {

// The visible widget named `name` at or under `scope`, or null.
inline QWidget *visibleNamed(QWidget *scope, const QString &name)
{
    if (!scope)
        return nullptr;
    if (scope->objectName() == name && scope->isVisible())
        return scope;
    const QList<QWidget *> found = scope->findChildren<QWidget *>(name);
    for (QWidget *w : found)
        if (w->isVisible())
            return w;
    return nullptr;
}

// The visible widget named `name` in any window of the application (a
// menu or a popup may be a window of its own), or null.
inline QWidget *visibleNamedAnywhere(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (QWidget *w = top->isVisible() ? visibleNamed(top, name) : nullptr)
            return w;
    return nullptr;
}

// Clicks the visible widget named `name` under `scope` (in any window when
// scope is null) at `at` (its centre by default), after checking that nothing
// covers it there.
inline bool clickNamed(QWidget *scope, const QString &name, Qt::MouseButton button = Qt::LeftButton,
                       std::optional<QPoint> at = std::nullopt)
{
    // Geometry as it will be drawn: layouts that wait for the event loop settle first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *target = scope ? visibleNamed(scope, name) : visibleNamedAnywhere(name);
    if (!target) {
        std::fprintf(stderr, "tour: no visible control %s to click\n", qPrintable(name));
        return false;
    }
    const QPoint point = at.value_or(test::centreOf(target));
    if (!test::assertHitOwner(target, point))
        return false;
    test::click(target, point, button);
    QCoreApplication::processEvents();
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
