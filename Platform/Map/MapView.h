#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Map/MapTypes.h"
#include "Platform/UI/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

class Annotation;
class AnnotationView;
class BaseMap;
class Image;
class Label;
class MapViewDelegate;
class Overlay;
class OverlayRenderer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class TapGestureRecognizer;
class Tween;
class UserLocation;

/// A map: the base map (land, water, borders) under the overlays its delegate gives renderers
/// for, with annotation views on top and the base map's attribution label at the bottom left.
///
/// The visible region is a map rect of the view's aspect. `zoomLevel` is the level of the tile
/// pyramid whose world is 256 × 2^level points wide; the map keeps between `minimumZoomLevel` and
/// `maximumZoomLevel`. The user pans by dragging (with deceleration), zooms in by a double tap, and
/// zooms either way by pinching (the mouse wheel in a window).
///
/// Drawing: the map cuts the visible region into tiles of 256 pixels and draws each tile of the
/// base map and of every overlay's renderer once, on the global dispatch queue (so a headless run
/// on a manual clock waits for them like other queued work); the frames themselves only put the
/// finished tile bitmaps together, on the main thread. Base tiles stay in a bounded cache, so
/// panning back costs nothing; a renderer's tiles are kept for the tiles in view and drawn again
/// when the renderer asks (`OverlayRenderer::setNeedsDisplay...`), the old bitmap shown until the
/// new one is ready.
///
/// Main thread only, except what the renderers do on their own.
class MapView : public View {
public:
    /// The way to make a map: the constructor alone leaves out its label and gestures.
    static std::shared_ptr<MapView> create(const Rect& frame = {});
    explicit MapView(const Rect& frame = {});
    ~MapView() override;

    static constexpr unsigned minimumZoomLevel = 0;
    static constexpr unsigned maximumZoomLevel = 20;
    /// The attribution of the base-map data, shown by the map's label.
    static constexpr const char* BaseMapAttribution = "Shorelines \u00a9 GSHHG, LGPL-3.0";

    std::shared_ptr<MapViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Region.
    CoordinateRegion region() const;
    /// Shows at least the region, centred, in the view's aspect (zoom limits permitting).
    void setRegion(const CoordinateRegion& region, bool animated = false);
    LocationCoordinate2D centerCoordinate() const;
    void setCenterCoordinate(LocationCoordinate2D centre, bool animated = false);
    void setCenterCoordinate(LocationCoordinate2D centre, unsigned zoomLevel, bool animated);
    unsigned zoomLevel() const;
    MapRect visibleMapRect() const { return m_visibleMapRect; }
    void setVisibleMapRect(const MapRect& rect, bool animated = false);
    /// Screen points per map point.
    ZoomScale zoomScale() const;

    /// A point of `view` (this map when null) as a coordinate, and back.
    LocationCoordinate2D convertPoint(Point point, const View* toCoordinateFromView) const;
    Point convertCoordinate(LocationCoordinate2D coordinate, const View* toPointToView) const;

    // Overlays, drawn in the order added.
    void addOverlay(std::shared_ptr<Overlay> overlay);
    void removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays);
    void removeOverlay(const std::shared_ptr<Overlay>& overlay) { removeOverlays({ overlay }); }
    std::vector<std::shared_ptr<Overlay>> overlays() const;
    /// The renderer the delegate gave for an overlay on the map.
    std::shared_ptr<OverlayRenderer> rendererForOverlay(const std::shared_ptr<Overlay>& overlay) const;

    // Annotations.
    void addAnnotation(std::shared_ptr<Annotation> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    /// In the order added; the user's location among them while it is shown and known.
    std::vector<std::shared_ptr<Annotation>> annotations() const;
    std::shared_ptr<AnnotationView> viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const;
    /// A view of a removed annotation with that identifier, or none.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

    /// Starts the device's location updates and shows where it is (`userLocation`).
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const { return m_userLocation; }

    /// The base map drawn under the overlays (`BaseMap::shared()` unless replaced).
    void setBaseMap(std::shared_ptr<BaseMap> baseMap);
    /// The label naming the base map's data; the first label among the subviews.
    std::shared_ptr<Label> attributionLabel() const { return m_attributionLabel; }

    /// Whether any of the map shows: in a window, not hidden or transparent, and inside the
    /// window and every clipping view around it (not scrolled out of a strip or a page beside).
    /// A map loads tiles only while it shows, and starts as soon as it comes into sight: by a
    /// scroll view around it, or by a layout that moves a view around it (after each layout
    /// pass of the windows).
    bool isOnScreen() const;

    /// Tiles drawn or being drawn on the worker threads right now (benchmarks, tests).
    std::size_t tilesInProgress() const { return m_tilesInProgress; }
    /// Base tiles kept, and the bytes of all bitmaps the map holds.
    std::size_t cachedBaseTileCount() const;
    std::size_t cachedBitmapBytes() const;
    /// Forgets every base tile (benchmarks).
    void removeCachedBaseTiles();
    /// Out of sight, lets go of the base map's shapes it drew with (the cells of shoreline around
    /// what it showed); the tiles it drew stay. `memory::returnFreedPagesSoon` asks every map to.
    void letGoOfBaseShapesOutOfSight();
    /// Whether it holds shapes of the base map (tests).
    bool holdsBaseShapes() const;

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void drawRect(const Rect& rect, GraphicsContext& context) override;

    struct TileKey {
        int level { 0 };
        int x { 0 };
        int y { 0 };
        bool operator==(const TileKey&) const = default;
    };
    struct TileKeyHash {
        std::size_t operator()(const TileKey& key) const
        {
            return (static_cast<std::size_t>(key.level) * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::size_t>(key.x) << 21)
                ^ static_cast<std::size_t>(key.y);
        }
    };

private:
    struct OverlayTile {
        std::shared_ptr<const Image> image;
        bool pending { false };
        bool cannotDraw { false };
        std::uint64_t wanted { 0 };
        std::uint64_t drawn { 0 };
        std::uint64_t requested { 0 };
    };
    struct OverlayEntry {
        std::shared_ptr<Overlay> overlay;
        std::shared_ptr<OverlayRenderer> renderer;
        std::unordered_map<TileKey, OverlayTile, TileKeyHash> tiles;
        std::uint64_t allWanted { 1 };
    };
    struct AnnotationEntry {
        std::shared_ptr<Annotation> annotation;
        std::shared_ptr<AnnotationView> view;
    };
    class BaseTileCache;
    class LocationListener;

    void setUp();
    double contentScale() const;
    int renderLevel() const;
    MapRect tileMapRect(const TileKey& key) const;
    std::vector<TileKey> visibleTiles(int level) const;
    Rect viewRectForMapRect(const MapRect& rect) const;
    void applyVisibleMapRect(const MapRect& rect);
    MapRect fittedMapRect(MapPoint centre, ZoomScale zoomScale) const;
    ZoomScale clampedZoomScale(ZoomScale zoomScale) const;
    void changeVisibleMapRect(const MapRect& target, bool animated);
    void regionChanged(bool animated);
    void requestBaseTile(const TileKey& key);
    void requestOverlayTile(OverlayEntry& entry, const TileKey& key, OverlayTile& tile);
    void baseTileDidDraw(const TileKey& key, std::shared_ptr<const Image> image);
    void overlayTileDidDraw(const OverlayRenderer* renderer, const TileKey& key, std::uint64_t stamp, bool drew,
        std::shared_ptr<const Image> image);
    void rendererNeedsDisplay(const OverlayRenderer* renderer, const std::optional<MapRect>& rect);
    void renderingChanged();
    void scheduleTileLoading();
    void loadTilesInView();
    /// While the map is in a window but out of sight, the scrolling of a scroll view around it
    /// checks again whether it shows.
    void awaitComingOnScreen(bool awaiting);
    /// Asks for the overlay tiles of `keys` that are missing or stale, draws those in hand into
    /// `context` when given, and lets go of tiles out of view. `settled` turns false while any is on
    /// its way, `fullyRendered` when one could not be drawn.
    void updateOverlayTiles(const std::vector<TileKey>& keys, GraphicsContext* context, bool& settled, bool& fullyRendered);
    void reportRenderingIfDone(bool fullyRendered);
    void layoutAnnotationViews();
    void addAnnotationView(AnnotationEntry& entry);
    void handlePan(PanGestureRecognizer& pan);
    void handleDoubleTap(TapGestureRecognizer& tap);
    void handlePinch(PinchGestureRecognizer& pinch);
    void userLocationDidUpdate(LocationCoordinate2D coordinate);

    std::weak_ptr<MapViewDelegate> m_delegate;
    MapRect m_visibleMapRect;
    bool m_hasRegion { false };
    std::shared_ptr<Tween> m_regionTween;
    std::vector<OverlayEntry> m_overlays;
    std::vector<AnnotationEntry> m_annotations;
    std::unordered_map<std::string, std::vector<std::shared_ptr<AnnotationView>>> m_reusableViews;
    bool m_showsUserLocation { false };
    std::shared_ptr<UserLocation> m_userLocation;
    std::shared_ptr<LocationListener> m_locationListener;
    std::shared_ptr<BaseMap> m_baseMap;
    std::unique_ptr<BaseTileCache> m_baseTiles;
    std::unordered_set<TileKey, TileKeyHash> m_pendingBaseTiles;
    std::uint64_t m_baseMapGeneration { 0 };
    // The base map's shapes of each resolution this map drew with (see BaseMap::drawMapRect).
    std::array<std::shared_ptr<const void>, 3> m_baseMapShapes;
    std::uint64_t m_stampCounter { 1 };
    std::size_t m_tilesInProgress { 0 };
    bool m_renderingReported { true };
    bool m_tileLoadingScheduled { false };
    ObserverToken m_scrollObservation;
    ObserverToken m_layoutObservation;
    std::shared_ptr<Label> m_attributionLabel;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<TapGestureRecognizer> m_doubleTap;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    ZoomScale m_pinchStartZoomScale { 0 };
};

}
