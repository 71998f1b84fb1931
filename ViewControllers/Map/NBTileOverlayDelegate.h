#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
struct TileOverlayPath;
}

/// The owner of a tile overlay (the overlay screen, the map card): it stores the tile bytes the
/// overlay downloads and names them. Called from any thread (the map's drawing threads and the
/// tile fetcher's queue), so the store must accept that.
class NBTileOverlayDelegate {
public:
    virtual ~NBTileOverlayDelegate() = default;
    /// The key under which this tile of this frame is stored.
    virtual std::string cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) = 0;
    /// The stored bytes of the tile, or null.
    virtual std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
        const std::string& frameTimeString)
        = 0;
    /// Stores the bytes under the key. A store refuses keys that could name another place.
    virtual void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) = 0;
};
