/*
 * Lists files from disk or from the asset manifest, and builds the paths of the documents tree by
 * section, language code and kind. A resolver call builds the language's folder with platformPath,
 * lists it through a fresh repository, and falls back to the English folder when the list is
 * empty. An unknown documents folder travels up as an empty optional through each of these steps.
 * The starting folder for sharing is chosen separately, from the same registered Locations.
 */
#include "FileRepository.h"

#include "AssetBundle.h"

#include "core/Registry.h"
#include "settings/LanguageHelpers.h"
#include "settings/Locations.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace brenlow {

Q_LOGGING_CATEGORY(lcFiles, "brenlow.files")

namespace {

const QString kAssetsPrefix = QStringLiteral("assets/");

// The extension with its point, from the last point of the file name.
FileRepoEntry entryFor(const QString &path, bool isAsset)
{
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    FileRepoEntry entry;
    entry.path = path;
    entry.isAsset = isAsset;
    // A point at the very start does not begin an extension: ".profile" keeps its full name and
    // gets none, while "a.tar.gz" splits into "a.tar" and ".gz".
    entry.name = dot > 0 ? fileName.left(dot) : fileName;
    entry.extension = dot > 0 ? fileName.mid(dot) : QString();
    return entry;
}

// A folder that does not exist lists as empty, so it counts as having no files.
bool hasFiles(const QString &path)
{
    const QList<FileRepoEntry> files = createRepository()->listFiles(path);
    qCDebug(lcFiles) << "files:" << files.size() << "in" << path;
    return !files.isEmpty();
}

} // namespace

QList<FileRepoEntry> IoFileRepository::listFiles(const QString &path)
{
    QList<FileRepoEntry> entries;
    if (path.startsWith(kAssetsPrefix)) {
        // The manifest is read at the first asset listing and kept for the life of this object. If
        // no bundle is registered at that moment, the empty list is kept too.
        if (!m_assetPaths) {
            auto *bundle = Registry::find<AssetBundle>();
            m_assetPaths = bundle ? bundle->manifest() : QStringList();
        }
        QString prefix = path;
        prefix.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // This is a plain text match, so files in deeper folders are included, and a path without
        // a closing slash also matches siblings: "assets/a" takes in "assets/ab/x.svg".
        for (const QString &asset : *m_assetPaths)
            if (asset.startsWith(prefix))
                entries.append(entryFor(asset, true));
        return entries;
    }
    QDir dir(path);
    // The empty path needs its own test because QDir reads it as the current working folder, which
    // exists.
    if (path.isEmpty() || !dir.exists())
        return entries;
    // Hidden files are listed as well, so a folder holding only a hidden file still counts as
    // filled for hasFiles and keeps the resolvers from falling back to English. Symbolic links are
    // left out.
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &info : infos)
        entries.append(entryFor(info.filePath(), false));
    return entries;
}

std::unique_ptr<FileRepository> createRepository() { return std::make_unique<IoFileRepository>(); }

std::optional<QString> FileRepositoryPaths::brenlowBase()
{
    auto *locations = Registry::find<Locations>();
    const QString documents = locations ? locations->documents() : QString();
    // A relative folder would be resolved against the working folder, so it is treated as unknown.
    if (documents.isEmpty() || QDir::isRelativePath(documents))
        return std::nullopt;
    return QDir(documents).filePath(QStringLiteral("Corbanel/Brenlow"));
}

std::optional<QString> FileRepositoryPaths::platformPath(const QString &section, const QString &kind,
                                                         const QString &language)
{
    const auto base = brenlowBase();
    if (!base)
        return std::nullopt;
    // The code is always one of the 22 (or "en"), never outside text.
    const QString code = Helpers::getLanguageCodeByLanguage(language);
    // For section "Coding", code "en" and kind "Data/Blockly" this gives
    // Corbanel/Brenlow/Coding/en/Data/Blockly under the documents folder.
    return QDir::cleanPath(QDir(*base).filePath(section + QLatin1Char('/') + code + QLatin1Char('/') + kind));
}

std::optional<QString> FileRepositoryPaths::resolveWithEnglishFallback(const QString &section, const QString &kind,
                                                                       const QString &language)
{
    const auto path = platformPath(section, kind, language);
    if (!path)
        return std::nullopt;
    if (hasFiles(*path))
        return path;
    return platformPath(section, kind, QStringLiteral("en"));
}

// Each use defines one public resolver that differs only in its section and kind. Both must be
// string literals, as QStringLiteral requires.
#define BRENLOW_RESOLVER(name, section, kind)                                                                 \
    std::optional<QString> FileRepositoryPaths::name(const QString &language)                                 \
    {                                                                                                         \
        return resolveWithEnglishFallback(QStringLiteral(section), QStringLiteral(kind), language);           \
    }

BRENLOW_RESOLVER(scienceData, "Science", "Data")
BRENLOW_RESOLVER(scienceLessonPlans, "Science", "Lesson plans")
BRENLOW_RESOLVER(controlData, "Control", "Data")
BRENLOW_RESOLVER(controlLessonPlans, "Control", "Lesson plans")
BRENLOW_RESOLVER(codingBlockly, "Coding", "Data/Blockly")
BRENLOW_RESOLVER(codingLessonPlans, "Coding", "Lesson plans")
BRENLOW_RESOLVER(animatorData, "Animator", "Data")
BRENLOW_RESOLVER(animatorLessonPlans, "Animator", "Lesson plans")
BRENLOW_RESOLVER(composerData, "Composer", "Data")
BRENLOW_RESOLVER(composerLessonPlans, "Composer", "Lesson plans")

#undef BRENLOW_RESOLVER

QString shareDirectory()
{
    auto *locations = Registry::find<Locations>();
    // An empty folder text counts as relative, so an unknown location fails here before the disk
    // is asked.
    const auto existing = [](const QString &folder) { return !QDir::isRelativePath(folder) && QFileInfo(folder).isDir(); };
    if (locations) {
        if (const QString downloads = locations->downloads(); existing(downloads))
            return downloads;
        if (const QString documents = locations->documents(); existing(documents))
            return documents;
    }
    qCDebug(lcFiles) << "no Downloads or Documents folder: sharing from home";
    return QDir::homePath();
}

} // namespace brenlow
