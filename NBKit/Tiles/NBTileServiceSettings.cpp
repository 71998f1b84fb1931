/*
 * Settles which address the tile service has and whether a tile address belongs to its host. The
 * override set in the program wins, then the environment variable, then the configuration file,
 * then the general service address. The choice is made anew on each call, so a changed source
 * takes effect at the next one.
 */
#include "NBKit/Tiles/NBTileServiceSettings.h"

#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace NBTileServiceSettings {

namespace {
// Guards `s_baseURL`.
std::mutex s_mutex;
std::optional<std::string> s_baseURL;

std::string lowercased(std::string text)
{
    // `std::tolower` is undefined for negative values, hence the `unsigned char` parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}

std::string baseURL()
{
    std::optional<std::string> url;
    {
        // Only the copy is made under the lock; the environment and the file are read after its
        // release.
        std::lock_guard lock(s_mutex);
        url = s_baseURL;
    }
    if (!url) {
        // A variable that is set but empty counts as not set.
        if (const char* value = std::getenv("VELDRIN_TILE_SERVICE_URL"); value && *value)
            url = value;
    }
    if (!url)
        url = NBServiceSettings::readConfigValue(plat::Container::current().home() / "veldrin.conf", "tile_service_url");
    if (!url)
        url = NBServiceSettings::baseURL();
    while (url->ends_with('/'))
        url->pop_back();
    return *url;
}

void setBaseURL(std::optional<std::string> url)
{
    std::lock_guard lock(s_mutex);
    s_baseURL = std::move(url);
}

std::string tileHost()
{
    auto url = plat::URL::parse(baseURL());
    return url ? lowercased(url->host()) : std::string();
}

bool isAcceptableTileURL(const std::string& text, const std::string& host)
{
    auto url = plat::URL::parse(text);
    // `tileHost` gives an empty host when the service address cannot be parsed, and then every
    // address is refused.
    if (!url || host.empty())
        return false;
    if (url->scheme() != "http" && url->scheme() != "https")
        return false;
    auto candidate = lowercased(url->host());
    auto expected = lowercased(host);
    if (candidate == expected)
        return true;
    // The dot keeps the match on a label boundary: for host "b.c", "a.b.c" passes and "aab.c" does
    // not. The length test demands at least one character before that dot.
    return candidate.size() > expected.size() + 1 && candidate.ends_with("." + expected);
}

}
