/*
 * Parses the text and returns the string under "language"; its type is tested first because get
 * throws on a non-string.
 */
#include "SettingsFile.h"

#include "core/JsonRead.h"

namespace brenlow::SettingsFile {

std::optional<QString> language(const QByteArray &text)
{
    const auto json = JsonRead::parse(text);
    if (!json.is_object())
        return std::nullopt;
    const auto code = json.find("language");
    if (code == json.end() || !code->is_string())
        return std::nullopt;
    return QString::fromStdString(code->get<std::string>());
}

} // namespace brenlow::SettingsFile
