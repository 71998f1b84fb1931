/*
 * Checks who is called, and when, by NotificationCenter and Observable. Registering gives back a
 * token, and the callback stays registered while that token lives. The tests therefore hold tokens
 * in named variables; a discarded one would end its registration at once.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace plat;

TEST(NotificationCenterTest, DeliversByNameAndSenderWithUserInfo)
{
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> seen;
    // Without a sender this hears "Changed" from anyone. It dereferences the reason, so each post
    // below has to supply one.
    auto any = center.addObserver("Changed", [&](const Notification& n) {
        seen.push_back("any:" + std::to_string(*n.value<int>("reason")));
    });
    auto fromSender = center.addObserver("Changed", &sender, [&](const Notification&) { seen.push_back("sender"); });
    auto unrelated = center.addObserver("Other", [&](const Notification&) { seen.push_back("other"); });

    center.post("Changed", &sender, { { "reason", 3 } });
    center.post("Changed", &other, { { "reason", 0 } });
    // For one post, the observers run in the order they were added.
    EXPECT_EQ(seen, (std::vector<std::string> { "any:3", "sender", "any:0" }));
}

TEST(NotificationCenterTest, ObserverGoesAwayWithItsToken)
{
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver("Ping", [&](const Notification&) { ++calls; });
        center.post("Ping");
    }
    center.post("Ping");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAgain)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    // Declared ahead of the first observer, whose callback captures it by reference and resets it
    // in the middle of the post.
    ObserverToken second;
    auto first = center.addObserver("Ping", [&](const Notification&) {
        seen.push_back("first");
        second.reset();
    });
    second = center.addObserver("Ping", [&](const Notification&) { seen.push_back("second"); });
    center.post("Ping");
    EXPECT_EQ(seen, std::vector<std::string> { "first" });
}

TEST(NotificationCenterTest, TokenMayOutliveTheCenter)
{
    // Declared outside the block so that it is destroyed after the center; resetting it must then
    // do nothing harmful.
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("Ping", [](const Notification&) { });
    }
    token.reset();
    SUCCEED();
}

TEST(ObservableTest, EverySetReportsOldAndNewValueEvenWhenUnchanged)
{
    Observable<std::optional<int>> active;
    std::vector<std::pair<std::optional<int>, std::optional<int>>> changes;
    auto token = active.observe([&](auto& oldValue, auto& newValue) { changes.emplace_back(oldValue, newValue); });
    EXPECT_TRUE(changes.empty()); // no initial call

    active.set(4);
    active.set(4);
    active.set(std::nullopt);
    // Ends the observation, so the 9 is stored but not reported.
    token.reset();
    active.set(9);

    using Change = std::pair<std::optional<int>, std::optional<int>>;
    EXPECT_EQ(changes, (std::vector<Change> { { std::nullopt, 4 }, { 4, 4 }, { 4, std::nullopt } }));
    EXPECT_EQ(active.get(), 9);
}
