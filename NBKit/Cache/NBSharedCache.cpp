/*
 * Holds the process-wide object cache behind a mutex and reads property-list values out of a
 * cache.
 */
#include "NBKit/Cache/NBSharedCache.h"

#include "Platform/Foundation/Container.h"

#include <mutex>
#include <utility>

namespace {
std::mutex s_mutex;
std::shared_ptr<plat::ObjectCache> s_cache;
}

std::shared_ptr<plat::ObjectCache> nb_sharedCache()
{
    std::lock_guard lock(s_mutex);
    if (!s_cache)
        s_cache = plat::ObjectCache::create("NBSharedCacheName", plat::Container::current().documents() / "NBSharedCacheDirectory");
    return s_cache;
}

void nb_setSharedCache(std::shared_ptr<plat::ObjectCache> cache)
{
    // Declared outside the locked block, so that flushing the old cache, and destroying it if this
    // was the last holder, happens after the mutex is released and does not hold up
    // `nb_sharedCache`.
    std::shared_ptr<plat::ObjectCache> previous;
    {
        std::lock_guard lock(s_mutex);
        // A null `cache` empties the slot, and the next `nb_sharedCache` call makes a new one.
        previous = std::exchange(s_cache, std::move(cache));
    }
    // Whoever replaces the cache (a relaunch in a test, a new container) finds its stores on disk,
    // even while some object still holds the previous cache.
    if (previous)
        previous->flush();
}

std::optional<plat::PropertyList> nb_cachedPropertyList(plat::ObjectCache& cache, const std::string& key)
{
    auto object = cache.objectForKey(key);
    if (!object)
        return std::nullopt;
    if (auto* value = dynamic_cast<const NBCacheValue*>(object.get()))
        return value->value();
    if (auto* bytes = dynamic_cast<const plat::ArchivedBytes*>(object.get())) {
        auto value = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes->bytes()));
        if (value)
            cache.promote(key, object, std::make_shared<const NBCacheValue>(*value));
        // Bytes that do not decode are not promoted and read as none.
        return value;
    }
    // An object of another type, such as a live `NBEntityIdList`, also reads as none.
    return std::nullopt;
}
