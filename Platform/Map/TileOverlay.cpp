/*
 * Builds a tile's address by filling a text template with its column, row and level, and answers
 * each load with an error, leaving real loading to subclasses.
 */
#include "Platform/Map/Overlay.h"

namespace plat {

namespace {

void replaceFirst(std::string& text, std::string_view placeholder, const std::string& value)
{
    // Replaces one occurrence at most; text without the placeholder stays as it is.
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

}

TileOverlay::TileOverlay(std::string URLTemplate)
    : m_URLTemplate(std::move(URLTemplate))
{
}

std::shared_ptr<TileOverlay> TileOverlay::create(std::string URLTemplate)
{
    return std::shared_ptr<TileOverlay>(new TileOverlay(std::move(URLTemplate)));
}

bool TileOverlay::templateNamesTiles(const std::string& URLTemplate)
{
    // One of the three is enough; "{scale}" alone does not count.
    return URLTemplate.find("{x}") != std::string::npos || URLTemplate.find("{y}") != std::string::npos
        || URLTemplate.find("{z}") != std::string::npos;
}

std::optional<std::string> TileOverlay::URLForTilePath(const TileOverlayPath& path) const
{
    if (!templateNamesTiles(m_URLTemplate))
        return std::nullopt;
    std::string url = m_URLTemplate;
    replaceFirst(url, "{x}", std::to_string(path.x));
    replaceFirst(url, "{y}", std::to_string(path.y));
    replaceFirst(url, "{z}", std::to_string(path.z));
    // The cast drops the fraction, so a scale of 2.5 is written as "2".
    replaceFirst(url, "{scale}", std::to_string(static_cast<int>(path.contentScaleFactor)));
    return url;
}

void TileOverlay::loadTileAtPath(const TileOverlayPath&, TileResult result)
{
    // An empty callback is skipped, since calling it would throw. Otherwise it runs before this
    // method returns.
    if (result)
        result(std::nullopt, Error { .domain = ErrorDomain, .code = CannotLoadTile });
}

}
