/*
 * Builds error values, chains a cause onto them, and compares them by content.
 */
#include "Platform/Foundation/Error.h"

namespace plat {

Error Error::make(std::string domain, std::int64_t code, std::string description)
{
    Error error { .domain = std::move(domain), .code = code };
    if (!description.empty())
        error.userInfo[LocalizedDescriptionKey] = std::move(description);
    return error;
}

Error Error::withUnderlying(Error underlying) const
{
    // Works on a copy, so the original keeps its own cause; a cause already in the copy is
    // replaced, not nested.
    Error copy = *this;
    copy.underlyingError = std::make_shared<const Error>(std::move(underlying));
    return copy;
}

std::string Error::localizedDescription() const
{
    if (auto it = userInfo.find(LocalizedDescriptionKey); it != userInfo.end())
        return it->second;
    return domain + " error " + std::to_string(code);
}

bool Error::operator==(const Error& other) const
{
    if (domain != other.domain || code != other.code || userInfo != other.userInfo)
        return false;
    // Two missing causes are equal, one missing is not; otherwise the causes compare by value,
    // recursing down the chain.
    if (!underlyingError || !other.underlyingError)
        return !underlyingError && !other.underlyingError;
    return *underlyingError == *other.underlyingError;
}

}
