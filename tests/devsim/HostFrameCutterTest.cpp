/*
 * Feeds hex chunks to HostFrameCutter and compares the frames it cuts, its count of bad ones and
 * the bytes left pending. A host frame starts with 47 14 and an opcode and ends in a checksum that
 * brings the byte sum to a multiple of 256.
 */
#include "HostFrameCutter.h"

#include "core/Hex.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

QByteArray bytes(const char *hex)
{
    return Hex::decode(QString::fromLatin1(hex)).value();
}

struct CutCase {
    const char *name;
    std::vector<const char *> chunks; // hex, pushed one after the other
    std::vector<std::string> frames;  // hex of the frames cut, in order
    int bad;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CutCase.
void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, YieldsTheVerifiedFramesInOrder)
{
    HostFrameCutter cutter;
    std::vector<std::string> frames;
    for (const char *chunk : GetParam().chunks)
        for (const HostFrame &f : cutter.push(bytes(chunk)))
            frames.push_back(Hex::encode(f.bytes).toStdString());
    EXPECT_EQ(frames, GetParam().frames);
    EXPECT_EQ(cutter.badFrames(), GetParam().bad);
    EXPECT_EQ(cutter.pending(), 0);
}

// In StrayBytesBefore a lone 47 comes right before the real 47 14, so the second 47 must be tried
// as a new start. A length byte counts the whole frame: 06 covers 47 14 66 06 aa 8f, while 03 is
// below the five bytes needed even without data.
INSTANTIATE_TEST_SUITE_P(
    HostStreams, Cutting,
    ::testing::Values(
        CutCase{"SplitAcrossChunks", {"4714", "10", "95"}, {"47141095"}, 0},
        CutCase{"TwoFramesInOneChunk", {"471410954714aafb"}, {"47141095", "4714aafb"}, 0},
        CutCase{"StrayBytesBefore", {"0102474714aafb"}, {"4714aafb"}, 0},
        CutCase{"BadChecksumDroppedWhole", {"471410964714aafb"}, {"4714aafb"}, 1},
        CutCase{"UnknownOpcodeSkipped", {"4714ee4714aafb"}, {"4714aafb"}, 1},
        CutCase{"PayloadByFixedLength", {"4714dd51096e"}, {"4714dd51096e"}, 0},
        CutCase{"PayloadByLengthByte", {"47146606aa8f"}, {"47146606aa8f"}, 0},
        CutCase{"LengthByteTooSmall", {"4714660347141095"}, {"47141095"}, 1}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

TEST(HostFrameCutter, HoldsAnIncompleteFrameUntilItsLastByte)
{
    HostFrameCutter cutter;
    EXPECT_TRUE(cutter.push(bytes("4714dd5109")).empty());
    EXPECT_EQ(cutter.pending(), 5);
    const auto frames = cutter.push(bytes("6e"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, 0xdd);
    EXPECT_EQ(Hex::encode(frames[0].payload()), "5109");
}

} // namespace
