/*
 * Checks how controllers are created, found by type and destroyed along with their registry. The
 * static calls work on the innermost live Registry object, so the braces in each test decide which
 * registry answers. Destructors write to a shared log, which makes the order of destruction
 * visible.
 */
#include "core/Registry.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace brenlow;

namespace {
struct First : QObject {
    explicit First(std::vector<std::string> *log) : log(log) {}
    ~First() override { log->push_back("First"); }
    // Not owned; the vector must outlive the object, since the destructor still writes to it.
    std::vector<std::string> *log;
};
struct Second : QObject {
    explicit Second(std::vector<std::string> *log) : log(log) {}
    ~Second() override
    {
        // Earlier controllers are still there while a later one goes.
        log->push_back(Registry::find<First>() ? "Second saw First" : "Second alone");
    }
    std::vector<std::string> *log;
};
struct NeverRegistered {};
} // namespace

TEST(Registry, FindsControllersByTypeAndReportsMisuse)
{
    // Declared outside the block so that it outlives the registry, whose end triggers the last log
    // entries.
    std::vector<std::string> log;
    {
        Registry registry;
        auto &first = Registry::create<First>(&log);
        Registry::create<Second>(&log);
        EXPECT_EQ(&Registry::get<First>(), &first);
        EXPECT_EQ(Registry::find<NeverRegistered>(), nullptr);
        EXPECT_THROW(Registry::get<NeverRegistered>(), std::logic_error);
        EXPECT_THROW(Registry::create<First>(&log), std::logic_error);
        EXPECT_EQ(registry.size(), 2u);
        EXPECT_EQ(log, std::vector<std::string>{"First"}) << "the refused second instance is destroyed";
        // Drops the entry of the refused instance, so the check after the block sees only the
        // teardown.
        log.clear();
    }
    // Teardown runs in reverse order of creation: Second goes while First can still be found.
    EXPECT_EQ(log, (std::vector<std::string>{"Second saw First", "First"}));
    EXPECT_FALSE(Registry::hasActive());
    EXPECT_EQ(Registry::find<First>(), nullptr);
}

TEST(Registry, AFreshRegistryHidesTheOuterOneUntilItEnds)
{
    std::vector<std::string> log;
    Registry outer;
    auto &outerFirst = Registry::create<First>(&log);
    {
        Registry inner;
        // The lookup doesn't fall back to the outer registry, which is why creating another First
        // below is no duplicate.
        EXPECT_EQ(Registry::find<First>(), nullptr);
        Registry::create<First>(&log);
        EXPECT_NE(&Registry::get<First>(), &outerFirst);
    }
    EXPECT_EQ(&Registry::get<First>(), &outerFirst);
}
