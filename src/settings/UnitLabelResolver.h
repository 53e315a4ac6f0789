#pragma once

#include "UnitKey.h"

#include <QString>

#include <optional>

namespace brenlow {

// The label of a unit in the language in force. Computed on every call, never
// cached: records that keep a label refresh it after a language change.
class UnitLabelResolver {
public:
    // "" for no unit; the translation of the unit's key when the language has a
    // text for it, else the unit's fixed fallback label.
    static QString label(std::optional<UnitKey> unit);
};

} // namespace brenlow
