#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace brenlow::DeviceFile {

// The values text of a sample row ("[20.5,null,3]") read without building a
// JSON value: true with the values when the text is a JSON list of numbers and
// nulls whose every number is finite as a double; false for anything else (a
// different layout, a bad or out-of-range number), for the general JSON reader
// to accept or refuse with its own reason. Each number reads exactly as the JSON
// reader reads it: integers through their integer form, others correctly
// rounded.
bool readSampleValues(std::string_view text, std::vector<std::optional<double>> &values);

} // namespace brenlow::DeviceFile
