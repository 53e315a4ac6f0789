#pragma once

#include <QString>
#include <QStringList>

namespace brenlow {

// The assets that ship beside the program: dataDir holds "assets/…" and
// "AssetManifest.json", the sorted list of every asset path.
class AssetBundle {
public:
    explicit AssetBundle(QString dataDir) : m_dataDir(std::move(dataDir)) {}

    const QString &dataDir() const { return m_dataDir; }
    // The file of an asset path ("assets/svg/General/stop.svg").
    QString filePath(const QString &assetPath) const;
    // The manifest's paths; empty when it is missing or unreadable.
    QStringList manifest() const;

    // The registered bundle's file of an asset path; the path itself when no
    // bundle is registered.
    static QString path(const QString &assetPath);

private:
    QString m_dataDir;
};

} // namespace brenlow
