#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace plat {

/// An error value: domain, code, user info and the error that caused it. Nothing throws across
/// components; asynchronous calls hand one of these to their completion instead.
struct Error {
    std::string domain;
    std::int64_t code { 0 };
    std::map<std::string, std::string> userInfo;
    std::shared_ptr<const Error> underlyingError;

    static constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";

    static Error make(std::string domain, std::int64_t code, std::string description = {});
    Error withUnderlying(Error underlying) const;

    /// The user-info description when there is one, else "<domain> error <code>".
    std::string localizedDescription() const;

    bool operator==(const Error& other) const;
};

}
