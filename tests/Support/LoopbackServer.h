#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace veldrin::test {

/// A small HTTP server on 127.0.0.1 and a free port, for tests that need real transfers. Answers
/// come from handlers by path; unknown paths get 404. It can hold requests open until the test
/// releases them, so a test can count what is in flight without sleeping.
class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string target; // path and query as sent
        std::multimap<std::string, std::string> params;
        std::multimap<std::string, std::string> headers;
        /// A POST's bytes; empty for a GET.
        std::string body;
    };
    struct Response {
        int status { 200 };
        std::string body;
        std::string contentType { "application/json" };
        std::vector<std::pair<std::string, std::string>> headers;
    };
    using Handler = std::function<Response(const Request&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    std::string baseURL() const;

    void setHandler(const std::string& path, Handler handler);
    /// Answers every path without a handler of its own.
    void setDefaultHandler(Handler handler);

    /// Off by default: every answer closes its connection, so the server stops at once instead of
    /// waiting out the keep-alive timeout of each connection a client left open. Benchmarks that
    /// measure a client's connection reuse turn it on.
    void setKeepsConnectionsAlive(bool keepsAlive);

    /// While holding, each request waits inside the server until released.
    void setHoldsRequests(bool holds);
    /// Releases every held request (they then answer through their handlers).
    void releaseAll();
    /// Releases one held request of `path` (any when empty); false when none is held.
    bool releaseOne(const std::string& path = {});
    /// Requests waiting in the hold right now.
    int heldCount() const;
    /// Blocks (bounded, in real time) until `count` requests are held; true when reached.
    bool waitForHeld(int count, double timeoutSeconds = 10.0) const;

    /// Every request received, in order of arrival (path and query as sent).
    std::vector<std::string> receivedTargets() const;
    int requestCount(const std::string& path) const;

private:
    struct Held {
        std::uint64_t id;
        std::string path;
        bool released { false };
    };

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port { 0 };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, Handler> m_handlers;
    Handler m_defaultHandler;
    bool m_holds { false };
    bool m_keepsAlive { false };
    bool m_stopping { false };
    std::uint64_t m_nextId { 1 };
    std::vector<std::shared_ptr<Held>> m_held;
    std::vector<std::string> m_targets;
};

}
