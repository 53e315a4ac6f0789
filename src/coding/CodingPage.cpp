/*
 * Re-encodes a saved workspace text as JSON for the page; text that does not parse, or cannot be
 * written back, gives none.
 */
#include "CodingPage.h"

#include "core/JsonRead.h"

namespace brenlow {

std::optional<QString> CodingPage::workspaceArgument(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto json = JsonRead::parse(utf8, JsonRead::kWorkspace);
    if (json.is_discarded())
        return std::nullopt;
    try {
        return QString::fromStdString(json.dump());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

} // namespace brenlow
