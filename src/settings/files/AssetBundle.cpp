/*
 * Joins asset paths to the data folder and reads the list of shipped assets from the JSON manifest
 * there. The static path function does the same join through whichever bundle is registered.
 */
#include "AssetBundle.h"

#include "core/JsonRead.h"
#include "core/Registry.h"
#include "core/SafeFile.h"

#include <QDir>

namespace brenlow {

QString AssetBundle::filePath(const QString &assetPath) const { return QDir(m_dataDir).filePath(assetPath); }

QStringList AssetBundle::manifest() const
{
    const auto bytes =
        SafeFile::read(QDir(m_dataDir).filePath(QStringLiteral("AssetManifest.json")), SafeFile::kProjectFileBytes);
    if (!bytes)
        return {};
    const auto list = JsonRead::parse(*bytes);
    QStringList paths;
    if (!list.is_array())
        return paths;
    // Entries that are not strings are skipped and the rest still count.
    for (const auto &value : list)
        if (value.is_string())
            paths.append(QString::fromStdString(value.get<std::string>()));
    return paths;
}

QString AssetBundle::path(const QString &assetPath)
{
    if (auto *bundle = Registry::find<AssetBundle>())
        return bundle->filePath(assetPath);
    return assetPath;
}

} // namespace brenlow
