/*
 * Checks that the string table is built from a JSON list of name and value entries, and that
 * lookups read what was loaded. Parsing returns a table or nothing, while loading the asset fills
 * the shared table behind Strings::text.
 */
#include "support/TestPaths.h"
#include "protocol/Strings.h"

#include <gtest/gtest.h>

using namespace brenlow;

TEST(StringTable, LaterEntriesReplaceEarlierOnes)
{
    const auto table = Strings::parse(R"([
        {"name": "sensor_unit_light", "value": "lx"},
        {"name": 5, "value": "five"},
        {"name": "flag", "value": true},
        "not an object",
        {"value": "no name"},
        {"name": "sensor_unit_light", "value": "lux"},
        {"name": "nothing"}
    ])");
    ASSERT_TRUE(table.has_value());
    // Seven items leave four keys: two have no usable name and one repeats a key. The size also
    // proves that "nothing" is stored, since a missing key would read as empty text too.
    EXPECT_EQ(table->size(), 4);
    EXPECT_EQ(table->value("sensor_unit_light"), "lux");
    EXPECT_EQ(table->value("5"), "five");
    EXPECT_EQ(table->value("flag"), "true");
    EXPECT_EQ(table->value("nothing"), "");
}

TEST(StringTable, OnlyAListIsATable)
{
    for (const char *bad : {"", "{}", R"({"name":"a","value":"b"})", "[", "null", "\xff\xfe"})
        EXPECT_EQ(Strings::parse(bad), std::nullopt) << bad;
    // An empty list is a valid table, unlike empty input.
    EXPECT_TRUE(Strings::parse("[]").value().isEmpty());
}

TEST(StringTable, LoadsTheShippedAsset)
{
    EXPECT_FALSE(Strings::readJsonToDataMap((brenlow::test::sourceDir() + QStringLiteral("/no-such-folder"))));
    ASSERT_TRUE(Strings::readJsonToDataMap(brenlow::test::assetsDir()));
    EXPECT_EQ(Strings::text("sensor_unit_temperature"), "°C");
    EXPECT_EQ(Strings::text("pulse"), "Pulse");
    EXPECT_EQ(Strings::text("no_such_key"), "");
}
