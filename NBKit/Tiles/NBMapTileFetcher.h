#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Tiles/NBConcurrentMultiMap.h"

#include "Platform/Foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class URLSession;
}

/// Downloads map tiles: one transfer per tile URL however many callers wait for it, every
/// downloaded tile reported to the delegate for caching, and batches with one completion.
///
/// Only answers of status 200 count as tiles; any other status is reported as an error and
/// nothing is cached. Tiles larger than `MaximumTileSize` are refused.
///
/// Threads: calls may come from any thread. The delegate, the per-tile completions and the
/// batch handler run on the session's background queue; callers move to the main queue
/// themselves. A running transfer keeps its fetcher alive until it has ended; releasing the
/// fetcher invalidates its session.
class NBMapTileFetcher : public std::enable_shared_from_this<NBMapTileFetcher> {
public:
    using Data = std::vector<std::uint8_t>;
    using TileCompletion = std::function<void(const std::optional<Data>& tile, const std::optional<plat::Error>& error)>;
    using BatchCompletion = std::function<void(const std::optional<plat::Error>& error)>;

    static constexpr const char* ErrorDomain = "com.nimbrix.NBMapTileFetcherErrorDomain";
    enum ErrorCode : int {
        /// The tile service answered with a status other than 200; the status is in "HTTPStatusCode".
        UnexpectedStatus = 1,
        /// A batch whose URL and cache-key lists differ in length.
        MismatchedBatch = 2,
    };
    static constexpr const char* HTTPStatusCodeKey = "HTTPStatusCode";
    static constexpr std::size_t MaximumTileSize = 2 * 1024 * 1024;
    static constexpr const char* SessionDescription = "Tile Fetcher Session";

    static std::shared_ptr<NBMapTileFetcher> create();
    ~NBMapTileFetcher();

    std::shared_ptr<NBMapTileFetcherDelegate> delegate() const;
    void setDelegate(std::weak_ptr<NBMapTileFetcherDelegate> delegate);

    const std::shared_ptr<plat::URLSession>& URLSession() const { return m_session; }

    /// Calls `completion` with the tile bytes or an error. A URL already being fetched gets no
    /// second transfer: the completion waits for the first one (whose cache key is the one the
    /// delegate hears).
    void fetchTileAtURL(const std::string& url, const std::string& cacheKey, TileCompletion completion);

    /// Fetches every position of the lists (same length, same order) and calls the handler once,
    /// after the last tile, with the last error recorded (none when every tile arrived). An empty
    /// batch completes at once; a URL named twice counts twice.
    void fetchTilesAtURLs(const std::vector<std::string>& urls, const std::vector<std::string>& cacheKeys,
        BatchCompletion completionHandler);

private:
    NBMapTileFetcher();

    void transferDidEnd(const std::string& url, const std::string& cacheKey, const std::shared_ptr<TileCompletion>& own,
        std::optional<Data> data, int statusCode, std::optional<plat::Error> error);

    mutable std::mutex m_mutex; // guards m_delegate
    std::weak_ptr<NBMapTileFetcherDelegate> m_delegate;
    std::shared_ptr<plat::URLSession> m_session;
    NBConcurrentMultiMap<std::string, std::shared_ptr<TileCompletion>> m_activeRequestsMultiMap;
};
