/*
 * Builds errors in the URL domain and keeps header fields as a list in arrival order, duplicates
 * included, which a lookup scans from the back.
 */
#include "Platform/Net/HTTPTypes.h"

#include <algorithm>
#include <cctype>

namespace plat {

Error URLError::make(int code, std::string description)
{
    return Error::make(Domain, code, std::move(description));
}

void HTTPHeaderFields::add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const
{
    auto equal = [name](const std::string& candidate) {
        return std::ranges::equal(candidate, name, [](char a, char b) {
            // The casts matter: `tolower` is undefined for a negative `char`, which a byte above
            // 127 can be.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    // The last occurrence wins, as a repeated field replaces an earlier one.
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it) {
        if (equal(it->first))
            return it->second;
    }
    return std::nullopt;
}

}
