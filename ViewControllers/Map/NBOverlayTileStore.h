#pragma once

#include "ViewControllers/Map/NBTileOverlayDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NBTileOverlayCache;

/// The tile store a map screen (the overlay screen, the map card) gives its tile overlay: the
/// screen's tile cache, keyed by the overlay type the screen shows now. The overlay's calls come on
/// the map's drawing threads and the tile fetcher's queue; answered by this small object, which the
/// overlay holds weakly, they never leave a worker thread holding the last reference to a screen.
class NBOverlayTileStore final : public NBTileOverlayDelegate {
public:
    explicit NBOverlayTileStore(std::shared_ptr<NBTileOverlayCache> cache);

    /// The overlay type whose tiles are stored and looked up from now on (any thread).
    void setOverlayType(std::int32_t type) { m_overlayType.store(type); }

    std::string cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) override;
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
        const std::string& frameTimeString) override;
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) override;

private:
    std::shared_ptr<NBTileOverlayCache> m_cache;
    std::atomic<std::int32_t> m_overlayType;
};
