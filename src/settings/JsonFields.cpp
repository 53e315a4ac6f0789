/*
 * Typed access to the fields of a JSON record, built so that bad input ends in a FormatError
 * instead of a converted or default value. Every reader goes through member(), which checks the
 * record and the key, then tests the kind before it takes the value. The two OrNull readers accept
 * an explicit null but still reject a missing key.
 */
#include "JsonFields.h"

#include "FormatError.h"

#include <nlohmann/json.hpp>

namespace brenlow::JsonFields {

using OJson = nlohmann::ordered_json;

namespace {
[[noreturn]] void wrongKind(const char *key, const char *kind)
{
    // Both texts are filled in by one arg() call, so a "%2" inside the key is not taken for a
    // placeholder.
    throw FormatError(QStringLiteral("\"%1\" is not %2").arg(QString::fromLatin1(key), QString::fromLatin1(kind)));
}
} // namespace

const OJson &member(const OJson &map, const char *key)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("a record is not an object"));
    const auto it = map.find(key);
    if (it == map.end())
        throw FormatError(QStringLiteral("missing key \"%1\"").arg(QString::fromLatin1(key)));
    // The reference points into map, so it must not outlive the record.
    return *it;
}

double real(const OJson &map, const char *key)
{
    const OJson &v = member(map, key);
    // No conversion from integers: 5 is refused while 5.0 passes.
    if (!v.is_number_float())
        wrongKind(key, "a real number");
    return v.get<double>();
}

qint64 integer(const OJson &map, const char *key)
{
    const OJson &v = member(map, key);
    if (!v.is_number_integer())
        wrongKind(key, "an integer");
    return v.get<qint64>();
}

std::optional<qint64> integerOrNull(const OJson &map, const char *key)
{
    // Null is tested first because integer() would reject it as the wrong kind.
    if (member(map, key).is_null())
        return std::nullopt;
    return integer(map, key);
}

bool boolean(const OJson &map, const char *key)
{
    const OJson &v = member(map, key);
    if (!v.is_boolean())
        wrongKind(key, "a boolean");
    return v.get<bool>();
}

QString text(const OJson &map, const char *key)
{
    const OJson &v = member(map, key);
    if (!v.is_string())
        wrongKind(key, "a text");
    return QString::fromStdString(v.get<std::string>());
}

std::optional<QString> textOrNull(const OJson &map, const char *key)
{
    if (member(map, key).is_null())
        return std::nullopt;
    return text(map, key);
}

const OJson &array(const OJson &map, const char *key)
{
    const OJson &v = member(map, key);
    if (!v.is_array())
        wrongKind(key, "a list");
    return v;
}

} // namespace brenlow::JsonFields
