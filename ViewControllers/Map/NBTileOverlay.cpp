/*
 * Turns tile paths into addresses, stored bytes and decoded images for one time frame of a map
 * overlay. A load asks the owner for bytes first and goes to the fetcher when there are none;
 * fetched bytes come back through cacheTile to the owner, whose store the drawing path later reads
 * and decodes. The current frame and the weak owner pointer share one mutex, held just long enough
 * to copy them out. Decoding has a second mutex and a table of running decodings, so threads
 * wanting the same tile share one result.
 */
#include "ViewControllers/Map/NBTileOverlay.h"

#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapTileFetcher.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"

namespace {

void nbTileOverlayReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value)
{
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

plat::Error nbTileOverlayCannotLoad()
{
    return plat::Error { .domain = plat::TileOverlay::ErrorDomain, .code = plat::TileOverlay::CannotLoadTile };
}

}

NBTileOverlay::NBTileOverlay(std::string URLTemplate)
    : plat::TileOverlay(std::move(URLTemplate))
    , m_tileFetcher(NBMapTileFetcher::create())
{
    m_tileImageCache.setTotalCostLimit(DecodedImageCacheBytes);
}

NBTileOverlay::~NBTileOverlay() = default;

std::shared_ptr<NBTileOverlay> NBTileOverlay::create(std::string URLTemplate)
{
    // The constructor is private, which rules out make_shared, and the fetcher can be given its
    // weak delegate only once a shared_ptr owns the overlay.
    auto overlay = std::shared_ptr<NBTileOverlay>(new NBTileOverlay(std::move(URLTemplate)));
    overlay->m_tileFetcher->setDelegate(std::weak_ptr<NBMapTileFetcherDelegate>(overlay));
    return overlay;
}

std::shared_ptr<NBTileOverlayDelegate> NBTileOverlay::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void NBTileOverlay::setDelegate(std::weak_ptr<NBTileOverlayDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::optional<std::string> NBTileOverlay::frameTimeString() const
{
    std::lock_guard lock(m_mutex);
    return m_frameTimeString;
}

void NBTileOverlay::setFrameTimeString(std::optional<std::string> frameTimeString)
{
    std::lock_guard lock(m_mutex);
    m_frameTimeString = std::move(frameTimeString);
}

std::optional<std::string> NBTileOverlay::URLForTilePath(const plat::TileOverlayPath& path) const
{
    auto frame = frameTimeString();
    return frame ? URLForTilePath(path, *frame) : std::nullopt;
}

std::optional<std::string> NBTileOverlay::URLForTilePath(const plat::TileOverlayPath& path, const std::string& frameTimeString) const
{
    // The frame name comes from a service answer: only a checked time of day goes into an address.
    if (!NBMapOverlayMetadata::isValidFrameTimeString(frameTimeString) || !templateNamesTiles(URLTemplate()))
        return std::nullopt;
    std::string url = URLTemplate();
    // The checked frame name and the numbers contain no braces, so no replacement can create a
    // placeholder for the next one. Frame 1430 and the path x 3, y 5, z 4 turn
    // /{t}/{z}/{x}_{y}.png into /1430/4/3_5.png.
    nbTileOverlayReplaceFirst(url, "{t}", frameTimeString);
    nbTileOverlayReplaceFirst(url, "{x}", std::to_string(path.x));
    nbTileOverlayReplaceFirst(url, "{y}", std::to_string(path.y));
    nbTileOverlayReplaceFirst(url, "{z}", std::to_string(path.z));
    return url;
}

void NBTileOverlay::loadTileAtPath(const plat::TileOverlayPath& path, TileResult result)
{
    // Both are read once, so the store lookup, the address and the key name the same frame even
    // when another thread switches frames meanwhile.
    auto frame = frameTimeString();
    auto owner = delegate();
    if (!frame) {
        if (result)
            result(std::nullopt, nbTileOverlayCannotLoad());
        return;
    }
    if (owner) {
        if (auto bytes = owner->cachedTileForTileOverlayPath(path, *frame)) {
            if (result)
                result(*bytes, std::nullopt);
            return;
        }
    }
    auto url = URLForTilePath(path, *frame);
    if (!url) {
        if (result)
            result(std::nullopt, nbTileOverlayCannotLoad());
        return;
    }
    std::string key = owner ? owner->cacheKeyForTileOverlayPath(path, *frame) : std::string();
    m_tileFetcher->fetchTileAtURL(*url, key, [result](const std::optional<Data>& tile, const std::optional<plat::Error>& error) {
        if (result)
            result(tile, error);
    });
}

void NBTileOverlay::loadTilesAtPaths(const std::vector<plat::TileOverlayPath>& paths, const std::string& frameTimeString,
    BatchCompletion completionHandler)
{
    auto owner = delegate();
    std::vector<std::string> urls, keys;
    urls.reserve(paths.size());
    keys.reserve(paths.size());
    for (auto& path : paths) {
        // Addresses and keys are parallel lists: entry i of both belongs to path i. One path
        // without an address ends the whole batch before any fetch starts.
        auto url = URLForTilePath(path, frameTimeString);
        if (!url) {
            // A frame name or template that names no tile: nothing is fetched.
            if (completionHandler)
                completionHandler(nbTileOverlayCannotLoad());
            return;
        }
        urls.push_back(std::move(*url));
        keys.push_back(owner ? owner->cacheKeyForTileOverlayPath(path, frameTimeString) : std::string());
    }
    m_tileFetcher->fetchTilesAtURLs(urls, keys, [completionHandler](const std::optional<plat::Error>& error) {
        if (completionHandler)
            completionHandler(error);
    });
}

std::shared_ptr<const NBTileOverlay::Data> NBTileOverlay::cachedTileAtPath(const plat::TileOverlayPath& path) const
{
    auto frame = frameTimeString();
    return frame ? cachedTileAtPath(path, *frame) : nullptr;
}

std::shared_ptr<const NBTileOverlay::Data> NBTileOverlay::cachedTileAtPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) const
{
    auto owner = delegate();
    return owner ? owner->cachedTileForTileOverlayPath(path, frameTimeString) : nullptr;
}

std::string NBTileOverlay::tileImageCacheKeyForPath(const plat::TileOverlayPath& path, const std::string& frameTimeString)
{
    // The path's scale is left out of the key, so draws at different scales share one image.
    return std::to_string(path.x) + "_" + std::to_string(path.y) + "_" + std::to_string(path.z) + "_" + frameTimeString;
}

std::shared_ptr<const plat::Image> NBTileOverlay::cachedTileImageAtPath(const plat::TileOverlayPath& path)
{
    auto frame = frameTimeString();
    if (!frame)
        return nullptr;
    std::string key = tileImageCacheKeyForPath(path, *frame);
    if (auto image = m_tileImageCache.object(key))
        return *image;
    std::promise<std::shared_ptr<const plat::Image>> decoding;
    std::shared_future<std::shared_ptr<const plat::Image>> decodedElsewhere;
    {
        std::lock_guard lock(m_decodingMutex);
        // A decoding that ended since the look above has put its image in the cache first.
        if (auto image = m_tileImageCache.object(key))
            return *image;
        // The first thread to insert the key becomes the decoder; later ones copy its future and
        // wait. The empty future that try_emplace inserts is filled before the lock is released,
        // so no other thread sees it unset.
        auto [entry, isFirst] = m_decodings.try_emplace(key);
        if (isFirst)
            entry->second = decoding.get_future().share();
        else
            decodedElsewhere = entry->second;
    }
    if (decodedElsewhere.valid())
        return decodedElsewhere.get();
    // Runs outside the lock, so different tiles can be decoded at the same time.
    auto image = decodeStoredTile(path, *frame, key);
    {
        std::lock_guard lock(m_decodingMutex);
        // The entry goes after a decoded image has reached the cache and before the waiters are
        // woken. A thread arriving in between finds the image, or starts a new try if decoding
        // failed. Waiters hold their own copy of the future, so erasing the entry does not disturb
        // them.
        m_decodings.erase(key);
    }
    decoding.set_value(image);
    return image;
}

std::shared_ptr<const plat::Image> NBTileOverlay::decodeStoredTile(const plat::TileOverlayPath& path, const std::string& frameTimeString,
    const std::string& key)
{
    auto bytes = cachedTileAtPath(path, frameTimeString);
    if (!bytes)
        return nullptr;
    plat::Error error;
    auto image = plat::Image::fromPNGData(*bytes, 1, &error);
    if (!image) {
        plat::log::error("Problem creating image from data: <" + std::to_string(bytes->size()) + " bytes> . Error is: "
            + error.localizedDescription());
        return nullptr;
    }
    // The cost is the decoded size at four bytes a pixel, not the PNG's size. A 256 by 256 image
    // at scale 1 costs 262144, so the 64 MiB limit holds 256 of them.
    std::size_t cost = static_cast<std::size_t>(image->size().width * image->scale()) * static_cast<std::size_t>(image->size().height * image->scale()) * 4;
    m_tileImageCache.setObject(image, key, cost);
    return image;
}

void NBTileOverlay::cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey)
{
    if (auto owner = delegate())
        owner->cacheTile(tile, cacheKey);
}

// Stored bytes stay with the owner, so the next draw of a tile can decode it again without a
// download.
void NBTileOverlay::didReceiveMemoryWarning() { m_tileImageCache.removeAllObjects(); }
