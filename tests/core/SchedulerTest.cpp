/*
 * Checks a scheduler whose clock is virtual. Time moves when a test calls advance, and callbacks
 * that fall due on the way run inside that call and read their own due time from now(). Timers,
 * wall-clock dates and coroutine delays share this clock, so a case covers seconds of waiting
 * without sleeping and can compare exact times.
 */
#include "core/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace brenlow;

TEST(ManualScheduler, FiresDueTimersInOrderOfDueTimeThenStart)
{
    ManualScheduler s;
    std::vector<std::string> fired;
    // Started first but due last, so start order alone would put it ahead of a and b; those two
    // share 100 and keep the order they were started in.
    s.after(300, [&] { fired.push_back("c@" + std::to_string(s.now())); });
    s.after(100, [&] { fired.push_back("a@" + std::to_string(s.now())); });
    s.after(100, [&] {
        fired.push_back("b@" + std::to_string(s.now()));
        // Due at 100 + 50 = 150, inside the advance that is already running, so it must fire in
        // that call and before the timer at 300.
        s.after(50, [&] { fired.push_back("nested@" + std::to_string(s.now())); });
    });
    s.after(0, [&] { fired.push_back("zero@" + std::to_string(s.now())); });
    s.advance(99);
    EXPECT_EQ(fired, std::vector<std::string>{"zero@0"});
    s.advance(1000);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero@0", "a@100", "b@100", "nested@150", "c@300"}));
    // The clock ends at 99 + 1000, not at the last due time of 300.
    EXPECT_EQ(s.now(), 1099);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualScheduler, PeriodicTimersAndCancellation)
{
    ManualScheduler s;
    std::vector<qint64> ticks;
    // Declared before the call so that the callback can capture it by reference and read the id
    // assigned afterwards.
    Scheduler::TimerId poll = 0;
    poll = s.every(400, [&] {
        ticks.push_back(s.now());
        if (ticks.size() == 3)
            s.cancel(poll); // a callback may stop its own timer
    });
    auto oneShot = s.after(500, [&] { ADD_FAILURE() << "cancelled timer fired"; });
    EXPECT_TRUE(s.isActive(oneShot));
    s.cancel(oneShot);
    s.cancel(oneShot); // twice is harmless
    EXPECT_FALSE(s.isActive(oneShot));
    s.advance(5000);
    EXPECT_EQ(ticks, (std::vector<qint64>{400, 800, 1200}));
    EXPECT_FALSE(s.isActive(poll));
}

TEST(ManualScheduler, DateTimeAdvancesWithVirtualTime)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59, 59), Qt::UTC);
    ManualScheduler s(start);
    EXPECT_EQ(s.currentDateTimeUtc(), start);
    s.advance(1500);
    EXPECT_EQ(s.currentDateTimeUtc(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(s.currentDateTime().toUTC(), s.currentDateTimeUtc());
}

namespace {
QCoro::Task<> twoPauses(Scheduler &s, std::vector<std::string> &log)
{
    log.push_back("start@" + std::to_string(s.now()));
    co_await s.delay(50);
    log.push_back("after 50@" + std::to_string(s.now()));
    co_await s.delay(500);
    log.push_back("after 500@" + std::to_string(s.now()));
}
} // namespace

TEST(ManualScheduler, CoroutineAwaitsTwoDelays)
{
    ManualScheduler s;
    std::vector<std::string> log;
    // The body runs at once up to its first co_await. It holds references to s and log, so both
    // must outlive the task.
    auto task = twoPauses(s, log);
    EXPECT_EQ(log, std::vector<std::string>{"start@0"});
    s.advance(49);
    EXPECT_EQ(log.size(), 1u);
    s.advance(1);
    EXPECT_EQ(log.back(), "after 50@50");
    s.advance(10000);
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "after 50@50", "after 500@550"}));
    EXPECT_TRUE(task.isReady());
}
