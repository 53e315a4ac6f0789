/*
 * Turns the composer's state into a JSON file and back, and runs the dialogs around that. The save
 * actions go through saveIn and the open actions through openIn; these obtain a path from the
 * registered FilePicker and pass it to saveToPath or openFromPath, which log a failure and show
 * the notice. The format itself sits in fileText and readFileText, which leave disk access and
 * notices to their callers. A false result covers both a cancelled dialog and a failure.
 */
#include "ComposerFiles.h"

#include "ComposerController.h"

#include "coding/CodingController.h"
#include "core/Json.h"
#include "core/MyApp.h"
#include "core/JsonRead.h"
#include "core/Registry.h"
#include "core/SafeFile.h"
#include "core/Scheduler.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/FileRepository.h"

#include <QDir>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcComposerFiles, "brenlow.composer.files")

namespace brenlow::ComposerFiles {

namespace {

const QString kJson = QStringLiteral("json");
const QString kCouldNotRead = QStringLiteral("The file could not be read");
const QString kCouldNotSave = QStringLiteral("The file could not be saved");

QString language() { return LandingController::to().language(); }

// Dots stand where a clock would have colons, which Windows file names cannot hold: 14:05:09
// becomes 14.05.09.
QString timeText()
{
    return Registry::get<Scheduler>().currentDateTime().toString(QStringLiteral("HH.mm.ss_dd.MM.yyyy"));
}

// Documents/Corbanel/Brenlow/Composer/<language>/Data, each level made when missing.
std::optional<QString> localSaveFolder()
{
    return CodingController::documentsFolder({QStringLiteral("Corbanel"), QStringLiteral("Brenlow"), QStringLiteral("Composer"), language(), QStringLiteral("Data")});
}

bool saveIn(ComposerController &composer, const std::optional<QString> &folder, const QString &name)
{
    auto *picker = Registry::find<FilePicker>();
    if (!folder || !picker) {
        composer.showMsg(kCouldNotSave);
        return false;
    }
    const auto path = picker->saveFile(translate(QStringLiteral("Save_composer_data")), *folder, name, {kJson});
    if (!path)
        return false;
    return saveToPath(composer, *path);
}

bool openIn(ComposerController &composer, const std::optional<QString> &folder, const QString &titleKey,
            bool createFolder, const std::function<void()> &beforeRead = {})
{
    auto *picker = Registry::find<FilePicker>();
    // The order matters: the folder is dereferenced only once it is known to exist as a value.
    // mkpath also succeeds when the directory is already there.
    if (!folder || !picker || (createFolder && !QDir().mkpath(*folder))) {
        composer.showMsg(kCouldNotRead);
        return false;
    }
    const auto picked = picker->pickFile(translate(titleKey), *folder, {kJson});
    if (!picked)
        return false;
    // Placed after the cancel check, so a cancelled dialog leaves the caller's playback alone.
    // Calling an empty std::function would throw, hence the test.
    if (beforeRead)
        beforeRead();
    return openFromPath(composer, picked->path);
}

} // namespace

std::optional<QByteArray> fileText(const ComposerController &composer)
{
    const auto half = Helpers::MapToJson(composer.getDataToFile());
    if (!half)
        return std::nullopt;
    // The outer object is joined by hand, so the half must already be one complete JSON value.
    return (QStringLiteral("{\"composerController\" :") + *half + QLatin1Char('}')).toUtf8();
}

bool readFileText(ComposerController &composer, const QByteArray &text, QString *error)
{
    const auto json = JsonRead::parse(text);
    // Valid JSON of another kind, such as [], is refused here as well.
    if (json.is_discarded() || !json.is_object()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return false;
    }
    const auto half = json.find("composerController");
    // The end test comes first because an end iterator must not be dereferenced.
    if (half == json.end() || !half->is_object()) {
        if (error)
            *error = QStringLiteral("no \"composerController\" object");
        return false;
    }
    return composer.getDataFromFile(*half, error);
}

QString withJsonExtension(const QString &path)
{
    // The comparison is case-sensitive: "tune.JSON" becomes "tune.JSON.json".
    return path.endsWith(QStringLiteral(".json")) ? path : path + QStringLiteral(".json");
}

bool saveToPath(ComposerController &composer, const QString &chosen)
{
    const QString path = withJsonExtension(chosen);
    const auto text = fileText(composer);
    // Preset for the case where fileText returns nothing: the write is then skipped, and this text
    // is what gets logged.
    QString error = QStringLiteral("the melody has no file form");
    if (!text || !SafeFile::write(path, *text, &error)) {
        qCWarning(lcComposerFiles) << "cannot write" << path << error;
        composer.showMsg(kCouldNotSave);
        return false;
    }
    MyApp::to().eventHandler.raise();
    return true;
}

bool openFromPath(ComposerController &composer, const QString &path)
{
    // stopTimer looks up the sounding note in the current melody, so it must run before the file
    // replaces that melody. Playback stays stopped even if reading then fails.
    if (composer.timerInAction())
        composer.stopTimer();
    QString error;
    try {
        const QByteArray text = FilePickerHelper::readAsBytes(PickedFile{path}, SafeFile::kProjectFileBytes);
        if (readFileText(composer, text, &error))
            return true;
    } catch (const FileReadError &e) {
        error = QString::fromUtf8(e.what());
    }
    qCWarning(lcComposerFiles) << "cannot read" << path << error;
    composer.showMsg(kCouldNotRead);
    return false;
}

bool saveLocalComposer(ComposerController &composer) { return saveIn(composer, localSaveFolder(), timeText()); }

bool shareSave(ComposerController &composer)
{
    // The suggested name already carries the extension; withJsonExtension does not double it.
    return saveIn(composer, shareDirectory(), timeText() + QStringLiteral(".json"));
}

bool openLocalComposer(ComposerController &composer)
{
    // Closes the file menu.
    MyApp::to().eventHandler.raise();
    return openIn(composer, FileRepositoryPaths::composerData(language()), QStringLiteral("Open_composer_data"), true);
}

bool shareOpen(ComposerController &composer)
{
    MyApp::to().eventHandler.raise();
    return openIn(composer, shareDirectory(), QStringLiteral("Open_composer_data"), false);
}

bool artOpenLocalComposer(ComposerController &composer, const std::function<void()> &beforeRead)
{
    return openIn(composer, FileRepositoryPaths::animatorData(language()), QStringLiteral("Open_experiment_data"),
                  true, beforeRead);
}

} // namespace brenlow::ComposerFiles
