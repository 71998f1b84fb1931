/*
 * Tests the map projection helpers as plain functions, then drives a MapView through a fixture
 * that gives it a recording delegate and a base map without shorelines. The delegate logs the
 * map's calls in order and builds renderers or pins on demand, while a renderer painting one flat
 * colour notes the tiles it was asked for. Tests change the region, window, scroll offsets or
 * memory state, let the run loop and the manual clock work, then compare the logs, tile counts and
 * snapshot pixels. Logs are cleared between steps, so each exact comparison covers only what
 * followed.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Map/Annotation.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/MapView.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/Map/Overlay.h"
#include "Platform/Map/OverlayRenderer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace plat;

namespace mapview_test {

constexpr LocationCoordinate2D Boston { 42.36, -71.06 };
constexpr LocationCoordinate2D Seattle { 47.61, -122.33 };

// The tolerance is 0.02 per channel, about five steps of an 8-bit colour, which absorbs rounding
// in the drawing. As a two-argument predicate it goes with EXPECT_PRED2, which prints both colours
// when it fails.
bool nearColor(Color actual, Color expected)
{
    return std::abs(actual.red - expected.red) < 0.02 && std::abs(actual.green - expected.green) < 0.02
        && std::abs(actual.blue - expected.blue) < 0.02 && std::abs(actual.alpha - expected.alpha) < 0.02;
}

TEST(MapProjectionTest, CoordinatesMapPointsAndRegionsRoundTrip)
{
    EXPECT_EQ(mapPointForCoordinate({ 0, 0 }), (MapPoint { MapWorldSize / 2, MapWorldSize / 2 }));
    // The north-west corner of the world is the origin of map points, so x grows eastward and y
    // southward. The y tolerance is looser because y goes through the Mercator formula, where
    // rounding near the latitude limit counts for more.
    MapPoint corner = mapPointForCoordinate({ MapMaximumLatitude, -180 });
    EXPECT_NEAR(corner.x, 0, 1e-6);
    EXPECT_NEAR(corner.y, 0, 1e-3);
    // Beyond the Mercator limit, clamped to the world's edge.
    EXPECT_NEAR(mapPointForCoordinate({ 89.9, 180 }).y, 0, 1e-3);

    for (auto c : { Boston, Seattle, LocationCoordinate2D { -33.87, 151.21 }, LocationCoordinate2D { 64.15, -21.94 } }) {
        SCOPED_TRACE(testing::Message() << c.latitude << "," << c.longitude);
        LocationCoordinate2D back = coordinateForMapPoint(mapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);

        CoordinateRegion region = regionMakeWithDistance(c, 100000, 100000);
        // One degree of latitude is taken as 111319.49 m, so 100 km gives about 0.898 degrees
        // wherever the region lies.
        EXPECT_NEAR(region.span.latitudeDelta, 100000 / 111319.49, 1e-4);
        // Meridians close up away from the equator, so the same distance takes more degrees of
        // longitude: at Boston 0.898 / cos(42.36°) is about 1.216.
        EXPECT_NEAR(region.span.longitudeDelta, region.span.latitudeDelta / std::cos(c.latitude * M_PI / 180), 1e-4);
        // The map rect of the region is about 100 km wide in map points at that latitude.
        MapRect rect = mapRectForCoordinateRegion(region);
        EXPECT_NEAR(rect.size.width / mapPointsPerMeterAtLatitude(c.latitude), 100000, 100);
        CoordinateRegion again = coordinateRegionForMapRect(rect);
        EXPECT_NEAR(again.center.longitude, c.longitude, 1e-6);
        EXPECT_NEAR(again.span.longitudeDelta, region.span.longitudeDelta, 1e-6);
        // Latitude gets a wider tolerance than longitude: x is linear in longitude, but Mercator's
        // y is not linear in latitude, so a trip through a rect need not give the span back as
        // closely.
        EXPECT_NEAR(again.span.latitudeDelta, region.span.latitudeDelta, 1e-3);
    }

    for (unsigned level = 0; level <= 20; ++level)
        EXPECT_EQ(zoomLevelForZoomScale(zoomScaleForZoomLevel(level)), level);
    // No zoom level belongs to a scale of zero or below; both must come back as level 0 and not as
    // the wrapped result of a negative number.
    EXPECT_EQ(zoomLevelForZoomScale(0), 0u);
    EXPECT_EQ(zoomLevelForZoomScale(-1), 0u);
}

// Each callback appends a name to one list, so a test can check order, number and kind of calls
// with a single vector comparison. The answers come from the two factories; an unset factory
// answers nullptr.
struct RecordingDelegate : MapViewDelegate {
    std::vector<std::string> calls;
    std::function<std::shared_ptr<OverlayRenderer>(const std::shared_ptr<Overlay>&)> makeRenderer;
    std::function<std::shared_ptr<AnnotationView>(MapView&, const std::shared_ptr<Annotation>&)> makeView;
    // Empty until the first rendering report, which keeps "never reported" apart from "reported as
    // partial".
    std::optional<bool> lastFullyRendered;

    std::shared_ptr<OverlayRenderer> rendererForOverlay(MapView&, const std::shared_ptr<Overlay>& overlay) override
    {
        calls.push_back("rendererForOverlay");
        return makeRenderer ? makeRenderer(overlay) : nullptr;
    }
    std::shared_ptr<AnnotationView> viewForAnnotation(MapView& map, const std::shared_ptr<Annotation>& annotation) override
    {
        calls.push_back("viewForAnnotation");
        return makeView ? makeView(map, annotation) : nullptr;
    }
    void regionDidChange(MapView&, bool animated) override { calls.push_back(animated ? "regionDidChange(animated)" : "regionDidChange"); }
    void didFinishRenderingMap(MapView&, bool fullyRendered) override
    {
        calls.push_back(fullyRendered ? "didFinishRenderingMap(full)" : "didFinishRenderingMap(partial)");
        lastFullyRendered = fullyRendered;
    }
};

// An annotation fixed at one coordinate, with nothing else for the map to show.
struct PointAnnotation : Annotation {
    LocationCoordinate2D at;
    explicit PointAnnotation(LocationCoordinate2D c)
        : at(c)
    {
    }
    LocationCoordinate2D coordinate() const override { return at; }
};

// Paints every tile in one colour and notes what it was asked, and on which thread.
class PaintingRenderer : public OverlayRenderer {
public:
    static std::shared_ptr<PaintingRenderer> make(std::shared_ptr<Overlay> overlay, Color color)
    {
        // The colour is set before anyone else holds the renderer. drawMapRect reads it on worker
        // threads without taking the lock, so it must not change once the map can draw.
        auto renderer = std::shared_ptr<PaintingRenderer>(new PaintingRenderer(std::move(overlay)));
        renderer->color = color;
        return renderer;
    }
    bool canDrawMapRect(const MapRect& rect, ZoomScale zs) override
    {
        std::lock_guard lock(mutex);
        // The flag is sticky: one call on the main thread, here or in drawMapRect, leaves it true
        // for good, so a test can check it once after many tiles.
        onMainThread = onMainThread || DispatchQueue::main()->isCurrent();
        return canDraw.load();
    }
    void drawMapRect(const MapRect& rect, ZoomScale zs, GraphicsContext& context) override
    {
        {
            // The lock covers only the notes. Painting happens after it is released, so tiles on
            // several workers do not wait for each other.
            std::lock_guard lock(mutex);
            onMainThread = onMainThread || DispatchQueue::main()->isCurrent();
            drawn.push_back(rect);
        }
        context.setFillColor(color);
        // The context draws in the renderer's own coordinates, so the map rect has to be converted
        // before it is filled.
        context.fillRect(rectForMapRect(rect));
    }
    std::vector<MapRect> takeDrawn()
    {
        std::lock_guard lock(mutex);
        // Hands over the list and leaves an empty one, so the next call returns only tiles drawn
        // since this one.
        return std::exchange(drawn, {});
    }

    Color color;
    // Atomic because tests set it without the lock while workers may be asking canDrawMapRect.
    std::atomic<bool> canDraw { true };
    std::mutex mutex;
    std::vector<MapRect> drawn;
    bool onMainThread { false };

private:
    using OverlayRenderer::OverlayRenderer;
};

class MapViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the map is created with the manual clock already set up.
        ManualClockTest::SetUp();
        // The middle of this view is (160, 284), the point many tests sample or expect the
        // region's centre at.
        map = MapView::create({ { 0, 0 }, { 320, 568 } });
        delegate = std::make_shared<RecordingDelegate>();
        map->setDelegate(delegate);
        // No shorelines: the base map is water, so an overlay's colour stands out.
        map->setBaseMap(BaseMap::createWithFiles({}));
    }

    // Adds the overlay with a renderer that paints its tiles red; that renderer.
    std::shared_ptr<PaintingRenderer> addRedTileOverlay(const std::shared_ptr<Overlay>& overlay)
    {
        std::shared_ptr<PaintingRenderer> renderer;
        // The map asks for the renderer during addOverlay, which is what fills the local variable.
        // If it did not ask, null would be returned, which is why callers assert the result.
        delegate->makeRenderer = [&](const std::shared_ptr<Overlay>& added) {
            renderer = PaintingRenderer::make(added, Color::fromRGB(1, 0, 0));
            return renderer;
        };
        map->addOverlay(overlay);
        // The factory refers to a local variable, so it has to be gone before this method returns.
        delegate->makeRenderer = nullptr;
        return renderer;
    }

    // Draws frames until every tile is in, as the screen would; the last frame.
    std::shared_ptr<const Image> settle()
    {
        std::shared_ptr<const Image> frame;
        // Drawing a frame can itself start tiles. Each round therefore delivers pending requests,
        // draws, and stops only if that frame left nothing in progress; otherwise it waits and
        // draws again, so the frame returned already contains the tiles. Twenty rounds bound the
        // loop if the map never comes to rest.
        for (int i = 0; i < 20; ++i) {
            RunLoop::main().runUntilIdle(); // redraw requests reach the map first
            frame = LayerRenderer::snapshot(*map->layer(), 1);
            if (map->tilesInProgress() == 0)
                break;
            EXPECT_TRUE(runUntil([&] { return map->tilesInProgress() == 0; }));
        }
        // The condition is never true, so this simply runs the loop for the 0.05 given as its
        // limit, and its result is ignored.
        runUntil([] { return false; }, 0.05); // the rendering report comes after the frame
        return frame;
    }

    std::shared_ptr<MapView> map;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(MapViewTest, ZoomLevelsRegionsAndPointConversionAgree)
{
    for (unsigned level : { 2u, 5u, 9u, 12u, 18u }) {
        SCOPED_TRACE(level);
        map->setCenterCoordinate(Boston, level, false);
        EXPECT_EQ(map->zoomLevel(), level);
        EXPECT_NEAR(map->centerCoordinate().latitude, Boston.latitude, 1e-6);
        MapRect visible = map->visibleMapRect();
        // zoomScale is view points per map point, so the visible rect times the scale must give
        // back the view's size, 320 by 568.
        EXPECT_NEAR(visible.size.width * map->zoomScale(), 320, 1e-6);
        EXPECT_NEAR(visible.size.height * map->zoomScale(), 568, 1e-6);
        LocationCoordinate2D middle = map->convertPoint({ 160, 284 }, nullptr);
        EXPECT_NEAR(middle.longitude, Boston.longitude, 1e-6);
        // At the closer levels Seattle lies far outside the view, so the round trip also shows
        // that conversion does not clamp to the visible area. One direction passes nullptr and the
        // other the map itself; both must mean the map's own coordinates here.
        Point back = map->convertCoordinate(Seattle, nullptr);
        LocationCoordinate2D seattle = map->convertPoint(back, map.get());
        EXPECT_NEAR(seattle.latitude, Seattle.latitude, 1e-6);
    }

    // A region is shown whole, in the view's aspect: the narrower span fits exactly.
    map->setRegion(regionMakeWithDistance(Seattle, 100000, 100000));
    // The region is square but the view is 568 / 320 = 1.775 times as high as wide. The width
    // decides the scale, and about 1.6 degrees of latitude show where 0.9 were asked for.
    CoordinateRegion shown = map->region();
    CoordinateRegion asked = regionMakeWithDistance(Seattle, 100000, 100000);
    EXPECT_NEAR(shown.span.longitudeDelta, asked.span.longitudeDelta, 1e-6);
    EXPECT_GT(shown.span.latitudeDelta, asked.span.latitudeDelta);
    EXPECT_NEAR(shown.center.latitude, Seattle.latitude, 1e-6);

    // Past the pyramid's ends the map stops: level 20 at the closest, the world at the widest.
    map->setCenterCoordinate(Boston, 25, false);
    EXPECT_EQ(map->zoomLevel(), MapView::maximumZoomLevel);
    // Fitting all 360 degrees into 320 points would need 1.775 world heights to fill the view. The
    // map stops when the world's height fills the 568 points, which leaves only about 0.56 of its
    // width in view.
    map->setRegion({ { 0, 0 }, { 170, 360 } });
    EXPECT_LE(map->visibleMapRect().size.height, MapWorldSize * (1 + 1e-9));
    EXPECT_GE(map->visibleMapRect().minY(), -1e-3);
}

TEST_F(MapViewTest, RegionChangesAreReportedOnceAndAnimatedOnesAtTheirEnd)
{
    map->setCenterCoordinate(Boston, 8, false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "regionDidChange" }));
    delegate->calls.clear();

    map->setCenterCoordinate(Seattle, 9, true);
    EXPECT_TRUE(delegate->calls.empty()) << "told before the animation ended";
    // The two steps bracket the animation: still running after 0.1 s, over by 0.4 s. The clock is
    // manual, so the steps do not depend on how fast the test runs.
    advance(0.1);
    EXPECT_TRUE(delegate->calls.empty());
    advance(0.3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "regionDidChange(animated)" }));
    EXPECT_EQ(map->zoomLevel(), 9u);
    EXPECT_NEAR(map->centerCoordinate().longitude, Seattle.longitude, 1e-6);
}

TEST_F(MapViewTest, FingersPanPinchAndDoubleTapTheMap)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    // Scripted touches go to a window, so the map must be in a visible one. The levels below build
    // on each other: 8, then 9 after the pinch, then 10 after the double tap.
    window->makeKeyAndVisible();
    window->addSubview(map);
    map->setCenterCoordinate(Boston, 8, false);
    delegate->calls.clear();

    // Spread to twice the distance: one level closer, the place between the fingers kept.
    LocationCoordinate2D between = map->convertPoint({ 100, 200 }, nullptr);
    // Each level doubles the scale, so a factor of 2 is exactly one level. The 0.4 s that follow
    // outlast the 0.3 s gesture.
    TouchScript::pinch(window, { 100, 200 }, 2, 0.3);
    advance(0.4);
    EXPECT_EQ(map->zoomLevel(), 9u);
    Point after = map->convertCoordinate(between, nullptr);
    EXPECT_NEAR(after.x, 100, 1);
    EXPECT_NEAR(after.y, 200, 1);
    // Rendering reports of the tiles the map in a window loads meanwhile are not region changes.
    std::erase_if(delegate->calls, [](const std::string& call) { return call.rfind("didFinishRenderingMap", 0) == 0; });
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "regionDidChange" }));

    // A slow drag moves the map with the finger.
    delegate->calls.clear();
    LocationCoordinate2D under = map->convertPoint({ 160, 300 }, nullptr);
    // 100 points in 4 s is 25 points a second, slow enough that the release should not throw the
    // map on. The place that was under the finger at y 300 must then be found at y 200.
    TouchScript::drag(window, { 160, 300 }, { 160, 200 }, 4.0);
    advance(4.1);
    LocationCoordinate2D moved = map->convertPoint({ 160, 200 }, nullptr);
    EXPECT_NEAR(moved.latitude, under.latitude, 1e-2);
    std::erase_if(delegate->calls, [](const std::string& call) { return call.rfind("didFinishRenderingMap", 0) == 0; });
    ASSERT_FALSE(delegate->calls.empty());
    // Only the last call is checked, and only by its prefix: a drag may report more than once,
    // with or without animation.
    EXPECT_EQ(delegate->calls.back().rfind("regionDidChange", 0), 0u);

    // A double tap: one level closer still.
    TouchScript::tap(window, { 160, 284 });
    advance(0.1);
    TouchScript::tap(window, { 160, 284 });
    advance(0.5);
    EXPECT_EQ(map->zoomLevel(), 10u);
}

TEST_F(MapViewTest, AnnotationViewsAreAskedForPlacedAndReused)
{
    map->setCenterCoordinate(Boston, 10, false);
    int made = 0;
    // Answers as an application's delegate would: nothing for the user's location, otherwise a
    // reused view if there is one. A reused view still carries its old annotation and must be
    // given the new one; its bounds and offset remain from when it was made.
    delegate->makeView = [&](MapView& m, const std::shared_ptr<Annotation>& annotation) -> std::shared_ptr<AnnotationView> {
        if (std::dynamic_pointer_cast<UserLocation>(annotation))
            return nullptr;
        auto view = m.dequeueReusableAnnotationView("Pin");
        if (!view) {
            ++made;
            view = AnnotationView::create(annotation, "Pin");
            view->setBounds({ { 0, 0 }, { 20, 40 } });
            view->setCenterOffset({ 0, -20 });
        } else {
            view->setAnnotation(annotation);
        }
        return view;
    };
    auto first = std::make_shared<PointAnnotation>(Boston);
    map->addAnnotation(first);
    auto view = map->viewForAnnotation(first);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview().get(), map.get());
    EXPECT_NEAR(view->center().x, 160, 1e-6);
    // The offset lifts the 40-point view by half its height: its centre is at 264, so its bottom
    // edge meets the coordinate at 284.
    EXPECT_NEAR(view->center().y, 284 - 20, 1e-6);

    // The view goes with the region.
    map->setCenterCoordinate(coordinateForMapPoint({ mapPointForCoordinate(Boston).x + 10 / map->zoomScale(), mapPointForCoordinate(Boston).y }), 10, false);
    EXPECT_NEAR(view->center().x, 150, 1e-6);

    map->removeAnnotation(first);
    EXPECT_FALSE(view->superview());
    auto second = std::make_shared<PointAnnotation>(Seattle);
    map->addAnnotations({ second });
    // Seattle is far outside the region shown, yet its annotation gets a view at once; placing
    // views does not wait for the coordinate to be visible.
    EXPECT_EQ(map->viewForAnnotation(second), view) << "the removed annotation's view is reused";
    EXPECT_EQ(view->annotation(), second);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(map->annotations(), (std::vector<std::shared_ptr<Annotation>> { second }));

    // The user's location gets the map's own view when the delegate answers none.
    LocationSimulator::shared().reset();
    LocationSimulator::shared().setFixedPosition(Boston);
    LocationSimulator::shared().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    map->setShowsUserLocation(true);
    EXPECT_TRUE(runUntil([&] { return map->userLocation() && map->userLocation()->isUpdating(); }));
    auto dot = map->viewForAnnotation(map->userLocation());
    ASSERT_TRUE(dot);
    // The user's location counts as an annotation while it is shown: the second pin and the dot
    // make 2, and switching it off leaves 1.
    EXPECT_EQ(map->annotations().size(), 2u);
    map->setShowsUserLocation(false);
    EXPECT_EQ(map->annotations().size(), 1u);
    LocationSimulator::shared().reset();

    // The attribution label is the first label among the subviews, on top of the pins.
    std::shared_ptr<Label> firstLabel;
    for (auto& subview : map->subviews()) {
        if ((firstLabel = std::dynamic_pointer_cast<Label>(subview)))
            break;
    }
    ASSERT_TRUE(firstLabel);
    EXPECT_EQ(firstLabel, map->attributionLabel());
    EXPECT_NE(firstLabel->text().find("GSHHG"), std::string::npos);
}

TEST_F(MapViewTest, RenderersDrawOnWorkerThreadsAndRedrawOnlyWhatTheyAsk)
{
    map->setCenterCoordinate(Boston, 6, false);
    auto overlay = TileOverlay::create("http://tiles/{z}/{x}/{y}.png");
    auto renderer = addRedTileOverlay(overlay);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(map->overlays(), (std::vector<std::shared_ptr<Overlay>> { overlay }));
    EXPECT_EQ(map->rendererForOverlay(overlay), renderer);
    delegate->calls.clear();

    auto frame = settle();
    EXPECT_PRED2(nearColor, frame->colorAt({ 160, 284 }), Color::fromRGB(1, 0, 0));
    auto first = renderer->takeDrawn();
    // Tiles of 256 points would need at least two columns across 320 points and three rows down
    // 568, hence six.
    EXPECT_GE(first.size(), 6u);
    EXPECT_FALSE(renderer->onMainThread) << "drawing calls came on the main thread";
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "didFinishRenderingMap(full)" }));

    // A redraw asked for from another thread redraws the tiles of that rect, and only those.
    MapRect one = first.front();
    // Joining at once means the request has been made before settle starts; the run loop turn at
    // the start of settle then brings it to the map.
    std::thread([&] { renderer->setNeedsDisplayInMapRect(one); }).join();
    settle();
    auto again = renderer->takeDrawn();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], one);

    // A tile the renderer cannot draw yet stays empty, and the map says it is not fully rendered.
    renderer->canDraw = false;
    renderer->setNeedsDisplay();
    frame = settle();
    // Water in the middle shows that the red tile from before is not kept when the renderer
    // refuses to draw.
    EXPECT_PRED2(nearColor, frame->colorAt({ 160, 284 }), BaseMap::waterColor());
    EXPECT_EQ(delegate->lastFullyRendered, std::optional<bool>(false));

    // Once removed, the renderer's requests do nothing.
    map->removeOverlays({ overlay });
    EXPECT_TRUE(map->overlays().empty());
    // Allowed to draw again, so that an empty list below can only come from the removal and not
    // from a refusal.
    renderer->canDraw = true;
    std::thread([&] { renderer->setNeedsDisplay(); }).join();
    frame = settle();
    EXPECT_TRUE(renderer->takeDrawn().empty());
    EXPECT_PRED2(nearColor, frame->colorAt({ 160, 284 }), BaseMap::waterColor());
}

TEST_F(MapViewTest, AMapInAWindowLoadsItsTilesBeforeAnyFrameDrawsIt)
{
    // Frames may be drawn only on demand (a card scrolled into a page, a headless run that draws
    // only its screenshots): the first frame that shows the map must find its tiles in.
    map->setCenterCoordinate(Boston, 6, false);
    auto renderer = addRedTileOverlay(TileOverlay::create("http://tiles/{z}/{x}/{y}.png"));
    ASSERT_TRUE(renderer);
    // A fixed wait, so that a load started by mistake would have time to show up in the counts.
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(map->cachedBaseTileCount(), 0u) << "a map outside any window loads nothing";
    EXPECT_TRUE(renderer->takeDrawn().empty());
    // Adding the overlay logged rendererForOverlay; without this the wait below would end at once.
    delegate->calls.clear();

    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    window->addSubview(map);
    ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "didFinishRenderingMap(full)" }));
    EXPECT_GE(map->cachedBaseTileCount(), 6u);
    EXPECT_GE(renderer->takeDrawn().size(), 6u);
    EXPECT_EQ(map->tilesInProgress(), 0u);
    auto frame = LayerRenderer::snapshot(*map->layer(), 1);
    EXPECT_PRED2(nearColor, frame->colorAt({ 160, 284 }), Color::fromRGB(1, 0, 0)) << "the first frame shows the overlay";
    // Still zero after the snapshot: drawing the frame did not have to start any tile.
    EXPECT_EQ(map->tilesInProgress(), 0u) << "the first frame found every tile in";

    // A new region loads its tiles too, still with no frame drawn.
    std::size_t before = map->cachedBaseTileCount();
    map->setCenterCoordinate({ 47.61, -122.33 }, 6, false);
    // Both conditions are needed: before loading starts nothing is in progress either, so only the
    // grown count shows that the new region's tiles came.
    EXPECT_TRUE(runUntil([&] { return map->cachedBaseTileCount() > before && map->tilesInProgress() == 0; }));
    EXPECT_GE(renderer->takeDrawn().size(), 6u);
}

TEST_F(MapViewTest, AMapOutOfSightLoadsNothingUntilScrollingBringsItIntoView)
{
    // A page of cards in a pager: the map lies on the second page, further down its strip. Only
    // the scroll that brings it into sight starts its tiles, still before any frame draws it.
    struct Case {
        const char* name;
        Point pagerOffset;
        Point stripOffset;
        bool shows;
    };
    // The map shows only if the pager is at 320 and the strip at 900: it then lies 1000 - 900 =
    // 100 points down a 568-point page. Each of the first three steps misses one or both. The step
    // that shows must stay last, because the others expect an empty tile cache.
    const Case steps[] = {
        { "first page, top", { 0, 0 }, { 0, 0 }, false },
        { "second page in view, the map further down its strip", { 320, 0 }, { 0, 0 }, false },
        { "first page again, the second page's strip scrolled down", { 0, 0 }, { 0, 900 }, false },
        { "second page in view, its strip scrolled to the map", { 320, 0 }, { 0, 900 }, true },
    };
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto pager = ScrollView::create({ 0, 0, 320, 568 });
    pager->setContentSize({ 640, 568 });
    window->addSubview(pager);
    auto strip = ScrollView::create({ 320, 0, 320, 568 });
    strip->setContentSize({ 320, 2000 });
    pager->addSubview(strip);
    map->setFrame({ 60, 1000, 200, 200 });
    map->setCenterCoordinate(Boston, 6, false);
    auto renderer = addRedTileOverlay(TileOverlay::create("http://tiles/{z}/{x}/{y}.png"));
    ASSERT_TRUE(renderer);
    strip->addSubview(map);
    delegate->calls.clear();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The pager moves before the strip. Going from the second step to the third the other way
        // round, the strip would reach 900 with its page still in view, and the map would be on
        // screen for a moment.
        pager->setContentOffset(step.pagerOffset);
        strip->setContentOffset(step.stripOffset);
        EXPECT_EQ(map->isOnScreen(), step.shows);
        if (!step.shows) {
            runUntil([] { return false; }, 0.05);
            EXPECT_EQ(map->cachedBaseTileCount(), 0u);
            EXPECT_EQ(map->tilesInProgress(), 0u);
            EXPECT_TRUE(renderer->takeDrawn().empty());
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty(); }));
        EXPECT_EQ(delegate->calls, (std::vector<std::string> { "didFinishRenderingMap(full)" }));
        // This map is only 200 points square, so a single tile may cover it.
        EXPECT_GE(map->cachedBaseTileCount(), 1u);
        EXPECT_FALSE(renderer->takeDrawn().empty());
        auto frame = LayerRenderer::snapshot(*map->layer(), 1);
        EXPECT_PRED2(nearColor, frame->colorAt({ 100, 100 }), Color::fromRGB(1, 0, 0)) << "the first frame shows the overlay";
        EXPECT_EQ(map->tilesInProgress(), 0u);
    }

    // Hidden with its page, a new region waits for the page to show again.
    std::size_t before = map->cachedBaseTileCount();
    // Hiding the strip must count for the map inside it, although the map's own hidden state is
    // untouched.
    strip->setHidden(true);
    map->setCenterCoordinate(Seattle, 6, false);
    runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(map->isOnScreen());
    EXPECT_EQ(map->cachedBaseTileCount(), before);
    strip->setHidden(false);
    // 901 and not 900, so that the offset really changes; the map then lies 99 points down, still
    // in sight.
    strip->setContentOffset({ 0, 901 });
    EXPECT_TRUE(runUntil([&] { return map->cachedBaseTileCount() > before && map->tilesInProgress() == 0; }));
}

TEST_F(MapViewTest, AMapOutOfSightLoadsAsSoonAsALayoutMovesItIntoView)
{
    // A panel resting beside the screen (the tablet's map panel), moved in by its container's
    // layout: no scroll view brings the map into sight, and no frame needs to draw it first.
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    // The panel starts at x 320, exactly where the 320-point window ends, so the map is in a
    // window but not on screen.
    auto panel = View::create({ 320, 0, 320, 568 });
    window->addSubview(panel);
    map->setFrame(panel->bounds());
    map->setCenterCoordinate(Boston, 6, false);
    auto renderer = addRedTileOverlay(TileOverlay::create("http://tiles/{z}/{x}/{y}.png"));
    ASSERT_TRUE(renderer);
    panel->addSubview(map);
    runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(map->isOnScreen());
    EXPECT_EQ(map->cachedBaseTileCount(), 0u);
    delegate->calls.clear();

    // The container lays the panel out over the screen.
    window->setNeedsLayout();
    panel->setFrame({ 0, 0, 320, 568 });
    // No snapshot is taken until the report has come, so the tiles counted below cannot owe their
    // loading to a frame.
    ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "didFinishRenderingMap(full)" }));
    EXPECT_GE(map->cachedBaseTileCount(), 6u);
    EXPECT_FALSE(renderer->takeDrawn().empty());
    auto frame = LayerRenderer::snapshot(*map->layer(), 1);
    EXPECT_PRED2(nearColor, frame->colorAt({ 160, 284 }), Color::fromRGB(1, 0, 0)) << "the first frame shows the overlay";
}

TEST_F(MapViewTest, TheBaseMapIsDrawnOncePerTileAndComposited)
{
    auto shipped = BaseMap::shared();
    if (!shipped->hasData(BaseMap::Resolution::Crude))
        GTEST_SKIP() << "the build made no base map";
    map->setBaseMap(shipped);
    map->setCenterCoordinate({ 0, 20 }, 2, false); // Africa's west coast and the Atlantic
    auto frame = settle();
    std::size_t tiles = map->cachedBaseTileCount();
    EXPECT_GT(tiles, 0u);
    // The snapshot is taken at scale 1, so a converted view point can be used directly as a pixel
    // position.
    EXPECT_PRED2(nearColor, frame->colorAt(map->convertCoordinate({ 5, 20 }, nullptr)), BaseMap::landColor());   // Chad
    EXPECT_PRED2(nearColor, frame->colorAt(map->convertCoordinate({ -10, -20 }, nullptr)), BaseMap::waterColor()); // Atlantic
    // Another frame of the same region draws no tile again.
    LayerRenderer::snapshot(*map->layer(), 1);
    EXPECT_EQ(map->tilesInProgress(), 0u);
    EXPECT_EQ(map->cachedBaseTileCount(), tiles);
}

TEST_F(MapViewTest, TheBaseMapsShapesStayWithTheMapThatDrewWithThemAndGoWithIt)
{
    auto file = resources::pathForResource("basemap_c", "vbm");
    if (!file)
        GTEST_SKIP() << "the build made no base map";
    // The crude file at every resolution: whichever the zoom picks holds shapes.
    auto baseMap = BaseMap::createWithFiles({ *file, *file, *file });
    map->setBaseMap(baseMap);
    map->setCenterCoordinate({ 0, 20 }, 2, false);
    settle();
    ASSERT_GT(map->cachedBaseTileCount(), 0u);
    // Asks the base map, not the view, which resolutions it has in memory. The count of 1 expected
    // below means that only the resolution chosen for this zoom was read.
    auto held = [&baseMap] {
        int count = 0;
        for (auto resolution : { BaseMap::Resolution::Crude, BaseMap::Resolution::Low, BaseMap::Resolution::Intermediate })
            count += baseMap->holdsData(resolution) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(held(), 1) << "kept for the map's next tiles";
    std::weak_ptr<MapView> gone = map;
    // The fixture's pointer must be the last owner, which the expired weak pointer confirms. The
    // test keeps the base map itself alive, so what it holds can still be asked afterwards.
    map.reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(held(), 0) << "a map gone (a closed overlay's) lets go of them";
}

TEST_F(MapViewTest, AMapOutOfSightLetsGoOfTheShapesWithAClosedScreenAndKeepsItsTiles)
{
    auto file = resources::pathForResource("basemap_c", "vbm");
    if (!file)
        GTEST_SKIP() << "the build made no base map";
    auto baseMap = BaseMap::createWithFiles({ *file, *file, *file });
    // The shapes are watched from two sides: this looks at the base map's data, holdsBaseShapes at
    // the view's own hold on it. Both must let go before the data is gone.
    auto holdsShapes = [&baseMap] {
        return baseMap->holdsData(BaseMap::Resolution::Crude) || baseMap->holdsData(BaseMap::Resolution::Low)
            || baseMap->holdsData(BaseMap::Resolution::Intermediate);
    };
    // A card's map further down a page's strip.
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto strip = ScrollView::create({ 0, 0, 320, 568 });
    strip->setContentSize({ 320, 2000 });
    window->addSubview(strip);
    map->setFrame({ 0, 1000, 320, 300 });
    map->setBaseMap(baseMap);
    map->setCenterCoordinate({ 0, 20 }, 2, false); // Africa's west coast and the Atlantic
    strip->addSubview(map);
    strip->setContentOffset({ 0, 900 });
    ASSERT_TRUE(runUntil([&] { return map->cachedBaseTileCount() > 0 && map->tilesInProgress() == 0; }));
    const std::size_t tiles = map->cachedBaseTileCount();
    // The point is kept in the map's own coordinates, so it stays valid after scrolling as long as
    // the region does not change.
    const Point chad = map->convertCoordinate({ 5, 20 }, nullptr);
    ASSERT_PRED2(nearColor, LayerRenderer::snapshot(*map->layer(), 1)->colorAt(chad), BaseMap::landColor());

    memory::runReleasers();
    EXPECT_TRUE(map->holdsBaseShapes() && holdsShapes()) << "a map in sight keeps them for its next tiles";

    // Back at the top the map begins at 1000, below the 568 points in view, so the next round of
    // releasers may take its shapes.
    strip->setContentOffset({ 0, 0 });
    ASSERT_FALSE(map->isOnScreen());
    memory::runReleasers();
    EXPECT_FALSE(map->holdsBaseShapes());
    EXPECT_FALSE(holdsShapes()) << "nothing else held them";
    EXPECT_EQ(map->cachedBaseTileCount(), tiles) << "the tiles drawn stay";

    // Scrolled back, it shows its tiles as drawn, with nothing to draw again.
    strip->setContentOffset({ 0, 900 });
    RunLoop::main().runUntilIdle();
    auto frame = LayerRenderer::snapshot(*map->layer(), 1);
    EXPECT_PRED2(nearColor, frame->colorAt(chad), BaseMap::landColor());
    EXPECT_PRED2(nearColor, frame->colorAt(map->convertCoordinate({ -10, -20 }, nullptr)), BaseMap::waterColor());
    EXPECT_EQ(map->tilesInProgress(), 0u);
    // No shapes were read again, so the land and water just sampled came from the tiles kept.
    EXPECT_FALSE(holdsShapes());

    // A new region reads them again, and draws its land.
    map->setCenterCoordinate({ 40, 10 }, 2, false); // Europe and Africa
    // Waiting for the shapes as well keeps this from ending before loading has begun, when nothing
    // is in progress yet.
    ASSERT_TRUE(runUntil([&] { return map->tilesInProgress() == 0 && map->holdsBaseShapes(); }));
    settle();
    EXPECT_TRUE(holdsShapes());
    EXPECT_PRED2(nearColor, LayerRenderer::snapshot(*map->layer(), 1)->colorAt(map->convertCoordinate({ 48.5, 2.3 }, nullptr)), BaseMap::landColor())
        << "Paris";
}

}
