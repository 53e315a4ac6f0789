#include "Json.h"

#include <charconv>
#include <cmath>

namespace brenlow {

JsonObject::JsonObject(std::initializer_list<JsonMember> entries)
{
    for (const auto &e : entries)
        insert(e.key, e.value);
}

void JsonObject::insert(const QString &key, JsonValue value)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            m_values[i] = std::move(value);
            return;
        }
    }
    m_keys.push_back(key);
    m_values.push_back(std::move(value));
}

const JsonValue *JsonObject::value(const QString &key) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return &m_values[i];
    return nullptr;
}

namespace Json {

std::optional<QString> formatDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        QString text = QString::fromLatin1(buf, int(end - buf));
        if (!text.contains(QLatin1Char('.')))
            text += QLatin1String(".0");
        return text;
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    QString text = QString::fromLatin1(buf, int(end - buf));
    // "1e-07" -> "1e-7", "1.5e+21" stays.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    qsizetype digits = e + 2;
    while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0'))
        text.remove(digits, 1);
    return text;
}

void appendQuoted(QString &out, const QString &s)
{
    static const char *hex = "0123456789abcdef";
    out += QLatin1Char('"');
    for (QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xf]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

QString quoted(const QString &s)
{
    QString out;
    appendQuoted(out, s);
    return out;
}

namespace {

bool encodeInto(QString &out, const JsonValue &value, WriteError *error)
{
    return std::visit(
        [&](const auto &v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += QLatin1String("null");
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? QLatin1String("true") : QLatin1String("false");
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                auto text = formatDouble(v);
                if (!text) {
                    if (error)
                        error->message = QStringLiteral("a number that is not finite has no JSON form");
                    return false;
                }
                out += *text;
            } else if constexpr (std::is_same_v<T, QString>) {
                appendQuoted(out, v);
            } else if constexpr (std::is_same_v<T, RawJson>) {
                out += v.text;
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out += QLatin1Char('[');
                bool first = true;
                for (const auto &element : v) {
                    if (!first)
                        out += QLatin1Char(',');
                    first = false;
                    if (!encodeInto(out, element, error))
                        return false;
                }
                out += QLatin1Char(']');
            } else {
                out += QLatin1Char('{');
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out += QLatin1Char(',');
                    appendQuoted(out, v.keyAt(i));
                    out += QLatin1Char(':');
                    if (!encodeInto(out, v.valueAt(i), error))
                        return false;
                }
                out += QLatin1Char('}');
            }
            return true;
        },
        value.storage());
}

// The text form of a value inside a list handed to the flat writer as a list
// object: elements joined by ", " (valid JSON only for numbers and booleans).
bool listTextForm(QString &out, const JsonValue &value, WriteError *error)
{
    if (const auto *s = std::get_if<QString>(&value.storage())) {
        out += *s;
        return true;
    }
    if (const auto *a = std::get_if<JsonArray>(&value.storage())) {
        out += QLatin1Char('[');
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            if (!listTextForm(out, (*a)[i], error))
                return false;
        }
        out += QLatin1Char(']');
        return true;
    }
    return encodeInto(out, value, error);
}

} // namespace

std::optional<QString> encode(const JsonValue &value, WriteError *error)
{
    QString out;
    if (!encodeInto(out, value, error))
        return std::nullopt;
    return out;
}

} // namespace Json

namespace Helpers {

std::optional<QString> MapToJson(const JsonObject &map, Json::WriteError *error)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const JsonValue &value = map.valueAt(i);
        if (!first)
            out += QLatin1Char(',');
        first = false;
        Json::appendQuoted(out, map.keyAt(i));
        out += QLatin1Char(':');
        const auto &v = value.storage();
        if (const auto *raw = std::get_if<RawJson>(&v)) {
            out += raw->text;
        } else if (std::holds_alternative<JsonArray>(v)) {
            if (!Json::listTextForm(out, value, error))
                return std::nullopt;
        } else if (std::holds_alternative<JsonObject>(v)) {
            if (!Json::encodeInto(out, value, error))
                return std::nullopt;
        } else if (std::holds_alternative<QString>(v)) {
            Json::appendQuoted(out, std::get<QString>(v));
        } else if (std::holds_alternative<std::nullptr_t>(v)) {
            out += QLatin1String("\"null\"");
        } else {
            // Numbers and booleans: their text form, quoted.
            QString text;
            if (!Json::encodeInto(text, value, error))
                return std::nullopt;
            Json::appendQuoted(out, text);
        }
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace Helpers

} // namespace brenlow
