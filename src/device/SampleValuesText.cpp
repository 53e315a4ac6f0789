/*
 * Reads a bracketed list of numbers and nulls in one pass, by a single index that the list reader
 * and the number reader share. The number reader checks the JSON grammar by hand and converts only
 * the span it accepted, since the conversion alone would take forms that JSON refuses, such as
 * "1.". A false result can leave the values read so far in the output, so they count only when it
 * is true.
 */
#include "SampleValuesText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace brenlow::DeviceFile {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One JSON number starting at text[i]; i moves past it.
bool readNumber(std::string_view text, size_t &i, double &out)
{
    const size_t start = i;
    const size_t n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    if (i >= n || !isDigit(text[i]))
        return false;
    // A leading zero stands alone: of "01" only the 0 is taken, and the list reader then refuses
    // the 1 as neither comma nor bracket.
    if (text[i] == '0') {
        ++i;
    } else {
        while (i < n && isDigit(text[i]))
            ++i;
    }
    bool integer = true;
    if (i < n && text[i] == '.') {
        integer = false;
        ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        integer = false;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    const char *first = text.data() + start;
    const char *last = text.data() + i;
    if (integer) {
        // As the JSON reader does: a signed or unsigned 64-bit integer when it
        // fits, so "-0" is a plain zero.
        if (*first == '-') {
            std::int64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec == std::errc() && r.ptr == last) {
                out = double(v);
                return true;
            }
        } else {
            std::uint64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec == std::errc() && r.ptr == last) {
                out = double(v);
                return true;
            }
        }
    }
    // Reached by fractions, exponents and integers too large for 64 bits, such as
    // 18446744073709551616; "1e999" is out of range and fails.
    const auto r = std::from_chars(first, last, out);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(out);
}

} // namespace

bool readSampleValues(std::string_view text, std::vector<std::optional<double>> &values)
{
    values.clear();
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && isSpace(text[i]))
            ++i;
    };
    skipSpace();
    if (i >= n || text[i] != '[')
        return false;
    ++i;
    skipSpace();
    // The empty list is settled here, so that in the loop a value must follow each comma: "[1,]"
    // fails at the bracket.
    if (i < n && text[i] == ']') {
        ++i;
    } else {
        for (;;) {
            skipSpace();
            // i is at most n here, so substr cannot throw; at the end it gives an empty text,
            // which readNumber then refuses.
            if (text.substr(i, 4) == "null") {
                i += 4;
                values.emplace_back();
            } else {
                double v = 0;
                if (!readNumber(text, i, v))
                    return false;
                values.emplace_back(v);
            }
            skipSpace();
            if (i >= n)
                return false;
            if (text[i] == ',') {
                ++i;
                continue;
            }
            if (text[i] != ']')
                return false;
            ++i;
            break;
        }
    }
    skipSpace();
    return i == n;
}

} // namespace brenlow::DeviceFile
