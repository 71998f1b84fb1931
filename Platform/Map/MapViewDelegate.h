#pragma once

#include <memory>

namespace plat {

class Annotation;
class AnnotationView;
class MapView;
class Overlay;
class OverlayRenderer;

/// What a map asks of and tells its owner, on the main thread. Every call has a default.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    /// The renderer that draws an overlay just added; none leaves the overlay undrawn.
    virtual std::shared_ptr<OverlayRenderer> rendererForOverlay(MapView&, const std::shared_ptr<Overlay>&) { return nullptr; }
    /// The view of an annotation just added; none gives the map's default view (the blue dot
    /// for the user's location, a pin for the others).
    virtual std::shared_ptr<AnnotationView> viewForAnnotation(MapView&, const std::shared_ptr<Annotation>&) { return nullptr; }
    /// After every change of the visible region: by the user's gestures, and by code (`animated`
    /// tells whether the change was animated).
    virtual void regionDidChange(MapView&, bool animated) { }
    /// Once the tiles of the visible region have all been drawn after a change; `fullyRendered`
    /// is false when an overlay's tile could not be drawn (not there yet).
    virtual void didFinishRenderingMap(MapView&, bool fullyRendered) { }
};

}
