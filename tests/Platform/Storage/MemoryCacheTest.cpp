#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/MemoryCache.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(MemoryCacheTest, KeepsValuesUntilAMemoryWarning)
{
    auto survivor = std::make_unique<MemoryCache<int>>();
    {
        MemoryCache<int> cache;
        cache.setObject(1, "a");
        cache.setObject(2, "a");
        cache.setObject(3, "b");
        EXPECT_EQ(cache.object("a"), 2);
        EXPECT_EQ(cache.object("missing"), std::nullopt);
        cache.removeObject("b");
        EXPECT_EQ(cache.count(), 1u);
        survivor->setObject(4, "c");

        NotificationCenter::defaultCenter().post(ApplicationDidReceiveMemoryWarningNotification);
        EXPECT_EQ(cache.count(), 0u);
        EXPECT_EQ(survivor->count(), 0u);
    }
    // A cache that has gone no longer observes the notification.
    survivor->setObject(5, "d");
    NotificationCenter::defaultCenter().post(ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(survivor->count(), 0u);
}

TEST(MemoryCacheTest, ACostLimitLetsGoOfTheLeastRecentlyUsed)
{
    MemoryCache<int> cache;
    cache.setTotalCostLimit(10);
    cache.setObject(1, "a", 4);
    cache.setObject(2, "b", 4);
    EXPECT_EQ(cache.object("a"), 1); // now b is the least recently used
    cache.setObject(3, "c", 4);
    EXPECT_EQ(cache.object("b"), std::nullopt);
    EXPECT_EQ(cache.object("a"), 1);
    EXPECT_EQ(cache.object("c"), 3);
    EXPECT_EQ(cache.totalCost(), 8u);

    // Setting a key again counts its new cost only.
    cache.setObject(4, "a", 6);
    EXPECT_EQ(cache.totalCost(), 10u);
    EXPECT_EQ(cache.count(), 2u);

    // A value dearer than the whole limit stays alone, as the one used last.
    cache.setObject(5, "d", 50);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.object("d"), 5);
    cache.removeObject("d");
    EXPECT_EQ(cache.totalCost(), 0u);

    // Without a limit every value stays.
    MemoryCache<int> unlimited;
    for (int i = 0; i < 100; ++i)
        unlimited.setObject(i, std::to_string(i), 1000);
    EXPECT_EQ(unlimited.count(), 100u);
}
