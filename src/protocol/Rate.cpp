/*
 * Turns a sampling rate into a JSON object and back; reading checks the type of all three keys
 * before it fills a Rate, so the caller gets either a whole one or a FormatError.
 */
#include "Rate.h"

#include "settings/FormatError.h"

#include <nlohmann/json.hpp>

namespace brenlow {

JsonObject Rate::toJson() const { return JsonObject{{"value", value}, {"str", str}, {"code", code}}; }

Rate Rate::fromJson(const nlohmann::ordered_json &map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("rate: not an object"));
    const auto value = map.find("value");
    // The number must be written as a real: 1.0 passes, while 1 is parsed as an integer and
    // refused.
    if (value == map.end() || !value->is_number_float())
        throw FormatError(QStringLiteral("rate: \"value\" must be a real"));
    const auto str = map.find("str");
    const auto code = map.find("code");
    if (str == map.end() || !str->is_string() || code == map.end() || !code->is_string())
        throw FormatError(QStringLiteral("rate: \"str\" and \"code\" must be texts"));
    Rate rate;
    rate.value = value->get<double>();
    rate.str = QString::fromStdString(str->get_ref<const std::string &>());
    rate.code = QString::fromStdString(code->get_ref<const std::string &>());
    return rate;
}

} // namespace brenlow
