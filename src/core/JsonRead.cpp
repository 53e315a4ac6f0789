/*
 * Puts two cheap checks before the JSON parser: the length in bytes, then one linear scan of the
 * bracket nesting. Text that passes is parsed with exceptions off, so a refusal and a syntax error
 * both reach the caller as a discarded value.
 */
#include "JsonRead.h"

namespace brenlow::JsonRead {

int nestingDepth(std::string_view text, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so in "a\"[" the inner quote does not end the string
            // and the bracket stays uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove)
                    return deepest;
            }
        } else if (c == ']' || c == '}') {
            // Can go below zero on unbalanced text such as "]["; the parser then rejects it.
            --depth;
        }
    }
    return deepest;
}

nlohmann::ordered_json parse(std::string_view text, const Limits &limits)
{
    if (text.size() > limits.bytes || nestingDepth(text, limits.depth) > limits.depth)
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // The parser itself keeps its nesting on the heap; only later walks recurse.
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

nlohmann::ordered_json parse(const QByteArray &text, const Limits &limits)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())), limits);
}

} // namespace brenlow::JsonRead
