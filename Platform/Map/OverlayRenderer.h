#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/Map/MapTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace plat {

class GraphicsContext;
class Overlay;

/// Draws one overlay for the map. The map asks it tile by tile on its drawing threads (worker
/// threads, concurrently with the main thread and with each other): `canDrawMapRect` first, and
/// when that answers yes, `drawMapRect` into a context whose drawing space is the overlay's
/// (`rectForMapRect`), scaled for the tile. A tile answered "no" stays empty until the renderer
/// asks for it again with `setNeedsDisplayInMapRect`.
///
/// Threads: everything here is safe from any thread. `alpha` and `contentScaleFactor` are read on
/// the drawing threads while the main thread sets them. A redraw request goes to the map that
/// shows the renderer, which takes it up on the main thread; a renderer the map no longer shows
/// is not redrawn.
class OverlayRenderer : public std::enable_shared_from_this<OverlayRenderer> {
public:
    static std::shared_ptr<OverlayRenderer> create(std::shared_ptr<Overlay> overlay);
    virtual ~OverlayRenderer();

    std::shared_ptr<Overlay> overlay() const { return m_overlay; }

    double alpha() const { return m_alpha.load(); }
    /// A change redraws everything.
    void setAlpha(double alpha);
    /// The screen scale the map draws at (points to pixels).
    double contentScaleFactor() const { return m_contentScaleFactor.load(); }
    void setContentScaleFactor(double scale) { m_contentScaleFactor.store(scale); }

    /// Whether the tile of `mapRect` can be drawn now; yes unless a subclass says otherwise.
    virtual bool canDrawMapRect(const MapRect& mapRect, ZoomScale zoomScale);
    /// Draws the tile of `mapRect`; nothing unless a subclass draws.
    virtual void drawMapRect(const MapRect& mapRect, ZoomScale zoomScale, GraphicsContext& context);

    /// Asks the map to draw every tile again.
    void setNeedsDisplay();
    /// Asks the map to draw again the tiles that meet `mapRect` (at `zoomScale`, when given).
    void setNeedsDisplayInMapRect(const MapRect& mapRect, std::optional<ZoomScale> zoomScale = std::nullopt);

    /// The drawing space: map points from the overlay's bounding rect's origin.
    Rect rectForMapRect(const MapRect& mapRect) const;
    MapRect mapRectForRect(const Rect& rect) const;

    /// Where redraw requests go (none: whole map). Set by the map that shows the renderer,
    /// cleared when it stops showing it; a test may listen here. Called on the requesting thread.
    using DisplayRequestHandler = std::function<void(const std::optional<MapRect>& mapRect, std::optional<ZoomScale> zoomScale)>;
    void setDisplayRequestHandler(DisplayRequestHandler handler);

protected:
    explicit OverlayRenderer(std::shared_ptr<Overlay> overlay);

private:
    std::shared_ptr<Overlay> m_overlay;
    MapPoint m_origin;
    std::atomic<double> m_alpha { 1.0 };
    std::atomic<double> m_contentScaleFactor { 2.0 };
    std::mutex m_handlerMutex;
    std::shared_ptr<DisplayRequestHandler> m_handler;
};

}
