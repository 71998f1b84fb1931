#pragma once

#include <string>

/// What the refresh policy asks of the location list after a location was refreshed: redraw that
/// location's row from the data just stored. Main thread only.
class NBLocationListReloading {
public:
    virtual ~NBLocationListReloading() = default;
    virtual void reloadLocationKeyFromCache(const std::string& locationKey) = 0;
};
