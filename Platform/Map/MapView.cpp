/*
 * Shows a map that can be panned and zoomed, as cached base tiles with overlay tiles over them and
 * annotation views as subviews. A change to the visible rect or the overlays asks for a redraw and
 * for tile loading; `drawRect` and `loadTilesInView` both request missing tiles, which are drawn
 * on a global queue and handed back on the main one, where the map's state is changed. When no
 * tile in view is outstanding, the delegate is told once until the next change. The map must be
 * owned by a shared pointer, as its callbacks hold it weakly.
 */
#include "Platform/Map/MapView.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/Map/Annotation.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/Map/Overlay.h"
#include "Platform/Map/OverlayRenderer.h"
#include "Platform/Storage/MemoryCache.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Tween.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace mapview_detail {

// Tiles are 256 pixels square, as the overlays' tiles are.
constexpr double TilePixels = 256;
// About 200 base tiles of 256 KiB: several screens' worth, so panning back draws nothing again.
constexpr std::size_t BaseTileCacheBytes = 48u * 1024 * 1024;
constexpr TimeInterval RegionAnimationDuration = 0.3;
// A fling keeps going for about this long's worth of its release speed.
constexpr double DecelerationSeconds = 0.35;
// A pan released more slowly than this ends where it is, without a fling.
constexpr double MinimumFlingSpeed = 50;

// The cache's key for a tile. The slashes keep the numbers apart: level 1, x 23 and level 12, x 3
// would otherwise read the same.
std::string baseTileName(const MapView::TileKey& key) { return std::to_string(key.level) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y); }

// The size is in points, so the scale turns it into pixels, at 4 bytes each: 128 points at scale 2
// are 256 pixels, and 256 × 256 × 4 is 262144 bytes.
std::size_t bitmapBytes(const Image& image)
{
    return static_cast<std::size_t>(image.size().width * image.scale()) * static_cast<std::size_t>(image.size().height * image.scale()) * 4;
}

// The blue dot of the user's location, the map's own view for it.
class UserLocationDotView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;
    // The blue disc goes over the white one, 3 points inside it, which leaves a white ring: in a
    // 22-point view the blue is 16 points across.
    void drawRect(const Rect&, GraphicsContext& context) override
    {
        Rect b = bounds();
        context.setFillColor(Color::white());
        context.fillEllipse(b);
        context.setFillColor(Color::fromRGB(0, 122.0 / 255, 1));
        context.fillEllipse(b.insetBy(3, 3));
    }
};

// A plain pin for annotations the delegate gives no view for.
class DefaultPinView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;
    // The head is a disc as wide as the view, and the stem starts at the disc's middle so that no
    // gap shows between them. In a view of 14 × 30 the disc is 14 high and the stem runs from 7
    // down to 30.
    void drawRect(const Rect&, GraphicsContext& context) override
    {
        Rect b = bounds();
        context.setFillColor(Color::fromRGB(0.85, 0.2, 0.2));
        context.fillEllipse({ { b.origin.x, b.origin.y }, { b.size.width, b.size.width } });
        context.fillRect({ { b.midX() - 1, b.origin.y + b.size.width / 2 }, { 2, b.size.height - b.size.width / 2 } });
    }
};

}

using namespace mapview_detail;

class MapView::BaseTileCache {
public:
    // The limit is a sum of costs, not a number of tiles: `baseTileDidDraw` stores a tile with its
    // bitmap's bytes as the cost.
    BaseTileCache() { m_cache.setTotalCostLimit(BaseTileCacheBytes); }
    MemoryCache<std::shared_ptr<const Image>> m_cache;
};

// Passes positions from the location manager to the map. The map owns the listener and the
// listener owns the manager, so the way back to the map is weak; a strong pointer would keep all
// three alive for ever.
class MapView::LocationListener : public LocationManagerDelegate {
public:
    explicit LocationListener(std::weak_ptr<MapView> map)
        : m_map(std::move(map))
    {
    }
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override
    {
        // Of several locations delivered together, the last one is shown. An empty list is
        // ignored, as `back` needs an element.
        if (auto map = m_map.lock(); map && !locations.empty())
            map->userLocationDidUpdate(locations.back().coordinate());
    }
    std::shared_ptr<LocationManager> manager;

private:
    std::weak_ptr<MapView> m_map;
};

// Made in two steps because `shared_from_this` does not work inside a constructor. A map built
// without `setUp` has no attribution label, which `addAnnotationView` dereferences to place its
// views.
std::shared_ptr<MapView> MapView::create(const Rect& frame)
{
    auto map = std::make_shared<MapView>(frame);
    map->setUp();
    return map;
}

namespace {

// The maps alive, for letting go of the shapes of those out of sight. Main thread only. Never
// destroyed: a map may outlive the statics (one held by another static).
std::unordered_set<MapView*>& liveMaps()
{
    static auto& maps = *new std::unordered_set<MapView*>;
    // A static's initialiser runs once, on the first call, so a single releaser serves the whole
    // set however many maps are made.
    static const bool releasing = [] {
        memory::addReleaser([] {
            for (MapView* map : liveMaps())
                map->letGoOfBaseShapesOutOfSight();
        });
        return true;
    }();
    (void)releasing;
    return maps;
}

}

MapView::MapView(const Rect& frame)
    : View(frame)
    , m_visibleMapRect(MapRect::world())
    , m_baseTiles(std::make_unique<BaseTileCache>())
{
    setClipsToBounds(true);
    setDrawsOwnContent(true);
    setBackgroundColor(BaseMap::waterColor());
    // The set holds plain pointers and keeps no map alive; the destructor takes the map out again.
    liveMaps().insert(this);
}

void MapView::setUp()
{
    Rect frame = this->frame();
    m_attributionLabel = Label::create();
    m_attributionLabel->setText(BaseMapAttribution);
    m_attributionLabel->setFont(Font::system(9));
    m_attributionLabel->setTextColor(Color::fromRGB(0.35, 0.35, 0.35));
    m_attributionLabel->sizeToFit();
    Rect labelFrame = m_attributionLabel->frame();
    // The label sits 6 points from the left and 4 above the bottom. In a view too low for it, its
    // top stays at 0 instead of going above the view.
    labelFrame.origin = { 6, std::max(0.0, frame.size.height - labelFrame.size.height - 4) };
    m_attributionLabel->setFrame(labelFrame);
    // With the top and right margins flexible, the label keeps to the bottom-left corner when the
    // view changes size.
    m_attributionLabel->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleRightMargin);
    addSubview(m_attributionLabel);

    // The recognisers belong to this view; their actions run only while it lives.
    m_pan = PanGestureRecognizer::create([this](GestureRecognizer& recognizer) {
        if (recognizer.view())
            handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(m_pan);
    m_doubleTap = TapGestureRecognizer::create([this](GestureRecognizer& recognizer) {
        if (recognizer.view())
            handleDoubleTap(static_cast<TapGestureRecognizer&>(recognizer));
    });
    m_doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(m_doubleTap);
    m_pinch = PinchGestureRecognizer::create([this](GestureRecognizer& recognizer) {
        if (recognizer.view())
            handlePinch(static_cast<PinchGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(m_pinch);
}

MapView::~MapView()
{
    // Must happen before the map is gone, or the releaser would call into a destroyed map.
    liveMaps().erase(this);
    for (auto& entry : m_overlays) {
        // A renderer can outlive the map, for example while a tile drawing on the global queue
        // still holds it, so its display requests are disconnected here.
        if (entry.renderer)
            entry.renderer->setDisplayRequestHandler(nullptr);
    }
    if (m_regionTween)
        m_regionTween->remove();
    if (m_locationListener && m_locationListener->manager)
        m_locationListener->manager->stopUpdatingLocation();
}

// --- Geometry ---

double MapView::contentScale() const
{
    double scale = Screen::mainScale();
    // When the screen gives no usable scale, 2 is taken, so the divisions by the scale in the tile
    // code have a positive divisor.
    return scale > 0 ? scale : 2;
}

// Taken from the widths alone, since `fittedMapRect` gives both axes the same scale. Zero means
// that the view or the rect has no width yet; callers test for it before they divide.
ZoomScale MapView::zoomScale() const
{
    double width = bounds().size.width;
    return width > 0 && m_visibleMapRect.size.width > 0 ? width / m_visibleMapRect.size.width : 0;
}

unsigned MapView::zoomLevel() const { return std::min(zoomLevelForZoomScale(zoomScale()), maximumZoomLevel); }

// The pyramid level whose tiles come closest to one tile pixel per screen pixel. `zoomLevel`
// counts in points, so the two differ on dense screens: at zoom scale 1/1024 and content scale 2
// this gives 11, while `zoomLevel` gives 10.
int MapView::renderLevel() const
{
    double zs = zoomScale();
    if (!(zs > 0))
        return 0;
    double level = std::round(std::log2(MapWorldSize * zs * contentScale() / TilePixels));
    // Two levels beyond the maximum zoom leave room for content scales up to 4, as log2(4) is 2.
    return static_cast<int>(std::clamp(level, 0.0, static_cast<double>(maximumZoomLevel + 2)));
}

// A level splits the world into 2^level tiles a side. At level 2 a tile is 67108864 map points
// wide, and the tile with x 1 begins at that value.
MapRect MapView::tileMapRect(const TileKey& key) const
{
    double width = MapWorldSize / std::exp2(key.level);
    return MapRect::make(key.x * width, key.y * width, width, width);
}

// The keys of the tiles that the visible rect touches, row by row from the north-west. An empty
// rect gives none.
std::vector<MapView::TileKey> MapView::visibleTiles(int level) const
{
    std::vector<TileKey> keys;
    const MapRect& v = m_visibleMapRect;
    if (v.isEmpty())
        return keys;
    double width = MapWorldSize / std::exp2(level);
    int last = static_cast<int>(std::exp2(level)) - 1;
    // Indices are held inside the level's grid, because a rect set before the view had a size may
    // reach beyond the world.
    auto index = [&](double value) { return std::clamp(static_cast<int>(std::floor(value / width)), 0, last); };
    // The far edge is moved inward by the smallest possible step, so a rect ending exactly on a
    // tile's border does not take in the next tile. At level 1, an edge at 134217728 gives index 0
    // and not 1.
    int x0 = index(v.minX()), x1 = index(std::nextafter(v.maxX(), v.minX()));
    int y0 = index(v.minY()), y1 = index(std::nextafter(v.maxY(), v.minY()));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            keys.push_back({ level, x, y });
    }
    return keys;
}

Rect MapView::viewRectForMapRect(const MapRect& rect) const
{
    // Edges on whole pixels: neighbouring tiles then meet without a seam of blended edge pixels.
    double zs = zoomScale();
    double scale = contentScale();
    auto snap = [scale](double points) { return std::round(points * scale) / scale; };
    // Edges are rounded and the size is taken from them afterwards; rounding the size itself could
    // open gaps. At scale 2, a tile from 10.3 to 138.3 becomes 10.5 to 138.5, and its neighbour
    // starting at 138.3 also rounds to 138.5.
    double x0 = snap((rect.minX() - m_visibleMapRect.minX()) * zs), x1 = snap((rect.maxX() - m_visibleMapRect.minX()) * zs);
    double y0 = snap((rect.minY() - m_visibleMapRect.minY()) * zs), y1 = snap((rect.maxY() - m_visibleMapRect.minY()) * zs);
    return { { x0, y0 }, { x1 - x0, y1 - y0 } };
}

ZoomScale MapView::clampedZoomScale(ZoomScale zs) const
{
    Size size = bounds().size;
    // At the widest the world fills the view; at the closest, the pyramid's last level.
    double minimum = std::max({ size.width, size.height, 1.0 }) / MapWorldSize;
    // The larger of the two lower limits holds. In a view of 320 × 568 the first is 568 / 2^28, at
    // which the world's height just fills the view.
    minimum = std::max(minimum, zoomScaleForZoomLevel(minimumZoomLevel));
    double maximum = zoomScaleForZoomLevel(maximumZoomLevel);
    // A zero, negative or NaN scale becomes the widest view allowed.
    if (!(zs > 0))
        return minimum;
    // `std::clamp` needs its lower limit not to exceed its upper one. A very large view can push
    // the minimum above the last level's scale, and then the minimum wins.
    return std::clamp(zs, minimum, std::max(minimum, maximum));
}

// The rect that the view shows at scale `zs` around `centre`, moved where needed to stay inside
// the world. On an axis where the rect is at least as long as the world, the world is centred
// instead. `zs` must be above zero, as the view's size is divided by it.
MapRect MapView::fittedMapRect(MapPoint centre, ZoomScale zs) const
{
    Size size = bounds().size;
    // The size comes from the view, so the rect has the view's aspect: 320 × 568 points at 1/1024
    // show 327680 × 581632 map points.
    MapSize mapSize { size.width / zs, size.height / zs };
    MapPoint origin { centre.x - mapSize.width / 2, centre.y - mapSize.height / 2 };
    // The view never shows beyond the world's edges.
    origin.x = mapSize.width >= MapWorldSize ? (MapWorldSize - mapSize.width) / 2 : std::clamp(origin.x, 0.0, MapWorldSize - mapSize.width);
    origin.y = mapSize.height >= MapWorldSize ? (MapWorldSize - mapSize.height) / 2 : std::clamp(origin.y, 0.0, MapWorldSize - mapSize.height);
    return { origin, mapSize };
}

// --- Region ---

CoordinateRegion MapView::region() const { return coordinateRegionForMapRect(m_visibleMapRect); }

void MapView::setRegion(const CoordinateRegion& region, bool animated)
{
    MapRect rect = mapRectForCoordinateRegion(region);
    // The centre is converted by itself and not read from the rect's middle: Mercator stretches
    // latitudes, so the two differ away from the equator.
    MapPoint centre = mapPointForCoordinate(region.center);
    Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0 || rect.isEmpty()) {
        // Fitted to the view's aspect once it has a size (layoutSubviews).
        m_visibleMapRect = MapRect::make(centre.x - rect.size.width / 2, centre.y - rect.size.height / 2, rect.size.width, rect.size.height);
        m_hasRegion = true;
        regionChanged(false);
        return;
    }
    // The smaller ratio lets the whole region fit, and the other axis shows more than was asked. A
    // rect of 1000 × 1000 in a view of 320 × 568 gets scale 0.32 and shows 1000 × 1775, if the
    // limits allow it.
    ZoomScale zs = clampedZoomScale(std::min(size.width / rect.size.width, size.height / rect.size.height));
    changeVisibleMapRect(fittedMapRect(centre, zs), animated);
}

LocationCoordinate2D MapView::centerCoordinate() const
{
    return coordinateForMapPoint({ m_visibleMapRect.midX(), m_visibleMapRect.midY() });
}

void MapView::setCenterCoordinate(LocationCoordinate2D centre, bool animated)
{
    double zs = zoomScale();
    // Without a scale the rect is moved with its size unchanged and is not held inside the world
    // yet, since fitting it needs the view's size.
    if (!(zs > 0)) {
        MapPoint p = mapPointForCoordinate(centre);
        m_visibleMapRect.origin = { p.x - m_visibleMapRect.size.width / 2, p.y - m_visibleMapRect.size.height / 2 };
        regionChanged(false);
        return;
    }
    changeVisibleMapRect(fittedMapRect(mapPointForCoordinate(centre), zs), animated);
}

void MapView::setCenterCoordinate(LocationCoordinate2D centre, unsigned level, bool animated)
{
    // The level is capped first; the clamp then raises the scale if the view would otherwise show
    // beyond the world.
    ZoomScale zs = clampedZoomScale(zoomScaleForZoomLevel(std::min(level, maximumZoomLevel)));
    if (bounds().size.width <= 0) {
        MapPoint p = mapPointForCoordinate(centre);
        // A view without a width gets the rect that 320 × 568 points would show at this scale,
        // with the coordinate in its middle: 160 and 284 are the halves. `layoutSubviews` fits it
        // to the real aspect later.
        m_visibleMapRect = MapRect::make(p.x - 160 / zs, p.y - 284 / zs, 320 / zs, 568 / zs);
        m_hasRegion = true;
        regionChanged(false);
        return;
    }
    changeVisibleMapRect(fittedMapRect(mapPointForCoordinate(centre), zs), animated);
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated)
{
    // An empty rect leaves the map as it is; its zero width or height would be a divisor below.
    if (rect.isEmpty())
        return;
    Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) {
        m_visibleMapRect = rect;
        m_hasRegion = true;
        regionChanged(false);
        return;
    }
    ZoomScale zs = clampedZoomScale(std::min(size.width / rect.size.width, size.height / rect.size.height));
    changeVisibleMapRect(fittedMapRect({ rect.midX(), rect.midY() }, zs), animated);
}

// The common way to a fitted rect for the setters, a fling and a double tap. It ends an animation
// under way, then either applies the target at once and tells the delegate, or starts a tween that
// tells it at its end.
void MapView::changeVisibleMapRect(const MapRect& target, bool animated)
{
    m_hasRegion = true;
    if (m_regionTween) {
        // Taken out of the member before it is removed, so code reached from `remove` finds no
        // animation running.
        auto running = std::move(m_regionTween);
        running->remove();
    }
    // With nothing to move, an animated call is also finished at once, and the delegate is still
    // told.
    if (!animated || target == m_visibleMapRect) {
        applyVisibleMapRect(target);
        regionChanged(animated);
        return;
    }
    MapRect from = m_visibleMapRect;
    // The map holds the tween and the tween holds these closures, so a strong pointer in them
    // would be a cycle.
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    m_regionTween = Tween::start({
        .from = 0,
        .to = 1,
        .duration = RegionAnimationDuration,
        .onStep =
            [weakSelf, from, target](double t) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                // The size moves geometrically, so a zoom looks even at every level.
                double width = from.size.width * std::pow(target.size.width / from.size.width, t);
                // Halfway from 1000 to 4000 this gives 1000 × 4^0.5 = 2000, where a straight line
                // would give 2500. The starting size is a divisor and must not be zero.
                double height = from.size.height * std::pow(target.size.height / from.size.height, t);
                double midX = from.midX() + (target.midX() - from.midX()) * t;
                double midY = from.midY() + (target.midY() - from.midY()) * t;
                // The last step takes the target itself, free of the rounding in the powers, so a
                // later request for the same rect compares equal.
                self->applyVisibleMapRect(t >= 1 ? target : MapRect::make(midX - width / 2, midY - height / 2, width, height));
            },
        .onEnd =
            [weakSelf](bool finished) {
                auto self = weakSelf.lock();
                // An animation that did not finish leaves the member alone, which by then may hold
                // its successor.
                if (!self || !finished)
                    return;
                // Cleared before the delegate is told, so that a region change made from its
                // callback finds no old tween.
                self->m_regionTween = nullptr;
                self->regionChanged(true);
            },
    });
}

// Moves the map without telling the delegate, so tween steps and drags can call it many times for
// one `regionChanged`. Clearing the flag lets the new view's rendering be reported again.
void MapView::applyVisibleMapRect(const MapRect& rect)
{
    m_visibleMapRect = rect;
    m_renderingReported = false;
    setNeedsDisplay();
    layoutAnnotationViews();
    scheduleTileLoading();
}

void MapView::regionChanged(bool animated)
{
    // The delegate may drop the last other reference to the map in its callback; this one keeps
    // the map alive until the call returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->regionDidChange(*this, animated);
}

LocationCoordinate2D MapView::convertPoint(Point point, const View* view) const
{
    if (view && view != this)
        point = convertPointFrom(point, view);
    double zs = zoomScale();
    // Before the map has a scale, no point can be placed, so the centre is the answer.
    if (!(zs > 0))
        return centerCoordinate();
    // With the rect starting at x 1000 and a scale of 0.5 points per map point, a point at x 10
    // lies at 1000 + 10 / 0.5 = 1020.
    return coordinateForMapPoint({ m_visibleMapRect.minX() + point.x / zs, m_visibleMapRect.minY() + point.y / zs });
}

// The reverse of `convertPoint`. The result may lie outside the bounds, which is how annotation
// views beyond the edges get their places.
Point MapView::convertCoordinate(LocationCoordinate2D coordinate, const View* view) const
{
    MapPoint p = mapPointForCoordinate(coordinate);
    double zs = zoomScale();
    Point point { (p.x - m_visibleMapRect.minX()) * zs, (p.y - m_visibleMapRect.minY()) * zs };
    if (view && view != this)
        point = convertPointTo(point, view);
    return point;
}

void MapView::layoutSubviews()
{
    Size size = bounds().size;
    if (size.width > 0 && size.height > 0 && !m_visibleMapRect.isEmpty()) {
        // Keep the centre and show at least what was asked for, in the view's aspect.
        double aspect = size.width / size.height;
        double visibleAspect = m_visibleMapRect.size.width / m_visibleMapRect.size.height;
        // The tolerance is relative, so rounding left by an earlier fit does not start a new one
        // at each layout. A resize that keeps the aspect keeps the rect as well: going from 320 ×
        // 568 to 640 × 1136 shows the same area at twice the scale.
        if (std::abs(aspect - visibleAspect) > 1e-9 * aspect) {
            ZoomScale zs = clampedZoomScale(std::min(size.width / m_visibleMapRect.size.width, size.height / m_visibleMapRect.size.height));
            applyVisibleMapRect(fittedMapRect({ m_visibleMapRect.midX(), m_visibleMapRect.midY() }, zs));
        }
    }
    layoutAnnotationViews();
    // Asked for even when the rect stayed the same, since a new size can change the render level
    // and with it the tiles needed.
    scheduleTileLoading();
}

void MapView::didMoveToWindow()
{
    View::didMoveToWindow();
    // Out of a window there is nothing to wait for. Coming into one, the loading scheduled below
    // decides whether to watch again.
    if (!window())
        awaitComingOnScreen(false);
    scheduleTileLoading();
}

// Whether some part of the map can be seen. It follows the chain of superviews: a hidden or nearly
// transparent one hides the map, and a clipping one cuts down the rect still showing. Whatever
// remains must also meet the window. Views lying in front of the map are not considered.
bool MapView::isOnScreen() const
{
    auto window = this->window();
    if (!window)
        return false;
    Rect shown = convertRectTo(bounds(), nullptr);
    for (const View* view = this; view; view = view->superview().get()) {
        if (view->isHidden() || view->alpha() < 0.01)
            return false;
        // The map's own clipping is left out, because `shown` starts as its bounds. A card at y
        // 900 in a clipping view that shows 0 to 568 ends with an empty rect here.
        if (view != this && (view->clipsToBounds() || view->layer()->masksToBounds()))
            shown = shown.intersection(view->convertRectTo(view->bounds(), nullptr));
        if (shown.isEmpty())
            return false;
    }
    return !shown.intersection(window->bounds()).isEmpty();
}

// Starts or stops watching for the map to come into sight. Both observations are set and dropped
// together, so the scroll one tells for both whether watching is on, and repeated calls with true
// add no further observers.
void MapView::awaitComingOnScreen(bool awaiting)
{
    if (!awaiting) {
        m_scrollObservation = {};
        m_layoutObservation = {};
        return;
    }
    if (m_scrollObservation.isActive())
        return;
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    // A view around the map moved by a layout (a panel slid in over the screen) may have brought
    // it into sight.
    m_layoutObservation = NotificationCenter::defaultCenter().addObserver(Window::DidLayoutNotification, [weakSelf](const Notification&) {
        if (auto self = weakSelf.lock(); self && self->isOnScreen())
            self->scheduleTileLoading();
    });
    m_scrollObservation = NotificationCenter::defaultCenter().addObserver(ScrollView::DidScrollNotification, [weakSelf](const Notification& note) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Scrolling matters to the map when it happens in a view around it; other scroll views are
        // passed over. Whether the scroll really brought the map into sight is decided later, in
        // `loadTilesInView`.
        for (auto above = self->superview(); above; above = above->superview()) {
            if (above.get() == note.object) {
                self->scheduleTileLoading();
                return;
            }
        }
    });
}

// --- Overlays ---

void MapView::addOverlay(std::shared_ptr<Overlay> overlay)
{
    if (!overlay)
        return;
    // Adding the same overlay object again does nothing, so the delegate is not asked for a second
    // renderer.
    for (auto& entry : m_overlays) {
        if (entry.overlay == overlay)
            return;
    }
    OverlayEntry entry;
    entry.overlay = overlay;
    // Keeps the map alive through the delegate's callback, as in `regionChanged`.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        entry.renderer = delegate->rendererForOverlay(*this, overlay);
    // An overlay without a renderer stays in the list but draws nothing, and does not hold back
    // the rendering report.
    if (entry.renderer) {
        entry.renderer->setContentScaleFactor(contentScale());
        std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
        // The handler is stored in the renderer, so a strong pointer to the renderer inside it
        // would keep it alive for ever.
        std::weak_ptr<OverlayRenderer> weakRenderer = entry.renderer;
        // Requests come from any thread; the map takes them up on the main thread.
        entry.renderer->setDisplayRequestHandler([weakSelf, weakRenderer](const std::optional<MapRect>& rect, std::optional<ZoomScale>) {
            dispatchAsyncMain([weakSelf, weakRenderer, rect] {
                auto self = weakSelf.lock();
                auto renderer = weakRenderer.lock();
                if (self && renderer)
                    self->rendererNeedsDisplay(renderer.get(), rect);
            });
        });
    }
    m_overlays.push_back(std::move(entry));
    renderingChanged();
}

void MapView::removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays)
{
    for (auto& overlay : overlays) {
        auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const OverlayEntry& e) { return e.overlay == overlay; });
        if (it == m_overlays.end())
            continue;
        // The renderer may live on elsewhere, and its requests should no longer reach this map. A
        // tile still being drawn for it finds no entry when it comes back, and is dropped.
        if (it->renderer)
            it->renderer->setDisplayRequestHandler(nullptr);
        m_overlays.erase(it);
    }
    renderingChanged();
}

std::vector<std::shared_ptr<Overlay>> MapView::overlays() const
{
    std::vector<std::shared_ptr<Overlay>> result;
    for (auto& entry : m_overlays)
        result.push_back(entry.overlay);
    return result;
}

// Null both for an overlay that is not on the map and for one whose delegate gave no renderer.
std::shared_ptr<OverlayRenderer> MapView::rendererForOverlay(const std::shared_ptr<Overlay>& overlay) const
{
    for (auto& entry : m_overlays) {
        if (entry.overlay == overlay)
            return entry.renderer;
    }
    return nullptr;
}

void MapView::rendererNeedsDisplay(const OverlayRenderer* renderer, const std::optional<MapRect>& rect)
{
    for (auto& entry : m_overlays) {
        if (entry.renderer.get() != renderer)
            continue;
        if (!rect) {
            // Stamps come from one growing counter, and a tile is out of date while `drawn` is
            // below the larger of `wanted` and `allWanted`. A tile drawn at 5 is asked for again
            // once this becomes 6. If 7 follows while that drawing runs, the tile returns with 6
            // and is drawn once more, so no request is lost.
            entry.allWanted = ++m_stampCounter;
        } else {
            for (auto& [key, tile] : entry.tiles) {
                // Tiles that merely touch the rect along an edge are not redrawn, as `intersects`
                // compares strictly.
                if (tileMapRect(key).intersects(*rect))
                    tile.wanted = ++m_stampCounter;
            }
        }
        renderingChanged();
        // The tiles in view start drawing now, not at the next frame: the frame after they are
        // done shows them.
        if (!m_visibleMapRect.isEmpty() && bounds().size.width > 0) {
            for (auto& key : visibleTiles(renderLevel())) {
                // Tiles not yet in the entry are left to `updateOverlayTiles`. A pending one is
                // not asked for twice: its newer stamp brings it round again when it returns.
                auto it = entry.tiles.find(key);
                if (it != entry.tiles.end() && !it->second.pending && it->second.drawn < std::max(it->second.wanted, entry.allWanted))
                    requestOverlayTile(entry, key, it->second);
            }
        }
        return;
    }
}

void MapView::renderingChanged()
{
    m_renderingReported = false;
    setNeedsDisplay();
    scheduleTileLoading();
}

// A map in a window loads the tiles in view as soon as its region, size or overlays change, not
// only when a frame draws it: where frames are drawn only on demand (a card that has just come
// into view, a headless run that draws only its screenshots) a map waiting for its drawing would
// show water until the frame after next. Once every tile in view is in, the rendering is reported.
void MapView::scheduleTileLoading()
{
    // One load is enough for several changes made in a row, so further calls do nothing while one
    // is queued. Outside a window there is no loading; `didMoveToWindow` schedules it later.
    if (m_tileLoadingScheduled || !window())
        return;
    m_tileLoadingScheduled = true;
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    dispatchAsyncMain([weakSelf] {
        if (auto self = weakSelf.lock()) {
            // Cleared before the loading starts, so a change made during it can queue another.
            self->m_tileLoadingScheduled = false;
            self->loadTilesInView();
        }
    });
}

// Requests the missing tiles in view without drawing a frame, and reports the rendering if none is
// outstanding. It checks the size and window again, since they may have changed after it was
// queued.
void MapView::loadTilesInView()
{
    Size size = bounds().size;
    if (!window() || size.width <= 0 || size.height <= 0 || m_visibleMapRect.isEmpty())
        return;
    // A map out of sight (a card further down a page, a page beside the one in view) holds no
    // tiles until it is scrolled into view.
    bool onScreen = isOnScreen();
    // Watching must start before the early return below: the observers are what brings a map that
    // has gone out of sight back here when it is scrolled in.
    awaitComingOnScreen(!onScreen);
    if (!onScreen)
        return;
    std::vector<TileKey> keys = visibleTiles(renderLevel());
    if (keys.empty())
        return;
    // `settled` means that no tile in view is outstanding; `fullyRendered` that no renderer
    // refused one. The second is passed on to the delegate.
    bool settled = true;
    bool fullyRendered = true;
    for (auto& key : keys) {
        if (m_baseTiles->m_cache.object(baseTileName(key)))
            continue;
        settled = false;
        requestBaseTile(key);
    }
    // Without a context the overlay tiles are requested and checked as in a frame, but not
    // painted.
    updateOverlayTiles(keys, nullptr, settled, fullyRendered);
    if (settled)
        reportRenderingIfDone(fullyRendered);
}

// Used for frames (with a context) and for loading between them (without). Overlays are painted in
// the order they were added, so later ones lie on top. It can lower both flags but does not raise
// them, so the caller must start them as true.
void MapView::updateOverlayTiles(const std::vector<TileKey>& keys, GraphicsContext* context, bool& settled, bool& fullyRendered)
{
    for (auto& entry : m_overlays) {
        if (!entry.renderer)
            continue;
        for (auto& key : keys) {
            OverlayTile& tile = entry.tiles[key];
            // An out-of-date image is still painted until its replacement is in, so a redraw does
            // not make the overlay flicker.
            if (context && tile.image)
                context->drawImage(*tile.image, viewRectForMapRect(tileMapRect(key)));
            if (!tile.pending && tile.drawn < std::max(tile.wanted, entry.allWanted))
                requestOverlayTile(entry, key, tile);
            // Looked at after the request above, which sets `pending`: a tile asked for just now
            // already counts as outstanding.
            if (tile.pending)
                settled = false;
            else if (tile.cannotDraw)
                fullyRendered = false;
        }
        // Only the tiles in view (and those on their way) are kept.
        std::erase_if(entry.tiles, [&](const auto& item) {
            // A pending tile must stay, even out of view, because `overlayTileDidDraw` looks it up
            // to store the result and clear the mark.
            return !item.second.pending && std::find(keys.begin(), keys.end(), item.first) == keys.end();
        });
    }
}

// --- Base map ---

void MapView::setBaseMap(std::shared_ptr<BaseMap> baseMap)
{
    m_baseMap = std::move(baseMap);
    // Drawings begun with the earlier base map carry the old number and are dropped when they come
    // back; otherwise they would put its tiles into the emptied cache.
    ++m_baseMapGeneration;
    m_baseMapShapes = {};
    m_baseTiles->m_cache.removeAllObjects();
    // Lets the same tiles be requested from the new base map while the old drawings are still
    // running.
    m_pendingBaseTiles.clear();
    renderingChanged();
}

std::size_t MapView::cachedBaseTileCount() const { return m_baseTiles->m_cache.count(); }

// Counts the cached base tiles and the overlay tiles that have an image, in bytes. Tiles still
// being drawn are not included.
std::size_t MapView::cachedBitmapBytes() const
{
    std::size_t bytes = m_baseTiles->m_cache.totalCost();
    for (auto& entry : m_overlays) {
        for (auto& [key, tile] : entry.tiles) {
            if (tile.image)
                bytes += bitmapBytes(*tile.image);
        }
    }
    return bytes;
}

void MapView::letGoOfBaseShapesOutOfSight()
{
    // Its tiles stay: a card scrolled back into view shows them without the shapes. A tile still
    // being drawn holds its shapes until it is in.
    if (!isOnScreen())
        m_baseMapShapes = {};
}

bool MapView::holdsBaseShapes() const
{
    return std::any_of(m_baseMapShapes.begin(), m_baseMapShapes.end(), [](const auto& shapes) { return shapes != nullptr; });
}

void MapView::removeCachedBaseTiles()
{
    // The generation stays the same, so tiles already being drawn are still accepted when they
    // come in.
    m_baseTiles->m_cache.removeAllObjects();
    renderingChanged();
}

// --- Drawing ---

void MapView::requestBaseTile(const TileKey& key)
{
    // Both a frame and a loading pass may ask for the same tile; while the first request is
    // running, the insert fails and nothing more is started.
    if (!m_pendingBaseTiles.insert(key).second)
        return;
    // A map that was given no base map, or a null one, takes the shared one at its first tile.
    if (!m_baseMap)
        m_baseMap = BaseMap::shared();
    ++m_tilesInProgress;
    double scale = contentScale();
    // A tile is 256 pixels wide whatever the screen: at scale 2 that makes a context of 128
    // points.
    double points = TilePixels / scale;
    // The tile's zoom level (world of 256 × 2^level points) picks the shorelines' resolution.
    int zoom = std::max(0, key.level - static_cast<int>(std::lround(std::log2(scale))));
    // Level 11 on a screen of scale 2 is zoom 10. At scale 3, log2 gives about 1.58, which rounds
    // to 2, so level 11 becomes zoom 9.
    auto resolution = BaseMap::resolutionForZoomLevel(static_cast<unsigned>(zoom));
    MapRect rect = tileMapRect(key);
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    // What the drawing needs is copied here on the main thread, so the work on the global queue
    // reads none of the map's changing members.
    auto baseMap = m_baseMap;
    auto generation = m_baseMapGeneration;
    DispatchQueue::global()->async([weakSelf, baseMap, rect, resolution, points, scale, key, generation] {
        std::shared_ptr<const Image> image;
        std::shared_ptr<const void> shapes;
        if (auto context = GraphicsContext::create({ points, points }, scale, true)) {
            shapes = baseMap->drawMapRect(rect, resolution, *context, { { 0, 0 }, { points, points } });
            image = context->takeImage();
        }
        dispatchAsyncMain([weakSelf, key, image, shapes, resolution, generation] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Counted down before the generation is compared, so a dropped drawing also balances
            // the increment made at its request.
            --self->m_tilesInProgress;
            if (generation == self->m_baseMapGeneration) {
                // Kept for the next tiles at this resolution while this map lives; a map gone
                // (a closed overlay's) lets the base map free them.
                if (shapes)
                    self->m_baseMapShapes[static_cast<std::size_t>(resolution)] = shapes;
                self->baseTileDidDraw(key, image);
            }
        });
    });
}

void MapView::baseTileDidDraw(const TileKey& key, std::shared_ptr<const Image> image)
{
    // Removed for a failed drawing as well, so that a later frame can try the tile again.
    m_pendingBaseTiles.erase(key);
    if (image) {
        // Measured before the image is moved into the cache.
        std::size_t cost = bitmapBytes(*image);
        m_baseTiles->m_cache.setObject(std::move(image), baseTileName(key), cost);
        // The last tile in view to come in reports the rendering (only tiles that drew: one that
        // failed would be asked for again at once, for ever).
        scheduleTileLoading();
    }
    setNeedsDisplay();
}

void MapView::requestOverlayTile(OverlayEntry& entry, const TileKey& key, OverlayTile& tile)
{
    tile.pending = true;
    // Remembers what this drawing will satisfy. Requests arriving while it runs raise `wanted` or
    // `allWanted` above it, which marks the result as out of date.
    tile.requested = std::max(tile.wanted, entry.allWanted);
    ++m_tilesInProgress;
    double scale = contentScale();
    double points = TilePixels / scale;
    MapRect rect = tileMapRect(key);
    // The tile's own scale, not the view's, which may lie between two levels. At level 11 and
    // content scale 2 it is 128 / 131072 = 1/1024.
    ZoomScale zs = points / rect.size.width;
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    auto renderer = entry.renderer;
    auto stamp = tile.requested;
    DispatchQueue::global()->async([weakSelf, renderer, rect, zs, points, scale, key, stamp] {
        // The renderer is called on the global queue, and several of its tiles may be in progress
        // together, so its drawing methods must bear being called away from the main thread.
        bool drew = renderer->canDrawMapRect(rect, zs);
        std::shared_ptr<const Image> image;
        if (drew) {
            if (auto context = GraphicsContext::create({ points, points }, scale, false)) {
                Rect space = renderer->rectForMapRect(rect);
                // Scaling comes first, so the translation is given in the renderer's own units: a
                // point p of its space lands at (p − origin) × zs, and the tile's corner at the
                // context's origin.
                context->scaleBy(zs, zs);
                context->translate(-space.origin.x, -space.origin.y);
                renderer->drawMapRect(rect, zs, *context);
                image = context->takeImage();
            }
        }
        // The way back needs the renderer just to find its entry, so it is not kept alive for
        // that. One that is gone has no entry left to update.
        std::weak_ptr<OverlayRenderer> weakRenderer = renderer;
        dispatchAsyncMain([weakSelf, weakRenderer, key, stamp, drew, image] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            --self->m_tilesInProgress;
            if (auto renderer = weakRenderer.lock())
                self->overlayTileDidDraw(renderer.get(), key, stamp, drew, image);
        });
    });
}

void MapView::overlayTileDidDraw(const OverlayRenderer* renderer, const TileKey& key, std::uint64_t stamp, bool drew,
    std::shared_ptr<const Image> image)
{
    for (auto& entry : m_overlays) {
        if (entry.renderer.get() != renderer)
            continue;
        auto it = entry.tiles.find(key);
        // The tile or its overlay may have gone while the drawing ran, and the image is then
        // dropped.
        if (it == entry.tiles.end())
            return;
        OverlayTile& tile = it->second;
        tile.pending = false;
        // This is the stamp from the request, not the newest: if more was wanted meanwhile, the
        // tile still counts as out of date and the next pass requests it again.
        tile.drawn = stamp;
        tile.cannotDraw = !drew;
        // A refused tile loses its earlier image. The stamp above is set either way, so the
        // refused tile is not asked for again until something new is wanted.
        tile.image = drew ? std::move(image) : nullptr;
        setNeedsDisplay();
        scheduleTileLoading();
        return;
    }
}

void MapView::drawRect(const Rect&, GraphicsContext& context)
{
    Rect b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0 || m_visibleMapRect.isEmpty())
        return;
    int level = renderLevel();
    std::vector<TileKey> keys = visibleTiles(level);
    bool settled = true;
    bool fullyRendered = true;
    if (keys.empty()) {
        context.setFillColor(BaseMap::waterColor());
        context.fillRect(b);
    }

    for (auto& key : keys) {
        Rect destination = viewRectForMapRect(tileMapRect(key));
        if (auto image = m_baseTiles->m_cache.object(baseTileName(key))) {
            // Base tiles are opaque and cover the view: no background under them.
            context.drawImage(**image, destination);
            continue;
        }
        // A missing tile keeps this frame from being reported as done. Water is painted first, in
        // case no cached tile can fill the place.
        settled = false;
        context.setFillColor(BaseMap::waterColor());
        context.fillRect(destination);
        requestBaseTile(key);
        // Meanwhile, a part of a tile of a level above, scaled up.
        for (int up = 1; up <= 3 && up <= key.level; ++up) {
            // Each shift halves the position in the grid: tile 5, 6 at level 11 lies in tile 2, 3
            // at level 10.
            TileKey parent { key.level - up, key.x >> up, key.y >> up };
            auto image = m_baseTiles->m_cache.object(baseTileName(parent));
            if (!image)
                continue;
            double part = TilePixels / std::exp2(up);
            // The part of the parent that this tile covers, in its pixels. For tile 5, 6 in parent
            // 2, 3 one level up, a part is 128 wide and begins at (5 − 4) × 128 = 128 across and
            // (6 − 6) × 128 = 0 down.
            Rect pixels { { (key.x - (parent.x << up)) * part, (key.y - (parent.y << up)) * part }, { part, part } };
            if (auto crop = (*image)->croppedToPixels(pixels))
                context.drawImage(*crop, destination);
            // The nearest level with a cached tile is the sharpest, so the search ends with it.
            break;
        }
    }

    // Comes after the base tiles, so the overlays are painted over them.
    updateOverlayTiles(keys, &context, settled, fullyRendered);

    if (settled)
        reportRenderingIfDone(fullyRendered);
}

void MapView::reportRenderingIfDone(bool fullyRendered)
{
    if (m_renderingReported)
        return;
    // Set now and not in the queued block, so further frames before the block runs queue no second
    // report.
    m_renderingReported = true;
    std::weak_ptr<MapView> weakSelf = std::static_pointer_cast<MapView>(shared_from_this());
    // Told after the frame, not from inside the drawing.
    dispatchAsyncMain([weakSelf, fullyRendered] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->didFinishRenderingMap(*self, fullyRendered);
    });
}

// --- Annotations ---

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation)
{
    if (!annotation)
        return;
    for (auto& entry : m_annotations) {
        if (entry.annotation == annotation)
            return;
    }
    // In the list before the delegate is asked for a view, so `annotations` already includes it in
    // that callback, while `viewForAnnotation` still gives null.
    m_annotations.push_back({ annotation, nullptr });
    addAnnotationView(m_annotations.back());
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations)
{
    for (auto& annotation : annotations)
        addAnnotation(annotation);
}

void MapView::addAnnotationView(AnnotationEntry& entry)
{
    // Copied because `entry` refers into the vector: if the delegate adds or removes annotations,
    // the reference may no longer be valid.
    auto annotation = entry.annotation;
    std::shared_ptr<AnnotationView> view;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        view = delegate->viewForAnnotation(*this, annotation);
    if (!view) {
        if (annotation == m_userLocation) {
            view = std::make_shared<UserLocationDotView>(annotation, "");
            view->setBounds({ { 0, 0 }, { 22, 22 } });
        } else {
            view = std::make_shared<DefaultPinView>(annotation, "");
            view->setBounds({ { 0, 0 }, { 14, 30 } });
            // Moves the view up by half its height of 30, so the pin's foot and not its middle
            // stands on the coordinate.
            view->setCenterOffset({ 0, -15 });
        }
    }
    if (view->annotation() != annotation)
        view->setAnnotation(annotation);
    // The delegate may have added or removed annotations meanwhile: find the entry again.
    for (auto& current : m_annotations) {
        // If the annotation was removed during the callback, nothing matches and the view is not
        // put on the map.
        if (current.annotation == annotation) {
            current.view = view;
            // Kept below the label, so that annotations do not cover the attribution.
            insertSubviewBelow(view, *m_attributionLabel);
            break;
        }
    }
    layoutAnnotationViews();
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation)
{
    auto it = std::find_if(m_annotations.begin(), m_annotations.end(), [&](const AnnotationEntry& e) { return e.annotation == annotation; });
    if (it == m_annotations.end())
        return;
    // Taken before the erase, which destroys the entry.
    auto view = it->view;
    m_annotations.erase(it);
    if (view) {
        view->removeFromSuperview();
        // Views with an identifier wait here for `dequeueReusableAnnotationView`. The map's own
        // dot and pin have an empty one and are not kept.
        if (!view->reuseIdentifier().empty())
            m_reusableViews[view->reuseIdentifier()].push_back(view);
    }
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations)
{
    for (auto& annotation : annotations)
        removeAnnotation(annotation);
}

std::vector<std::shared_ptr<Annotation>> MapView::annotations() const
{
    std::vector<std::shared_ptr<Annotation>> result;
    for (auto& entry : m_annotations)
        result.push_back(entry.annotation);
    return result;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const
{
    for (auto& entry : m_annotations) {
        if (entry.annotation == annotation)
            return entry.view;
    }
    return nullptr;
}

// Hands out the view put away last under this identifier, or null when none is waiting. The view
// leaves the store, so it cannot be given out twice.
std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier)
{
    auto it = m_reusableViews.find(identifier);
    if (it == m_reusableViews.end() || it->second.empty())
        return nullptr;
    auto view = std::move(it->second.back());
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

void MapView::layoutAnnotationViews()
{
    if (!(zoomScale() > 0))
        return;
    for (auto& entry : m_annotations) {
        if (!entry.view)
            continue;
        // The offset is in screen points and is added after the conversion, so it stays the same
        // at every zoom scale.
        Point p = convertCoordinate(entry.annotation->coordinate(), this);
        Point offset = entry.view->centerOffset();
        entry.view->setCenter({ p.x + offset.x, p.y + offset.y });
    }
}

void MapView::setShowsUserLocation(bool shows)
{
    // Setting the same value again must not start a second location manager.
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    if (shows) {
        if (!m_userLocation)
            m_userLocation = UserLocation::create();
        // The dot is not added here: it appears with the first location, when there is a place to
        // put it.
        m_locationListener = std::make_shared<LocationListener>(std::static_pointer_cast<MapView>(shared_from_this()));
        m_locationListener->manager = LocationManager::create();
        m_locationListener->manager->setDelegate(m_locationListener);
        m_locationListener->manager->startUpdatingLocation();
    } else {
        if (m_locationListener && m_locationListener->manager)
            m_locationListener->manager->stopUpdatingLocation();
        m_locationListener = nullptr;
        // The annotation leaves the map, but the object is kept and used again when the location
        // is next shown.
        if (m_userLocation) {
            removeAnnotation(m_userLocation);
            m_userLocation->setUpdated(false);
        }
    }
}

void MapView::userLocationDidUpdate(LocationCoordinate2D coordinate)
{
    // An update that arrives after the location was turned off is ignored, or it would put the dot
    // back.
    if (!m_showsUserLocation || !m_userLocation)
        return;
    m_userLocation->setCoordinate(coordinate);
    m_userLocation->setUpdated(true);
    // The first location adds the annotation and its view; later ones just move the view.
    if (!viewForAnnotation(m_userLocation))
        addAnnotation(m_userLocation);
    else
        layoutAnnotationViews();
}

// --- Gestures ---

void MapView::handlePan(PanGestureRecognizer& pan)
{
    double zs = zoomScale();
    if (!(zs > 0))
        return;
    switch (pan.state()) {
    case GestureRecognizer::State::Began:
        // A finger put down during an animation takes over from it; otherwise both would move the
        // map.
        if (m_regionTween) {
            auto running = std::move(m_regionTween);
            running->remove();
        }
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        Point t = pan.translationInView(this);
        // Reset after each reading, so `t` is the movement since the last step. Without it, a drag
        // reported as 10 and then 15 points would move the map by 25.
        pan.setTranslation({ 0, 0 }, this);
        // The centre moves against the finger: dragging to the right by 10 points at scale 0.5
        // moves it 20 map points west, and the map's content follows the finger.
        applyVisibleMapRect(fittedMapRect({ m_visibleMapRect.midX() - t.x / zs, m_visibleMapRect.midY() - t.y / zs }, zs));
        break;
    }
    case GestureRecognizer::State::Ended: {
        Point v = pan.velocityInView(this);
        if (std::hypot(v.x, v.y) >= MinimumFlingSpeed) {
            // At 400 points a second the map glides on by 400 × 0.35 = 140 points. The fit below
            // shortens that at the world's edge.
            MapPoint centre { m_visibleMapRect.midX() - v.x * DecelerationSeconds / zs, m_visibleMapRect.midY() - v.y * DecelerationSeconds / zs };
            changeVisibleMapRect(fittedMapRect(centre, zs), true);
        } else {
            // The drag's steps did not tell the delegate, so its end does; after a fling the
            // animation tells it instead.
            regionChanged(false);
        }
        break;
    }
    case GestureRecognizer::State::Cancelled:
        regionChanged(false);
        break;
    default:
        break;
    }
}

void MapView::handleDoubleTap(TapGestureRecognizer& tap)
{
    double zs = zoomScale();
    if (!(zs > 0))
        return;
    // One level closer, the tapped place staying under the finger.
    Point p = tap.locationInView(this);
    MapPoint tapped { m_visibleMapRect.minX() + p.x / zs, m_visibleMapRect.minY() + p.y / zs };
    // At the closest level the clamp gives no closer scale, and the map does not zoom further.
    ZoomScale closer = clampedZoomScale(zs * 2);
    Size size = bounds().size;
    // In a view 320 wide whose rect starts at 0, at scale 1, a tap at 80 zoomed to 2 gives the
    // centre 80 − 40 + 80 = 120. The map then shows 40 to 200, and the tapped place is at (80 −
    // 40) × 2 = 80 again. At the world's edge the fit can shift it.
    MapPoint centre { tapped.x - p.x / closer + size.width / 2 / closer, tapped.y - p.y / closer + size.height / 2 / closer };
    changeVisibleMapRect(fittedMapRect(centre, closer), true);
}

void MapView::handlePinch(PinchGestureRecognizer& pinch)
{
    double zs = zoomScale();
    if (!(zs > 0))
        return;
    switch (pinch.state()) {
    case GestureRecognizer::State::Began:
        if (m_regionTween) {
            auto running = std::move(m_regionTween);
            running->remove();
        }
        // Kept because the gesture's scale is measured from its start: multiplying the current
        // scale by it at each step would compound the zoom.
        m_pinchStartZoomScale = zs;
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        // The place between the fingers stays between them.
        Point p = pinch.locationInView(this);
        // Found with the scale before this step; the centre below is then worked out with the new
        // one, as in `handleDoubleTap`.
        MapPoint anchor { m_visibleMapRect.minX() + p.x / zs, m_visibleMapRect.minY() + p.y / zs };
        ZoomScale target = clampedZoomScale(m_pinchStartZoomScale * pinch.scale());
        Size size = bounds().size;
        MapPoint centre { anchor.x - p.x / target + size.width / 2 / target, anchor.y - p.y / target + size.height / 2 / target };
        // Applied without animation, as the fingers set the pace; the delegate hears of the change
        // once, when the pinch ends or is cancelled.
        applyVisibleMapRect(fittedMapRect(centre, target));
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        regionChanged(false);
        break;
    default:
        break;
    }
}

}
