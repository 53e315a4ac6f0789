#pragma once

// Readers of the fields of a decoded JSON record (files the user opens). Each
// throws FormatError naming the key when the record is not an object, the key is
// missing, or its value has another kind.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace brenlow::JsonFields {

const nlohmann::ordered_json &member(const nlohmann::ordered_json &map, const char *key);
// A number written with a fraction or an exponent.
double real(const nlohmann::ordered_json &map, const char *key);
qint64 integer(const nlohmann::ordered_json &map, const char *key);
std::optional<qint64> integerOrNull(const nlohmann::ordered_json &map, const char *key);
bool boolean(const nlohmann::ordered_json &map, const char *key);
QString text(const nlohmann::ordered_json &map, const char *key);
std::optional<QString> textOrNull(const nlohmann::ordered_json &map, const char *key);
const nlohmann::ordered_json &array(const nlohmann::ordered_json &map, const char *key);

} // namespace brenlow::JsonFields
