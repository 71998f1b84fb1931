#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Net/Forward.h"
#include "Platform/Net/HTTPTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace plat {

/// One JSON GET: runs the request on a transport, decodes the body as JSON on the global queue (never
/// on the transport's thread, which moves every other transfer meanwhile), and calls its success or
/// its failure block exactly once on the completion queue (the main queue unless set).
///
/// A status outside 200-299 fails with -1011 and a body that is not JSON fails with the JSON
/// error; in both cases the status, the header fields and the body stay readable, and a JSON body
/// that came with the failing status is still decoded. A cancelled operation fails with -999.
class JSONRequestOperation : public std::enable_shared_from_this<JSONRequestOperation> {
public:
    using Block = std::function<void(const std::shared_ptr<JSONRequestOperation>&)>;

    static constexpr const char* JSONErrorDomain = "NSCocoaErrorDomain";
    static constexpr int JSONErrorCode = 3840;

    static std::shared_ptr<JSONRequestOperation> create(HTTPRequest request, std::shared_ptr<HTTPTransport> transport = {});
    ~JSONRequestOperation();

    const HTTPRequest& request() const { return m_request; }

    /// Set before `start`.
    void setCompletionQueue(std::shared_ptr<DispatchQueue> queue);
    void setCompletionBlocks(Block success, Block failure);
    /// Called once, on the thread the transfer ends on (the transport's), the moment it has ended
    /// (answer in, failed or cancelled) and before the body is decoded: for a scheduler that
    /// hands the connection on at once. Keep it short; set before `start`.
    void setTransferEndedBlock(std::function<void()> block);

    void start();
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isFinished() const { return m_finished.load(); }

    // Readable once the operation finished (from the completion blocks, or after them).
    int statusCode() const { return m_response.statusCode; }
    const HTTPHeaderFields& responseHeaders() const { return m_response.headers; }
    const std::vector<std::uint8_t>& responseBody() const { return m_response.body; }
    /// The decoded body, or null when there was none or it was not JSON.
    const nlohmann::json* responseJSON() const { return m_json.get(); }
    const std::optional<Error>& error() const { return m_error; }

private:
    JSONRequestOperation(HTTPRequest request, std::shared_ptr<HTTPTransport> transport);
    void transferDidFinish(HTTPResponse response);
    void decodeAndComplete(HTTPResponse response);

    HTTPRequest m_request;
    std::shared_ptr<HTTPTransport> m_transport;
    std::shared_ptr<DispatchQueue> m_completionQueue;
    Block m_success;
    Block m_failure;
    std::function<void()> m_transferEnded;

    std::mutex m_mutex; // guards the transfer id against a cancel racing the start
    std::optional<std::uint64_t> m_transferId;
    bool m_started { false };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_finished { false };

    HTTPResponse m_response;
    std::unique_ptr<nlohmann::json> m_json;
    std::optional<Error> m_error;
};

}
