#pragma once

#include "Platform/Net/HTTPTransport.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// A transport for tests: answers every URL with a configured status, body, header fields or URL
/// error code, and can hold transfers open so a test can count what is in flight and end each one
/// when it chooses. Completions run on the global queue, never inside `start`.
///
/// Test support only (library VeldrinNetTestSupport): no program ships it. It keeps the namespace of
/// the interface it stands in for.
class FakeTransport final : public HTTPTransport {
public:
    struct Answer {
        int status { 200 };
        std::string body {};
        std::vector<std::pair<std::string, std::string>> headers {};
        /// A URL error code (-1009, -1001, ...) ends the transfer with that error instead.
        std::optional<int> errorCode {};
    };

    static std::shared_ptr<FakeTransport> create();

    /// The answer for one exact URL; others get the default answer (status 200, body "{}").
    void setAnswer(const std::string& url, Answer answer);
    void setDefaultAnswer(Answer answer);

    /// While holding, started transfers stay open until `release`.
    void setHoldsTransfers(bool holds);
    /// Ends the oldest held transfer of `url` (any URL when empty); false when none is held.
    bool release(const std::string& url = {});
    void releaseAll();

    std::size_t inFlightCount() const;
    /// Every URL ever started, in order.
    std::vector<std::string> startedURLs() const;
    std::size_t startCount(const std::string& url) const;

    TransferId start(HTTPRequest request, Completion completion) override;
    void cancel(TransferId id) override;

private:
    FakeTransport() = default;
    struct Held {
        TransferId id;
        std::string url;
        Completion completion;
    };
    HTTPResponse answerFor(const std::string& url) const;
    static void deliver(Completion completion, HTTPResponse response);

    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    Answer m_default { .status = 200, .body = "{}" };
    bool m_holds { false };
    std::vector<Held> m_held;
    std::vector<std::string> m_started;
    TransferId m_nextId { 1 };
};

}
