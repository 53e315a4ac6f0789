/*
 * Pins the exact results of the stateless text, number and colour helpers, mostly through tables
 * of input and expected output.
 */
#include "core/Helpers.h"

#include <gtest/gtest.h>

using namespace brenlow;

TEST(Helpers, ParseBool)
{
    // Letter case is ignored but the whole text must match: a trailing space already makes it
    // false.
    const std::pair<const char *, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"true ", false}, {"false", false},
        {"yes", false}, {"1", false},   {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Helpers::parseBool(QString::fromLatin1(text)), expected) << text;
}

TEST(Helpers, IsNumericUsingRegularExpression)
{
    // Sign, digits and point are each optional, so empty text, "-" and "." pass. A true result
    // therefore doesn't mean the text converts to a number.
    const std::pair<const char *, bool> cases[] = {
        {"", true},     {"12", true},   {"12.", true},   {"-", true},     {".", true},   {"-.", true},
        {"-3.25", true}, {".5", true},  {"1.2.3", false}, {"1e5", false}, {"+1", false}, {"1,5", false},
        {" 1", false},  {"12\n", false}, {"--1", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Helpers::isNumericUsingRegularExpression(QString::fromLatin1(text)), expected) << text;
}

TEST(Helpers, CorrectMultipleRoundsToFiveSignificantDigits)
{
    // In binary doubles 3 * 0.1 gives 0.30000000000000004; the rounding makes the exact comparison
    // with 0.3 hold.
    EXPECT_EQ(Helpers::correctMultiple(3, 0.1), 0.3);
    EXPECT_EQ(Helpers::correctMultiple(2.718281, 1), 2.7183);
    EXPECT_EQ(Helpers::correctMultiple(123456, 1), 123460);
    // Digits count from the first non-zero one, so 0.000123456 keeps 1, 2, 3, 4 and a rounded 6.
    EXPECT_EQ(Helpers::correctMultiple(-0.000123456, 1), -0.00012346);
}

TEST(Helpers, ColourTexts)
{
    EXPECT_EQ(Helpers::getRGBFromColor(QColor(255, 0, 0)), "#ff0000");
    // The alpha value 10 leaves no trace in the text.
    EXPECT_EQ(Helpers::getRGBFromColor(QColor(0x0a, 0x6d, 0x4e, 10)), "#0a6d4e");
    EXPECT_EQ(Helpers::intRgbToHex(10, 0, 255), "#0a00ff");

    const QStringList table{"#000000", "#ff0000", "#00ff00"};
    // The result is the position in the table as two hex digits, found regardless of letter case;
    // "-1" means not found.
    EXPECT_EQ(Helpers::rgbToHex("#FF0000", table), "01");
    EXPECT_EQ(Helpers::rgbToHex("#000000", table), "00");
    EXPECT_EQ(Helpers::rgbToHex("#123456", table), "-1");
    QStringList big;
    for (int i = 0; i < 256; ++i)
        big << Helpers::intRgbToHex(i, 0, 0);
    // Index 255 is the last that fits two hex digits.
    EXPECT_EQ(Helpers::rgbToHex("#ff0000", big), "ff");

    // Unlike the table lookup, this one is case-sensitive: "#0a6d4e" has a tint, while "#0A6D4E"
    // falls back to "#a3a3a3", as empty text does.
    const std::pair<const char *, const char *> tints[] = {
        {"#FD9A9E", "#f6d8d9"}, {"#D679B3", "#ebcfe0"}, {"#E7A900", "#f0ddaa"}, {"#565380", "#c4c3d0"},
        {"#0a6d4e", "#adcbc1"}, {"#569FA8", "#c4dadd"}, {"#0A6D4E", "#a3a3a3"}, {"", "#a3a3a3"},
    };
    for (const auto &[series, tint] : tints)
        EXPECT_EQ(Helpers::getOpacityLineColorByColor(series), tint) << series;
}
