/*
 * Tests two separate pieces: Counter, which passes values to its listeners and lets a coroutine
 * wait for a given one, and the AnimationMemory queries on a slot map held as hex text. Time in
 * the waiting test moves only through ManualScheduler::advance, so the deadline can be hit
 * exactly.
 */
#include "core/ManualScheduler.h"
#include "protocol/AnimationMemory.h"
#include "protocol/Counter.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

using namespace brenlow;

namespace {
// A QCoro task starts running at the call and goes on to the co_await, so the wait is already
// active when this returns. The arguments are references and have to outlive the task.
QCoro::Task<> waitFor(Counter &counter, int target, Scheduler &s, std::optional<bool> &result)
{
    result = co_await counter.waitForCounterChange(target, s);
}
} // namespace

TEST(Counter, WaitsForTheTargetValueWithinTheAcknowledgementTime)
{
    ManualScheduler s;
    Counter counter;
    std::vector<int> seen;
    counter.listen([&](int v) { seen.push_back(v); });

    std::optional<bool> matched;
    counter.changeCounter(3); // before the wait: does not count
    auto t1 = waitFor(counter, 3, s, matched);
    s.advance(1299);
    EXPECT_FALSE(matched.has_value());
    // Resumes the waiting coroutine before returning, so the result can be read on the next line.
    counter.changeCounter(3);
    EXPECT_EQ(matched, true);

    std::optional<bool> missed;
    auto t2 = waitFor(counter, 3, s, missed);
    counter.changeCounter(4);
    s.advance(1299);
    EXPECT_FALSE(missed.has_value());
    // Brings this wait to 1300, the point where it gives up; the 4 in between neither ended nor
    // restarted it.
    s.advance(1);
    EXPECT_EQ(missed, false);
    EXPECT_EQ(counter.value(), 4);
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(s.pendingCount(), 0u) << "the finished wait leaves no timer behind";
}

TEST(AnimationMemory, SlotMapQueries)
{
    using namespace AnimationMemory;
    EXPECT_TRUE(isEmpty(""));
    EXPECT_TRUE(isEmpty("000000"));
    EXPECT_FALSE(isEmpty("000100"));
    EXPECT_EQ(usedLength(""), 0);
    EXPECT_EQ(firstEmptySlot(""), "-1");
    EXPECT_EQ(firstUsedSlotFrom("", 0), "-1");

    // Two characters per slot: slots 0, 1 and 3 are used, slot 2 is empty. Answers are slot
    // numbers as two hex digits, or "-1" for none.
    const QString map = "10" "05" "00" "07";
    EXPECT_EQ(firstEmptySlot(map), "02") << "characters 1-2 read \"00\" but slot 0 is used";
    EXPECT_EQ(usedLength(map), 3);
    EXPECT_EQ(firstUsedSlotFrom(map, 0), "00");
    // The start is a character offset, so 2 means slot 1 and 6 means slot 3.
    EXPECT_EQ(firstUsedSlotFrom(map, 2), "01");
    EXPECT_EQ(firstUsedSlotFrom(map, 6), "03");
    EXPECT_EQ(firstUsedSlotFrom(map, 8), "-1");
    // Counts used slots from 1: the third one is slot 3, and position 0 has no answer.
    EXPECT_EQ(usedSlotAt(map, 3), "03");
    EXPECT_EQ(usedSlotAt(map, 4), "-1");
    EXPECT_EQ(usedSlotAt(map, 0), "-1");

    const QString full = QString("01").repeated(30);
    EXPECT_EQ(firstEmptySlot(full), "-1");
    EXPECT_EQ(usedSlotAt(full, 30), "1d");
    EXPECT_EQ(usedLength("0102030"), 3) << "an odd last character has no pair";

    EXPECT_EQ(slotText(10), "0a");
    EXPECT_EQ(noteLengthBits(8), "101");
    EXPECT_EQ(noteLengthBits(7), "111");
    EXPECT_EQ(noteLengthBits(16), "111");
    EXPECT_EQ(noteLengthBits(2), "000");
}

TEST(Counter, AListenerRemovedDuringABroadcastIsNotCalled)
{
    Counter counter;
    QList<QString> calls;
    // Declared ahead of the first listener, whose callback reads it by reference once the real id
    // has been stored.
    std::uint64_t second = 0;
    std::uint64_t first = counter.listen([&](int) {
        calls << "first";
        counter.unlisten(first);  // itself
        counter.unlisten(second); // and the next one
    });
    second = counter.listen([&](int) { calls << "second"; });
    counter.listen([&](int) { calls << "third"; });
    counter.listen([&](int v) {
        calls << "fourth";
        // Without this check the second broadcast would register another listener.
        if (v == 1)
            counter.listen([&](int) { calls << "late"; }); // waits for the next value
    });

    counter.changeCounter(1);
    EXPECT_EQ(calls, (QList<QString>{"first", "third", "fourth"}));
    calls.clear();
    counter.changeCounter(2);
    EXPECT_EQ(calls, (QList<QString>{"third", "fourth", "late"}));
}
