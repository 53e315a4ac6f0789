/*
 * Carries out toolbar action texts by calling the shared controllers, the file dialog and the
 * experiment file code. switchFunction picks a branch by exact text; saving and opening have one
 * routine each, and their local and shared variants differ just in the folder handed over. The
 * file routines check folder and picker before a dialog opens, and a cancelled dialog ends them
 * silently. After a successful open, control passes to afterOpen, which resets view state, pauses
 * on the scheduler and looks the controllers up again before going on.
 */
#include "ToolbarActions.h"

#include "DataLoggingPage.h"
#include "ExportActions.h"

#include "coding/CodingController.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/FileRepository.h"
#include "shell/Router.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcToolbarActions, "brenlow.datalogging.actions")

namespace brenlow::ToolbarActions {

namespace {

const QString kJson = QStringLiteral("json");
constexpr int kAfterOpenPauseMs = 300;

QString language() { return LandingController::to().language(); }

// Takes a translation key; messages that ExperimentFile has already worded go to showMsg directly.
void showFailure(const QString &key)
{
    DataLoggingController::to().showMsg(translate(key), kFailureMessageWidth);
}

// The local open folder (the language's, else the English one), created when missing.
std::optional<QString> localOpenFolder()
{
    const auto folder = FileRepositoryPaths::scienceData(language());
    // mkpath also succeeds for a folder that already exists, so none means an unknown folder or
    // one that could not be created.
    if (!folder || !QDir().mkpath(*folder))
        return std::nullopt;
    return folder;
}

ExperimentFile experimentFile() { return ExperimentFile(DeviceController::to(), DataLoggingController::to()); }

// A missing folder and a missing picker end alike, with one message and no dialog.
void save(const std::optional<QString> &folder)
{
    auto *picker = Registry::find<FilePicker>();
    if (!folder || !picker) {
        showFailure(QStringLiteral("Experiment_not_saved"));
        return;
    }
    const QString name = suggestedFileName(DataLoggingController::to().loggingChartTitle(),
                                           Registry::get<Scheduler>().currentDateTime(), QStringLiteral(".json"));
    auto path = picker->saveFile(translate(QStringLiteral("Save_experiment_data")), *folder, name, {kJson});
    if (!path)
        return;
    // A suggested name made from an ordinary title has no extension, so "Run A" becomes "Run
    // A.json" here, while a time-stamped name already ends in it.
    if (!path->endsWith(QStringLiteral(".json")))
        path->append(QStringLiteral(".json"));
    const auto result = experimentFile().save(*path);
    // A refusal brings its own text for the user and is tested first; for other failures the
    // detail goes to the log and the user sees the general message.
    if (result.refused) {
        DataLoggingController::to().showMsg(result.message, kFailureMessageWidth);
    } else if (!result.ok) {
        qCWarning(lcToolbarActions).noquote() << "experiment not saved:" << *path << result.message;
        showFailure(QStringLiteral("Experiment_not_saved"));
    } else {
        // The file holds what came: samples that never did are said, once.
        DeviceController::to().sayLostSamples();
    }
}

// The folder is taken by value so that the coroutine owns it across its suspension.
QCoro::Task<> open(std::optional<QString> folder)
{
    auto *picker = Registry::find<FilePicker>();
    if (!folder || !picker) {
        showFailure(QStringLiteral("Experiment_not_opened"));
        co_return;
    }
    const auto picked = picker->pickFile(translate(QStringLiteral("Open_experiment_data")), *folder, {kJson});
    if (!picked)
        co_return;
    const auto result = experimentFile().openFile(picked->path);
    if (!result.ok) {
        showFailure(QStringLiteral("Experiment_not_opened"));
        co_return;
    }
    // Reached only after a successful read, so a failed open leaves the markers and flags that
    // afterOpen resets as they were.
    co_await afterOpen();
}

// Unlike open, this does not run afterOpen: joining a second experiment leaves the active view and
// its markers alone.
void addGraph()
{
    auto *picker = Registry::find<FilePicker>();
    const auto folder = localOpenFolder();
    if (!folder || !picker) {
        showFailure(QStringLiteral("Experiment_not_added"));
        return;
    }
    const auto picked = picker->pickFile(translate(QStringLiteral("Open_experiment_to_add")), *folder, {kJson});
    if (!picked)
        return;
    const auto result = experimentFile().addFile(picked->path);
    if (result.refused)
        DataLoggingController::to().showMsg(result.message, kFailureMessageWidth);
    else if (!result.ok)
        showFailure(QStringLiteral("Experiment_not_added"));
}

void lessonPlan(const QPointer<QWidget> &page)
{
    auto *picker = Registry::find<FilePicker>();
    const auto folder = FileRepositoryPaths::scienceLessonPlans(language());
    // mkpath stands last so that the folder is dereferenced only when there is one, and is not
    // created when no picker could use it.
    if (!folder || !picker || !QDir().mkpath(*folder)) {
        qCWarning(lcToolbarActions) << "no lesson-plan folder";
        return;
    }
    const auto picked = picker->pickFile(translate(QStringLiteral("Open_lesson_plan")), *folder, {QStringLiteral("pdf")});
    if (!picked)
        return;
    // The path is set before the push, so it is in place when the route opens. The QPointer reads
    // null once the page is destroyed, and then nothing is pushed.
    PdfController::to().setPdfPath(picked->path);
    auto *router = Registry::find<Router>();
    if (router && page && router->top() == page.data())
        router->push(QStringLiteral("/Pdf"));
}

} // namespace

QString suggestedFileName(const QString &title, const QDateTime &now, const QString &extension)
{
    static const QRegularExpression recordingTitle(QStringLiteral("^-?(([0-9][0-9]:))$"));
    // Only the first three characters decide: "14:07:55, 13-12-2023" is cut to "14:" and matches,
    // giving for example "09.05.00_02.01.2024.json". The stamp uses dots because the name must
    // serve as a file name.
    if (title.size() > 3 && recordingTitle.match(title.left(3)).hasMatch())
        return now.toString(QStringLiteral("HH.mm.ss_dd.MM.yyyy")) + extension;
    // The extension is not added on this path: "pH/time" is returned as "pH_time", and save()
    // completes the path after the dialog.
    QString name = title;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}

std::optional<QString> localSaveFolder()
{
    return CodingController::documentsFolder({QStringLiteral("Corbanel"), QStringLiteral("Brenlow"), QStringLiteral("Science"), language(), QStringLiteral("Data")});
}

QCoro::Task<> afterOpen()
{
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setIsAfterDownload(true);
    dataLogging.setIsDilutionDataActive(true);
    dataLogging.setMarkBarAnnotation(CropData());
    dataLogging.setIsAfterBarDownload();
    dataLogging.setIsBarNeedResetNow(true);
    // The reference taken above must not be used past this point, because the run may end during
    // the pause.
    co_await Registry::get<Scheduler>().delay(kAfterOpenPauseMs);
    // The controllers outlive every page; a run torn down meanwhile has none.
    auto *controller = Registry::find<DataLoggingController>();
    auto *device = Registry::find<DeviceController>();
    if (!controller || !device)
        co_return;
    controller->setIsSplineNeedReset(true);
    // Other rates keep whichever view was active before the open.
    if (device->onlineRate().code == QLatin1String("00"))
        controller->setActiveFunction(QStringLiteral("Bars"));
}

// Both parameters are held by value, since the open branches suspend and the caller's objects may
// be gone on resumption.
QCoro::Task<> switchFunction(QString action, QPointer<QWidget> page)
{
    auto &dataLogging = DataLoggingController::to();
    if (action == QLatin1String("Line") || action == QLatin1String("Bars") || action == QLatin1String("Table")) {
        dataLogging.setActiveFunction(action);
    } else if (action == QLatin1String("clear")) {
        dataLogging.clearExp();
    } else if (action == QLatin1String("saveFile")) {
        save(localSaveFolder());
    } else if (action == QLatin1String("saveFileShare")) {
        save(shareDirectory());
    } else if (action == QLatin1String("openFile")) {
        co_await open(localOpenFolder());
    } else if (action == QLatin1String("openFileShare")) {
        co_await open(shareDirectory());
    } else if (action == QLatin1String("addGraph")) {
        addGraph();
    } else if (action == QLatin1String("download")) {
        dataLogging.setShowDownloadModal(true);
    } else if (action == QLatin1String("lessonPlan")) {
        lessonPlan(page);
    } else if (action == QLatin1String("excel")) {
        ExportActions::exportWorkbook();
    } else if (action == QLatin1String("print")) {
        // The cast yields null when the page has been destroyed or is of another type.
        ExportActions::print(qobject_cast<DataLoggingPage *>(page.data()));
    } else {
        qCDebug(lcToolbarActions) << "action not handled here:" << action;
    }
}

} // namespace brenlow::ToolbarActions
