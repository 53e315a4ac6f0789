#pragma once

// The user's folders where a test wants them: documents and downloads as set,
// or both in one folder.

#include "core/Registry.h"
#include "settings/Locations.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace brenlow::test {

class TempLocations : public Locations {
public:
    TempLocations() = default;
    explicit TempLocations(const QString &folder) : documentsDir(folder), downloadsDir(folder) {}

    QString documents() const override { return documentsDir; }
    QString downloads() const override { return downloadsDir; }

    QString documentsDir;
    QString downloadsDir;
};

// Puts the Documents and Downloads folders of `dir`, both made, in the registry
// as the user's folders.
inline TempLocations &putTempLocations(const QTemporaryDir &dir)
{
    auto &locations = static_cast<TempLocations &>(Registry::put<Locations>(std::make_unique<TempLocations>()));
    locations.documentsDir = dir.filePath(QStringLiteral("Documents"));
    locations.downloadsDir = dir.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(locations.documentsDir);
    QDir().mkpath(locations.downloadsDir);
    return locations;
}

} // namespace brenlow::test
