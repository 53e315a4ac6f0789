/*
 * Runs a chain of steps that each leave early with false, logging a warning when the folder fails
 * but not when the picker is missing or cancelled, so no path is stored and no page pushed before
 * a file is picked.
 */
#include "LessonPlanOpener.h"

#include "shell/Router.h"

#include "core/Registry.h"
#include "settings/LandingController.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"

#include <QDir>
#include <QLoggingCategory>

namespace brenlow {

Q_LOGGING_CATEGORY(lcLessonPlan, "brenlow.lessonplan")

bool openLessonPlan(Router &router, const std::function<std::optional<QString>(const QString &)> &resolver)
{
    const auto folder = resolver(LandingController::to().language());
    if (!folder) {
        qCWarning(lcLessonPlan) << "no documents folder";
        return false;
    }
    if (!QDir().mkpath(*folder)) {
        qCWarning(lcLessonPlan) << "cannot create" << *folder;
        return false;
    }
    auto *picker = Registry::find<FilePicker>();
    if (!picker)
        return false;
    const auto picked = picker->pickFile(translate(QStringLiteral("Open_lesson_plan")), *folder, {QStringLiteral("pdf")});
    if (!picked)
        return false;
    // PdfView reads the path once, in its constructor, so it has to be stored before the push.
    PdfController::to().setPdfPath(picked->path);
    router.push(QStringLiteral("/Pdf"));
    return true;
}

} // namespace brenlow
