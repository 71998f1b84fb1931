/*
 * Fetches tiles over one session and fans each result out to everyone waiting for that URL. The
 * multimap of active requests decides who starts a transfer: the first caller for a URL does,
 * later ones only add their completion. When the transfer ends, the tile goes to the delegate
 * first, then to the starter's completion, then to the waiting ones. A batch is a set of such
 * single fetches that share one countdown.
 */
#include "NBKit/Tiles/NBMapTileFetcher.h"

#include "NBKit/Tiles/NBMapTileFetcherDelegate.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Net/URLSession.h"

std::shared_ptr<NBMapTileFetcher> NBMapTileFetcher::create()
{
    // Fetching calls `shared_from_this`, which needs a fetcher owned by a `shared_ptr`.
    return std::shared_ptr<NBMapTileFetcher>(new NBMapTileFetcher());
}

NBMapTileFetcher::NBMapTileFetcher()
{
    auto configuration = plat::URLSessionConfiguration::defaultSessionConfiguration();
    // A stored response is used whatever its age; the network is asked only when there is none.
    configuration.requestCachePolicy = plat::URLRequestCachePolicy::ReturnCacheDataElseLoad;
    configuration.maximumResponseSize = MaximumTileSize;
    m_session = plat::URLSession::create(std::move(configuration), SessionDescription);
}

NBMapTileFetcher::~NBMapTileFetcher()
{
    // The last reference can be the one held by a finished transfer's callback, so this may run on
    // the session's queue.
    m_session->invalidateAndCancel();
}

std::shared_ptr<NBMapTileFetcherDelegate> NBMapTileFetcher::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void NBMapTileFetcher::setDelegate(std::weak_ptr<NBMapTileFetcherDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void NBMapTileFetcher::fetchTileAtURL(const std::string& url, const std::string& cacheKey, TileCompletion completion)
{
    // Completions cannot be compared, but pointers to them can: `transferDidEnd` uses this one to
    // tell the starter's completion from the others.
    auto own = std::make_shared<TileCompletion>(std::move(completion));
    if (!m_activeRequestsMultiMap.addObject(own, url))
        return; // the transfer under way calls this completion too

    auto task = m_session->dataTaskWithURL(url,
        [self = shared_from_this(), url, cacheKey, own](const std::optional<plat::Data>& data,
            const std::optional<plat::URLResponse>& response, const std::optional<plat::Error>& error) {
            self->transferDidEnd(url, cacheKey, own, data, response ? response->statusCode : 0, error);
        });
    task->resume();
}

void NBMapTileFetcher::transferDidEnd(const std::string& url, const std::string& cacheKey, const std::shared_ptr<TileCompletion>& own,
    std::optional<Data> data, int statusCode, std::optional<plat::Error> error)
{
    // An error page is not a tile: neither cached nor handed on.
    if (!error && statusCode != 200) {
        auto failure = plat::Error::make(ErrorDomain, UnexpectedStatus, "The tile service answered with status " + std::to_string(statusCode));
        failure.userInfo[HTTPStatusCodeKey] = std::to_string(statusCode);
        error = std::move(failure);
    }
    if (error)
        data.reset();

    if (data) {
        // The delegate is told before any completion runs, so a completion can already find the
        // tile in the cache. `delegate()` has released the mutex by the time `cacheTile` is
        // called.
        if (auto delegate = this->delegate())
            delegate->cacheTile(*data, cacheKey);
    }
    if (*own)
        (*own)(data, error);
    // Popping after the starter's completion has run also serves callers who joined meanwhile.
    // From here on, a new request for the URL starts a new transfer.
    if (auto waiting = m_activeRequestsMultiMap.popObjectsForKey(url)) {
        for (auto& completion : *waiting) {
            // The starter's completion is in this list as well and has already been called.
            if (completion != own && *completion)
                (*completion)(data, error);
        }
    }
}

void NBMapTileFetcher::fetchTilesAtURLs(const std::vector<std::string>& urls, const std::vector<std::string>& cacheKeys,
    BatchCompletion completionHandler)
{
    auto queue = m_session->delegateQueue();
    if (urls.size() != cacheKeys.size()) {
        // Even an immediate outcome goes through the queue, so the handler does not run inside
        // this call.
        queue->async([completionHandler = std::move(completionHandler)] {
            if (completionHandler)
                completionHandler(plat::Error::make(ErrorDomain, MismatchedBatch, "The batch has not one cache key per URL"));
        });
        return;
    }
    // No tile would ever count an empty batch down, so it is completed here.
    if (urls.empty()) {
        queue->async([completionHandler = std::move(completionHandler)] {
            if (completionHandler)
                completionHandler(std::nullopt);
        });
        return;
    }

    // Positions, not URLs, are counted: a URL named twice finishes twice.
    struct Batch {
        // Guards the count and the last error.
        std::mutex mutex;
        std::size_t outstanding;
        std::optional<plat::Error> lastError;
        BatchCompletion handler;
    };
    auto batch = std::make_shared<Batch>();
    // The full count is set before the first fetch, because tiles can finish while the loop still
    // runs; counting up as it goes could reach zero early.
    batch->outstanding = urls.size();
    batch->handler = std::move(completionHandler);

    for (std::size_t i = 0; i < urls.size(); ++i) {
        fetchTileAtURL(urls[i], cacheKeys[i], [batch](const std::optional<Data>&, const std::optional<plat::Error>& error) {
            BatchCompletion handler;
            std::optional<plat::Error> lastError;
            {
                std::lock_guard lock(batch->mutex);
                if (error)
                    batch->lastError = error;
                if (--batch->outstanding != 0)
                    return;
                // Only the callback that brings the count to zero gets here. It takes the handler
                // out and calls it after the lock is released, so the handler runs without holding
                // the mutex.
                handler = std::move(batch->handler);
                lastError = batch->lastError;
            }
            if (handler)
                handler(lastError);
        });
    }
}
