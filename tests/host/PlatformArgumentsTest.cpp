/*
 * Checks how raw program arguments become UTF-8 strings, first one C string at a time through
 * argumentToUtf8, then a whole argv through collectArguments.
 */
#include "host/platform/Platform.h"

#include <gtest/gtest.h>

using brenlow::host::platform::argumentToUtf8;
using brenlow::host::platform::collectArguments;

TEST(HostArguments, TextsThatAreNotValidUtf8BecomeEmpty)
{
    // The accented literals are split before the "e" because a hex escape takes in every hex digit
    // that follows it.
    const struct {
        const char *argument;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"with space", "with space"},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"", ""},
        {"bad \xff byte", ""},
        {"overlong \xc0\x80", ""},
        {"overlong \xe0\x80\xaf", ""},
        {"surrogate \xed\xa0\x80", ""},
        {"above the range \xf4\x90\x80\x80", ""},
        {"cut short \xe2\x82", ""},
        {"stray continuation \x80", ""},
        {nullptr, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(argumentToUtf8(c.argument), c.expected) << (c.argument ? c.argument : "(null)");
}

TEST(HostArguments, TheProgramPathIsLeftOutAndTheOrderKept)
{
    char program[] = "/opt/velmora", first[] = "-style", second[] = "fusion", third[] = "\xfe";
    char *argv[] = {program, first, second, third, nullptr};
    // The invalid byte 0xFE still yields an entry, an empty one, so later arguments would keep
    // their positions.
    EXPECT_EQ(collectArguments(4, argv), (std::vector<std::string>{"-style", "fusion", ""}));
    // The count sets the end, although argv holds more.
    EXPECT_TRUE(collectArguments(1, argv).empty());
}
