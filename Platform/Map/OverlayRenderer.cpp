/*
 * Supplies the base behaviour of an overlay's renderer: drawing hooks that accept each tile and
 * paint nothing, conversion between map points and a space that starts at the overlay's corner,
 * and redraw requests passed to the installed handler. A request copies the handler pointer under
 * the mutex and calls it after unlocking; without a handler it is dropped.
 */
#include "Platform/Map/OverlayRenderer.h"

#include "Platform/Map/Overlay.h"

namespace plat {

OverlayRenderer::OverlayRenderer(std::shared_ptr<Overlay> overlay)
    : m_overlay(std::move(overlay))
{
    // Read once here, so a bounding rect that changes later does not move the drawing space.
    if (m_overlay)
        m_origin = m_overlay->boundingMapRect().origin;
}

OverlayRenderer::~OverlayRenderer() = default;

std::shared_ptr<OverlayRenderer> OverlayRenderer::create(std::shared_ptr<Overlay> overlay)
{
    return std::shared_ptr<OverlayRenderer>(new OverlayRenderer(std::move(overlay)));
}

void OverlayRenderer::setAlpha(double alpha)
{
    // The exchange returns the old value in the same atomic step, so setting an equal alpha
    // requests no redraw.
    if (m_alpha.exchange(alpha) != alpha)
        setNeedsDisplay();
}

bool OverlayRenderer::canDrawMapRect(const MapRect&, ZoomScale) { return true; }

void OverlayRenderer::drawMapRect(const MapRect&, ZoomScale, GraphicsContext&) { }

void OverlayRenderer::setDisplayRequestHandler(DisplayRequestHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    // An empty function is stored as null, which the request methods test for. Sharing ownership
    // lets a call already under way finish after the handler is replaced.
    m_handler = handler ? std::make_shared<DisplayRequestHandler>(std::move(handler)) : nullptr;
}

void OverlayRenderer::setNeedsDisplay()
{
    std::shared_ptr<DisplayRequestHandler> handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_handler;
    }
    // Called outside the lock: the handler may post to the map, which may clear it.
    if (handler)
        (*handler)(std::nullopt, std::nullopt);
}

void OverlayRenderer::setNeedsDisplayInMapRect(const MapRect& mapRect, std::optional<ZoomScale> zoomScale)
{
    std::shared_ptr<DisplayRequestHandler> handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_handler;
    }
    if (handler)
        (*handler)(mapRect, zoomScale);
}

Rect OverlayRenderer::rectForMapRect(const MapRect& mapRect) const
{
    // Only the origin shifts: with the overlay at x 1000, map x 1200 becomes 200.
    return { { mapRect.origin.x - m_origin.x, mapRect.origin.y - m_origin.y }, { mapRect.size.width, mapRect.size.height } };
}

MapRect OverlayRenderer::mapRectForRect(const Rect& rect) const
{
    return MapRect::make(rect.origin.x + m_origin.x, rect.origin.y + m_origin.y, rect.size.width, rect.size.height);
}

}
