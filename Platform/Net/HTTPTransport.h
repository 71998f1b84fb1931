#pragma once

#include "Platform/Net/HTTPTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

/// Moves bytes: the libcurl transport in the apps, a fake in tests. `start` never completes inside
/// the call; the completion runs exactly once, on a thread of the transport's choosing, with the
/// answer or an error. A cancelled transfer that has not completed yet completes with -999; a
/// cancel after completion does nothing.
class HTTPTransport {
public:
    using TransferId = std::uint64_t;
    using Completion = std::function<void(HTTPResponse)>;

    virtual ~HTTPTransport() = default;

    virtual TransferId start(HTTPRequest request, Completion completion) = 0;
    virtual void cancel(TransferId id) = 0;

    /// The transport every new operation uses: libcurl unless a test installed another.
    static std::shared_ptr<HTTPTransport> shared();
    /// Installs a transport (tests); null restores libcurl.
    static void setShared(std::shared_ptr<HTTPTransport> transport);
};

}
