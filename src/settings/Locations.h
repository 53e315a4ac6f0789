#pragma once

#include <QString>

namespace brenlow {

// Where the user's folders are. Registered once (QStandardPaths in production, a
// temporary tree in tests). An empty answer means the folder is unknown: callers
// treat it as an error and never build a relative path from it.
class Locations {
public:
    virtual ~Locations() = default;
    virtual QString documents() const = 0;
    virtual QString downloads() const = 0;
};

class StandardLocations final : public Locations {
public:
    QString documents() const override;
    QString downloads() const override;
};

} // namespace brenlow
