#pragma once

#include <QString>

namespace brenlow {
class Router;
}

namespace brenlow::tour {

// The line chart's steps ("datalogging:line-<what>"): a live run ("live"), a
// zoomed experiment with two markers and a locked marker ("zoomed"), notes,
// one with a picture ("notes"), a regression label ("regression") and a
// prediction ("prediction").
bool showLineChartStep(Router &router, const QString &what);

} // namespace brenlow::tour
