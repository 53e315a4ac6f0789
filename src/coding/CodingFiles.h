#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenlow {

// The coding page's Files menu without its widgets: each action gives the
// request of its dialog, and acts on the dialog's answer. The Python form keeps
// pythonSource as plain UTF-8 text (in a ".json" file all the same); the block
// form keeps the page's workspace text exactly as the page gives it. "Local"
// works in Documents/Corbanel/Brenlow/Coding/<language>/Data/Python or
// .../Data/Blockly, "Share" in Downloads. A cancelled dialog (no answer) does
// nothing; a file that cannot be read or written changes nothing and shows a
// notice (CodingController::message).
namespace CodingFiles {

enum class Form { Python, Blocks };
enum class Place { Local, Share };

struct DialogRequest {
    // Translation key of the dialog's title.
    QString titleKey;
    // Proposed file name (save dialogs only).
    QString suggestedName;
    // The folder the dialog starts in.
    QString folder;
    // Offered extensions, without the point.
    QStringList extensions;
};

// A save under way: the dialog to show and the text taken before it.
struct SaveJob {
    DialogRequest request;
    QString text;
};

// "HH.mm.ss_dd.MM.yyyy.json" from the scheduler's local time.
QString suggestedFileName();
// ".json" appended unless the path ends with exactly ".json".
QString withJsonExtension(const QString &path);

// Takes the text to save (the page's workspace, or pythonSource) and prepares
// the folder; none, with a notice, when either is missing.
QCoro::Task<std::optional<SaveJob>> prepareSave(Form form, Place place);
// Writes the text to the chosen path; false when cancelled or failed.
bool finishSave(const SaveJob &job, const std::optional<QString> &chosen);

// The open dialog's request; none, with a notice, when the folder is missing.
std::optional<DialogRequest> openRequest(Form form, Place place);
// Reads the picked file into pythonSource or the page. Python: at "===" the
// shell leaves paste mode (one Ctrl-C) and the pasted program no longer
// counts; an error report on show gives way to ">>>"; a block workspace (a
// JSON object) is refused with a notice. Blocks: only a text that is JSON
// reaches the page, and the Python layout follows the opened blocks
// (blocksChanged). Nothing happens when the page has gone meanwhile
// (blocks, and Python from Downloads).
bool finishOpen(Form form, Place place, const std::optional<QString> &picked);

// Where the Files menu's lesson-plan entry opens its document.
std::optional<DialogRequest> lessonPlanRequest();
// Shows the picked document; the web view stays replaced by its picture
// until the document page closes. showPdf opens "/Pdf" and calls onClosed
// when it has gone.
bool finishLessonPlan(const std::optional<QString> &picked,
                      const std::function<void(std::function<void()> onClosed)> &showPdf);

// Shows a request with the registered file dialogs; none when cancelled.
std::optional<QString> askSave(const DialogRequest &request);
std::optional<QString> askOpen(const DialogRequest &request);

} // namespace CodingFiles

} // namespace brenlow
