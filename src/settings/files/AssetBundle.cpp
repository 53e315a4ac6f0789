#include "AssetBundle.h"

#include "core/Registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace brenlow {

QString AssetBundle::filePath(const QString &assetPath) const { return QDir(m_dataDir).filePath(assetPath); }

QStringList AssetBundle::manifest() const
{
    QFile file(QDir(m_dataDir).filePath(QStringLiteral("AssetManifest.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    QStringList paths;
    for (const QJsonValue &value : doc.array())
        if (value.isString())
            paths.append(value.toString());
    return paths;
}

QString AssetBundle::path(const QString &assetPath)
{
    if (auto *bundle = Registry::find<AssetBundle>())
        return bundle->filePath(assetPath);
    return assetPath;
}

} // namespace brenlow
