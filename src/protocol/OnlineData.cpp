#include "OnlineData.h"

namespace brenlow {

JsonObject OnlineData::toJson() const
{
    QString values = QStringLiteral("[");
    bool first = true;
    for (qsizetype k = 0; k < data.size(); ++k) {
        if (!first)
            values += QLatin1Char(',');
        first = false;
        // A value that is not a finite number has no JSON form; it reads back as absent.
        const std::optional<double> value = data.value(k);
        const std::optional<QString> text = value ? Json::formatDouble(*value) : std::nullopt;
        values += text ? *text : QStringLiteral("null");
    }
    values += QLatin1Char(']');
    return JsonObject{{"sampleNumber", QString::number(sampleNumber)}, {"data", values}};
}

} // namespace brenlow
