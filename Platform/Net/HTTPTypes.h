#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

/// The phone platform's URL error domain and the codes our transports report in it.
namespace URLError {
inline constexpr const char* Domain = "NSURLErrorDomain";
enum Code : int {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    UnsupportedURL = -1002,
    TimedOut = -1001,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    CannotDecodeContentData = -1016,
    DataNotAllowed = -1020,
    DataLengthExceedsMaximum = -1103,
};
Error make(int code, std::string description = {});
}

/// Response header fields. Names compare without regard to case, as HTTP says; the order of
/// arrival is kept.
class HTTPHeaderFields {
public:
    void add(std::string name, std::string value);
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }
    void clear() { m_fields.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

struct HTTPRequest {
    std::string url;
    /// Whole-transfer limit in seconds.
    TimeInterval timeout { 30.0 };
    /// Bodies above this size end the transfer with -1103.
    std::size_t maximumResponseSize { 32 * 1024 * 1024 };
    std::vector<std::pair<std::string, std::string>> headers;
    /// Set: the request is a POST of these bytes (the caller names the content type among the
    /// headers); none: a GET.
    std::optional<std::string> body;
};

/// What one transfer hands back. `statusCode` is 0 when no answer arrived; `error` is set for a
/// transfer failure (a URL error code), never for an HTTP status.
struct HTTPResponse {
    int statusCode { 0 };
    HTTPHeaderFields headers;
    std::vector<std::uint8_t> body;
    std::optional<Error> error;
};

}
