#include "CodingPage.h"

#include <nlohmann/json.hpp>

namespace brenlow {

std::optional<QString> CodingPage::workspaceArgument(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto json = nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    try {
        return QString::fromStdString(json.dump());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

} // namespace brenlow
