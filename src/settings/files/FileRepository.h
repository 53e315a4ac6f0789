#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brenlow {

struct FileRepoEntry {
    // The file name without its extension.
    QString name;
    // Full path on disk, or the asset path.
    QString path;
    bool isAsset = false;
    // With its leading point; empty when the name has none.
    QString extension;
    bool operator==(const FileRepoEntry &) const = default;
};

class FileRepository {
public:
    virtual ~FileRepository() = default;
    virtual QList<FileRepoEntry> listFiles(const QString &path) = 0;
};

// Lists a folder on disk (its files only, not descending), or, for a path that
// begins with "assets/", the asset manifest's paths under it.
class IoFileRepository final : public FileRepository {
public:
    QList<FileRepoEntry> listFiles(const QString &path) override;

private:
    std::optional<QStringList> m_assetPaths;
};

std::unique_ptr<FileRepository> createRepository();

// The folders of the documents tree, one branch per mode and language. Each
// resolver answers the language's folder when it holds files, else the English
// one (whether or not that exists); none when the documents folder is unknown.
class FileRepositoryPaths {
public:
    static std::optional<QString> scienceData(const QString &language);
    static std::optional<QString> scienceLessonPlans(const QString &language);
    static std::optional<QString> controlData(const QString &language);
    static std::optional<QString> controlLessonPlans(const QString &language);
    static std::optional<QString> codingBlockly(const QString &language);
    static std::optional<QString> codingLessonPlans(const QString &language);
    static std::optional<QString> animatorData(const QString &language);
    static std::optional<QString> animatorLessonPlans(const QString &language);
    static std::optional<QString> composerData(const QString &language);
    static std::optional<QString> composerLessonPlans(const QString &language);

    // Documents/Corbanel/Brenlow, none when the documents folder is unknown.
    static std::optional<QString> brenlowBase();
    // The tree's path for a section, a kind ("Data/Blockly" for two levels) and
    // the language's code; none when the documents folder is unknown.
    static std::optional<QString> platformPath(const QString &section, const QString &kind, const QString &language);
    static std::optional<QString> resolveWithEnglishFallback(const QString &section, const QString &kind,
                                                             const QString &language);
};

// The folder the "share" variants of open and save start in, for every mode: the
// user's Downloads folder while it exists, else their Documents folder, else home.
// Never the program's working folder (where a dialog given a missing folder
// starts), and never a folder made for the purpose.
QString shareDirectory();

} // namespace brenlow
