/*
 * Saves the animation to files and reads it back, asking for the path through the registered
 * FilePicker. A save counts the colours, turns frames into pictures, encodes them and writes the
 * bytes. A read goes the other way: pick a path, read the bytes, decode them, and hand the result
 * to Gif::load only once decoding has succeeded. The bool results mean "a file was written or
 * read", so a cancelled dialog and a reported failure both come back as false.
 */
#include "ArtFiles.h"

#include "ArtController.h"
#include "ArtGif.h"

#include "coding/CodingController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/SafeFile.h"
#include "core/Scheduler.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/FileRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcArtFiles, "brenlow.art.files")

namespace brenlow::ArtFiles {

namespace {

const QString kSrc = QStringLiteral("src");
const QString kGif = QStringLiteral("gif");
const QString kCouldNotSave = QStringLiteral("The file could not be saved");
const QString kCouldNotRead = QStringLiteral("The file could not be read");

QString language() { return LandingController::to().language(); }

// The time comes first, then the day, joined with dots because Windows file names cannot hold a
// colon. The name therefore has several dots, and its type is the part after the last one.
QString defaultName(const QString &extension)
{
    return Registry::get<Scheduler>().currentDateTime().toString(QStringLiteral("HH.mm.ss_dd.MM.yyyy")) +
           QLatin1Char('.') + extension;
}

// Documents/Corbanel/Brenlow/Animator/<language>/Data, each level made when missing.
std::optional<QString> localSaveFolder()
{
    return CodingController::documentsFolder({QStringLiteral("Corbanel"), QStringLiteral("Brenlow"), QStringLiteral("Animator"), language(), QStringLiteral("Data")});
}

void stopPlayback(ArtController &art)
{
    if (art.timerInAction())
        art.stopTimer();
}

// The animation's colours, rebuilt from the finish frames; false (with the
// message) when there are more than 256.
bool coloursFit(ArtController &art, const QString &refusal)
{
    // The table must be rebuilt before it is counted, otherwise the size would belong to an
    // earlier state of the frames. 256 colours pass, 257 are refused.
    art.updateTableColors();
    if (art.tableColors().size() > 256) {
        art.showMsg(refusal);
        return false;
    }
    return true;
}

bool write(ArtController &art, const QString &path, const QList<QImage> &pictures)
{
    QString error;
    const auto bytes = Gif::encode(pictures, art.timerTime(), &error);
    // The write is attempted only when encoding gave bytes. Both steps receive the same error
    // string, so the log line below serves either failure.
    if (!bytes || !SafeFile::write(path, *bytes, &error)) {
        qCWarning(lcArtFiles).noquote() << "cannot write" << path << error;
        art.showMsg(kCouldNotSave);
        return false;
    }
    qCInfo(lcArtFiles).noquote() << "Animated GIF saved to " + path;
    // The open file menu closes on it.
    MyApp::to().eventHandler.raise();
    return true;
}

bool saveIn(ArtController &art, const std::optional<QString> &folder, const QString &titleKey,
            const QString &extension, bool project)
{
    const QString refusal = project ? QStringLiteral("can't save more than 256 colors")
                                    : QStringLiteral("can't export more than 256 colors");
    // Checked before the dialog opens, so nobody picks a name for a file that would be refused.
    // saveProject and exportGif check again because they can also be called directly with a path.
    if (!coloursFit(art, refusal))
        return false;
    auto *picker = Registry::find<FilePicker>();
    if (!folder || !picker) {
        art.showMsg(kCouldNotSave);
        return false;
    }
    const auto path = picker->saveFile(translate(titleKey), *folder, defaultName(extension), {extension});
    // Cancelled: no message, unlike the failures above.
    if (!path)
        return false;
    return project ? saveProject(art, *path) : exportGif(art, *path);
}

// Returns nothing both for a cancelled dialog and for a failure. The failure has already shown its
// message here, so callers simply return false.
std::optional<QString> pick(ArtController &art, const std::optional<QString> &folder, const QString &titleKey,
                            const QStringList &extensions)
{
    auto *picker = Registry::find<FilePicker>();
    // mkpath also succeeds when the folder already exists. It stands last because it needs a
    // folder to dereference.
    if (!folder || !picker || !QDir().mkpath(*folder)) {
        art.showMsg(kCouldNotRead);
        return std::nullopt;
    }
    const auto picked = picker->pickFile(translate(titleKey), *folder, extensions);
    if (!picked)
        return std::nullopt;
    return picked->path;
}

// The project flag picks the decoder, the label in the log and the way the frames are loaded.
// Every failing path returns before Gif::load.
bool readInto(ArtController &art, const QString &path, bool project)
{
    const char *what = project ? "Gif.readGif" : "Gif.importGif";
    QByteArray bytes;
    try {
        bytes = FilePickerHelper::readAsBytes(PickedFile{path}, SafeFile::kPictureFileBytes);
    } catch (const FileReadError &e) {
        qCWarning(lcArtFiles).noquote() << QString::fromLatin1(what) + ": " + QString::fromUtf8(e.what());
        art.showMsg(kCouldNotRead);
        return false;
    }
    if (bytes.isEmpty()) {
        qCWarning(lcArtFiles).noquote() << QString::fromLatin1(what) + ": no data to decode (" + path + ")";
        art.showMsg(kCouldNotRead);
        return false;
    }
    QString error;
    const auto animation = project ? Gif::readProject(bytes, &error) : Gif::importGif(bytes, &error);
    if (!animation) {
        qCWarning(lcArtFiles).noquote() << QString::fromLatin1(what) + ": failed to decode frames (" + path +
                                               "): " + error;
        // The reader's reason is English and technical: it stays in the log.
        art.showMsg(kCouldNotRead);
        return false;
    }
    Gif::load(art, *animation, !project);
    // A project holds three layers of equal length, so 4 animation frames are logged as 12 GIF
    // frames. An import counts its frames once.
    qCInfo(lcArtFiles).noquote() << "read " + QString::number(animation->layer1.size() * (project ? 3 : 1)) +
                                        " frames from GIF " + path;
    return true;
}

} // namespace

QString withExtension(const QString &name, const QString &extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    // The comparison is case-sensitive: "a.gif" stays as it is, while "a.GIF" becomes "a.GIF.gif".
    return name.endsWith(suffix) ? name : name + suffix;
}

QString fileType(const QString &path)
{
    // The folder part is dropped first, so a dot in a folder name is not taken for the start of a
    // type. "x.y.SRC" gives "src", and a name without a dot gives an empty type.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool saveProject(ArtController &art, const QString &chosen)
{
    if (!coloursFit(art, QStringLiteral("can't save more than 256 colors")))
        return false;
    // The layers are written one after another, all of layer 1, then 2, then 3. Gif::readProject
    // cuts the sequence into thirds by position, so this order is part of the file format.
    return write(art, withExtension(chosen, kSrc),
                 Gif::createImagesSrc(art, 1) + Gif::createImagesSrc(art, 2) + Gif::createImagesSrc(art, 3));
}

bool exportGif(ArtController &art, const QString &chosen)
{
    if (!coloursFit(art, QStringLiteral("can't export more than 256 colors")))
        return false;
    return write(art, withExtension(chosen, kGif), Gif::createImages(art));
}

bool openAnimationFile(ArtController &art, const QString &path)
{
    const QString type = fileType(path);
    if (type != kSrc && type != kGif) {
        art.showMsg(QStringLiteral("Unsupported animation file type"));
        return false;
    }
    return readInto(art, path, type == kSrc);
}

bool saveLocalAnimation(ArtController &art)
{
    return saveIn(art, localSaveFolder(), QStringLiteral("Export_animation_data"), kSrc, true);
}

bool shareSaveAnimation(ArtController &art)
{
    stopPlayback(art);
    return saveIn(art, shareDirectory(), QStringLiteral("Export_animation_data"), kSrc, true);
}

bool exportAnimation(ArtController &art)
{
    return saveIn(art, localSaveFolder(), QStringLiteral("Save_animation_data"), kGif, false);
}

bool openLocalAnimation(ArtController &art)
{
    // Raised before the dialog, so the file menu closes even if the user then cancels.
    MyApp::to().eventHandler.raise();
    const auto path =
        pick(art, FileRepositoryPaths::animatorData(language()), QStringLiteral("Import_animation_src_data"),
             {kSrc, kGif});
    if (!path)
        return false;
    // Playback stops only after a file has been picked, and before loading replaces the frames
    // being played.
    stopPlayback(art);
    return openAnimationFile(art, *path);
}

bool shareOpenAnimation(ArtController &art)
{
    stopPlayback(art);
    MyApp::to().eventHandler.raise();
    const auto path = pick(art, shareDirectory(), QStringLiteral("Import_animation_src_data"), {kSrc});
    if (!path)
        return false;
    // The dialog was given "src" alone, so the file is read as a project without looking at its
    // type.
    return readInto(art, *path, true);
}

bool importAnimation(ArtController &art)
{
    MyApp::to().eventHandler.raise();
    const auto path = pick(art, FileRepositoryPaths::animatorData(language()), QStringLiteral("Open_animation_data"),
                           {kGif});
    if (!path)
        return false;
    stopPlayback(art);
    // Read as a foreign GIF: each picture is scaled to the grid instead of being split into
    // layers.
    return readInto(art, *path, false);
}

} // namespace brenlow::ArtFiles
