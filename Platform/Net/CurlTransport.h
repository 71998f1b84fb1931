#pragma once

#include "Platform/Net/HTTPTransport.h"

#include <memory>

namespace plat {

/// HTTP over libcurl's multi interface, driven by one network thread of its own. Completions run
/// on that thread: keep them short and hand real work to a queue. No local HTTP cache is kept.
/// A transfer is outside work of the main run loop (see `RunLoop`) until its completion has run.
/// When the process stops its worker threads, the transfers in flight complete as cancelled and
/// later ones are dropped without a completion.
class CurlTransport final : public HTTPTransport {
public:
    static std::shared_ptr<CurlTransport> create();
    ~CurlTransport() override;

    TransferId start(HTTPRequest request, Completion completion) override;
    void cancel(TransferId id) override;

private:
    CurlTransport();
    struct Impl;
    // Shared with the network thread, which may outlive this object (see the destructor).
    std::shared_ptr<Impl> m_impl;
};

}
