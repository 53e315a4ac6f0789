/*
 * Fixes the exact text of two JSON writers that treat values differently. MapToJson turns the
 * scalars of a map into quoted strings, while Json::encode keeps numbers, booleans and null as
 * JSON types. Both return an optional that is empty when a number can't be written, and the double
 * format tested here appears in the output of both.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brenlow;

namespace {

// Reports a missing result as a test failure and goes on with empty text, so one bad case doesn't
// stop the rest of the table.
QString flat(const JsonObject &map)
{
    auto text = Helpers::MapToJson(map);
    EXPECT_TRUE(text.has_value());
    return text.value_or(QString());
}

} // namespace

TEST(MapToJson, WritesEveryScalarAsAQuotedString)
{
    struct Case {
        const char *label;
        JsonObject map;
        const char *expected;
    };
    // The type of a value decides about quotes, not its content: RawJson goes in unchanged, while
    // a QString or literal that looks like JSON is quoted and escaped. A JsonArray is written
    // unquoted with a space after each comma, unlike the compact output of encode. A repeated key
    // keeps its first position and takes the last value, so a=1, b=2, a=3 gives a, then b, with a
    // as "3".
    const Case cases[] = {
        {"empty map", {}, "{}"},
        {"empty text", {{"k", QString()}}, R"({"k":""})"},
        {"int, bool, text", {{"a", 1}, {"b", true}, {"c", "x"}}, R"({"a":"1","b":"true","c":"x"})"},
        {"prepared list and object, double",
         {{"list", RawJson{"[1,2]"}}, {"obj", RawJson{R"({"a":"1"})"}}, {"n", 2.5}},
         R"({"list":[1,2],"obj":{"a":"1"},"n":"2.5"})"},
        {"absent value", {{"x", nullptr}}, R"({"x":"null"})"},
        {"two quotes", {{"t", "say \"hi\" now"}}, R"({"t":"say \"hi\" now"})"},
        {"whole double", {{"max", 100.0}, {"min", 0.0}}, R"({"max":"100.0","min":"0.0"})"},
        {"user text that looks like a list stays quoted", {{"title", "[draft] {x}"}}, R"({"title":"[draft] {x}"})"},
        {"user text that is an object stays quoted", {{"title", R"({"a":1})"}}, R"({"title":"{\"a\":1}"})"},
        {"escaped key", {{"k\"\n", "v"}}, R"({"k\"\n":"v"})"},
        {"non-ASCII as it is", {{"name", "Température °C ✓"}}, R"({"name":"Température °C ✓"})"},
        {"list object in text form", {{"l", JsonArray{1, 2.5, true}}}, R"({"l":[1, 2.5, true]})"},
        {"key replaced in place", {{"a", 1}, {"b", 2}, {"a", 3}}, R"({"a":"3","b":"2"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(flat(c.map), QString::fromUtf8(c.expected)) << c.label;
}

TEST(MapToJson, RefusesNonFiniteNumbersWithAnError)
{
    // JSON has no notation for NaN or the infinities, so one such value makes the whole result
    // empty, even beside a good entry or inside an array.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        Json::WriteError error;
        EXPECT_FALSE(Helpers::MapToJson({{"ok", 1}, {"bad", bad}}, &error).has_value());
        EXPECT_FALSE(error.message.isEmpty());
        EXPECT_FALSE(Json::encode(JsonArray{1.0, bad}).has_value());
    }
}

TEST(JsonNumbers, ShortestFormThatReadsBack)
{
    // Whole values get ".0" so they still read as doubles. The cases on both sides of each limit
    // show where the exponent form starts: 1e20 is written out but 1e21 is not, and 0.000001 is
    // written out but 1e-7 is not.
    const std::pair<double, const char *> cases[] = {
        {100.0, "100.0"},       {0.25, "0.25"},         {-3.0, "-3.0"},      {0.000001, "0.000001"},
        {1e-7, "1e-7"},         {1.5e21, "1.5e+21"},    {1e21, "1e+21"},     {1e20, "100000000000000000000.0"},
        {-0.0, "-0.0"},         {0.0, "0.0"},           {0.1, "0.1"},        {1.0 / 3, "0.3333333333333333"},
        {0.00001, "0.00001"},   {123456.789, "123456.789"}, {-2.5e-8, "-2.5e-8"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto &[value, expected] : cases) {
        const auto text = Json::formatDouble(value);
        // ASSERT stops the test here, because dereferencing an empty optional below would be
        // undefined.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString::fromLatin1(expected)) << expected;
        // Negative zero equals zero in this comparison, so its sign is checked by the text
        // comparison alone.
        EXPECT_EQ(text->toDouble(), value) << expected;
    }
}

TEST(JsonEncode, CompactRecordsWithEscapes)
{
    JsonObject record{{"id", 21},
                      {"unit", "dB"},
                      {"isActive", true},
                      {"minY", 40.0},
                      {"none", nullptr},
                      {"list", JsonArray{1, "a", JsonObject{{"k", -0.0}}}}};
    EXPECT_EQ(*Json::encode(record),
              QStringLiteral(R"({"id":21,"unit":"dB","isActive":true,"minY":40.0,"none":null,"list":[1,"a",{"k":-0.0}]})"));

    const QString controls = QString::fromUtf8("q\" b\\ \b\t\n\f\r") + QChar(0x01) + QChar(0x1f) + QChar(0x7f);
    EXPECT_EQ(*Json::encode(controls), QString::fromUtf8(R"("q\" b\\ \b\t\n\f\r\u0001\u001f)") + QChar(0x7f) + '"');
}
