#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brenlow::JsonRead {

// How much of a JSON text is read. Copying, comparing or writing a value
// recurses once per level of nesting, so a text nested deeper than `depth`
// would exhaust the stack later: it is refused before it is parsed. `bytes`
// keeps a text far larger than any file of its kind from being parsed at all.
struct Limits {
    int depth = 64;
    std::size_t bytes = std::size_t(8) << 20;
};

// The limits of every project file (settings, control, composer, the
// serial-number log, language files, an experiment's inner texts).
inline constexpr Limits kProjectFile{};
// A block workspace nests one level per block of a stack and per input, so it
// is allowed far deeper than a project file.
inline constexpr Limits kWorkspace{2048, std::size_t(8) << 20};

// The parsed text, or a discarded value (is_discarded()) when it is not JSON,
// is nested deeper or is longer than the limits allow.
nlohmann::ordered_json parse(std::string_view text, const Limits &limits = kProjectFile);
nlohmann::ordered_json parse(const QByteArray &text, const Limits &limits = kProjectFile);

// The deepest nesting of arrays and objects in a text, counted outside strings;
// stops counting (and returns a value above `stopAbove`) once it passes stopAbove.
int nestingDepth(std::string_view text, int stopAbove);

} // namespace brenlow::JsonRead
