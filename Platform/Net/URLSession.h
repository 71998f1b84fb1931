#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Net/Forward.h"
#include "Platform/Net/HTTPTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// How a request treats answers kept by the HTTP layer's cache.
enum class URLRequestCachePolicy {
    /// Loads from the network (this platform keeps no freshness rules) and keeps what may be kept.
    UseProtocolCachePolicy,
    /// Loads from the network and neither reads nor fills the cache.
    ReloadIgnoringLocalCacheData,
    /// Answers from the cache whatever the age of the kept answer; loads only on a miss.
    ReturnCacheDataElseLoad,
};

/// What came back for a URL: the status and header fields (the body travels beside it).
struct URLResponse {
    std::string url;
    int statusCode { 0 };
    HTTPHeaderFields headers;
};

/// The HTTP layer's cache: whole answers of status 200 kept in memory by URL, up to a byte
/// capacity; the oldest stored goes first when room is needed. An answer larger than a twentieth
/// of the capacity is not kept, so one big answer can't push out many small ones. Thread-safe.
class URLCache {
public:
    struct CachedResponse {
        URLResponse response;
        Data body;
    };

    static std::shared_ptr<URLCache> create(std::size_t memoryCapacity);
    /// The cache of the default configuration: 4 MB in memory.
    static std::shared_ptr<URLCache> shared();

    std::optional<CachedResponse> cachedResponse(const std::string& url) const;
    /// Keeps the answer when its status is 200 and it fits (see above); otherwise does nothing.
    void storeCachedResponse(CachedResponse response);
    void removeAllCachedResponses();

    std::size_t memoryCapacity() const { return m_capacity; }
    std::size_t currentMemoryUsage() const;

private:
    explicit URLCache(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::vector<CachedResponse> m_entries; // oldest first
    std::size_t m_usage { 0 };
};

struct URLSessionConfiguration {
    /// The platform's defaults: protocol cache policy, 60 s per request, the shared URL cache,
    /// answers up to 32 MB.
    static URLSessionConfiguration defaultSessionConfiguration();

    URLRequestCachePolicy requestCachePolicy { URLRequestCachePolicy::UseProtocolCachePolicy };
    TimeInterval timeoutIntervalForRequest { 60.0 };
    /// Bodies above this size end the transfer with -1103 (DataLengthExceedsMaximum).
    std::size_t maximumResponseSize { 32 * 1024 * 1024 };
    /// Null: no HTTP-layer cache.
    std::shared_ptr<URLCache> urlCache;
    /// Null: the process's transport (`HTTPTransport::shared()` when the session is made).
    std::shared_ptr<HTTPTransport> transport;
};

/// One GET of one URL. Made suspended by `URLSession::dataTaskWithURL`; `resume` starts it.
/// Its completion runs exactly once, on the session's delegate queue, unless the task is never
/// resumed and never cancelled.
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    enum class State {
        Suspended,
        Running,
        Canceling,
        Completed,
    };
    /// (bytes, response, error): the bytes and the response whenever an answer arrived, whatever
    /// its status; the error only for a transfer failure (a URL error code), never for a status.
    using Completion = std::function<void(const std::optional<Data>& data, const std::optional<URLResponse>& response,
        const std::optional<Error>& error)>;

    const std::string& url() const { return m_url; }
    std::uint64_t taskIdentifier() const { return m_identifier; }
    State state() const;

    void resume();
    /// A task not yet completed completes with -999 (Cancelled).
    void cancel();

private:
    friend class URLSession;
    struct SessionState;
    URLSessionDataTask(std::shared_ptr<SessionState> session, std::uint64_t identifier, std::string url, Completion completion);

    void complete(std::optional<Data> data, std::optional<URLResponse> response, std::optional<Error> error);

    std::shared_ptr<SessionState> m_session;
    const std::uint64_t m_identifier;
    const std::string m_url;

    mutable std::mutex m_mutex; // guards the members below
    State m_state { State::Suspended };
    std::optional<std::uint64_t> m_transferId;
    Completion m_completion;
};

/// Runs data tasks over the HTTP transport and hands their outcomes to its own serial delegate
/// queue. Made with a configuration, which it copies. Releasing the session invalidates it:
/// every task still running is cancelled.
///
/// Threads: any thread may make, resume and cancel tasks; completions run on `delegateQueue()`.
class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    static std::shared_ptr<URLSession> create(URLSessionConfiguration configuration, std::string description = {});
    ~URLSession();

    const URLSessionConfiguration& configuration() const;
    const std::string& sessionDescription() const { return m_description; }
    /// The serial queue that runs every completion of this session.
    std::shared_ptr<DispatchQueue> delegateQueue() const;

    /// A suspended task; on an invalidated session it completes with -999 when resumed.
    std::shared_ptr<URLSessionDataTask> dataTaskWithURL(std::string url, URLSessionDataTask::Completion completion);

    /// Cancels every running task and refuses new ones.
    void invalidateAndCancel();
    bool isInvalidated() const;
    /// Tasks resumed and not yet completed.
    std::size_t runningTaskCount() const;

private:
    URLSession(URLSessionConfiguration configuration, std::string description);

    std::string m_description;
    std::shared_ptr<URLSessionDataTask::SessionState> m_state;
};

}
