/*
 * Answers requests from a table of configured responses instead of a network. A started transfer
 * is either answered at once or parked in a held list, from which a release or a cancel removes
 * it, so its completion is handed over once. One mutex guards the tables, the held list and the
 * start log. It is dropped before a completion is queued.
 */
#include "tests/Support/FakeTransport.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <algorithm>

namespace plat {

// The constructor is private, which `std::make_shared` can't reach, hence the plain `new`.
std::shared_ptr<FakeTransport> FakeTransport::create()
{
    return std::shared_ptr<FakeTransport>(new FakeTransport());
}

void FakeTransport::setAnswer(const std::string& url, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[url] = std::move(answer);
}

void FakeTransport::setDefaultAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_default = std::move(answer);
}

void FakeTransport::setHoldsTransfers(bool holds)
{
    std::lock_guard lock(m_mutex);
    // Affects later starts only; turning it off leaves transfers already held where they are.
    m_holds = holds;
}

// Takes no lock itself: callers must hold `m_mutex` while it reads the tables. An error code wins
// over status, body and headers.
HTTPResponse FakeTransport::answerFor(const std::string& url) const
{
    auto it = m_answers.find(url);
    const Answer& answer = it != m_answers.end() ? it->second : m_default;
    HTTPResponse response;
    if (answer.errorCode) {
        response.error = URLError::make(*answer.errorCode);
        return response;
    }
    response.statusCode = answer.status;
    response.body.assign(answer.body.begin(), answer.body.end());
    for (auto& [name, value] : answer.headers)
        response.headers.add(name, value);
    return response;
}

void FakeTransport::deliver(Completion completion, HTTPResponse response)
{
    DispatchQueue::global()->async([completion = std::move(completion), response = std::move(response)]() mutable {
        completion(std::move(response));
    });
}

HTTPTransport::TransferId FakeTransport::start(HTTPRequest request, Completion completion)
{
    std::unique_lock lock(m_mutex);
    auto id = m_nextId++;
    m_started.push_back(request.url);
    if (m_holds) {
        // No answer is chosen yet. `release` looks it up, so an answer set while the transfer is
        // held still applies.
        m_held.push_back({ id, request.url, std::move(completion) });
        return id;
    }
    auto response = answerFor(request.url);
    lock.unlock();
    deliver(std::move(completion), std::move(response));
    return id;
}

void FakeTransport::cancel(TransferId id)
{
    std::unique_lock lock(m_mutex);
    auto it = std::ranges::find(m_held, id, &Held::id);
    // An unknown, released or already answered id is ignored, so its completion doesn't get a
    // second call.
    if (it == m_held.end())
        return;
    auto completion = std::move(it->completion);
    m_held.erase(it);
    lock.unlock();
    HTTPResponse response;
    response.error = URLError::make(URLError::Cancelled, "cancelled");
    deliver(std::move(completion), std::move(response));
}

bool FakeTransport::release(const std::string& url)
{
    std::unique_lock lock(m_mutex);
    // Starts append to the list, so the first match is the oldest. With a, b, a held, releasing b
    // leaves both a entries in order.
    auto it = std::ranges::find_if(m_held, [&](const Held& held) { return url.empty() || held.url == url; });
    if (it == m_held.end())
        return false;
    auto completion = std::move(it->completion);
    auto response = answerFor(it->url);
    m_held.erase(it);
    lock.unlock();
    deliver(std::move(completion), std::move(response));
    return true;
}

void FakeTransport::releaseAll()
{
    // Each `release` locks for itself; holding the non-recursive mutex here would deadlock.
    while (release()) { }
}

std::size_t FakeTransport::inFlightCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held.size();
}

std::vector<std::string> FakeTransport::startedURLs() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::size_t FakeTransport::startCount(const std::string& url) const
{
    std::lock_guard lock(m_mutex);
    // Counts starts, so held, cancelled and finished transfers are all included.
    return static_cast<std::size_t>(std::ranges::count(m_started, url));
}

}
