#pragma once

#include "Platform/Map/Overlay.h"
#include "Platform/Map/OverlayRenderer.h"

#include <memory>
#include <optional>
#include <vector>

class NBTileOverlay;

/// Draws an `NBTileOverlay` with its own tile arithmetic: the map's drawing rect picks a tile of
/// the overlay one level coarser than the rect (a rect W ÷ 2^k wide draws from level k − 1), and
/// the part of the tile image that covers the rect is cropped out and drawn with the renderer's
/// `alpha`. A tile whose bytes are not stored yet is not drawn: it is loaded, and its rect is
/// redrawn when the bytes arrive.
///
/// Threads: the drawing calls come on the map's drawing threads; the load's redraw request comes
/// from the fetcher's queue and holds the renderer weakly, so a discarded renderer is not redrawn.
class NBTileOverlayRenderer : public plat::OverlayRenderer {
public:
    /// The deepest level of the tile pyramid the renderer names.
    static constexpr std::int32_t MaximumZoomLevel = 21;

    static std::shared_ptr<NBTileOverlayRenderer> create(std::shared_ptr<NBTileOverlay> tileOverlay);

    std::shared_ptr<NBTileOverlay> tileOverlay() const { return m_tileOverlay; }

    /// The tile that covers `mapRect`, and in `tileSubRect` the part of its image that does, in
    /// image pixels; none for an empty rect or one outside the pyramid's levels.
    std::optional<plat::TileOverlayPath> tileOverlayPathForMapRect(const plat::MapRect& mapRect, plat::Rect* tileSubRect = nullptr) const;
    /// Every tile of level `zoomLevel` that meets `mapRect` (taken within the world), column by
    /// column; a rect whose far edge lies on a tile boundary includes the next column or row.
    /// Empty for a level outside the pyramid or an empty rect.
    std::vector<plat::TileOverlayPath> tileOverlayPathsInMapRect(const plat::MapRect& mapRect, long zoomLevel) const;

    /// The level whose tiles the renderer draws for a map at `zoomScale` (screen points per map
    /// point), not negative: the map draws its overlays in tiles of `MapTilePixels` pixels, each
    /// a rect of the world ÷ 2^k, which the renderer draws from level k − 1. What is loaded ahead
    /// for the map is loaded at this level.
    long zoomLevelDrawnAtZoomScale(plat::ZoomScale zoomScale) const;
    /// The size of the map's drawing tiles, in pixels (`plat::MapView`).
    static constexpr double MapTilePixels = 256;

    bool canDrawMapRect(const plat::MapRect& mapRect, plat::ZoomScale zoomScale) override;
    void drawMapRect(const plat::MapRect& mapRect, plat::ZoomScale zoomScale, plat::GraphicsContext& context) override;

private:
    explicit NBTileOverlayRenderer(std::shared_ptr<NBTileOverlay> tileOverlay);

    std::shared_ptr<NBTileOverlay> m_tileOverlay;
};
