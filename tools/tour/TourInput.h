#pragma once

// The tour's way to its pages and dialogs: real clicks through the top-level
// window with the tests' own input (tests/support/UserInput), so that every
// picture is also proof that the path to it works by mouse. A control that is
// missing, hidden or covered is reported and counts as a failed step.
//
// A rebuild may free any widget on any turn of the event loop: no step holds a
// raw widget pointer across a turn (a click, a wait). Steps keep a QPointer to
// their page and find their controls again after each turn.

#include "support/UserInput.h"

#include "shell/Router.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace brenlow::tour {

// A failed step: a wait that timed out, a control that could not be
// clicked, a page that went before the step's action ran. The tour sets the
// sink (it names the step and counts the failure); until then a line on
// standard error.
inline std::function<void(const QString &)> &failureSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

inline void failStep(const QString &message)
{
    if (failureSink())
        failureSink()(message);
    else
        std::fprintf(stderr, "tour: %s\n", qPrintable(message));
}

// The time a wait gives what it waits for: generous, for the tour shares the
// machine with the test run and may be starved of it (two cores shared with
// four busy programs and the other part of the tour); reached only when what
// is awaited never comes.
inline constexpr int kWaitMs = 60000;
// The same for a whole transfer with the device (an upload, a download), whose
// length grows with what the machine leaves it.
inline constexpr int kTransferWaitMs = 3 * kWaitMs;

// Actions of the step on the event loop that have not run yet (a page waiting
// for its web content, a click once the page's rows are up): the step's
// settling time starts once none is left, and the next step waits for them.
inline int &preparing()
{
    static int count = 0;
    return count;
}

// The tour's clicks whose call has not returned. A click returns at once
// unless it opened a modal dialog (the desktop's file dialogs), whose own
// loop runs until the dialog closes: while such a click is open, the tour
// takes the picture inside the dialog's loop, and the next step waits for the
// click to return.
inline int &clicking()
{
    static int count = 0;
    return count;
}

// True when the step's actions have all run, or every one still open is a
// click held in the modal dialog it opened (the dialog is the picture).
inline bool stepActionsDone()
{
    if (preparing() == 0)
        return true;
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() && clicking() > 0 && preparing() <= clicking();
}

namespace detail {

struct Pending {
    QPointer<QObject> context;
    bool hasContext = false;
    QString what;
    std::function<bool()> ready;
    std::function<void()> run;
    QElapsedTimer clock;
    int ms = kWaitMs;
};

inline void poll(const std::shared_ptr<Pending> &pending)
{
    if (pending->hasContext && !pending->context) {
        failStep(QStringLiteral("the page went before %1").arg(pending->what));
        --preparing();
        return;
    }
    if (!pending->ready || pending->ready()) {
        pending->run();
        --preparing();
        return;
    }
    if (pending->clock.elapsed() >= pending->ms) {
        failStep(QStringLiteral("%1 did not happen").arg(pending->what));
        --preparing();
        return;
    }
    QTimer::singleShot(25, qApp, [pending] { poll(pending); });
}

} // namespace detail

// Runs `run` on the event loop once `ready` holds (checked from the next turn
// on, every 25 ms, for at most `ms`), and counts it in preparing() until it
// has run, so that the step's picture, and the next step, wait for it. When
// `ready` never holds, or `context` (the page) is destroyed first, `run` is
// dropped and the step fails naming `what`. `run` holds no raw widget pointer:
// it finds its widgets again from a QPointer to the page.
inline void when(QObject *context, const QString &what, std::function<bool()> ready, std::function<void()> run,
                 int ms = kWaitMs)
{
    auto pending = std::make_shared<detail::Pending>();
    pending->context = context;
    pending->hasContext = context != nullptr;
    pending->what = what;
    pending->ready = std::move(ready);
    pending->run = std::move(run);
    pending->ms = ms;
    pending->clock.start();
    ++preparing();
    QTimer::singleShot(0, qApp, [pending] { detail::poll(pending); });
}

// Runs `run` on the next turn of the event loop, counted as when() counts it:
// for an action whose clicks wait for their own controls.
inline void later(QObject *context, const QString &what, std::function<void()> run)
{
    when(context, what, {}, std::move(run));
}

// Runs the event loop until `done` holds, for at most `ms`; false, failing
// the step with a line naming `what`, when it never does.
inline bool waitFor(const char *what, const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms) {
            failStep(QStringLiteral("%1 did not happen").arg(QLatin1String(what)));
            return false;
        }
        QEventLoop wait;
        QTimer::singleShot(25, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return true;
}

// Where a click is looked for: a function that finds the scope again after
// each turn of the event loop (a rebuild may have replaced it); an empty one
// for every window of the application.
using Scope = std::function<QWidget *()>;

// Whether a pointer at `at` (widget coordinates) reaches `widget` or one of
// its children: the widget is shown there with nothing over it.
inline bool uncoveredAt(const QWidget *widget, QPoint at)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget *hit = test::widgetAt(widget, at);
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

// A click of the tour's, counted in clicking() until its call returns.
inline void userClick(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    ++clicking();
    test::click(widget, at, button);
    QCoreApplication::processEvents();
    --clicking();
}

// Clicks the widget named `name` under the scope at `at` (its centre by
// default), once one is shown there with nothing over it and can act (is
// enabled), as a user waits for it. A control that a rebuild is replacing may
// take a few turns of the event loop to appear; the wait is bounded, and a
// control that never shows or never can act fails the step.
inline bool clickNamed(const Scope &scope, const QString &name, Qt::MouseButton button = Qt::LeftButton,
                       std::optional<QPoint> at = std::nullopt)
{
    QElapsedTimer clock;
    clock.start();
    QString covered;
    bool scopeShown = false;
    for (;;) {
        QCoreApplication::processEvents();
        QWidget *within = scope ? scope() : nullptr;
        scopeShown = !scope || within;
        const QList<QWidget *> candidates = scopeShown ? test::visibleNamed(within, name) : QList<QWidget *>{};
        covered.clear();
        for (QWidget *target : candidates) {
            const QPoint point = at.value_or(test::centreOf(target));
            if (!target->isEnabled()) {
                if (covered.isEmpty())
                    covered = QStringLiteral("%1 is not offered (disabled)").arg(name);
                continue;
            }
            if (uncoveredAt(target, point)) {
                userClick(target, point, button);
                return true;
            }
            if (covered.isEmpty()) {
                QWidget *hit = test::widgetAt(target, point);
                const QString by = hit ? QStringLiteral("%1 %2").arg(QLatin1String(hit->metaObject()->className()),
                                                                       hit->objectName())
                                       : QStringLiteral("nothing");
                covered = QStringLiteral("%1 at (%2, %3) is covered by %4")
                              .arg(name)
                              .arg(point.x())
                              .arg(point.y())
                              .arg(by);
            }
        }
        if (clock.elapsed() >= kWaitMs)
            break;
        QEventLoop wait;
        QTimer::singleShot(25, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!scopeShown)
        failStep(QStringLiteral("the page of %1 went before it was clicked").arg(name));
    else if (covered.isEmpty())
        failStep(QStringLiteral("no visible control %1 to click").arg(name));
    else
        failStep(covered);
    return false;
}

// The same under a widget: held as a QPointer, so that a scope that a
// rebuild destroys fails the step instead of being read; null for every window.
inline bool clickNamed(QWidget *scope, const QString &name, Qt::MouseButton button = Qt::LeftButton,
                       std::optional<QPoint> at = std::nullopt)
{
    if (!scope)
        return clickNamed(Scope{}, name, button, at);
    QPointer<QWidget> held(scope);
    return clickNamed(Scope([held]() -> QWidget * { return held.data(); }), name, button, at);
}

// The same under a page or control held by the caller: a scope that has
// gone fails the step (it never widens to every window).
template <typename T>
bool clickNamed(const QPointer<T> &scope, const QString &name, Qt::MouseButton button = Qt::LeftButton,
                std::optional<QPoint> at = std::nullopt)
{
    return clickNamed(Scope([scope]() -> QWidget * { return scope.data(); }), name, button, at);
}

// A click at `at` in `widget` when nothing covers that point there (a
// failed step otherwise).
inline bool clickAt(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    if (!widget) {
        failStep(QStringLiteral("no control to click"));
        return false;
    }
    if (!test::assertHitOwner(widget, at))
        return false;
    userClick(widget, at, button);
    return true;
}

// Clicks the control that `find` finds (again on every turn) at `at` (its
// centre by default) once it is shown there with nothing over it; the step
// fails, naming `what`, when it never is.
inline bool clickWhenUncovered(const char *what, const std::function<QWidget *()> &find,
                               std::optional<QPoint> at = std::nullopt, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *target = nullptr;
    if (!waitFor(what, [&] {
            target = find();
            return target && uncoveredAt(target, at.value_or(test::centreOf(target)));
        }))
        return false;
    // Found on this turn: clicked before the next.
    return clickAt(target, at.value_or(test::centreOf(target)), button);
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
            if (uncoveredAt(widget, QPoint(x, y)))
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Types into a text field that a click has focused, as a user does. The
// display of the tour has no window manager: the window is made the active
// one first, so that it takes the keyboard.
inline bool typeInto(QWidget *field, const QString &text)
{
    if (!field) {
        failStep(QStringLiteral("no text field to type into"));
        return false;
    }
    QWidget *window = field->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    QPointer<QWidget> held(field);
    if (!clickAt(field, test::centreOf(field))
        || !waitFor("focus on a text field", [held] { return held && held->hasFocus(); }))
        return false;
    test::typeText(held, text);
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
        if (!clickNamed(Scope([&router] { return router.top(); }), QStringLiteral("LottieButton_") + tile))
            return nullptr;
    if (router.currentRoute() != route) {
        failStep(QStringLiteral("the tiles did not lead to %1").arg(route));
        return nullptr;
    }
    return router.top();
}

} // namespace brenlow::tour
