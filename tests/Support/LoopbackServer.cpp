#include "tests/Support/LoopbackServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace veldrin::test {

LoopbackServer::LoopbackServer()
    : m_server(std::make_unique<httplib::Server>())
{
    // Enough workers for held requests plus the keep-alive connections a client keeps open.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Headers and body go out in two writes; without this the body waits for a delayed ACK.
    m_server->set_tcp_nodelay(true);
    auto answer = [this](const httplib::Request& httpRequest, httplib::Response& httpResponse) {
        Request request {
            .method = httpRequest.method,
            .path = httpRequest.path,
            .target = httpRequest.target,
            .params = { httpRequest.params.begin(), httpRequest.params.end() },
            .headers = { httpRequest.headers.begin(), httpRequest.headers.end() },
            .body = httpRequest.body,
        };
        Handler handler;
        {
            std::unique_lock lock(m_mutex);
            m_targets.push_back(httpRequest.target);
            m_changed.notify_all();
            if (m_holds && !m_stopping) {
                auto held = std::make_shared<Held>(Held { m_nextId++, request.path });
                m_held.push_back(held);
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return held->released || m_stopping; });
                std::erase(m_held, held);
                m_changed.notify_all();
            }
            auto it = m_handlers.find(request.path);
            handler = it != m_handlers.end() ? it->second : m_defaultHandler;
            if (!m_keepsAlive)
                httpResponse.set_header("Connection", "close");
        }
        Response response;
        if (handler)
            response = handler(request);
        else
            response = Response { .status = 404, .body = "{}" };
        httpResponse.status = response.status;
        for (auto& [name, value] : response.headers)
            httpResponse.set_header(name, value);
        httpResponse.set_content(response.body, response.contentType);
    };
    m_server->Get(".*", answer);
    m_server->Post(".*", answer);
    // httplib listens with a backlog of 5. Each request comes on a new connection (see
    // `setKeepsConnectionsAlive`), so a burst of them while the accept thread waits for a processor
    // overflows it, and the client's kernel tries a connection dropped there again only 1 s later,
    // then 3 s, then 7 s: on a busy machine a test's bounded wait could run out. Listening again
    // on the socket raises the backlog to the system's limit.
    int listening = -1;
    m_server->set_socket_options([&listening](int socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_server->set_socket_options(httplib::default_socket_options);
    if (m_port > 0 && listening >= 0)
        ::listen(listening, SOMAXCONN);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Requests queue in the listen backlog already; waiting here only makes `stop()` in the
    // destructor certain to reach a running server.
    while (!m_server->is_running())
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_server->stop();
    m_thread.join();
}

std::string LoopbackServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackServer::setHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[path] = std::move(handler);
}

void LoopbackServer::setDefaultHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_defaultHandler = std::move(handler);
}

void LoopbackServer::setKeepsConnectionsAlive(bool keepsAlive)
{
    std::lock_guard lock(m_mutex);
    m_keepsAlive = keepsAlive;
}

void LoopbackServer::setHoldsRequests(bool holds)
{
    std::lock_guard lock(m_mutex);
    m_holds = holds;
}

void LoopbackServer::releaseAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& held : m_held)
        held->released = true;
    m_changed.notify_all();
}

bool LoopbackServer::releaseOne(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto it = std::ranges::find_if(m_held, [&](auto& held) { return !held->released && (path.empty() || held->path == path); });
    if (it == m_held.end())
        return false;
    (*it)->released = true;
    m_changed.notify_all();
    return true;
}

int LoopbackServer::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::ranges::count_if(m_held, [](auto& held) { return !held->released; }));
}

bool LoopbackServer::waitForHeld(int count, double timeoutSeconds) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        return std::ranges::count_if(m_held, [](auto& held) { return !held->released; }) >= count;
    });
}

std::vector<std::string> LoopbackServer::receivedTargets() const
{
    std::lock_guard lock(m_mutex);
    return m_targets;
}

int LoopbackServer::requestCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::ranges::count_if(m_targets, [&](const std::string& target) {
        return target == path || target.starts_with(path + "?");
    }));
}

}
