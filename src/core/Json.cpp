/*
 * Builds ordered JSON objects and writes values as UTF-8 text in two forms. The writers walk an
 * object's parallel key and value vectors by index. encode recurses through encodeInto and keeps
 * the JSON type of each value, while appendMapJson quotes top-level scalars, passes arrays to
 * listTextForm and nested objects to encodeInto. A non-finite double makes formatDouble return 0,
 * and that failure travels up as false until encode or MapToJson drops the partial text.
 */
#include "Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brenlow {

JsonObject::JsonObject(std::initializer_list<JsonMember> entries)
{
    // Going through insert means a repeated key keeps its first position and takes its last value.
    for (const auto &e : entries)
        insert(e.key, e.value);
}

void JsonObject::insert(const QString &key, JsonValue value)
{
    // The linear search keeps keys unique. Both vectors must change together, since index i pairs
    // a key with its value.
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            m_values[i] = std::move(value);
            return;
        }
    }
    m_keys.push_back(key);
    m_values.push_back(std::move(value));
}

// The pointer refers into m_values, so a later insert that appends a key may invalidate it.
const JsonValue *JsonObject::value(const QString &key) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return &m_values[i];
    return nullptr;
}

namespace Json {

std::size_t formatDouble(double value, char *buf)
{
    if (!std::isfinite(value))
        return 0;
    char *const last = buf + kDoubleChars;
    const double magnitude = std::fabs(value);
    // Zero is tested separately because it lies below 1e-6 yet belongs to the positional form;
    // negative zero comes this way too and keeps its sign.
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        char *end = std::to_chars(buf, last, value, std::chars_format::fixed).ptr;
        // Whole numbers come out without a point, so 100 becomes "100" and then "100.0". Below
        // 1e21 there are at most 21 digits and a sign, which leaves room in the buffer for the two
        // extra characters.
        if (std::find(buf, end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
        return std::size_t(end - buf);
    }
    char *end = std::to_chars(buf, last, value, std::chars_format::scientific).ptr;
    // "1e-07" -> "1e-7", "1.5e+21" stays.
    char *digits = std::find(buf, end, 'e') + 2;
    // digits points just past the 'e' and the exponent's sign. Leading zeros are skipped by moving
    // the rest left, and stopping at end - 1 keeps at least one digit.
    char *firstKept = digits;
    while (firstKept < end - 1 && *firstKept == '0')
        ++firstKept;
    end = std::copy(firstKept, end, digits);
    return std::size_t(end - buf);
}

std::optional<QString> formatDouble(double value)
{
    char buf[kDoubleChars];
    const std::size_t n = formatDouble(value, buf);
    if (n == 0)
        return std::nullopt;
    return QString::fromLatin1(buf, qsizetype(n));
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

void appendQuotedUtf8(QByteArray &out, const QString &s)
{
    // The text is escaped as a whole before conversion, so both halves of a surrogate pair reach
    // toUtf8 together.
    QString text;
    appendQuoted(text, s);
    out += text.toUtf8();
}

// Appends the compact form of a value, calling itself for array elements and object members. On
// false, out keeps what was written so far, so the caller must discard it.
bool encodeInto(QByteArray &out, const JsonValue &value, WriteError *error)
{
    return std::visit(
        [&](const auto &v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // The longest 64-bit value, the most negative one, takes 20 characters, so the
                // conversion cannot run out of room.
                char buf[24];
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
            } else if constexpr (std::is_same_v<T, double>) {
                char buf[kDoubleChars];
                const std::size_t n = formatDouble(v, buf);
                if (n == 0) {
                    // Callers may pass no error object; the false result alone still stops the
                    // writing.
                    if (error)
                        error->message = QStringLiteral("a number that is not finite has no JSON form");
                    return false;
                }
                out.append(buf, qsizetype(n));
            } else if constexpr (std::is_same_v<T, QString>) {
                appendQuotedUtf8(out, v);
            } else if constexpr (std::is_same_v<T, RawJson>) {
                out += v.utf8;
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out += '[';
                bool first = true;
                for (const auto &element : v) {
                    if (!first)
                        out += ',';
                    first = false;
                    if (!encodeInto(out, element, error))
                        return false;
                }
                out += ']';
            } else {
                // JsonObject is the only alternative left here, so a new type added to Storage
                // would land in this branch unless it gets its own.
                out += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out += ',';
                    appendQuotedUtf8(out, v.keyAt(i));
                    out += ':';
                    if (!encodeInto(out, v.valueAt(i), error))
                        return false;
                }
                out += '}';
            }
            return true;
        },
        value.storage());
}

// The text form of a value inside a list handed to the flat writer as a list
// object: elements joined by ", " (valid JSON only for numbers and booleans).
bool listTextForm(QByteArray &out, const JsonValue &value, WriteError *error)
{
    // Texts go in without quotes or escaping, and nested lists follow the same form: 1, "a" and a
    // list holding true give [1, a, [true]].
    if (const auto *s = std::get_if<QString>(&value.storage())) {
        out += s->toUtf8();
        return true;
    }
    if (const auto *a = std::get_if<JsonArray>(&value.storage())) {
        out += '[';
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (i)
                out += ", ";
            if (!listTextForm(out, (*a)[i], error))
                return false;
        }
        out += ']';
        return true;
    }
    // Other elements, including objects, take their ordinary compact JSON form.
    return encodeInto(out, value, error);
}

} // namespace

std::optional<QString> encode(const JsonValue &value, WriteError *error)
{
    QByteArray out;
    if (!encodeInto(out, value, error))
        return std::nullopt;
    return QString::fromUtf8(out);
}

} // namespace Json

namespace Helpers {

// Flattening reaches only the top level: a member 1 is written as "1", but a 1 inside a nested
// object stays a bare number because encodeInto writes it.
bool appendMapJson(QByteArray &out, const JsonObject &map, Json::WriteError *error)
{
    out += '{';
    for (std::size_t i = 0; i < map.size(); ++i) {
        const JsonValue &value = map.valueAt(i);
        if (i)
            out += ',';
        Json::appendQuotedUtf8(out, map.keyAt(i));
        out += ':';
        const auto &v = value.storage();
        // Prepared JSON is tested for first and copied unquoted, so it stays an array or object in
        // the result.
        if (const auto *raw = std::get_if<RawJson>(&v)) {
            out += raw->utf8;
        } else if (std::holds_alternative<JsonArray>(v)) {
            if (!Json::listTextForm(out, value, error))
                return false;
        } else if (std::holds_alternative<JsonObject>(v)) {
            if (!Json::encodeInto(out, value, error))
                return false;
        } else if (const auto *text = std::get_if<QString>(&v)) {
            Json::appendQuotedUtf8(out, *text);
        } else if (std::holds_alternative<std::nullptr_t>(v)) {
            // Null becomes the quoted word, which makes it identical in the output to the text
            // "null".
            out += "\"null\"";
        } else {
            // Numbers and booleans: their text form, quoted (nothing in it to escape).
            out += '"';
            // encodeInto supplies the bare text between the two quotation marks, so true becomes
            // "true" and 2.0 becomes "2.0".
            if (!Json::encodeInto(out, value, error))
                return false;
            out += '"';
        }
    }
    out += '}';
    return true;
}

std::optional<QString> MapToJson(const JsonObject &map, Json::WriteError *error)
{
    QByteArray out;
    // A refusal discards the partly filled buffer, so the caller never sees an unfinished object.
    if (!appendMapJson(out, map, error))
        return std::nullopt;
    return QString::fromUtf8(out);
}

} // namespace Helpers

} // namespace brenlow
