#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenlow {

// Control files: {"controlController" :{…},"landingController" :{…}}, the rule
// and the unit settings it was made with, both halves written by the project's
// writer. Each action of the Control screen's Files menu is a dialog request
// (title, suggested name, start folder, filter) and the step that acts on the
// dialog's answer; the screen shows the dialog in between (or the registered
// FilePicker does, through the one-call actions below). A cancelled dialog does
// nothing. A file that cannot be written, read or understood changes nothing
// and shows an "Error" notice.
namespace ControlFile {

struct DialogRequest {
    // The translated title.
    QString title;
    QString folder;
    // Empty for the open dialogs.
    QString suggestedName;
    // Extensions without point.
    QStringList extensions;
    bool operator==(const DialogRequest &) const = default;
};

// The notices of a failed save or open.
inline const QString kCouldNotSave = QStringLiteral("The file could not be saved");
inline const QString kCouldNotRead = QStringLiteral("The file could not be read");

// The whole file text; none when a value has no JSON form.
std::optional<QByteArray> fileText();
// ".json" appended unless the path already ends with it (in that case).
QString withJsonExtension(const QString &path);
// The suggested name: local time as HH.mm.ss_dd.MM.yyyy, then ".json".
QString suggestedName();

// Save dialogs: "Local" under Documents/Corbanel/Brenlow/Control/<language>/Data,
// each level made when missing; "Share" in Downloads. None (with the notice)
// when the folder is unknown or cannot be made.
std::optional<DialogRequest> localSaveRequest();
std::optional<DialogRequest> shareSaveRequest();
// Writes the file at the chosen path (".json" appended), replacing any file of
// that name, atomically. False, with the notice, when it cannot be written.
bool saveToPath(const QString &chosen);

// Open dialogs: "Local" in the control data folder of the language (English
// when the language's holds no files), made when missing; "Share" in Downloads.
std::optional<DialogRequest> localOpenRequest();
std::optional<DialogRequest> shareOpenRequest();
// Reads a whole file text and takes it: the units half (adopted with no device
// connected, else compared with the current units) and the rule, its bounds
// re-expressed in the current units. All or nothing: a text that is not a JSON
// object, has no units half, or has a value that cannot be read changes
// nothing. A file with the units half alone sets the units only.
QCoro::Task<bool> readFileText(QByteArray text, QString *error = nullptr);
// Reads the file at the path and takes it; false, with the notice, when the
// file cannot be read or understood.
QCoro::Task<bool> openFromPath(QString path);

// Lesson plans: a PDF from the control lesson-plan folder of the language
// (English fallback), made when missing. Taking an answer hands the path to the
// lesson-plan viewer; the screen then shows "/Pdf".
std::optional<DialogRequest> lessonPlanRequest();
bool takeLessonPlan(const QString &path);

// The Files menu's entries through the registered FilePicker. True when a file
// was written, taken, or a lesson plan chosen.
bool localSave();
bool shareSave();
QCoro::Task<bool> localOpen();
QCoro::Task<bool> shareOpen();
bool openLessonPlan();

} // namespace ControlFile

} // namespace brenlow
