/*
 * Matches the rectangles a map draws to tiles of an overlay and paints the fitting part of each
 * tile. For a rectangle, canDrawMapRect names the tile, checks for its bytes and starts a load if
 * they are missing; their arrival asks for a redraw, after which drawMapRect can decode, crop and
 * draw. Two further methods name the tiles and the level to load ahead. They must keep to the
 * level rule used for drawing, or the tiles loaded would not be the ones drawn.
 */
#include "ViewControllers/Map/NBTileOverlayRenderer.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "ViewControllers/Map/NBTileOverlay.h"

#include <algorithm>
#include <cmath>

namespace {

// Buffering asks for the tiles in view; far more than a screen's worth is a mistake, not work.
constexpr std::size_t NBTileOverlayRendererMaximumPaths = 65536;

}

// The base class is initialised before the member, so it gets its copy of the pointer before the
// member moves from it.
NBTileOverlayRenderer::NBTileOverlayRenderer(std::shared_ptr<NBTileOverlay> tileOverlay)
    : plat::OverlayRenderer(tileOverlay)
    , m_tileOverlay(std::move(tileOverlay))
{
}

std::shared_ptr<NBTileOverlayRenderer> NBTileOverlayRenderer::create(std::shared_ptr<NBTileOverlay> tileOverlay)
{
    return std::shared_ptr<NBTileOverlayRenderer>(new NBTileOverlayRenderer(std::move(tileOverlay)));
}

std::optional<plat::TileOverlayPath> NBTileOverlayRenderer::tileOverlayPathForMapRect(const plat::MapRect& mapRect, plat::Rect* tileSubRect) const
{
    if (mapRect.isEmpty() || !std::isfinite(mapRect.size.width) || !std::isfinite(mapRect.origin.x) || !std::isfinite(mapRect.origin.y))
        return std::nullopt;
    const double worldWidth = plat::MapWorldSize, worldHeight = plat::MapWorldSize;
    // Adding a half before truncating a negative logarithm gives the level one coarser than the
    // rect. A rect an eighth of the world wide has log2 -3, then -2.5, then n = -2, which is level
    // 2. The whole world and half of it both give level 0.
    double n = std::trunc(std::log2(mapRect.size.width / worldWidth) + 0.5);
    if (-n < 0 || -n > MaximumZoomLevel)
        return std::nullopt;
    auto z = static_cast<std::int32_t>(-n);
    float tileWidth = static_cast<float>(worldWidth * std::exp2(n));
    float tileHeight = static_cast<float>(worldHeight * std::exp2(n));
    // If that rect starts at five eighths of the world, where tiles are a quarter wide, fx is 2.5:
    // column 2, and with 256-pixel tiles a crop that starts at pixel 128 and is 128 wide.
    double fx = mapRect.origin.x / tileWidth;
    double fy = mapRect.origin.y / tileHeight;
    auto x = static_cast<std::int32_t>(std::trunc(fx));
    auto y = static_cast<std::int32_t>(std::trunc(fy));
    float scale = static_cast<float>(contentScaleFactor());
    if (tileSubRect) {
        plat::Size pixels = m_tileOverlay ? m_tileOverlay->tileSize() : plat::Size { 256, 256 };
        // The crop is the share of the tile the rect covers: at scale 2 the map's rects are half
        // a tile wide (128 of 256 pixels), at other scales they are not.
        *tileSubRect = { { (fx - x) * pixels.width, (fy - y) * pixels.height },
            { pixels.width * (mapRect.size.width / tileWidth), pixels.height * (mapRect.size.height / tileHeight) } };
    }
    return plat::TileOverlayPath { x, y, z, scale };
}

std::vector<plat::TileOverlayPath> NBTileOverlayRenderer::tileOverlayPathsInMapRect(const plat::MapRect& mapRect, long zoomLevel) const
{
    std::vector<plat::TileOverlayPath> paths;
    if (zoomLevel < 0 || zoomLevel > MaximumZoomLevel || mapRect.isEmpty())
        return paths;
    double minX = std::max(0.0, mapRect.minX()), minY = std::max(0.0, mapRect.minY());
    double maxX = std::min(plat::MapWorldSize, mapRect.maxX()), maxY = std::min(plat::MapWorldSize, mapRect.maxY());
    // A rect wholly outside the world has its minimum past its maximum after the clamping.
    if (!(minX <= maxX) || !(minY <= maxY))
        return paths;
    float tileWidth = static_cast<float>(plat::MapWorldSize * std::exp2(-static_cast<double>(zoomLevel)));
    float tileHeight = tileWidth;
    // Both ends are inclusive: at level 2, where tiles are a quarter of the world wide, a rect
    // from 0 to one quarter gives columns 0 and 1.
    auto firstColumn = static_cast<long long>(minX / tileWidth), lastColumn = static_cast<long long>(std::floor(maxX / tileWidth));
    auto firstRow = static_cast<long long>(minY / tileHeight), lastRow = static_cast<long long>(std::floor(maxY / tileHeight));
    // Counted before anything is reserved, so a huge rect costs no memory. A count of exactly
    // 65536, such as 256 columns by 256 rows, still passes.
    auto count = static_cast<unsigned long long>(lastColumn - firstColumn + 1) * static_cast<unsigned long long>(lastRow - firstRow + 1);
    if (count > NBTileOverlayRendererMaximumPaths) {
        plat::log::warning("Refusing " + std::to_string(count) + " tile paths at zoom level " + std::to_string(zoomLevel));
        return paths;
    }
    float scale = static_cast<float>(contentScaleFactor());
    paths.reserve(static_cast<std::size_t>(count));
    for (long long column = firstColumn; column <= lastColumn; ++column) {
        for (long long row = firstRow; row <= lastRow; ++row)
            paths.push_back({ static_cast<std::int32_t>(column), static_cast<std::int32_t>(row), static_cast<std::int32_t>(zoomLevel), scale });
    }
    return paths;
}

long NBTileOverlayRenderer::zoomLevelDrawnAtZoomScale(plat::ZoomScale zoomScale) const
{
    if (!(zoomScale > 0))
        return 0;
    // The quotient is how many drawing tiles span the world. Eight of them give log2 3 and so
    // level 2, as for a single rect an eighth wide; one gives -1, clamped to 0.
    double drawingLevel = std::round(std::log2(plat::MapWorldSize * zoomScale * contentScaleFactor() / MapTilePixels));
    return static_cast<long>(std::clamp(drawingLevel - 1, 0.0, static_cast<double>(MaximumZoomLevel)));
}

bool NBTileOverlayRenderer::canDrawMapRect(const plat::MapRect& mapRect, plat::ZoomScale zoomScale)
{
    auto path = tileOverlayPathForMapRect(mapRect);
    if (!path || !m_tileOverlay)
        return false;
    if (m_tileOverlay->cachedTileAtPath(*path))
        return true;
    std::weak_ptr<plat::OverlayRenderer> weakSelf = weak_from_this();
    m_tileOverlay->loadTileAtPath(*path, [weakSelf, mapRect, zoomScale](const std::optional<plat::TileOverlay::Data>& tile, const std::optional<plat::Error>&) {
        // A failed load asks for no redraw, so this rect is not tried again until the map next
        // asks about it.
        if (!tile)
            return;
        if (auto self = weakSelf.lock())
            self->setNeedsDisplayInMapRect(mapRect, zoomScale);
    });
    return false;
}

void NBTileOverlayRenderer::drawMapRect(const plat::MapRect& mapRect, plat::ZoomScale, plat::GraphicsContext& context)
{
    plat::Rect subRect;
    auto path = tileOverlayPathForMapRect(mapRect, &subRect);
    if (!path || !m_tileOverlay)
        return;
    // The frame is read afresh here, so a frame switch since canDrawMapRect can leave the tile
    // without bytes; the rect is then left undrawn.
    auto image = m_tileOverlay->cachedTileImageAtPath(*path);
    if (!image) {
        plat::log::warning("Couldn't get cached tile data for path " + std::to_string(path->x) + ", " + std::to_string(path->y) + ", "
            + std::to_string(path->z));
        return;
    }
    auto crop = image->croppedToPixels(subRect);
    if (!crop)
        return;
    plat::Rect destination = rectForMapRect(mapRect);
    double opacity = alpha();
    if (opacity >= 1) {
        context.drawImage(*crop, destination, 1, plat::BlendMode::Normal);
        return;
    }
    // Scaled and faded in one step, every pixel takes the drawing library's slowest path (three
    // times the whole frame's cost); scaled in a layer, then faded as one, both steps are fast.
    context.beginTransparencyLayer(destination);
    context.drawImage(*crop, destination, 1, plat::BlendMode::Normal);
    context.endTransparencyLayer(opacity, plat::BlendMode::Normal);
}
