/*
 * Runs a table of array texts through DeviceFile::readSampleValues and compares each accepted one,
 * element by element, with nlohmann's parse of the same text. Each row also fixes whether the
 * quick reader must take the text, so a reader that declined everything would fail here as well.
 */
#include "device/SampleValuesText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace brenlow;

namespace {

// The quick reader either declines a text or reads exactly what the JSON reader
// reads, bit for bit (the sign of zero included).
TEST(SampleValuesText, ReadsWhatTheJsonReaderReadsOrDeclines)
{
    struct Case {
        const char *text;
        bool quick; // the quick reader takes it
    };
    const Case cases[] = {
        {"[20.5,null,3]", true},
        {"[]", true},
        {" [ 1 ,\t2e3 , -0.125E-2 ]\n", true},
        {"[-0]", true},
        {"[-0.0]", true},
        {"[9007199254740993]", true},
        {"[18446744073709551615]", true},
        {"[18446744073709551616]", true},
        {"[-9223372036854775809]", true},
        {"[0.1,0.2,0.30000000000000004]", true},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[1e400]", false},
        {"[1e-400]", false},
        {"[NaN]", false},
        {"[nul]", false},
        {"[\"1\"]", false},
        {"[[1]]", false},
        {"[1] x", false},
        {"[1", false},
        {"{}", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::optional<double>> values;
        const bool taken = DeviceFile::readSampleValues(c.text, values);
        EXPECT_EQ(taken, c.quick);
        if (!taken)
            continue;
        // This stays behind the taken check because parse throws on texts such as "[01]" that are
        // not JSON.
        const auto json = nlohmann::ordered_json::parse(c.text);
        ASSERT_EQ(values.size(), json.size());
        for (size_t k = 0; k < values.size(); ++k) {
            if (json[k].is_null()) {
                EXPECT_FALSE(values[k].has_value());
                continue;
            }
            ASSERT_TRUE(values[k].has_value());
            const double expected = json[k].get<double>();
            EXPECT_EQ(*values[k], expected);
            // -0.0 == 0.0 holds, so the value comparison cannot see the sign. The JSON reader
            // keeps "[-0]" as the integer 0, which becomes +0.0, while "[-0.0]" becomes -0.0.
            EXPECT_EQ(std::signbit(*values[k]), std::signbit(expected));
        }
    }
}

} // namespace
