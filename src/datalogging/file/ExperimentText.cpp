#include "ExperimentText.h"

#include <charconv>

namespace brenlow::ExperimentText {

namespace {

using OJson = nlohmann::ordered_json;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// The end (past the closing quote) of the string whose opening quote is at i;
// npos when it does not end. `escaped` tells whether it holds a backslash.
std::size_t stringEnd(std::string_view text, std::size_t i, bool &escaped)
{
    escaped = false;
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') {
            escaped = true;
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// A string of the row layout at i: printable ASCII with no escape, so that its
// bytes are its value and no JSON rule (escapes, control characters, UTF-8)
// is left to check. Its content, or none.
std::optional<std::string_view> plainString(std::string_view text, std::size_t &i)
{
    if (i >= text.size() || text[i] != '"')
        return std::nullopt;
    const std::size_t begin = ++i;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"')
            return text.substr(begin, i++ - begin);
        if (c < 0x20 || c > 0x7e || c == '\\')
            return std::nullopt;
    }
    return std::nullopt;
}

bool expect(std::string_view text, std::size_t &i, std::string_view token)
{
    i = skipSpace(text, i);
    if (text.substr(i, token.size()) != token)
        return false;
    i += token.size();
    return true;
}

// The list of rows at i ('['), every row {"sampleNumber":"<integer>","data":"<text>"}
// as this application writes them; i moves past its ']'. False at anything else.
bool readRows(std::string_view text, std::size_t &i, DeviceFile::PlainRows &rows)
{
    // A row is at least 30 bytes: this bounds the count without a pass of its own.
    rows.rows.reserve(text.size() / 30);
    ++i;
    if (expect(text, i, "]"))
        return true;
    for (;;) {
        if (!expect(text, i, "{") || !expect(text, i, "\"sampleNumber\"") || !expect(text, i, ":"))
            return false;
        i = skipSpace(text, i);
        const auto number = plainString(text, i);
        if (!number || !expect(text, i, ",") || !expect(text, i, "\"data\"") || !expect(text, i, ":"))
            return false;
        i = skipSpace(text, i);
        const auto data = plainString(text, i);
        if (!data || !expect(text, i, "}"))
            return false;
        DeviceFile::PlainRows::Row row;
        const char *last = number->data() + number->size();
        const auto read = std::from_chars(number->data(), last, row.sampleNumber);
        if (read.ec != std::errc() || read.ptr != last)
            return false; // other forms are left to the text reader
        row.data = *data;
        rows.rows.push_back(row);
        i = skipSpace(text, i);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        return expect(text, i, "]");
    }
}

// Where the list of rows ("deviceController" -> "onlineData") lies in the
// text, read into `rows`: [begin, end). None when the text has no such list,
// has a row of another layout, or has a key that could name either but is
// escaped or repeated. Keys are told from values only as far as a valid text
// allows: the rest of the text is checked by the JSON reader afterwards.
std::optional<std::pair<std::size_t, std::size_t>> findRows(std::string_view text, DeviceFile::PlainRows &rows)
{
    std::optional<std::pair<std::size_t, std::size_t>> found;
    int depth = 0;
    std::size_t deviceOpensAt = std::string_view::npos;
    int deviceDepth = 0; // the depth inside the device half, while in it
    bool deviceSeen = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            ++depth;
            if (i == deviceOpensAt)
                deviceDepth = depth;
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth == deviceDepth)
                deviceDepth = 0;
            --depth;
            ++i;
        } else if (c == '"') {
            bool escaped = false;
            const std::size_t end = stringEnd(text, i, escaped);
            if (end == std::string_view::npos)
                return std::nullopt;
            const std::string_view name = text.substr(i + 1, end - i - 2);
            std::size_t next = skipSpace(text, end);
            const bool isKey = next < text.size() && text[next] == ':';
            const bool rootKey = isKey && depth == 1;
            const bool deviceKey = isKey && deviceDepth != 0 && depth == deviceDepth;
            if ((rootKey || deviceKey) && escaped)
                return std::nullopt;
            next = skipSpace(text, next + 1);
            if (rootKey && name == "deviceController") {
                if (deviceSeen)
                    return std::nullopt;
                deviceSeen = true;
                deviceOpensAt = next;
            } else if (deviceKey && name == "onlineData") {
                if (found || next >= text.size() || text[next] != '[')
                    return std::nullopt;
                std::size_t after = next;
                if (!readRows(text, after, rows))
                    return std::nullopt;
                found = std::make_pair(next, after);
                i = after;
                continue;
            }
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace

Parsed parse(std::string_view text, const JsonRead::Limits &limits)
{
    Parsed parsed;
    if (text.size() <= limits.bytes) {
        DeviceFile::PlainRows rows;
        if (const auto range = findRows(text, rows)) {
            // The rest of the file, with an empty list in the rows' place.
            std::string rest;
            rest.reserve(text.size() - (range->second - range->first) + 2);
            rest.append(text.substr(0, range->first)).append("[]").append(text.substr(range->second));
            parsed.root = JsonRead::parse(rest, limits);
            const auto device = parsed.root.is_object() ? parsed.root.find("deviceController") : parsed.root.end();
            if (device != parsed.root.end() && device->is_object()) {
                const auto list = device->find("onlineData");
                if (list != device->end() && list->is_array() && list->empty()) {
                    parsed.rows = std::move(rows);
                    return parsed;
                }
            }
        }
    }
    parsed.root = JsonRead::parse(text, limits);
    return parsed;
}

} // namespace brenlow::ExperimentText
