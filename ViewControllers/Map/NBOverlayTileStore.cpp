/*
 * Connects a tile overlay to a tile cache, adding the currently chosen overlay type to the key of
 * each lookup.
 */
#include "ViewControllers/Map/NBOverlayTileStore.h"

#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"
#include "Platform/Map/Overlay.h"

NBOverlayTileStore::NBOverlayTileStore(std::shared_ptr<NBTileOverlayCache> cache)
    : m_cache(std::move(cache))
    , m_overlayType(NBMapOverlayTypeWorldSatellite)
{
}

std::string NBOverlayTileStore::cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString)
{
    // The atomic type is read at call time, so the same path and time give another key after a
    // switch.
    return NBTileOverlayCache::cacheKeyForOverlayType(m_overlayType.load(), { path.x, path.y, path.z, path.contentScaleFactor }, frameTimeString);
}

std::shared_ptr<const std::vector<std::uint8_t>> NBOverlayTileStore::cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
    const std::string& frameTimeString)
{
    return m_cache->cachedTileForCacheKey(cacheKeyForTileOverlayPath(path, frameTimeString));
}

void NBOverlayTileStore::cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey)
{
    // The key is used as given, so one built before a switch still files its tile under the old
    // type.
    m_cache->cacheTile(tile, cacheKey);
}
