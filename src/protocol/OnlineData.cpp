#include "OnlineData.h"

namespace brenlow {

JsonObject OnlineData::toJson() const
{
    QString values = QStringLiteral("[");
    bool first = true;
    for (const SensorData &entry : data) {
        if (!first)
            values += QLatin1Char(',');
        first = false;
        // A value that is not a finite number has no JSON form; it reads back as absent.
        const std::optional<QString> text = entry.value ? Json::formatDouble(*entry.value) : std::nullopt;
        values += text ? *text : QStringLiteral("null");
    }
    values += QLatin1Char(']');
    return JsonObject{{"sampleNumber", QString::number(sampleNumber)}, {"data", values}};
}

} // namespace brenlow
