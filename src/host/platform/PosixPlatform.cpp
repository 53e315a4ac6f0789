// The host's platform steps outside Windows: no console or apartment to set up;
// arguments come from argv as bytes and must be valid UTF-8.

#include "Platform.h"

#include <cstdlib>

namespace brenlow::host::platform {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        int extra;
        std::uint32_t code;
        if (lead < 0x80) {
            ++p;
            // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 could only encode values below
            // 0x80, which would be overlong.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The lead and its extra bytes must all fit: a three-byte lead with only 2 bytes left
        // gives 2 <= 2 and fails before anything past the end is read.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, ED A0 80 to the
        // surrogate 0xD800 and F4 90 80 80 to 0x110000.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

} // namespace

void prepareConsole() {}
void openDebugConsole() {}
void initApartment() {}
void uninitApartment() {}

std::string argumentToUtf8(const char *argument)
{
    if (!argument)
        return {};
    std::string text(argument);
    return isValidUtf8(text) ? text : std::string();
}

std::vector<std::string> collectArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    // An invalid argument stays in the list as an empty text, so the ones after it keep their
    // positions. A null argv gives an empty list.
    for (int i = 1; i < argc && argv; ++i)
        arguments.push_back(argumentToUtf8(argv[i]));
    return arguments;
}

void *allocateBlock(std::size_t size) { return std::malloc(size); }
void freeBlock(void *block) { std::free(block); }

} // namespace brenlow::host::platform
