#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace weather {

struct ServiceRequest;
struct ServiceResponse;

/// What a client may take of the server: each bound keeps one hostile or broken client from
/// holding a worker or memory that the others need.
struct HttpLimits {
    int idleMilliseconds { 5000 };       // a kept-alive connection waits this long for its next request
    int headMilliseconds { 3000 };       // the whole head, from its first byte
    int bodyMilliseconds { 10000 };      // the whole body, from the end of the head
    int writeMilliseconds { 10000 };     // the whole answer, once made
    std::size_t maxHeadBytes { 16 * 1024 };
    std::size_t maxBodyBytes { 1024 * 1024 };   // beyond it: 413, the body unread
    std::size_t maxConnections { 1000 };        // beyond it a new connection is closed at once
    int maxRequestsPerConnection { 1000 };
};

/// The stand-in's HTTP/1.1 server on 127.0.0.1: a thread accepts, and each connection has a
/// thread of its own that reads its requests under the limits above, so a client that trickles
/// its head pins only its own thread, and only for `headMilliseconds`. Bodies need a
/// Content-Length (the app and curl always send one). The handler runs on the connection's
/// thread, for many connections at once.
class HttpServer {
public:
    using Handler = std::function<ServiceResponse(ServiceRequest&&)>;

    static std::unique_ptr<HttpServer> create(Handler, HttpLimits = {});
    ~HttpServer();

    /// Binds 127.0.0.1:port (0: any free port) and starts accepting; the port, or -1.
    int listen(int port);
    /// Closes the listener and every connection, cuts injected delays short and waits for the
    /// connection threads to end.
    void stop();

private:
    HttpServer() = default;
    struct State;
    std::shared_ptr<State> m_state;
};

}
