#pragma once

#include "core/Json.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

// A sampling rate.
struct Rate {
    // Seconds between two samples; 0 for manual sampling.
    double value = 0;
    // Its label.
    QString str;
    // The rate code, two hex digits "00" to "08".
    QString code;

    // {"value": the real, "str", "code"}.
    JsonObject toJson() const;
    // All three keys are required: "value" a real (an integer is refused),
    // "str" and "code" texts. Throws FormatError otherwise.
    static Rate fromJson(const nlohmann::ordered_json &map);

    bool operator==(const Rate &) const = default;
};

} // namespace brenlow
