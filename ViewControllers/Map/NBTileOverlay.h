#pragma once

#include "NBKit/Tiles/NBMapTileFetcherDelegate.h"
#include "Platform/Map/Overlay.h"
#include "Platform/Storage/MemoryCache.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class NBMapTileFetcher;
class NBTileOverlayDelegate;

namespace plat {
class Image;
}

/// The radar or satellite tiles of one frame of one overlay product. The overlay downloads
/// through its own `NBMapTileFetcher` and hands every tile to its owner (`delegate`), which
/// stores the bytes; it keeps only decoded images, per tile and frame, in memory (emptied on a
/// memory warning). The owner switches frames by setting `frameTimeString` and asking the
/// renderer to redraw.
///
/// Addresses come only from the template and checked values: the frame name must be a
/// four-digit time ("hhmm"), else nothing is loaded; file names are the owner's business.
///
/// Threads: every call is safe from any thread (the map draws on worker threads); fetch
/// results arrive on the fetcher's queue.
class NBTileOverlay : public plat::TileOverlay, public NBMapTileFetcherDelegate {
public:
    using BatchCompletion = std::function<void(const std::optional<plat::Error>& error)>;

    /// `URLTemplate`: the base URL followed by "/{t}/{z}/{x}_{y}.png".
    static std::shared_ptr<NBTileOverlay> create(std::string URLTemplate);
    ~NBTileOverlay() override;

    std::shared_ptr<NBTileOverlayDelegate> delegate() const;
    void setDelegate(std::weak_ptr<NBTileOverlayDelegate> delegate);

    /// The frame shown; none loads and draws nothing.
    std::optional<std::string> frameTimeString() const;
    void setFrameTimeString(std::optional<std::string> frameTimeString);

    const std::shared_ptr<NBMapTileFetcher>& tileFetcher() const { return m_tileFetcher; }

    /// The tile's address for the current frame.
    std::optional<std::string> URLForTilePath(const plat::TileOverlayPath& path) const override;
    /// The template with "{t}", "{x}", "{y}" and "{z}" replaced, the first occurrence of each;
    /// none for a frame name that is not a four-digit time or a template that names no tile.
    std::optional<std::string> URLForTilePath(const plat::TileOverlayPath& path, const std::string& frameTimeString) const;

    /// The stored bytes when the owner has them, else a download (whose bytes reach the owner's
    /// store before `result` is called).
    void loadTileAtPath(const plat::TileOverlayPath& path, TileResult result) override;
    /// Downloads a batch for one frame; `completionHandler` gets the last error, or none.
    void loadTilesAtPaths(const std::vector<plat::TileOverlayPath>& paths, const std::string& frameTimeString,
        BatchCompletion completionHandler);

    std::shared_ptr<const Data> cachedTileAtPath(const plat::TileOverlayPath& path) const;
    std::shared_ptr<const Data> cachedTileAtPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) const;
    /// The decoded image of the stored tile of the current frame; none when there are no bytes
    /// or they do not decode (nothing is kept then, so the next draw tries again). A tile asked
    /// for from several threads at once is read and decoded once: the others wait for it.
    std::shared_ptr<const plat::Image> cachedTileImageAtPath(const plat::TileOverlayPath& path);
    /// "x_y_z_frame".
    static std::string tileImageCacheKeyForPath(const plat::TileOverlayPath& path, const std::string& frameTimeString);

    /// NBMapTileFetcherDelegate: passes the bytes to the owner's store.
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) override;

    /// Empties the decoded images (the platform cache also does so by itself on the warning).
    void didReceiveMemoryWarning();

    /// Decoded images kept, and their bytes.
    std::size_t decodedImageCount() const { return m_tileImageCache.count(); }
    std::size_t decodedImageBytes() const { return m_tileImageCache.totalCost(); }

    /// The decoded images' memory is bounded: the least recently used go past this.
    static constexpr std::size_t DecodedImageCacheBytes = 64u * 1024 * 1024;

private:
    explicit NBTileOverlay(std::string URLTemplate);
    std::shared_ptr<const plat::Image> decodeStoredTile(const plat::TileOverlayPath& path, const std::string& frameTimeString, const std::string& key);

    mutable std::mutex m_mutex; // guards m_delegate and m_frameTimeString
    std::weak_ptr<NBTileOverlayDelegate> m_delegate;
    std::optional<std::string> m_frameTimeString;
    std::shared_ptr<NBMapTileFetcher> m_tileFetcher;
    plat::MemoryCache<std::shared_ptr<const plat::Image>> m_tileImageCache;
    // The tiles being decoded, by image key: a radar tile covers four of the map's tiles at scale
    // 2, which the map draws on several threads at once.
    std::mutex m_decodingMutex;
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const plat::Image>>> m_decodings;
};
