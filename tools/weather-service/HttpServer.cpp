/*
 * Serves HTTP/1.x on the loopback address with blocking sockets, one accepting thread and one
 * thread for each connection. listen() starts the accept loop, which records each connection in a
 * shared list and starts serve() for it; serve() reads a head and a body, calls the handler and
 * writes the answer, until a limit, an error or the client ends the connection. One mutex ties the
 * threads together: it covers the list, the stop flag and the closing of descriptors. stop() sets
 * the flag, wakes every blocked thread through its socket and then joins them all.
 */
#include "tools/weather-service/HttpServer.h"

#include "tools/weather-service/WeatherService.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace weather {

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the connection's own thread, the acceptor and stop(). The descriptor becomes -1 once
// closed, and done is atomic because reap() reads it while the thread may still run.
struct Connection {
    int fd { -1 };
    std::thread thread;
    std::atomic<bool> done { false };
};

// A status missing here still gets a valid status line, with a neutral phrase; clients go by the
// number.
const char* reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Sizes are compared first, so std::equal can't read past the end of b. The casts matter because
// tolower is undefined for negative chars.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Returns a view into the caller's text, so it lives only as long as that text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A request head, as far as the server needs it.
struct Head {
    std::string method;
    std::string target;
    bool http10 { false };
    // Empty when the header is absent; serve() then takes the body as zero bytes long.
    std::optional<std::size_t> contentLength;
    // Set by a Transfer-Encoding header of any value; serve() refuses such a request with 411, as
    // it finds the end of a body by length alone.
    bool chunked { false };
    bool close { false };
    bool keepAlive { false };
    bool expectContinue { false };
};

// Takes the request line and the header lines, each with its line break but without the closing
// blank line. An empty result means malformed, which serve() answers with 400.
std::optional<Head> parseHead(std::string_view text)
{
    Head head;
    std::size_t lineEnd = text.find("\r\n");
    std::string_view line = text.substr(0, lineEnd);
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    // The target is whatever lies between the first and the last space, so a request line with
    // fewer than two spaces is refused.
    if (first == std::string_view::npos || last == first)
        return std::nullopt;
    head.method = std::string(line.substr(0, first));
    head.target = std::string(line.substr(first + 1, last - first - 1));
    std::string_view version = line.substr(last + 1);
    // Only targets that start with a slash pass: "OPTIONS * HTTP/1.1" is malformed here.
    if (head.method.empty() || head.target.empty() || head.target[0] != '/' || !version.starts_with("HTTP/1."))
        return std::nullopt;
    head.http10 = version == "HTTP/1.0";
    // Each turn starts just after the previous line break and stops when that break was the end of
    // the text.
    while (lineEnd != std::string_view::npos && lineEnd + 2 < text.size()) {
        std::size_t start = lineEnd + 2;
        lineEnd = text.find("\r\n", start);
        std::string_view field = text.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        if (field.empty())
            break;
        std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        std::string_view name = field.substr(0, colon);
        std::string_view value = trimmed(field.substr(colon + 1));
        if (equalsIgnoringCase(name, "Content-Length")) {
            std::size_t length = 0;
            // Digits only, so no sign or list gets through. At most 18 of them stay below 10^18,
            // which a 64-bit size holds, so the sum below can't overflow.
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            for (char c : value)
                length = length * 10 + static_cast<std::size_t>(c - '0');
            // Two different lengths would leave it unclear where the next request starts. A repeat
            // of the same length passes.
            if (head.contentLength && *head.contentLength != length)
                return std::nullopt;
            head.contentLength = length;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            head.chunked = true;
        } else if (equalsIgnoringCase(name, "Connection")) {
            // A repeated Connection header can only add to these two flags, never clear one.
            head.close = head.close || equalsIgnoringCase(value, "close");
            head.keepAlive = head.keepAlive || equalsIgnoringCase(value, "keep-alive");
        } else if (equalsIgnoringCase(name, "Expect")) {
            head.expectContinue = equalsIgnoringCase(value, "100-continue");
        }
    }
    return head;
}

}

// The threads use this object by reference, so it must outlive them; stop() joins them all before
// the destructor lets it go. The handler, the limits and the listener are set before the first
// thread starts, which is why the threads read them without the lock.
struct HttpServer::State {
    Handler handler;
    HttpLimits limits;
    int listener { -1 };
    std::thread acceptor;

    std::mutex mutex;   // guards the fields below
    std::condition_variable stopped;
    bool stopping { false };
    // Holds pointers, so a Connection keeps its address while others come and go; its thread
    // relies on that.
    std::list<std::unique_ptr<Connection>> connections;

    void accept();
    void serve(Connection&);
    void reap();
};

std::unique_ptr<HttpServer> HttpServer::create(Handler handler, HttpLimits limits)
{
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<HttpServer> server(new HttpServer);
    server->m_state = std::make_shared<State>();
    server->m_state->handler = std::move(handler);
    server->m_state->limits = limits;
    return server;
}

// Destroying a std::thread that is still joinable ends the process, so the joins in stop() have to
// come first. After an explicit stop() this second call returns at once.
HttpServer::~HttpServer() { stop(); }

int HttpServer::listen(int port)
{
    State& s = *m_state;
    // Already listening: the running listener is left as it is.
    if (s.listener >= 0)
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    // Lets a restarted server bind the port while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname writes the bound address back, so for port 0 the return value below is the port
    // the system picked.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 512) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    // Must be set before the thread starts, as accept() reads it.
    s.listener = fd;
    s.acceptor = std::thread([&s] { s.accept(); });
    return ntohs(address.sin_port);
}

// Must not be called from the handler, whose thread would then wait for itself.
void HttpServer::stop()
{
    State& s = *m_state;
    if (s.listener < 0)
        return;
    {
        // The acceptor adds connections under the same lock. A new one is therefore either in the
        // list already and shut down here, or the acceptor sees the flag and closes it.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        // Wakes the acceptor and every connection blocked in a read; each thread closes its own.
        shutdown(s.listener, SHUT_RDWR);
        for (auto& connection : s.connections)
            if (connection->fd >= 0)
                shutdown(connection->fd, SHUT_RDWR);
    }
    // Wakes the connections that are waiting out a delay, which a socket shutdown can't reach.
    s.stopped.notify_all();
    // Once the acceptor has ended, nothing else changes the list, so the loop below walks it
    // without the lock. Holding the lock there would deadlock, because each thread needs it to
    // close its socket. The listener is closed only after the join, so its number can't be reused
    // under a pending accept.
    s.acceptor.join();
    close(s.listener);
    s.listener = -1;
    for (auto& connection : s.connections)
        connection->thread.join();
    s.connections.clear();
}

void HttpServer::State::reap()
{
    std::lock_guard lock(mutex);
    for (auto it = connections.begin(); it != connections.end();) {
        // A thread sets done after its last use of the mutex, so joining it under the lock is
        // brief and can't deadlock.
        if ((*it)->done) {
            (*it)->thread.join();
            it = connections.erase(it);
        } else
            ++it;
    }
}

void HttpServer::State::accept()
{
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A signal, or a client that left before it was accepted: neither says anything about
            // the listener, so try again at once.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            // Out of descriptors or the like: give the connections time to end.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Runs before the count is checked, so ended connections don't use up the limit, and
        // outside the lock, since reap() takes the same mutex.
        reap();
        std::lock_guard lock(mutex);
        if (stopping || connections.size() >= limits.maxConnections) {
            close(fd);
            if (stopping)
                return;
            continue;
        }
        int yes = 1;
        // Head and body go out in separate writes: without this a kept-alive connection waits
        // for the peer's delayed acknowledgement (40 ms) before the body.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // Taken before the pointer moves into the list. The lock is held until the thread is
        // stored, so stop() can't find an entry without its thread.
        Connection& c = *connection;
        connections.push_back(std::move(connection));
        c.thread = std::thread([this, &c] { serve(c); });
    }
}

// Runs one connection from its first request to its close. Every way out of the loop is a break,
// so the cleanup at the end runs once for all of them.
void HttpServer::State::serve(Connection& connection)
{
    const int fd = connection.fd;
    std::string buffer;   // what was read and not used yet (a pipelined request may follow)

    // Reads more into the buffer before the deadline; false on timeout, close or error.
    auto readMore = [&](Clock::time_point deadline) {
        char chunk[16384];
        for (;;) {
            // Worked out afresh on every turn, so interrupted calls don't stretch the deadline.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p { fd, POLLIN, 0 };
            int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means that the peer closed its side or that stop() shut the socket down.
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    };
    auto writeAll = [&](std::string_view data) {
        auto deadline = Clock::now() + std::chrono::milliseconds(limits.writeMilliseconds);
        while (!data.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p { fd, POLLOUT, 0 };
            int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could
            // end the whole process. A send may take only part of the data, and the rest goes out
            // on the next turn.
            ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    };
    // promisedLength announces a length other than that of the body sent. HEAD needs it, and so
    // does an answer that is cut off on purpose.
    auto answer = [&](int status, std::string_view contentType, const std::map<std::string, std::string>& headers,
                      std::string_view body, bool keepAlive, std::optional<std::size_t> promisedLength = std::nullopt) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
        for (auto& [name, value] : headers)
            head += name + ": " + value + "\r\n";
        // By the HTTP standard these two statuses carry no body, so no type or length is
        // announced.
        if (status != 204 && status != 304) {
            head += "Content-Type: " + std::string(contentType.empty() ? "text/plain" : contentType) + "\r\n";
            head += "Content-Length: " + std::to_string(promisedLength.value_or(body.size())) + "\r\n";
        }
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!writeAll(head))
            return false;
        return writeAll(body);
    };
    // Announces the close, and each caller then leaves the loop: after a refused request the start
    // of the next one can't be trusted.
    auto refuse = [&](int status, std::string_view message) { answer(status, "text/plain", {}, message, false); };

    for (int served = 0; served < limits.maxRequestsPerConnection; ++served) {
        // The head: the first byte within the idle time, the rest within the head time.
        std::size_t headEnd = std::string::npos;
        // Bytes left from the previous read mean the next head has already begun, so the head time
        // applies at once instead of the idle time.
        auto headDeadline = Clock::now() + std::chrono::milliseconds(buffer.empty() ? limits.idleMilliseconds : limits.headMilliseconds);
        bool started = !buffer.empty();
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > limits.maxHeadBytes) {
                refuse(431, "The request head is too large");
                headEnd = std::string::npos;
                break;
            }
            if (!readMore(headDeadline)) {
                // Only a head that was begun and ran out of time gets a 408. An idle connection,
                // or one whose client left, ends without an answer.
                if (!buffer.empty() && Clock::now() >= headDeadline)
                    refuse(408, "The request head took too long");
                break;
            }
            if (!started) {
                started = true;
                headDeadline = Clock::now() + std::chrono::milliseconds(limits.headMilliseconds);
            }
        }
        if (headEnd == std::string::npos)
            break;
        // The check in the loop sees only heads without an end. If 16000 bytes are waiting and the
        // next read brings the end at 17000, the loop stops normally and this check refuses the
        // head.
        if (headEnd > limits.maxHeadBytes) {
            refuse(431, "The request head is too large");
            break;
        }
        // Keeps the line break of the last line and drops the blank one. For "GET / HTTP/1.1" with
        // no headers, headEnd is 14: 16 characters are parsed and 18 removed.
        auto head = parseHead(std::string_view(buffer).substr(0, headEnd + 2));
        buffer.erase(0, headEnd + 4);
        if (!head) {
            refuse(400, "Malformed request");
            break;
        }
        if (head->chunked) {
            refuse(411, "Send the body with a Content-Length");
            break;
        }
        std::size_t length = head->contentLength.value_or(0);
        // Checked on the announced length, before the server waits for the body.
        if (length > limits.maxBodyBytes) {
            refuse(413, "The body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
            break;
        }
        // The client may hold its body back until it gets this go-ahead; if the body is already
        // here, none is needed.
        if (head->expectContinue && length > buffer.size() && !writeAll("HTTP/1.1 100 Continue\r\n\r\n"))
            break;
        auto bodyDeadline = Clock::now() + std::chrono::milliseconds(limits.bodyMilliseconds);
        bool complete = true;
        while (buffer.size() < length)
            if (!readMore(bodyDeadline)) {
                complete = false;
                break;
            }
        if (!complete) {
            refuse(408, "The request body took too long");
            break;
        }

        ServiceRequest request;
        // The handler sees HEAD as GET; the body is left out when the answer is written.
        request.method = head->method == "HEAD" ? "GET" : head->method;
        // Takes exactly the announced bytes; what follows them belongs to the next request.
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        std::size_t question = head->target.find('?');
        // Cut at the question mark before decoding, so an encoded one (%3F) stays part of the
        // path. The false keeps a plus sign as it is.
        request.path = httplib::detail::decode_url(head->target.substr(0, question), false);
        if (question != std::string::npos) {
            httplib::Params params;
            httplib::detail::parse_query_text(head->target.substr(question + 1), params);
            for (auto& [key, value] : params)
                request.parameters.emplace(key, value);
        }
        // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless asked to stay. The last
        // request allowed, number 1000 by default, is answered with a close.
        bool keepAlive = !head->close && (!head->http10 || head->keepAlive) && served + 1 < limits.maxRequestsPerConnection;
        if (request.method != "GET" && request.method != "POST" && request.method != "DELETE") {
            // The body has been taken from the buffer by now, so the connection can go on with the
            // next request.
            if (!answer(405, "text/plain", {}, "Use GET, POST or DELETE", keepAlive) || !keepAlive)
                break;
            continue;
        }

        bool isHead = head->method == "HEAD";
        ServiceResponse response = handler(std::move(request));
        if (response.delayMilliseconds > 0) {
            std::unique_lock lock(mutex);
            // The wait releases the mutex, so delays don't hold up other connections. If the
            // server stops meanwhile, the request gets no answer.
            if (stopped.wait_for(lock, std::chrono::milliseconds(response.delayMilliseconds), [&] { return stopping; }))
                break;
        }
        // The promised length is always more than the nothing that is sent: 1024 for an empty
        // body, 5001 for one of 5000 bytes. The client can thus tell that the answer was cut off.
        if (response.dropConnection) {
            // The head goes out, then the connection closes before the promised body.
            answer(response.status, response.contentType.empty() ? "application/json" : response.contentType, response.headers, {}, false,
                std::max<std::size_t>(1024, response.body.size() + 1));
            break;
        }
        // HEAD announces the length that GET would have, and sends no body.
        bool sent = isHead ? answer(response.status, response.contentType, response.headers, {}, keepAlive, response.body.size())
                           : answer(response.status, response.contentType, response.headers, response.body, keepAlive);
        if (!sent || !keepAlive)
            break;
    }
    {
        // Under the lock: stop() must never shut down a descriptor number already reused.
        std::lock_guard lock(mutex);
        shutdown(fd, SHUT_WR);
        close(fd);
        connection.fd = -1;
    }
    // Comes last: from here on reap() may join this thread and destroy the connection, so nothing
    // may touch it afterwards.
    connection.done = true;
}

}
