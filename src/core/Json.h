#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace brenlow {

// Text that already is valid JSON (a prepared array or object); writers copy it
// as it stands. Plain texts are always written as quoted strings. Held in
// UTF-8, the form files are written in, so a long prepared list (an
// experiment's rows) is never converted.
struct RawJson {
    RawJson() = default;
    RawJson(const QString &text) : utf8(text.toUtf8()) {}
    RawJson(const char *text) : utf8(text) {}
    explicit RawJson(QByteArray text) : utf8(std::move(text)) {}
    QByteArray utf8;
    bool operator==(const RawJson &) const = default;
};

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
// Keys and values are kept side by side (not as pairs) so that the recursive
// value type stays complete wherever a compiler needs it.
// An object keeps the order in which its keys were inserted.
class JsonObject {
public:
    JsonObject() = default;
    JsonObject(std::initializer_list<JsonMember> entries);

    // Replaces the value of an existing key in place, or appends the key.
    void insert(const QString &key, JsonValue value);
    const JsonValue *value(const QString &key) const;
    bool contains(const QString &key) const { return value(key) != nullptr; }
    const QString &keyAt(std::size_t i) const { return m_keys[i]; }
    const JsonValue &valueAt(std::size_t i) const;
    const std::vector<QString> &keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.empty(); }
    std::size_t size() const { return m_keys.size(); }

private:
    std::vector<QString> m_keys;
    std::vector<JsonValue> m_values;
};

class JsonValue {
public:
    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, double, QString, RawJson, JsonArray, JsonObject>;

    JsonValue() : m_v(nullptr) {}
    JsonValue(std::nullptr_t) : m_v(nullptr) {}
    JsonValue(bool b) : m_v(b) {}
    JsonValue(int i) : m_v(std::int64_t(i)) {}
    JsonValue(unsigned i) : m_v(std::int64_t(i)) {}
    JsonValue(long i) : m_v(std::int64_t(i)) {}
    JsonValue(long long i) : m_v(std::int64_t(i)) {}
    JsonValue(double d) : m_v(d) {}
    JsonValue(const QString &s) : m_v(s) {}
    JsonValue(const char *s) : m_v(QString::fromUtf8(s)) {}
    JsonValue(RawJson r) : m_v(std::move(r)) {}
    JsonValue(JsonArray a) : m_v(std::move(a)) {}
    JsonValue(JsonObject o) : m_v(std::move(o)) {}
    template<typename T>
    JsonValue(const std::optional<T> &o) : m_v(nullptr)
    {
        if (o)
            *this = JsonValue(*o);
    }

    const Storage &storage() const { return m_v; }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(m_v); }

private:
    Storage m_v;
};

struct JsonMember {
    QString key;
    JsonValue value;
};

inline const JsonValue &JsonObject::valueAt(std::size_t i) const { return m_values[i]; }

namespace Json {

// Why a value could not be written.
struct WriteError {
    QString message;
};

// The double form of the project files: shortest text that reads back to the same
// value; positional with ".0" for magnitudes from 1e-6 up to 1e21 ("100.0",
// "0.000001"), exponent form otherwise ("1e-7", "1.5e+21"); "-0.0" for negative zero.
// Empty for NaN and infinities, which have no JSON form.
std::optional<QString> formatDouble(double value);
// The same form written into buf, which holds at least kDoubleChars; its
// length, 0 for NaN and infinities.
inline constexpr std::size_t kDoubleChars = 32;
std::size_t formatDouble(double value, char *buf);

// Appends s as a JSON string literal: quotation mark, backslash and the control
// characters below U+0020 escaped (\b \t \n \f \r, others as \u00xx), all other
// characters as they are.
void appendQuoted(QString &out, const QString &s);
QString quoted(const QString &s);

// Compact JSON with no whitespace, keys in their order. Fails on a non-finite double.
std::optional<QString> encode(const JsonValue &value, WriteError *error = nullptr);

} // namespace Json

namespace Helpers {

// The flat writer of the project files: every scalar as a quoted string, prepared
// arrays and objects (RawJson) copied as they are, entries in insertion order,
// no whitespace. Refuses (empty result, error set) a non-finite double.
std::optional<QString> MapToJson(const JsonObject &map, Json::WriteError *error = nullptr);
// The same text appended to utf8 in UTF-8; false (error set, utf8 holding a
// part) when refused.
bool appendMapJson(QByteArray &utf8, const JsonObject &map, Json::WriteError *error = nullptr);

} // namespace Helpers

} // namespace brenlow
