#pragma once

// The notices of a busy device: it was switched, away from the computer, into
// running its control rules or into recording, and plugged in again; then the
// user presses Record on the data-logging page (the rules must stop first) or
// Play on the Control page (the recording must stop first).

#include "ControlTour.h"
#include "ShellTour.h"
#include "TourInput.h"

#include "control/ControlController.h"
#include "shell/Router.h"

#include <QPointer>

namespace brenlow::tour {

inline bool showDeviceModeNotice(Router &router, ShellTour *shell, const QString &what)
{
    const bool rulesRunning = what == QLatin1String("stop");
    if (!shell || !shell->reconnectInMode(rulesRunning ? QStringLiteral("02") : QStringLiteral("01")))
        return false;
    QPointer<QWidget> page = reach(router, rulesRunning ? QStringLiteral("/DataLoggingView") : QStringLiteral("/Control"));
    if (!page)
        return false;
    if (!rulesRunning) {
        control_tour::fullRule(true);
        // The picture shows the rule's rows under the notice.
        control_tour::whenRowsShown(page);
    }
    const QString button = rulesRunning ? QStringLiteral("SubToolbarRecord") : QStringLiteral("ControlPlay");
    return waitFor("the page's button", [page, button] {
               const QWidget *w = page ? test::visibleNamed(page, button).value(0) : nullptr;
               return w && w->isEnabled();
           })
           && clickNamed(page, button)
           && waitFor("the notice", [] { return ControlController::to().notice().isShown(); });
}

} // namespace brenlow::tour
