#pragma once

#include <optional>
#include <string>

/// The address of the map-tile service (overlay metadata and tiles). A setting like the weather
/// service's: a value set in code (the command line's --tiles), else the environment
/// (VELDRIN_TILE_SERVICE_URL), else "tile_service_url = ..." in "veldrin.conf" of the container,
/// else the weather service's own address, which serves tiles too. Safe from any thread.
namespace NBTileServiceSettings {

/// The root URL, without a trailing "/".
std::string baseURL();
void setBaseURL(std::optional<std::string> url);

/// The host of `baseURL()`, lower-cased; tile addresses from metadata answers must lie on it or
/// on one of its subdomains.
std::string tileHost();

/// Whether `url` may be fetched as a tile root: http or https, and a host that is `host` or ends
/// in "." followed by `host` (letter case aside).
bool isAcceptableTileURL(const std::string& url, const std::string& host);

}
