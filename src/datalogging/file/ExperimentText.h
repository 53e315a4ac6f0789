#pragma once

#include "core/JsonRead.h"
#include "device/DeviceFileHalf.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace brenlow::ExperimentText {

// An experiment file's text, parsed.
struct Parsed {
    // Discarded (is_discarded()) when the text is not JSON or exceeds the limits.
    nlohmann::ordered_json root;
    // The rows of "deviceController"."onlineData" when every one of them has
    // the plain layout ({"sampleNumber": text, "data": text}, each key once,
    // nothing else): the value in `root` is then an empty list. Absent when
    // the rows are left in `root` as they stand.
    std::optional<DeviceFile::PlainRows> rows;
};

// Parses as JsonRead::parse does (same result, same limits), taking the sample
// rows out as it goes when they all have the plain layout; a file with any
// other row is parsed again as a whole, for the readers to accept or refuse it
// with their own reasons.
Parsed parse(std::string_view text, const JsonRead::Limits &limits);

} // namespace brenlow::ExperimentText
