/*
 * Pins down the order in which Published tells its subscribers, stores the value and runs the
 * callback given to its constructor. It also covers how long a subscription lasts and what happens
 * when a callback unsubscribes or assigns during a notification. Code that reads the source inside
 * a callback depends on this order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "TessivarCore/Published.h"

namespace {

using tessivar::Published;
using tessivar::Subscription;

// The first pair is the replay on subscribing. After that each callback gets the new value while
// get() still returns the old one, as in {2, 1} and {3, 2}. The initial value does not reach the
// constructor's callback.
TEST(Published, ReplaysThenTellsEveryAssignmentBeforeStoring)
{
    std::vector<std::pair<int, int>> seen; // (published value, stored value at that moment)
    std::vector<int> afterwards;
    Published<int> value(1, [&](int stored) { afterwards.push_back(stored); });
    auto subscription = value.subscribe([&](int published) { seen.emplace_back(published, value.get()); });
    value = 2;
    value = 2;
    value.modify([](int& held) { held += 1; });

    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 2 } }));
    EXPECT_EQ(afterwards, (std::vector<int> { 2, 2, 3 }));
}

TEST(Published, SubscriptionEndsWithItsObjectAndMayOutliveTheSource)
{
    int calls = 0;
    Subscription kept;
    {
        Published<int> value;
        {
            auto temporary = value.subscribe([&](int) { ++calls; });
            value = 1;
        }
        value = 2;
        // One call for the replay and one for the assignment of 1; the assignment of 2 comes after
        // the subscription has ended.
        EXPECT_EQ(calls, 2);
        kept = value.observe([&](int) { ++calls; });
        value = 3;
        EXPECT_EQ(calls, 3);
    }
    kept.cancel(); // the source is gone: nothing happens
    EXPECT_EQ(calls, 3);
}

TEST(Published, ObserversMayUnsubscribeAndAssignWhileBeingTold)
{
    Published<int> value;
    std::optional<Subscription> first;
    std::vector<int> secondSaw;
    // The callback destroys its own subscription while it runs, so the source must not walk a list
    // that this changes under it.
    first = value.observe([&](int) { first.reset(); });
    auto second = value.observe([&](int seen) {
        secondSaw.push_back(seen);
        if (seen == 1)
            value = 10;
    });
    value = 1;
    // Assigning 1 tells the second observer, which assigns 10 from within. The inner assignment is
    // told and stored in full, then the outer one stores 1.
    EXPECT_EQ(secondSaw, (std::vector<int> { 1, 10 }));
    EXPECT_EQ(value.get(), 1) << "the outer assignment lands last";
    value = 2;
    EXPECT_EQ(secondSaw.back(), 2);
}

TEST(Published, FollowCopiesTheSourceFromTheStart)
{
    Published<std::string> source("ready");
    Published<std::string> target;
    auto binding = target.follow(source);
    EXPECT_EQ(target.get(), "ready");
    source = "again";
    EXPECT_EQ(target.get(), "again");
}

} // namespace
