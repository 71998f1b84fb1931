#pragma once

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Storage/ObjectCache.h"

#include <memory>

/// The result cache's one shared object cache: "NBSharedCacheName", rooted in
/// "NBSharedCacheDirectory" inside the container's documents folder, made on first use.
std::shared_ptr<plat::ObjectCache> nb_sharedCache();
/// Replaces the shared cache (tests: a temporary folder, or a fresh instance as after a restart).
/// Stores made afterwards use the new one; the stores queued on the previous one are on disk when
/// this returns. At exit the shared cache's destructor writes what is still queued.
void nb_setSharedCache(std::shared_ptr<plat::ObjectCache> cache);

/// A plain property-list value kept in the object cache (id lists, policy dates).
class NBCacheValue final : public plat::CacheableObject {
public:
    explicit NBCacheValue(plat::PropertyList value)
        : m_value(std::move(value))
    {
    }
    const plat::PropertyList& value() const { return m_value; }
    std::vector<std::uint8_t> archivedData() const override { return m_value.toBinary(); }

private:
    plat::PropertyList m_value;
};

/// The property-list value under `key`, whether it was set in this process or read back from disk
/// (then decoded once and kept decoded in memory). None when missing or not a property list.
std::optional<plat::PropertyList> nb_cachedPropertyList(plat::ObjectCache& cache, const std::string& key);
