#pragma once

#include "Platform/Storage/MemoryCache.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A tile's place in the tile pyramid, as the map's tile overlay names it.
struct NBTileOverlayPath {
    long x { 0 };
    long y { 0 };
    long z { 0 };
    double contentScaleFactor { 1.0 };
};

/// The tile images of one map screen: in memory and in files of a folder of its own (a new
/// UUID-named folder in the caches directory), keyed by overlay type, tile position and frame.
/// The folder and everything in it is removed when the cache is released, so tiles live on disk
/// as long as the screen that owns the cache. The memory tier keeps the most recently used 8 MiB
/// of tiles, and a memory warning empties it; the tiles are then read back from their files.
///
/// Threads: read on the map's tile-loading threads, written on the fetcher's queue; every call is
/// safe from any thread.
class NBTileOverlayCache {
public:
    using Data = std::vector<std::uint8_t>;

    /// A cache with a new folder under `plat::Container::current().caches()`.
    static std::shared_ptr<NBTileOverlayCache> create();
    ~NBTileOverlayCache();

    NBTileOverlayCache(const NBTileOverlayCache&) = delete;
    NBTileOverlayCache& operator=(const NBTileOverlayCache&) = delete;

    /// Empty when the folder could not be made: the cache then keeps tiles in memory only.
    const std::filesystem::path& baseDirectory() const { return m_baseDirectory; }

    /// The tile from memory, else from its file (which puts it back in memory); null when
    /// neither has it.
    std::shared_ptr<const Data> cachedTileForCacheKey(const std::string& key) const;
    /// Keeps the tile in memory and writes its file atomically; a failed write is ignored.
    void cacheTile(const Data& tile, const std::string& key);

    /// The folder, the key and "png"; none without a folder, or for a key that could name
    /// another place (anything beyond letters, digits, ".", "-" and "_", or a leading ".").
    std::optional<std::filesystem::path> filePathForCacheKey(const std::string& key) const;

    /// "type.x.y.z.frame", e.g. "0.9.12.5.1230"; the scale is not part of it.
    static std::string cacheKeyForOverlayType(std::int32_t overlayType, const NBTileOverlayPath& path, const std::string& frameTimeString);

    /// Empties the memory tier.
    void didReceiveMemoryWarning();

    /// Tiles held in memory right now.
    std::size_t memoryTierCount() const { return m_cache.count(); }

private:
    NBTileOverlayCache();

    std::filesystem::path m_baseDirectory;
    mutable plat::MemoryCache<std::shared_ptr<const Data>> m_cache;
};
