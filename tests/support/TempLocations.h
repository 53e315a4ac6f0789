#pragma once

// The user's folders where a test wants them: documents and downloads as set,
// or both in one folder.

#include "settings/Locations.h"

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

} // namespace brenlow::test
