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
    // The rows of "deviceController" -> "onlineData" when every one has the
    // layout this application writes ({"sampleNumber":"<integer>","data":"<values>"},
    // plain ASCII texts): views into the parsed text, which must outlive them;
    // the list in `root` is then empty. Absent when the rows are left in
    // `root` as they stand.
    std::optional<DeviceFile::PlainRows> rows;
};

// The same value as JsonRead::parse (same limits), with the rows read straight
// from the text where they have the written layout: a long recording is then
// never a JSON value per row. A file with any other layout is parsed as a
// whole, for the readers to accept or refuse with their own reasons.
Parsed parse(std::string_view text, const JsonRead::Limits &limits);

} // namespace brenlow::ExperimentText
