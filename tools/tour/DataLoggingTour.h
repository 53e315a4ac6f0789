#pragma once

#include <QString>

namespace brenlow {
class Router;
}

namespace brenlow::tour {

// The data-logging steps ("datalogging:<what>"): the page with a small fixture
// experiment in a view ("Line", "Bars", "Table"), with its Files menu
// ("files"), its display popup ("display") or its download dialog
// ("download"), or one of the analysis tools' dialogs ("average",
// "regression", "title", "note", "barnote", "marker", "staymarker",
// "rangeline", "rangebar") or the statistics popup ("statistics"). False when the page cannot be shown.
bool showDataLoggingStep(Router &router, const QString &what);

} // namespace brenlow::tour
