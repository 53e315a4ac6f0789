/*
 * Turns the current rule and unit settings into one JSON text, writes it to a chosen path, and
 * takes such a text back into the controllers. Each menu action runs in two steps: a request
 * function settles the folder and title, then a step acts on the path the dialog returns. The
 * one-call actions near the end join both steps through the registered FilePicker. Nothing is kept
 * here between calls; the state lives in ControlController and LandingController, reached through
 * their to() accessors. Reading stages the rule first, then takes the units, and commits the rule
 * last.
 */
#include "ControlFile.h"

#include "ControlController.h"

#include "coding/CodingController.h"
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/Registry.h"
#include "core/SafeFile.h"
#include "core/Scheduler.h"
#include "settings/FormatError.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/FileRepository.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcControl)

namespace brenlow::ControlFile {

namespace {

const QString kJson = QStringLiteral("json");

// The language's code ("en" until the settings file names one), never outside text.
QString language() { return Helpers::getLanguageCodeByLanguage(LandingController::to().language()); }

// The device's own notices stay English; a file error is ours and is shown in
// the user's language.
void showError(const QString &key) { ControlController::to().showMsg(QStringLiteral("Error"), translate(key)); }

// Documents/Corbanel/Brenlow/Control/<language>/Data, one level at a time.
std::optional<QString> localSaveFolder()
{
    return CodingController::documentsFolder({QStringLiteral("Corbanel"), QStringLiteral("Brenlow"), QStringLiteral("Control"), language(), QStringLiteral("Data")});
}

// A resolved folder of the documents tree, made when missing.
std::optional<QString> madeFolder(const std::optional<QString> &folder)
{
    // An empty path counts as no folder, just like an unset one.
    if (!folder || folder->isEmpty()) {
        qCWarning(lcControl) << "no documents folder";
        return std::nullopt;
    }
    // mkpath creates missing parents too and also succeeds when the folder already exists, so
    // repeated calls do no harm.
    if (!QDir().mkpath(*folder)) {
        qCWarning(lcControl) << "cannot create" << *folder;
        return std::nullopt;
    }
    return folder;
}

// Shows the notice itself when the folder is unset, so callers only pass the empty result on and
// must not show a second one.
std::optional<DialogRequest> saveRequest(const std::optional<QString> &folder)
{
    if (!folder) {
        showError(kCouldNotSave);
        return std::nullopt;
    }
    return DialogRequest{translate(QStringLiteral("Save_control_data")), *folder, suggestedName(), {kJson}};
}

std::optional<DialogRequest> openRequest(const std::optional<QString> &folder)
{
    if (!folder) {
        showError(kCouldNotRead);
        return std::nullopt;
    }
    return DialogRequest{translate(QStringLiteral("Open_control_data")), *folder, QString(), {kJson}};
}

// False covers three cases: no request, no registered picker and a cancelled dialog, besides a
// failed write. This function adds no notice, because saveRequest and saveToPath show their own.
bool saveWithPicker(const std::optional<DialogRequest> &request)
{
    auto *picker = Registry::find<FilePicker>();
    if (!request || !picker)
        return false;
    const auto path = picker->saveFile(request->title, request->folder, request->suggestedName, request->extensions);
    return path && saveToPath(*path);
}

// The request is taken by value so that it lives in the coroutine frame; a reference to the
// caller's temporary could dangle once the task suspends.
QCoro::Task<bool> openWithPicker(std::optional<DialogRequest> request)
{
    auto *picker = Registry::find<FilePicker>();
    if (!request || !picker)
        co_return false;
    const auto picked = picker->pickFile(request->title, request->folder, request->extensions);
    if (!picked)
        co_return false;
    co_return co_await openFromPath(picked->path);
}

} // namespace

std::optional<QByteArray> fileText()
{
    const auto control = ControlController::to().getDataToFile();
    if (!control)
        return std::nullopt;
    const auto rule = Helpers::MapToJson(*control);
    const auto units = Helpers::MapToJson(LandingController::to().getDataToFile());
    if (!rule || !units)
        return std::nullopt;
    // Both halves are already JSON text, so they are joined unescaped: {"a":1} and {"b":2} give
    // {"controlController" :{"a":1},"landingController" :{"b":2}}. The two key names must match
    // the ones readFileText looks up.
    return (QStringLiteral("{\"controlController\" :") + *rule + QStringLiteral(",\"landingController\" :") + *units +
            QLatin1Char('}'))
        .toUtf8();
}

QString withJsonExtension(const QString &path)
{
    // The comparison is case-sensitive: "rule.json" stays as it is, while "rule.JSON" becomes
    // "rule.JSON.json".
    return path.endsWith(QStringLiteral(".json")) ? path : path + QStringLiteral(".json");
}

QString suggestedName()
{
    // Dots separate the time parts because Windows does not allow colons in file names.
    return Registry::get<Scheduler>().currentDateTime().toString(QStringLiteral("HH.mm.ss_dd.MM.yyyy")) +
           QStringLiteral(".json");
}

std::optional<DialogRequest> localSaveRequest() { return saveRequest(localSaveFolder()); }

std::optional<DialogRequest> shareSaveRequest() { return saveRequest(shareDirectory()); }

bool saveToPath(const QString &chosen)
{
    const QString path = withJsonExtension(chosen);
    const auto text = fileText();
    // Preset for the case where fileText gives nothing: the condition then stops before write, and
    // the log still names a reason.
    QString error = QStringLiteral("the rule has no file form");
    if (!text || !SafeFile::write(path, *text, &error)) {
        qCWarning(lcControl) << "cannot write" << path << error;
        showError(kCouldNotSave);
        return false;
    }
    qCInfo(lcControl) << "control file written:" << path;
    return true;
}

std::optional<DialogRequest> localOpenRequest()
{
    return openRequest(madeFolder(FileRepositoryPaths::controlData(language())));
}

std::optional<DialogRequest> shareOpenRequest() { return openRequest(shareDirectory()); }

// The text is held by value across the suspension below. The error pointer is not owned and must
// stay valid until the task finishes; openFromPath meets this by awaiting the task while its local
// string is alive.
QCoro::Task<bool> readFileText(QByteArray text, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const auto json = JsonRead::parse(text);
    if (json.is_discarded() || !json.is_object())
        co_return fail(QStringLiteral("not a JSON object"));
    const auto units = json.find("landingController");
    if (units == json.end() || !units->is_object())
        co_return fail(QStringLiteral("no \"landingController\" object"));

    // The rule is read whole before the units are taken, and the units are
    // read whole before anything changes, so a bad file changes nothing.
    std::optional<ControlController::StagedRule> rule;
    // A missing rule half is accepted and leaves the rule unset, but a half that is present and
    // cannot be staged refuses the whole file.
    if (const auto half = json.find("controlController"); half != json.end()) {
        QString why;
        rule = ControlController::stageFile(*half, &why);
        if (!rule)
            co_return fail(why);
    }
    QString flags;
    try {
        flags = LandingController::to().getDataFromFile(*units);
    } catch (const FormatError &e) {
        co_return fail(QString::fromUtf8(e.what()));
    }
    if (!rule)
        co_return true;
    // The bounds are converted on the staged copy, using the flags from the units step, before
    // commitFile takes the rule by move.
    ControlController::convertBounds(*rule, flags);
    co_await ControlController::to().commitFile(std::move(*rule));
    co_return true;
}

QCoro::Task<bool> openFromPath(QString path)
{
    QString error;
    QByteArray text;
    bool readable = true;
    try {
        // A read error is only recorded here, so unreadable and unparsable files share the single
        // log line and notice at the end.
        text = FilePickerHelper::readAsBytes(PickedFile{path}, SafeFile::kProjectFileBytes);
    } catch (const FileReadError &e) {
        readable = false;
        error = QString::fromUtf8(e.what());
    }
    if (readable && co_await readFileText(text, &error))
        co_return true;
    qCWarning(lcControl) << "cannot open" << path << error;
    showError(kCouldNotRead);
    co_return false;
}

std::optional<DialogRequest> lessonPlanRequest()
{
    const auto folder = madeFolder(FileRepositoryPaths::controlLessonPlans(language()));
    if (!folder) {
        showError(kCouldNotRead);
        return std::nullopt;
    }
    return DialogRequest{translate(QStringLiteral("Open_lesson_plan")), *folder, QString(), {QStringLiteral("pdf")}};
}

// Only hands the path over; the PDF is not opened or checked here, so true means a viewer
// controller was registered.
bool takeLessonPlan(const QString &path)
{
    auto *pdf = Registry::find<PdfController>();
    if (!pdf)
        return false;
    pdf->setPdfPath(path);
    return true;
}

bool localSave() { return saveWithPicker(localSaveRequest()); }

bool shareSave() { return saveWithPicker(shareSaveRequest()); }

QCoro::Task<bool> localOpen() { return openWithPicker(localOpenRequest()); }

QCoro::Task<bool> shareOpen() { return openWithPicker(shareOpenRequest()); }

bool openLessonPlan()
{
    auto *picker = Registry::find<FilePicker>();
    // Built even when no picker is registered, so the folder may still be created or the notice
    // shown before this returns false.
    const auto request = lessonPlanRequest();
    if (!request || !picker)
        return false;
    const auto picked = picker->pickFile(request->title, request->folder, request->extensions);
    return picked && takeLessonPlan(picked->path);
}

} // namespace brenlow::ControlFile
