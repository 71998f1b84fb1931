#include "Platform/Net/CurlTransport.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThread.h"

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

struct Transfer {
    HTTPTransport::TransferId id { 0 };
    HTTPRequest request;
    HTTPTransport::Completion completion;
    HTTPResponse response;
    CURL* easy { nullptr };
    curl_slist* headerList { nullptr };
    bool tooLarge { false };
    // Outside work of the main loop from `start` until the completion has run (and with it queued
    // whatever comes next), so a headless run on a manual clock waits for the answer.
    RunLoop::OutsideWork work;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer.response.body.size() + bytes > transfer.request.maximumResponseSize) {
        transfer.tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    transfer.response.body.insert(transfer.response.body.end(), data, data + bytes);
    return bytes;
}

size_t writeHeader(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line (after a redirect or a 100 Continue): only the last answer's fields count.
        transfer.response.headers.clear();
        return bytes;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    transfer.response.headers.add(std::string(line.substr(0, colon)), std::string(value));
    return bytes;
}

int urlErrorCode(CURLcode code, long osErrno)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLError::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN)
            return URLError::NotConnectedToInternet;
        return URLError::CannotConnectToHost;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLError::BadURL;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return URLError::NetworkConnectionLost;
    case CURLE_BAD_CONTENT_ENCODING:
        return URLError::CannotDecodeContentData;
    default:
        return URLError::Unknown;
    }
}

}

struct CurlTransport::Impl {
    CURLM* multi { nullptr };
    std::shared_ptr<WorkerThread> thread;

    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<TransferId> cancellations;
    bool stopping { false };
    std::atomic<TransferId> nextId { 1 };

    // Network thread only.
    std::map<TransferId, std::unique_ptr<Transfer>> running;

    ~Impl()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }

    void requestStop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
    }

    void run();
    void begin(std::unique_ptr<Transfer> transfer);
    void finish(TransferId id, std::optional<Error> error);
    void collectFinished();
};

std::shared_ptr<CurlTransport> CurlTransport::create()
{
    return std::shared_ptr<CurlTransport>(new CurlTransport());
}

CurlTransport::CurlTransport()
    : m_impl(std::make_shared<Impl>())
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_impl->multi = curl_multi_init();
    // The thread keeps the state alive; asked to stop from elsewhere, it is held weakly.
    std::weak_ptr<Impl> weakImpl = m_impl;
    m_impl->thread = WorkerThread::start(WorkerThread::StopOrder::Network, [impl = m_impl] { impl->run(); }, [weakImpl] {
        if (auto impl = weakImpl.lock())
            impl->requestStop();
    });
    if (!m_impl->thread)
        m_impl->stopping = true; // the process stopped its workers: transfers are refused
}

CurlTransport::~CurlTransport()
{
    // A completion running on the network thread may drop the last reference to the transport
    // (an operation that owned it finishing there). That thread can't join itself: the handle
    // lets it go, it finishes the callback it is in, sees `stopping` and frees the state on its
    // way out.
    m_impl->requestStop();
    m_impl->thread = nullptr;
}

HTTPTransport::TransferId CurlTransport::start(HTTPRequest request, Completion completion)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->id = m_impl->nextId.fetch_add(1);
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->work = RunLoop::beginOutsideWork();
    auto id = transfer->id;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->stopping)
            m_impl->incoming.push_back(std::move(transfer));
    }
    // Once stopping, nothing would carry it out: the transfer is dropped here, outside the lock,
    // its completion never called (the process is on its way out).
    transfer = nullptr;
    curl_multi_wakeup(m_impl->multi);
    return id;
}

void CurlTransport::cancel(TransferId id)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->cancellations.push_back(id);
    }
    curl_multi_wakeup(m_impl->multi);
}

void CurlTransport::Impl::run()
{
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> arrived;
        std::vector<TransferId> cancelled;
        bool stop;
        {
            std::lock_guard lock(mutex);
            arrived.swap(incoming);
            cancelled.swap(cancellations);
            stop = stopping;
        }
        for (auto& transfer : arrived)
            begin(std::move(transfer));
        for (auto id : cancelled) {
            // A transfer that ended already is gone from the map: cancelling it does nothing.
            if (running.contains(id))
                finish(id, URLError::make(URLError::Cancelled, "cancelled"));
        }
        if (stop) {
            while (!running.empty())
                finish(running.begin()->first, URLError::make(URLError::Cancelled, "cancelled"));
            return;
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        collectFinished();
        // libcurl's own timers (connect phases, time-outs) decide how long the wait may be.
        long waitMs = -1;
        curl_multi_timeout(multi, &waitMs);
        if (waitMs < 0 || waitMs > 1000)
            waitMs = 1000;
        int events = 0;
        if (waitMs > 0)
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), &events);
    }
}

void CurlTransport::Impl::begin(std::unique_ptr<Transfer> transfer)
{
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
    if (transfer->request.body) {
        // The transfer owns the request, so the bytes outlive the easy handle.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->request.body->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->request.body->data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer->request.timeout * 1000));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(transfer->id)));
    for (auto& [name, value] : transfer->request.headers)
        transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
    if (transfer->headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    auto id = transfer->id;
    running.emplace(id, std::move(transfer));
    curl_multi_add_handle(multi, easy);
}

void CurlTransport::Impl::finish(TransferId id, std::optional<Error> error)
{
    auto node = running.extract(id);
    auto& transfer = *node.mapped();
    curl_multi_remove_handle(multi, transfer.easy);
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.statusCode = static_cast<int>(status);
    curl_easy_cleanup(transfer.easy);
    curl_slist_free_all(transfer.headerList);
    transfer.response.error = std::move(error);
    if (transfer.response.error)
        transfer.response.body.clear();
    RunLoop::OutsideWorkScope counted(transfer.work);
    auto completion = std::move(transfer.completion); // released inside the scope: it may own more work
    completion(std::move(transfer.response));
}

void CurlTransport::Impl::collectFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        void* privateData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        auto id = static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(privateData));
        auto it = running.find(id);
        if (it == running.end())
            continue;
        CURLcode code = message->data.result;
        std::optional<Error> error;
        if (code != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_OS_ERRNO, &osErrno);
            if (it->second->tooLarge)
                error = URLError::make(URLError::DataLengthExceedsMaximum, "response too large");
            else
                error = URLError::make(urlErrorCode(code, osErrno), curl_easy_strerror(code));
        }
        finish(id, std::move(error));
    }
}

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<HTTPTransport> s_shared;
}

std::shared_ptr<HTTPTransport> HTTPTransport::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared) {
        // Lives for the process: transfers may still be in flight while static objects go away.
        static auto* curl = new std::shared_ptr<CurlTransport>(CurlTransport::create());
        s_shared = *curl;
    }
    return s_shared;
}

void HTTPTransport::setShared(std::shared_ptr<HTTPTransport> transport)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(transport);
}

}
