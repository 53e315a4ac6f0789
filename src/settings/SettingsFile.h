#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow::SettingsFile {

// The language code that the text of the settings file names (any text: the
// caller checks it against the supported ones); none when the text is not an
// object with a text under "language".
std::optional<QString> language(const QByteArray &text);

} // namespace brenlow::SettingsFile
