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
