#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Told of every tile the fetcher downloads, on the fetcher's session queue, so it can cache it.
class NBMapTileFetcherDelegate {
public:
    virtual ~NBMapTileFetcherDelegate() = default;
    virtual void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) = 0;
};
