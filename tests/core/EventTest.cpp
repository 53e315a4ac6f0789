/*
 * Exercises the event type through its subscribe, once, remove and raise calls, each test on a
 * fresh event. Handlers append to a local list or set a local variable, captured by reference, so
 * the recorded content shows who ran and in what order. Most of the difficulty lies in changes
 * made to the handler list while a raise is still walking it, which the self-removal and broadcast
 * tests pin down.
 */
#include "core/MyApp.h"

#include <gtest/gtest.h>

using namespace brenlow;

TEST(Event, RaiseCallsHandlersInOrderAndTellsWhetherAnyoneListened)
{
    Event<> event;
    std::vector<int> calls;
    EXPECT_FALSE(event.raise());
    event.subscribe([&](const EventArgs &) { calls.push_back(1); });
    event.subscribe([&](const EventArgs &) { calls.push_back(2); });
    // The third handler does the same as the first, and the expected 1, 2, 1 shows that equal
    // handlers are kept apart and not merged.
    event.subscribe([&](const EventArgs &) { calls.push_back(1); });
    EXPECT_TRUE(event.raise());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
}

TEST(Event, TwoWaitsOnOneEventBothComplete)
{
    // An open menu and a pending control upload wait on the same event: each
    // wait ends only itself.
    Event<> event;
    std::vector<std::string> calls;
    event.once([&](const EventArgs &) { calls.push_back("art menu"); });
    event.once([&](const EventArgs &) { calls.push_back("control upload"); });
    // True although the list is empty afterwards: the result tells that handlers ran, not that
    // some remain.
    EXPECT_TRUE(event.raise());
    EXPECT_EQ(calls, (std::vector<std::string>{"art menu", "control upload"}));
    EXPECT_TRUE(event.isEmpty());
    EXPECT_FALSE(event.raise());
}

TEST(Event, AHandlerThatRemovesItselfLeavesTheNextOneCalled)
{
    Event<> event;
    std::vector<std::string> calls;
    // Declared before the subscribe call because the lambda reads it by reference; it gets its
    // value before the first raise.
    Event<>::Subscription first;
    first = event.subscribe([&](const EventArgs &) {
        calls.push_back("first");
        event.remove(first);
    });
    event.subscribe([&](const EventArgs &) { calls.push_back("second"); });
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // The first raise left "first", "second" in the list, so this one adds just one more "second".
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(Event, ABroadcastSkipsHandlersRemovedBeforeTheirTurnAndWaitsWithNewOnes)
{
    Event<> event;
    std::vector<std::string> calls;
    Event<>::Subscription second;
    event.subscribe([&](const EventArgs &) {
        calls.push_back("first");
        event.remove(second);
        event.subscribe([&](const EventArgs &) { calls.push_back("added"); });
        // Many more, so the list storage moves while the first handler runs.
        for (int i = 0; i < 64; ++i)
            event.subscribe([](const EventArgs &) {});
    });
    second = event.subscribe([&](const EventArgs &) { calls.push_back("second"); });
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // The first handler, "added" and the 64 empty ones make 66; "second" is gone.
    EXPECT_EQ(event.handlerCount(), 66u);
}

TEST(Event, RemovalByHandleDropsOnlyThatWait)
{
    Event<> event;
    std::vector<std::string> calls;
    auto art = event.subscribe([&](const EventArgs &) { calls.push_back("art"); });
    auto header = event.subscribe([&](const EventArgs &) { calls.push_back("header"); });
    EXPECT_TRUE(event.remove(art));
    // A handle works once: removing it again reports false and leaves the other subscription
    // alone.
    EXPECT_FALSE(event.remove(art));
    EXPECT_FALSE(event.isSubscribed(art));
    EXPECT_TRUE(event.isSubscribed(header));
    event.raise();
    EXPECT_EQ(calls, std::vector<std::string>{"header"});
}

TEST(Event, SerialNumberEventCarriesItsText)
{
    MyApp app;
    QString seen;
    app.snNumberEventHandler.once([&](const SnNumberArgs &args) { seen = args.snNumber; });
    EXPECT_TRUE(app.snNumberEventHandler.raise(SnNumberArgs(QStringLiteral("20123456"))));
    EXPECT_EQ(seen, "20123456");
    // The once handler was used up by the raise above, so nobody is listening now.
    EXPECT_FALSE(app.snNumberEventHandler.raise(SnNumberArgs()));
}

TEST(Event, AnErrorInAHandlerReachesTheRaiser)
{
    Event<> event;
    bool laterCalled = false;
    event.subscribe([](const EventArgs &) { throw std::runtime_error("bad argument"); });
    event.subscribe([&](const EventArgs &) { laterCalled = true; });
    // The exception leaves raise itself, which ends the broadcast before the second handler gets
    // its turn.
    EXPECT_THROW(event.raise(), std::runtime_error);
    EXPECT_FALSE(laterCalled);
}
