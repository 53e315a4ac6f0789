#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace brenlow {

class Router;

// A mode's lesson-plan button: resolves the mode's "Lesson plans" folder for
// the language in force, creates it, lets the user pick a "pdf" there, and
// opens the pick on "/Pdf". A cancelled pick changes nothing. False when
// nothing was opened.
bool openLessonPlan(Router &router, const std::function<std::optional<QString>(const QString &)> &resolver);

} // namespace brenlow
