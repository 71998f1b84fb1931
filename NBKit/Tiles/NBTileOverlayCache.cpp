#include "NBKit/Tiles/NBTileOverlayCache.h"

#include "Platform/Foundation/Container.h"

#include <algorithm>

namespace {
// A cached tile is never larger than the fetcher lets one be.
constexpr std::uintmax_t maximumTileFileSize = 2 * 1024 * 1024;
// Tiles kept in memory, in bytes: a screenful of both overlays through a radar loop's frames
// (a tile is 5 to 30 KiB). Older ones are read back from their files when asked for again.
constexpr std::size_t memoryTierBytes = 8 * 1024 * 1024;
}

std::shared_ptr<NBTileOverlayCache> NBTileOverlayCache::create()
{
    return std::shared_ptr<NBTileOverlayCache>(new NBTileOverlayCache());
}

NBTileOverlayCache::NBTileOverlayCache()
{
    auto folder = plat::Container::current().caches() / plat::files::uuidString();
    if (plat::files::createDirectories(folder))
        m_baseDirectory = std::move(folder);
    m_cache.setTotalCostLimit(memoryTierBytes);
    // The memory tier observes the memory-warning notification itself (see plat::MemoryCache),
    // which is what `didReceiveMemoryWarning` does when called directly.
}

NBTileOverlayCache::~NBTileOverlayCache()
{
    if (!m_baseDirectory.empty())
        plat::files::removeRecursively(m_baseDirectory);
}

std::shared_ptr<const NBTileOverlayCache::Data> NBTileOverlayCache::cachedTileForCacheKey(const std::string& key) const
{
    if (auto tile = m_cache.object(key))
        return *tile;
    auto file = filePathForCacheKey(key);
    if (!file)
        return nullptr;
    auto bytes = plat::files::read(*file, maximumTileFileSize);
    if (!bytes)
        return nullptr;
    auto tile = std::make_shared<const Data>(std::move(*bytes));
    m_cache.setObject(tile, key, tile->size());
    return tile;
}

void NBTileOverlayCache::cacheTile(const Data& tile, const std::string& key)
{
    m_cache.setObject(std::make_shared<const Data>(tile), key, tile.size());
    if (auto file = filePathForCacheKey(key))
        (void)plat::files::writeAtomically(*file, tile);
}

std::optional<std::filesystem::path> NBTileOverlayCache::filePathForCacheKey(const std::string& key) const
{
    if (m_baseDirectory.empty() || key.empty() || key.front() == '.')
        return std::nullopt;
    bool safe = std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
    if (!safe)
        return std::nullopt;
    return m_baseDirectory / (key + ".png");
}

std::string NBTileOverlayCache::cacheKeyForOverlayType(std::int32_t overlayType, const NBTileOverlayPath& path, const std::string& frameTimeString)
{
    return std::to_string(overlayType) + "." + std::to_string(path.x) + "." + std::to_string(path.y) + "." + std::to_string(path.z) + "."
        + frameTimeString;
}

void NBTileOverlayCache::didReceiveMemoryWarning()
{
    m_cache.removeAllObjects();
}
