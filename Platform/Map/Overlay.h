#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Map/MapTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// Something laid over the map that a renderer draws: it covers `boundingMapRect`.
class Overlay : public std::enable_shared_from_this<Overlay> {
public:
    virtual ~Overlay() = default;
    virtual MapRect boundingMapRect() const = 0;
    virtual LocationCoordinate2D coordinate() const { return coordinateForMapPoint({ boundingMapRect().midX(), boundingMapRect().midY() }); }
};

/// A tile of a tile overlay: column, row and level of the tile grid, and the screen scale the
/// path was worked out for.
struct TileOverlayPath {
    std::int32_t x { 0 };
    std::int32_t y { 0 };
    std::int32_t z { 0 };
    float contentScaleFactor { 1 };
    bool operator==(const TileOverlayPath&) const = default;
};

/// An overlay of square tiles (256 × 256 by default) covering the world, named by a URL template
/// in which "{x}", "{y}" and "{z}" (and "{scale}") stand for the tile's path. Subclasses say how
/// a tile's bytes are loaded (`loadTileAtPath`); a renderer of theirs draws them.
///
/// Threads: `URLForTilePath` and `loadTileAtPath` are called on the map's drawing threads.
class TileOverlay : public Overlay {
public:
    using Data = std::vector<std::uint8_t>;
    using TileResult = std::function<void(const std::optional<Data>& tile, const std::optional<Error>& error)>;

    static constexpr const char* ErrorDomain = "plat.map.tileoverlay";
    enum ErrorCode : int {
        /// The overlay has no way to load the tile (no URL for it, or no loader).
        CannotLoadTile = 1,
    };

    static std::shared_ptr<TileOverlay> create(std::string URLTemplate);

    const std::string& URLTemplate() const { return m_URLTemplate; }
    Size tileSize() const { return m_tileSize; }
    void setTileSize(Size size) { m_tileSize = size; }

    MapRect boundingMapRect() const override { return MapRect::world(); }

    /// The template with its placeholders filled in; none for a template that names no tile
    /// ("{x}", "{y}" and "{z}" all missing), which would give every tile the same address.
    virtual std::optional<std::string> URLForTilePath(const TileOverlayPath& path) const;

    /// Calls `result` exactly once with the tile's bytes or an error, on any thread. The base
    /// class has no loader of its own: it answers `CannotLoadTile`.
    virtual void loadTileAtPath(const TileOverlayPath& path, TileResult result);

    /// Whether the template names tiles at all (see `URLForTilePath`).
    static bool templateNamesTiles(const std::string& URLTemplate);

protected:
    explicit TileOverlay(std::string URLTemplate);

private:
    std::string m_URLTemplate;
    Size m_tileSize { 256, 256 };
};

}
