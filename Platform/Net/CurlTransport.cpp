#include "Platform/Net/CurlTransport.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThread.h"

#include "Platform/Foundation/DynamicLibrary.h"
#include "Platform/Foundation/Log.h"

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

namespace {

// libcurl brings GnuTLS in with the RTMP and LDAP libraries it links, and GnuTLS starts itself as
// it loads unless told not to: it reads its settings and loads p11-kit's trust modules, some 0.7
// MiB resident for a TLS stack nothing here speaks (curl's own TLS is OpenSSL's; those libraries
// start GnuTLS themselves when they use it). Told before any thread starts, as the environment is
// not safe to change later; a setting the user made stands.
[[maybe_unused]] const bool gnuTLSStartsWhenUsed = ::setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0) == 0;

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

// libcurl and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH, ...) are loaded on the
// network thread when the first transfer comes, not by the dynamic loader before `main`: mapping
// and relocating them took a good part of the time to the app's first frame, which needs no network.
struct CurlLibrary {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_multi_wakeup) multiWakeup;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_timeout) multiTimeout;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
};

// The library, loaded and initialized once for the process; null when it can't be, with the
// reason in `failure`.
const CurlLibrary* curlLibrary(std::string& failure)
{
    static std::once_flag once;
    static const CurlLibrary* library = nullptr;
    static std::string reason;
    std::call_once(once, [] {
        DynamicLibrary curl("libcurl.so.4");
        auto loaded = std::make_unique<CurlLibrary>();
        curl.bind(loaded->globalInit, "curl_global_init");
        curl.bind(loaded->multiInit, "curl_multi_init");
        curl.bind(loaded->multiCleanup, "curl_multi_cleanup");
        curl.bind(loaded->multiWakeup, "curl_multi_wakeup");
        curl.bind(loaded->multiPerform, "curl_multi_perform");
        curl.bind(loaded->multiTimeout, "curl_multi_timeout");
        curl.bind(loaded->multiPoll, "curl_multi_poll");
        curl.bind(loaded->multiAddHandle, "curl_multi_add_handle");
        curl.bind(loaded->multiRemoveHandle, "curl_multi_remove_handle");
        curl.bind(loaded->multiInfoRead, "curl_multi_info_read");
        curl.bind(loaded->easyInit, "curl_easy_init");
        curl.bind(loaded->easyCleanup, "curl_easy_cleanup");
        curl.bind(loaded->easySetopt, "curl_easy_setopt");
        curl.bind(loaded->easyGetinfo, "curl_easy_getinfo");
        curl.bind(loaded->easyStrerror, "curl_easy_strerror");
        curl.bind(loaded->slistAppend, "curl_slist_append");
        curl.bind(loaded->slistFreeAll, "curl_slist_free_all");
        if (!curl.failure().empty()) {
            reason = "cannot load libcurl: " + curl.failure();
            return;
        }
        if (CURLcode code = loaded->globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            reason = std::string("cannot start libcurl: ") + loaded->easyStrerror(code);
            return;
        }
        library = loaded.release();
    });
    if (!library)
        failure = reason;
    return library;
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
    // Set once on the network thread, before `multi`; read by others only under `mutex`.
    const CurlLibrary* curl { nullptr };
    CURLM* multi { nullptr };
    std::shared_ptr<WorkerThread> thread;

    std::mutex mutex;
    // Until libcurl is loaded, the network thread waits here for the first transfer.
    std::condition_variable arrivals;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<TransferId> cancellations;
    bool stopping { false };
    std::atomic<TransferId> nextId { 1 };

    // Network thread only.
    std::map<TransferId, std::unique_ptr<Transfer>> running;

    ~Impl()
    {
        if (multi)
            curl->multiCleanup(multi);
    }

    // Wakes the network thread, wherever it waits. Call with `mutex` held.
    void wake()
    {
        if (multi)
            curl->multiWakeup(multi);
        else
            arrivals.notify_one();
    }

    void requestStop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        wake();
    }

    void run();
    bool load();
    void refuseAll(const std::string& failure);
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
    std::lock_guard lock(m_impl->mutex);
    m_impl->wake();
    return id;
}

void CurlTransport::cancel(TransferId id)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->cancellations.push_back(id);
    m_impl->wake();
}

bool CurlTransport::Impl::load()
{
    {
        std::unique_lock lock(mutex);
        arrivals.wait(lock, [this] { return stopping || !incoming.empty(); });
        if (stopping && incoming.empty())
            return false;
    }
    std::string failure;
    const CurlLibrary* library = curlLibrary(failure);
    CURLM* made = library ? library->multiInit() : nullptr;
    if (!made) {
        if (library)
            failure = "cannot start libcurl: no multi handle";
        log::error("network: " + failure);
        refuseAll(failure);
        return false;
    }
    std::lock_guard lock(mutex);
    curl = library;
    multi = made;
    return true;
}

// Without libcurl no transfer can be made: each one, now and later, fails with the reason.
void CurlTransport::Impl::refuseAll(const std::string& failure)
{
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> arrived;
        {
            std::unique_lock lock(mutex);
            arrivals.wait(lock, [this] { return stopping || !incoming.empty(); });
            arrived.swap(incoming);
            cancellations.clear();
        }
        for (auto& transfer : arrived) {
            transfer->response.error = URLError::make(URLError::Unknown, failure);
            RunLoop::OutsideWorkScope counted(transfer->work);
            auto completion = std::move(transfer->completion);
            completion(std::move(transfer->response));
        }
        std::lock_guard lock(mutex);
        if (stopping && incoming.empty())
            return;
    }
}

void CurlTransport::Impl::run()
{
    if (!load())
        return;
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
        curl->multiPerform(multi, &active);
        collectFinished();
        // libcurl's own timers (connect phases, time-outs) decide how long the wait may be.
        long waitMs = -1;
        curl->multiTimeout(multi, &waitMs);
        if (waitMs < 0 || waitMs > 1000)
            waitMs = 1000;
        int events = 0;
        if (waitMs > 0)
            curl->multiPoll(multi, nullptr, 0, static_cast<int>(waitMs), &events);
    }
}

void CurlTransport::Impl::begin(std::unique_ptr<Transfer> transfer)
{
    CURL* easy = curl->easyInit();
    transfer->easy = easy;
    curl->easySetopt(easy, CURLOPT_URL, transfer->request.url.c_str());
    if (transfer->request.body) {
        // The transfer owns the request, so the bytes outlive the easy handle.
        curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->request.body->size()));
        curl->easySetopt(easy, CURLOPT_POSTFIELDS, transfer->request.body->data());
    } else {
        curl->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easySetopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer->request.timeout * 1000));
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl->easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, writeHeader);
    curl->easySetopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl->easySetopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(transfer->id)));
    for (auto& [name, value] : transfer->request.headers)
        transfer->headerList = curl->slistAppend(transfer->headerList, (name + ": " + value).c_str());
    if (transfer->headerList)
        curl->easySetopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    auto id = transfer->id;
    running.emplace(id, std::move(transfer));
    curl->multiAddHandle(multi, easy);
}

void CurlTransport::Impl::finish(TransferId id, std::optional<Error> error)
{
    auto node = running.extract(id);
    auto& transfer = *node.mapped();
    curl->multiRemoveHandle(multi, transfer.easy);
    long status = 0;
    curl->easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.statusCode = static_cast<int>(status);
    curl->easyCleanup(transfer.easy);
    curl->slistFreeAll(transfer.headerList);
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
    while (CURLMsg* message = curl->multiInfoRead(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        void* privateData = nullptr;
        curl->easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        auto id = static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(privateData));
        auto it = running.find(id);
        if (it == running.end())
            continue;
        CURLcode code = message->data.result;
        std::optional<Error> error;
        if (code != CURLE_OK) {
            long osErrno = 0;
            curl->easyGetinfo(message->easy_handle, CURLINFO_OS_ERRNO, &osErrno);
            if (it->second->tooLarge)
                error = URLError::make(URLError::DataLengthExceedsMaximum, "response too large");
            else
                error = URLError::make(urlErrorCode(code, osErrno), curl->easyStrerror(code));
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
