/*
 * Carries out the Files menu's actions in two halves around a dialog. prepareSave or openRequest
 * builds the request, askSave or askOpen shows it, and finishSave or finishOpen acts on the
 * answer. The text to save is taken before the dialog and travels in the SaveJob. An opened
 * program goes into CodingController's pythonSource, while opened blocks go to the CodingPage
 * after a JSON check. Failed reads and writes are logged, shown as a notice and returned as false.
 */
#include "CodingFiles.h"

#include "CodingController.h"
#include "CodingPage.h"
#include "CodingViewHeader.h"

#include "core/Registry.h"
#include "core/SafeFile.h"
#include "core/Scheduler.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/FileRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcCodingFiles, "brenlow.coding.files")

namespace brenlow::CodingFiles {

namespace {

const QString kJson = QStringLiteral("json");
const QString kCouldNotRead = QStringLiteral("The file could not be read");
const QString kCouldNotSave = QStringLiteral("The file could not be saved");
const QString kNotWorkspace = QStringLiteral("The file is not a block workspace");
const QString kBlocksNotPython = QStringLiteral("File_holds_blocks_not_python");

CodingController &coding() { return CodingController::to(); }

// Read anew at each call, so the folders built from it follow a change of language.
QString language() { return LandingController::to().language(); }

// Documents/Corbanel/Brenlow/Coding/<language>/Data/<kind>, each level made when missing.
std::optional<QString> localDataFolder(const QString &kind)
{
    return CodingController::documentsFolder({QStringLiteral("Corbanel"), QStringLiteral("Brenlow"), QStringLiteral("Coding"), language(), QStringLiteral("Data"), kind});
}

QString kindFolder(Form form) { return form == Form::Python ? QStringLiteral("Python") : QStringLiteral("Blockly"); }

// An existing folder, made when missing.
std::optional<QString> made(const std::optional<QString> &folder)
{
    // mkpath also succeeds when the folder already exists, so this one call both checks and
    // creates.
    if (!folder || !QDir().mkpath(*folder)) {
        qCWarning(lcCodingFiles) << "no folder" << folder.value_or(QString());
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> saveFolder(Form form, Place place)
{
    // The local folder comes through documentsFolder, which gives none when a level cannot be
    // made; the Share folder is returned as it comes.
    return place == Place::Share ? std::optional<QString>(shareDirectory()) : localDataFolder(kindFolder(form));
}

std::optional<QString> openFolder(Form form, Place place)
{
    if (place == Place::Share)
        return shareDirectory();
    // Blocks open from the language's folder, or the English one while that is empty.
    if (form == Form::Blocks)
        return made(FileRepositoryPaths::codingBlockly(language()));
    return localDataFolder(kindFolder(form));
}

bool pageShown()
{
    CodingPage *page = coding().codingPage();
    // The page can exist without being on screen, so both conditions are needed.
    return page && page->isShown();
}

void openPython(const QString &text)
{
    CodingController &state = coding();
    state.pythonSource = text;
    // Marking the program as the user's own makes a later blocksChanged keep a copy of it, unless
    // it is blank.
    state.pythonSourceIsOwn = true;
    if (state.terminalStatus() == QLatin1String("===")) {
        // The program pasted before must not be run in place of this one.
        CodingViewHeader::sendCtrlC();
        // Clearing the flag also drops insertedProgram, so Play has no pasted program left to
        // match.
        state.setIsInsertedCode(false);
    } else if (state.terminalStatus().startsWith(QLatin1String("Traceback"))) {
        // The shown report is cut from the word "Traceback" onward, which is why testing the start
        // of the status is enough to recognise it.
        state.replaceErrorReport();
    }
    // The signal comes last, so the editor reacts with the source and the shell status already
    // updated.
    state.notifyPythonSourceOpened();
}

} // namespace

QString suggestedFileName()
{
    // Points separate the time's parts because Windows file names cannot contain colons.
    return Registry::get<Scheduler>().currentDateTime().toString(QStringLiteral("HH.mm.ss_dd.MM.yyyy")) +
           QStringLiteral(".json");
}

QString withJsonExtension(const QString &path)
{
    // The comparison is case-sensitive: "plan" becomes "plan.json", and "plan.JSON" becomes
    // "plan.JSON.json".
    return path.endsWith(QStringLiteral(".json")) ? path : path + QStringLiteral(".json");
}

QCoro::Task<std::optional<SaveJob>> prepareSave(Form form, Place place)
{
    SaveJob job;
    if (form == Form::Blocks) {
        CodingPage *page = coding().codingPage();
        std::optional<QString> workspace;
        if (page)
            workspace = co_await page->workspace();
        // A missing page and a page that gave no answer both end here, before any folder is made
        // or dialog shown.
        if (!workspace) {
            qCWarning(lcCodingFiles) << "the page gave no workspace";
            coding().showMsg(kCouldNotSave);
            co_return std::nullopt;
        }
        job.text = *workspace;
    } else {
        // With no program yet, an empty text is saved; unlike a missing workspace, this is not a
        // failure.
        job.text = coding().pythonSource.value_or(QString());
    }
    const auto folder = saveFolder(form, place);
    if (!folder) {
        coding().showMsg(kCouldNotSave);
        co_return std::nullopt;
    }
    job.request.titleKey =
        form == Form::Python ? QStringLiteral("Save_python_coding_data") : QStringLiteral("Save_coding_data");
    job.request.suggestedName = suggestedFileName();
    job.request.folder = *folder;
    job.request.extensions = {kJson};
    co_return job;
}

bool finishSave(const SaveJob &job, const std::optional<QString> &chosen)
{
    // A cancelled dialog returns false without a notice; only a failed write below tells the user.
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = withJsonExtension(*chosen);
    QString error;
    // The log gets the path and the error text, while the user sees just the general notice.
    if (!SafeFile::write(path, job.text.toUtf8(), &error)) {
        qCWarning(lcCodingFiles) << "cannot write" << path << error;
        coding().showMsg(kCouldNotSave);
        return false;
    }
    return true;
}

std::optional<DialogRequest> openRequest(Form form, Place place)
{
    const auto folder = openFolder(form, place);
    if (!folder) {
        coding().showMsg(kCouldNotRead);
        return std::nullopt;
    }
    DialogRequest request;
    request.titleKey =
        form == Form::Python ? QStringLiteral("Open_python_coding_data") : QStringLiteral("Open_coding_data");
    request.folder = *folder;
    request.extensions = {kJson};
    return request;
}

bool finishOpen(Form form, Place place, const std::optional<QString> &picked)
{
    if (!picked || picked->isEmpty())
        return false;
    QString text;
    try {
        text = FilePickerHelper::readAsString(PickedFile{*picked}, SafeFile::kProjectFileBytes);
    } catch (const FileReadError &error) {
        qCWarning(lcCodingFiles) << "cannot read" << error.what();
        coding().showMsg(kCouldNotRead);
        return false;
    }
    if (form == Form::Python) {
        // A local program needs no page on screen, since it is stored in the controller, which
        // outlives the page.
        if (place == Place::Share && !pageShown())
            return false;
        // A block workspace is no program: its JSON would run as one line.
        if (QJsonDocument::fromJson(text.toUtf8()).isObject()) {
            // Only a JSON object is refused. Ordinary Python does not parse as JSON and passes,
            // and so does a text like "[1, 2]", which is valid Python as well.
            qCWarning(lcCodingFiles) << *picked << "holds blocks";
            coding().showMsg(kBlocksNotPython);
            return false;
        }
        openPython(text);
        return true;
    }
    // Checked after the dialog, because the page may have been left while it was open. It also
    // guarantees that codingPage() is not null where the workspace is loaded below.
    if (!pageShown())
        return false;
    const auto argument = CodingPage::workspaceArgument(text);
    if (!argument) {
        qCWarning(lcCodingFiles) << *picked << "is not JSON";
        coding().showMsg(kNotWorkspace);
        return false;
    }
    // The re-encoded argument is passed on, not the file's raw text. blocksChanged follows only
    // here, so a refused file leaves the user's own Python program in force.
    coding().codingPage()->loadWorkspace(*argument);
    // The Python layout shows the opened blocks' program.
    coding().blocksChanged();
    return true;
}

std::optional<DialogRequest> lessonPlanRequest()
{
    const auto folder = made(FileRepositoryPaths::codingLessonPlans(language()));
    if (!folder) {
        coding().showMsg(kCouldNotRead);
        return std::nullopt;
    }
    // The values are matched by position (title key, suggested name, folder, extensions), so
    // reordering the fields of DialogRequest would mix them up.
    return DialogRequest{QStringLiteral("Open_lesson_plan"), QString(), *folder, {QStringLiteral("pdf")}};
}

bool finishLessonPlan(const std::optional<QString> &picked,
                      const std::function<void(std::function<void()> onClosed)> &showPdf)
{
    auto *pdf = Registry::find<PdfController>();
    if (!picked || picked->isEmpty() || !showPdf || !pdf)
        return false;
    // The path is set before showPdf runs, so the document page finds it when it opens.
    pdf->setPdfPath(*picked);
    // No new picture is grabbed here; the overlay shows the one left by the last
    // handleCodingViewInWin.
    coding().setIsMenuOpened(true);
    showPdf([] {
        // The controller is looked up again when the document closes, so a callback that outlives
        // it does nothing.
        if (auto *state = Registry::find<CodingController>())
            state->setIsMenuOpened(false);
    });
    return true;
}

std::optional<QString> askSave(const DialogRequest &request)
{
    auto *picker = Registry::find<FilePicker>();
    // Without a registered picker the caller sees the same answer as for a cancelled dialog.
    if (!picker)
        return std::nullopt;
    return picker->saveFile(translate(request.titleKey), request.folder, request.suggestedName, request.extensions);
}

std::optional<QString> askOpen(const DialogRequest &request)
{
    auto *picker = Registry::find<FilePicker>();
    if (!picker)
        return std::nullopt;
    // The request holds only the title's key; it is translated here, when the dialog is shown.
    const auto picked = picker->pickFile(translate(request.titleKey), request.folder, request.extensions);
    return picked ? std::optional<QString>(picked->path) : std::nullopt;
}

} // namespace brenlow::CodingFiles
