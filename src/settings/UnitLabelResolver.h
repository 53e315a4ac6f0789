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
    // The label written after a count of the unit ("10 min"): the language's
    // form for that count where it writes one apart, else label(). Arabic
    // writes 3 to 10 minutes in the plural ("دقائق"), any other count of them
    // with the word of label(); the other languages write their units of time
    // as abbreviations or as words that stay the same after any count.
    static QString labelAfter(UnitKey unit, qint64 count);
};

} // namespace brenlow
