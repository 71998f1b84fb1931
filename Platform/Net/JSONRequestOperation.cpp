/*
 * Runs one HTTP request and turns its answer into decoded JSON or an error. `start` hands the
 * request to the transport, whose completion enters `transferDidFinish`; that hops to the global
 * queue for `decodeAndComplete`, which fills the result members and then picks one of the two
 * blocks. The queue and the blocks are read without a lock, so they must be set before `start`.
 */
#include "Platform/Net/JSONRequestOperation.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/Net/NetworkActivityIndicator.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace plat {

std::shared_ptr<JSONRequestOperation> JSONRequestOperation::create(HTTPRequest request, std::shared_ptr<HTTPTransport> transport)
{
    if (!transport)
        transport = HTTPTransport::shared();
    return std::shared_ptr<JSONRequestOperation>(new JSONRequestOperation(std::move(request), std::move(transport)));
}

JSONRequestOperation::JSONRequestOperation(HTTPRequest request, std::shared_ptr<HTTPTransport> transport)
    : m_request(std::move(request))
    , m_transport(std::move(transport))
    , m_completionQueue(DispatchQueue::main())
{
}

JSONRequestOperation::~JSONRequestOperation() = default;

void JSONRequestOperation::setCompletionQueue(std::shared_ptr<DispatchQueue> queue)
{
    m_completionQueue = queue ? std::move(queue) : DispatchQueue::main();
}

void JSONRequestOperation::setCompletionBlocks(Block success, Block failure)
{
    m_success = std::move(success);
    m_failure = std::move(failure);
}

void JSONRequestOperation::setTransferEndedBlock(std::function<void()> block)
{
    m_transferEnded = std::move(block);
}

void JSONRequestOperation::start()
{
    // Held across the transport's `start`, so a racing `cancel` either comes first and is seen
    // through `m_cancelled`, or waits and finds the id stored.
    std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    m_started = true;
    // The transfer keeps the operation alive until it has reported.
    auto self = shared_from_this();
    if (m_cancelled) {
        HTTPResponse response;
        response.error = URLError::make(URLError::Cancelled, "cancelled");
        // Counted although nothing is sent, because `transferDidFinish` takes one off. Going
        // through the queue keeps the failure from being reported inside `start`.
        NetworkActivityIndicator::transferDidStart();
        DispatchQueue::global()->async([self, response = std::move(response)]() mutable { self->transferDidFinish(std::move(response)); });
        return;
    }
    NetworkActivityIndicator::transferDidStart();
    m_transferId = m_transport->start(m_request, [self](HTTPResponse response) { self->transferDidFinish(std::move(response)); });
}

void JSONRequestOperation::cancel()
{
    std::optional<std::uint64_t> id;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled.exchange(true))
            return;
        id = m_transferId;
    }
    if (id)
        m_transport->cancel(*id);
}

void JSONRequestOperation::transferDidFinish(HTTPResponse response)
{
    NetworkActivityIndicator::transferDidEnd();
    if (auto ended = std::exchange(m_transferEnded, nullptr))
        ended();
    DispatchQueue::global()->async([self = shared_from_this(), response = std::move(response)]() mutable {
        self->decodeAndComplete(std::move(response));
    });
}

void JSONRequestOperation::decodeAndComplete(HTTPResponse response)
{
    m_response = std::move(response);
    if (m_response.error) {
        m_error = m_response.error;
    } else {
        if (!m_response.body.empty()) {
            // The last argument turns exceptions off: bad input gives a discarded value, and
            // `m_json` stays null.
            auto json = nlohmann::json::parse(m_response.body.begin(), m_response.body.end(), nullptr, false);
            if (!json.is_discarded())
                m_json = std::make_unique<nlohmann::json>(std::move(json));
        }
        // A 404 with the body `{"a":1}` ends with -1011 and the decoded object; a 204 without a
        // body succeeds with null JSON.
        if (m_response.statusCode < 200 || m_response.statusCode > 299) {
            m_error = URLError::make(URLError::BadServerResponse,
                "Request failed: status " + std::to_string(m_response.statusCode));
        } else if (!m_response.body.empty() && !m_json) {
            m_error = Error::make(JSONErrorDomain, JSONErrorCode, "The answer is not valid JSON.");
        }
    }
    // A cancel that arrives after the answer still turns a success into -999, while an earlier
    // error such as -1011 stays.
    if (m_cancelled && !m_error)
        m_error = URLError::make(URLError::Cancelled, "cancelled");
    // Set after the results are written, so a thread that sees `isFinished` return true also sees
    // them.
    m_finished = true;
    auto block = m_error ? std::move(m_failure) : std::move(m_success);
    // Both blocks are dropped, so one that captures the operation no longer keeps it alive.
    m_success = nullptr;
    m_failure = nullptr;
    if (m_completionQueue == DispatchQueue::global()) {
        // Already there: no second hop.
        if (block)
            block(shared_from_this());
        return;
    }
    m_completionQueue->async([self = shared_from_this(), block = std::move(block)] {
        if (block)
            block(self);
    });
}

}
