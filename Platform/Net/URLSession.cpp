/*
 * Runs URL loads as tasks, with an optional in-memory cache in front of the transport. A session
 * creates a suspended task; `resume` registers it in the shared state, then answers from the cache
 * or starts a transfer, and each outcome goes through `complete`, which posts the caller's block
 * to the session's serial queue. Tasks hold the shared state and not the session, so the session
 * can go away while they run. The task mutex and the session mutex are taken one after the other,
 * never nested.
 */
#include "Platform/Net/URLSession.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Net/HTTPTransport.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace plat {

// URLCache

std::shared_ptr<URLCache> URLCache::create(std::size_t memoryCapacity)
{
    return std::shared_ptr<URLCache>(new URLCache(memoryCapacity));
}

std::shared_ptr<URLCache> URLCache::shared()
{
    static const auto cache = create(4 * 1024 * 1024);
    return cache;
}

std::optional<URLCache::CachedResponse> URLCache::cachedResponse(const std::string& url) const
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.response.url == url; });
    if (it == m_entries.end())
        return std::nullopt;
    // Returns a copy made under the lock, so a later eviction can't touch what the caller holds.
    return *it;
}

void URLCache::storeCachedResponse(CachedResponse response)
{
    // For the shared 4 MB cache the limit is 4194304 / 20 = 209715 bytes. A refused answer leaves
    // an older entry for the same URL in place.
    if (response.response.statusCode != 200 || response.body.size() > m_capacity / 20)
        return;
    std::lock_guard lock(m_mutex);
    auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.response.url == response.response.url; });
    // The old entry goes before room is counted, so its bytes don't force out others; the new one
    // joins at the back as the youngest.
    if (same != m_entries.end()) {
        m_usage -= same->body.size();
        m_entries.erase(same);
    }
    // With a capacity of 1000, 980 bytes in use and a body of 50, the oldest entries go until at
    // most 950 are in use. The size check above ensures that the body fits once the list is empty.
    while (!m_entries.empty() && m_usage + response.body.size() > m_capacity) {
        m_usage -= m_entries.front().body.size();
        m_entries.erase(m_entries.begin());
    }
    m_usage += response.body.size();
    m_entries.push_back(std::move(response));
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_usage = 0;
}

std::size_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(m_mutex);
    return m_usage;
}

URLSessionConfiguration URLSessionConfiguration::defaultSessionConfiguration()
{
    URLSessionConfiguration configuration;
    configuration.urlCache = URLCache::shared();
    return configuration;
}

// The part of a session its tasks share: a running task keeps it alive until it has completed.
struct URLSessionDataTask::SessionState {
    // Filled in by the session's constructor before a task can exist, then read by tasks without
    // the lock.
    URLSessionConfiguration configuration;
    std::shared_ptr<DispatchQueue> delegateQueue;
    std::atomic<std::uint64_t> nextIdentifier { 1 };

    std::mutex mutex; // guards the members below
    bool invalidated { false };
    // Weak, so the table doesn't keep tasks alive; a task in flight is held by the completion it
    // gave the transport.
    std::unordered_map<std::uint64_t, std::weak_ptr<URLSessionDataTask>> running;
};

// URLSessionDataTask

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<SessionState> session, std::uint64_t identifier, std::string url, Completion completion)
    : m_session(std::move(session))
    , m_identifier(identifier)
    , m_url(std::move(url))
    , m_completion(std::move(completion))
{
}

URLSessionDataTask::State URLSessionDataTask::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void URLSessionDataTask::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Suspended)
            return;
        // Leaving Suspended under the lock makes the start happen once: a second `resume` returns
        // above.
        m_state = State::Running;
    }
    auto self = shared_from_this();
    bool invalidated;
    {
        // The flag is read and the task registered under one lock, so `invalidateAndCancel` either
        // finds the task in the table or has set the flag seen here.
        std::lock_guard lock(m_session->mutex);
        invalidated = m_session->invalidated;
        if (!invalidated)
            m_session->running.emplace(m_identifier, self);
    }
    if (invalidated) {
        complete(std::nullopt, std::nullopt, URLError::make(URLError::Cancelled, "The session was invalidated"));
        return;
    }

    auto& configuration = m_session->configuration;
    // Only this policy reads the cache. The default policy stores answers below but loads from the
    // network each time.
    bool readsCache = configuration.requestCachePolicy == URLRequestCachePolicy::ReturnCacheDataElseLoad;
    if (readsCache && configuration.urlCache) {
        if (auto cached = configuration.urlCache->cachedResponse(m_url)) {
            complete(std::move(cached->body), std::move(cached->response), std::nullopt);
            return;
        }
    }

    HTTPRequest request;
    request.url = m_url;
    request.timeout = configuration.timeoutIntervalForRequest;
    request.maximumResponseSize = configuration.maximumResponseSize;
    auto transport = configuration.transport;
    auto id = transport->start(std::move(request), [self](HTTPResponse answer) {
        auto& configuration = self->m_session->configuration;
        if (answer.error) {
            self->complete(std::nullopt, std::nullopt, std::move(answer.error));
            return;
        }
        // A status such as 404 is still an answer and is delivered without an error; the cache
        // turns it away by itself.
        URLResponse response { self->m_url, answer.statusCode, std::move(answer.headers) };
        bool keeps = configuration.requestCachePolicy != URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
        // The cache gets copies, since the originals are moved to the caller next. Storing first
        // means the answer is already cached when the caller's block runs.
        if (keeps && configuration.urlCache)
            configuration.urlCache->storeCachedResponse({ response, answer.body });
        self->complete(std::move(answer.body), std::move(response), std::nullopt);
    });
    bool cancelNow = false;
    {
        // The completion may have run on another thread by now, and the state is then Completed.
        // Storing the id and reading the state under one lock leaves no gap: an earlier `cancel`
        // shows as Canceling here, a later one finds the id.
        std::lock_guard lock(m_mutex);
        m_transferId = id;
        cancelNow = m_state == State::Canceling;
    }
    if (cancelNow)
        transport->cancel(id);
}

void URLSessionDataTask::cancel()
{
    std::optional<std::uint64_t> transferId;
    bool completeNow = false;
    {
        std::lock_guard lock(m_mutex);
        switch (m_state) {
        case State::Suspended:
            completeNow = true;
            // No transfer exists to report the cancel, so this call completes the task itself.
            // Leaving Suspended first keeps a concurrent `resume` from starting one.
            m_state = State::Running;
            break;
        case State::Running:
            m_state = State::Canceling;
            transferId = m_transferId;
            break;
        case State::Canceling:
        case State::Completed:
            return;
        }
    }
    if (completeNow) {
        complete(std::nullopt, std::nullopt, URLError::make(URLError::Cancelled, "cancelled"));
        return;
    }
    // Without a transfer id yet, `resume` cancels the transfer as soon as it has one; a task
    // answered from the cache has already completed.
    if (transferId)
        m_session->configuration.transport->cancel(*transferId);
}

void URLSessionDataTask::complete(std::optional<Data> data, std::optional<URLResponse> response, std::optional<Error> error)
{
    Completion completion;
    {
        std::lock_guard lock(m_mutex);
        // The first outcome wins: when a cancel and an answer race, the later call ends here and
        // the block can't run twice.
        if (m_state == State::Completed)
            return;
        m_state = State::Completed;
        completion = std::move(m_completion);
        m_completion = nullptr;
    }
    {
        std::lock_guard lock(m_session->mutex);
        // Does nothing for a task that was never registered, as when it is cancelled while
        // suspended.
        m_session->running.erase(m_identifier);
    }
    if (!completion)
        return;
    // The queue holds the task (and through it the session's shared state) until the block ran.
    m_session->delegateQueue->async([self = shared_from_this(), completion = std::move(completion), data = std::move(data),
                                        response = std::move(response), error = std::move(error)] {
        completion(data, response, error);
    });
}

// URLSession

std::shared_ptr<URLSession> URLSession::create(URLSessionConfiguration configuration, std::string description)
{
    return std::shared_ptr<URLSession>(new URLSession(std::move(configuration), std::move(description)));
}

URLSession::URLSession(URLSessionConfiguration configuration, std::string description)
    : m_description(std::move(description))
    , m_state(std::make_shared<URLSessionDataTask::SessionState>())
{
    // Settled once here, so a later `HTTPTransport::setShared` doesn't affect this session, and
    // tasks can use the transport without a null check.
    if (!configuration.transport)
        configuration.transport = HTTPTransport::shared();
    m_state->configuration = std::move(configuration);
    m_state->delegateQueue = DispatchQueue::createSerial(m_description.empty() ? "URLSession" : m_description);
}

URLSession::~URLSession()
{
    // Transfers in flight don't keep the session alive, so this can run before they end. Their
    // completions still arrive, because the tasks hold the queue through the shared state.
    invalidateAndCancel();
}

const URLSessionConfiguration& URLSession::configuration() const
{
    return m_state->configuration;
}

std::shared_ptr<DispatchQueue> URLSession::delegateQueue() const
{
    return m_state->delegateQueue;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithURL(std::string url, URLSessionDataTask::Completion completion)
{
    // The task enters the table only on `resume`, so invalidating the session doesn't touch one
    // that is still suspended.
    auto identifier = m_state->nextIdentifier.fetch_add(1);
    return std::shared_ptr<URLSessionDataTask>(new URLSessionDataTask(m_state, identifier, std::move(url), std::move(completion)));
}

void URLSession::invalidateAndCancel()
{
    // Strong references gathered under the lock keep the tasks alive for the loop below.
    // Cancelling waits until the lock is released, because a completion that follows takes the
    // same non-recursive mutex in `complete`.
    std::vector<std::shared_ptr<URLSessionDataTask>> tasks;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->invalidated = true;
        for (auto& [id, weakTask] : m_state->running) {
            if (auto task = weakTask.lock())
                tasks.push_back(std::move(task));
        }
    }
    for (auto& task : tasks)
        task->cancel();
}

bool URLSession::isInvalidated() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->invalidated;
}

std::size_t URLSession::runningTaskCount() const
{
    std::lock_guard lock(m_state->mutex);
    // A task leaves the table before its block is queued, so a count of 0 doesn't mean that the
    // completions have run.
    return m_state->running.size();
}

}
