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
