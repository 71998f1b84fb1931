/*
 * Tests the tile overlay and its renderer: how tile addresses are made, which tile and which part
 * of it a map rectangle needs, and how tiles are loaded, stored, decoded and drawn. Path tests are
 * pure arithmetic over tables. Loading tests run against a loopback server: asking whether a
 * rectangle can be drawn starts a download, the bytes go to the owner's store, and a display
 * request then names the rectangle to draw again. The last test makes eight threads ask for one
 * tile together to show that they share a single decode.
 */
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Storage/MemoryCache.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace plat;

namespace tileoverlay_test {

constexpr double W = MapWorldSize;

// The owner's tile store: bytes by key, from any thread.
class MemoryTileStore : public NBTileOverlayDelegate {
public:
    std::string cacheKeyForTileOverlayPath(const TileOverlayPath& path, const std::string& frame) override
    {
        // The screen scale is left out, so one stored tile serves every scale. Tile 0, 0 of level
        // 9 in frame 1230 is stored as 0.0.9.1230, the key that tests below use directly.
        return std::to_string(path.x) + "." + std::to_string(path.y) + "." + std::to_string(path.z) + "." + frame;
    }
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const TileOverlayPath& path, const std::string& frame) override
    {
        // The key is built while the lock is held, which works because that method takes no lock;
        // this mutex cannot be locked twice by one thread. Callers get a shared pointer to
        // constant bytes, so they can read on after the lock is released, even if the entry is
        // replaced.
        std::lock_guard lock(mutex);
        auto it = tiles.find(cacheKeyForTileOverlayPath(path, frame));
        return it == tiles.end() ? nullptr : it->second;
    }
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& key) override
    {
        std::lock_guard lock(mutex);
        tiles[key] = std::make_shared<const std::vector<std::uint8_t>>(tile);
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return tiles.size();
    }
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> tiles;
};

// A 256-pixel tile: red on the left half, blue on the right.
std::vector<std::uint8_t> halfAndHalfTile()
{
    auto context = GraphicsContext::create({ 256, 256 }, 1, false);
    context->setFillColor(Color::fromRGB(1, 0, 0));
    context->fillRect({ { 0, 0 }, { 128, 256 } });
    context->setFillColor(Color::fromRGB(0, 0, 1));
    context->fillRect({ { 128, 0 }, { 128, 256 } });
    return *context->takeImage()->pngData();
}

TEST(NBTileOverlayURLTest, PlaceholdersAreReplacedOnceAndOnlyCheckedFramesMakeAddresses)
{
    struct Case {
        const char* templateURL;
        const char* frame;
        std::optional<std::string> expected;
    };
    // Here x is 3, y is 5 and z is 4. Only the first of each placeholder is filled in, so a second
    // {t} stays as text. A template without {z} still works, but one with no tile position at all
    // gives nothing. Frames must be four digits that make a time: 2359 passes, 2460 does not.
    const TileOverlayPath path { 3, 5, 4, 2 };
    const Case cases[] = {
        { "http://h/tiles/radar/{t}/{z}/{x}_{y}.png", "1230", "http://h/tiles/radar/1230/4/3_5.png" },
        { "http://h/{t}/{t}/{z}/{x}_{y}.png", "0005", "http://h/0005/{t}/4/3_5.png" },
        { "http://h/{t}/{x}_{y}.png", "2359", "http://h/2359/3_5.png" },
        { "http://h/{x}/{x}", "1200", "http://h/3/{x}" },
        { "http://h/static.png", "1230", std::nullopt },
        { "http://h/{t}/still.png", "1230", std::nullopt },
        { "http://h/{t}/{z}/{x}_{y}.png", "12:30", std::nullopt },
        { "http://h/{t}/{z}/{x}_{y}.png", "../..", std::nullopt },
        { "http://h/{t}/{z}/{x}_{y}.png", "2460", std::nullopt },
        { "http://h/{t}/{z}/{x}_{y}.png", "", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templateURL << " frame " << c.frame);
        auto overlay = NBTileOverlay::create(c.templateURL);
        EXPECT_EQ(overlay->URLForTilePath(path, c.frame), c.expected);
        overlay->setFrameTimeString(std::string(c.frame));
        // The frame kept on the overlay must lead to the same answer as the frame passed in,
        // refusals included.
        EXPECT_EQ(overlay->URLForTilePath(path), c.expected);
    }
    auto overlay = NBTileOverlay::create("http://h/{t}/{z}/{x}_{y}.png");
    EXPECT_EQ(overlay->URLForTilePath(path), std::nullopt) << "no frame, no address";
    EXPECT_EQ(overlay->tileSize(), (Size { 256, 256 }));
    // This key names decoded images and, like the store's, leaves out the scale of 2 that the path
    // carries.
    EXPECT_EQ(NBTileOverlay::tileImageCacheKeyForPath(path, "1230"), "3_5_4_1230");
}

TEST(NBTileOverlayRendererPathTest, PathsAndSubRectsAtEveryScreenScale)
{
    struct Case {
        const char* name;
        MapRect rect;
        std::optional<TileOverlayPath> path; // contentScaleFactor filled in per scale
        Rect subRect;
    };
    // A tile at level 9 is W / 512 wide, so a rectangle of W / 1024 covers half of it each way,
    // 128 of 256 units. The neighbour starts at 0.5 tiles across and 1.5 down: tile (0, 1), offset
    // (128, 128). In the same way 5 * W / 256 is 2.5 tiles at level 7, hence column 2 and offset
    // 128. The whole world has no level above it and takes all of tile 0.
    const double k10 = W / 1024;
    const Case cases[] = {
        { "a 1/1024 rect at the origin: level 9, the tile's top-left quarter", MapRect::make(0, 0, k10, k10), TileOverlayPath { 0, 0, 9 },
            { { 0, 0 }, { 128, 128 } } },
        { "its neighbours: the other quarters", MapRect::make(k10, 3 * k10, k10, k10), TileOverlayPath { 0, 1, 9 },
            { { 128, 128 }, { 128, 128 } } },
        { "a 1/256 rect", MapRect::make(5 * W / 256, 0, W / 256, W / 256), TileOverlayPath { 2, 0, 7 }, { { 128, 0 }, { 128, 128 } } },
        { "the whole world", MapRect::world(), TileOverlayPath { 0, 0, 0 }, { { 0, 0 }, { 256, 256 } } },
        { "a rect of no size", MapRect::make(k10, k10, 0, 0), std::nullopt, {} },
        { "wider than the world", MapRect::make(0, 0, 2 * W, 2 * W), std::nullopt, {} },
        { "deeper than the pyramid", MapRect::make(0, 0, W / (1 << 24), W / (1 << 24)), std::nullopt, {} },
    };
    auto renderer = NBTileOverlayRenderer::create(NBTileOverlay::create("http://h/{t}/{z}/{x}_{y}.png"));
    for (double scale : { 1.0, 2.0, 3.0 }) {
        renderer->setContentScaleFactor(scale);
        for (auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            Rect subRect;
            auto path = renderer->tileOverlayPathForMapRect(c.rect, &subRect);
            ASSERT_EQ(path.has_value(), c.path.has_value());
            if (!path)
                continue;
            TileOverlayPath expected = *c.path;
            // The screen scale is only noted in the path; level, position and sub-rectangle stay
            // the same at each scale tried.
            expected.contentScaleFactor = static_cast<float>(scale);
            EXPECT_EQ(*path, expected);
            EXPECT_EQ(subRect, c.subRect);
            EXPECT_EQ(renderer->tileOverlayPathForMapRect(c.rect), path) << "the same path without the sub-rectangle";
        }
    }
}

TEST(NBTileOverlayRendererPathTest, PathListsRunColumnByColumnAndIncludeTheFarEdges)
{
    auto renderer = NBTileOverlayRenderer::create(NBTileOverlay::create("http://h/{t}/{z}/{x}_{y}.png"));
    renderer->setContentScaleFactor(2);
    // The width of one tile at level 9. Rectangles below are given in this unit, so 4 * t9 is the
    // left edge of column 4.
    const double t9 = W / 512;
    auto list = [&](const MapRect& rect, long z) {
        std::vector<std::pair<int, int>> xy;
        for (auto& p : renderer->tileOverlayPathsInMapRect(rect, z)) {
            EXPECT_EQ(p.z, z);
            EXPECT_EQ(p.contentScaleFactor, 2.0f);
            xy.emplace_back(p.x, p.y);
        }
        return xy;
    };
    using XY = std::vector<std::pair<int, int>>;
    // The far edges lie at exactly 5 and 8, and a tile that is only touched there is listed too,
    // giving four paths and not one. The next rectangle ends at 4.75 and 7.75 and so stays within
    // a single tile.
    EXPECT_EQ(list(MapRect::make(4 * t9, 7 * t9, t9, t9), 9), (XY { { 4, 7 }, { 4, 8 }, { 5, 7 }, { 5, 8 } })) << "exactly one tile";
    EXPECT_EQ(list(MapRect::make(4.25 * t9, 7.25 * t9, t9 / 2, t9 / 2), 9), (XY { { 4, 7 } }));
    EXPECT_EQ(list(MapRect::make(4.5 * t9, 7.5 * t9, 2 * t9, t9), 9), (XY { { 4, 7 }, { 4, 8 }, { 5, 7 }, { 5, 8 }, { 6, 7 }, { 6, 8 } }));
    EXPECT_EQ(list(MapRect::make(4 * t9, 7 * t9, t9, t9), 8), (XY { { 2, 3 }, { 2, 4 } })) << "a level up: half a tile wide";
    EXPECT_TRUE(list(MapRect::make(4 * t9, 7 * t9, t9, t9), -1).empty());
    EXPECT_TRUE(list(MapRect::make(4 * t9, 7 * t9, t9, t9), 22).empty());
    EXPECT_TRUE(list(MapRect::make(4 * t9, 7 * t9, 0, 0), 9).empty());
    // Level 21 has 2^21 tiles along each side, about 4.4 trillion in all, so the size of the list
    // must be judged before it is built.
    EXPECT_TRUE(list(MapRect::world(), 21).empty()) << "trillions of paths are refused, not made";
}

TEST(NBTileOverlayRendererPathTest, TheLevelDrawnIsTheOneTheMapsDrawingTilesPick)
{
    // A map at zoom level z (a world of 256 × 2^z points) draws in tiles of 256 pixels: at scale
    // 2 each is W ÷ 2^(z + 1) wide, which the renderer draws from level z; at scale 1, from z - 1.
    auto renderer = NBTileOverlayRenderer::create(NBTileOverlay::create("http://h/{t}/{z}/{x}_{y}.png"));
    for (double scale : { 1.0, 2.0 }) {
        renderer->setContentScaleFactor(scale);
        for (int z : { 3, 6, 7, 12 }) {
            SCOPED_TRACE(testing::Message() << "zoom " << z << " at scale " << scale);
            // At zoom 3 the world is 256 * 8 = 2048 points wide. At scale 2 a drawing tile is 128
            // points, W / 16, which comes from level 3; at scale 1 it is 256 points, W / 8, from
            // level 2. The factor 1.3 further down adds about 0.38 of a level, which still rounds
            // to the same one.
            double zoomScale = plat::zoomScaleForZoomLevel(z);
            long drawn = renderer->zoomLevelDrawnAtZoomScale(zoomScale);
            double drawingTile = NBTileOverlayRenderer::MapTilePixels / scale / zoomScale;
            auto path = renderer->tileOverlayPathForMapRect(MapRect::make(0, 0, drawingTile, drawingTile));
            ASSERT_TRUE(path);
            EXPECT_EQ(drawn, path->z);
            EXPECT_EQ(drawn, scale == 2 ? z : z - 1);
            // A zoom between levels draws from the nearer one.
            EXPECT_EQ(renderer->zoomLevelDrawnAtZoomScale(zoomScale * 1.3), drawn);
        }
    }
    // A scale of zero has no level of its own, so the answer must be a plain 0.
    EXPECT_EQ(renderer->zoomLevelDrawnAtZoomScale(0), 0);
}

class NBTileOverlayRendererTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        tile = halfAndHalfTile();
        server.setHandler("/tiles/radar/1230/9/0_0.png", [this](const veldrin::test::LoopbackServer::Request&) {
            return veldrin::test::LoopbackServer::Response { 200, std::string(tile.begin(), tile.end()), "image/png" };
        });
        overlay = NBTileOverlay::create(server.baseURL() + "/tiles/radar/{t}/{z}/{x}_{y}.png");
        overlay->setDelegate(store);
        overlay->setFrameTimeString("1230");
        renderer = NBTileOverlayRenderer::create(overlay);
        renderer->setContentScaleFactor(2);
        // The handler holds its own share of the request list and not the fixture, so a late call
        // still finds a live list. The lock lets it come from another thread while the test is
        // reading.
        renderer->setDisplayRequestHandler([requests = requests](const std::optional<MapRect>& rect, std::optional<ZoomScale> zs) {
            std::lock_guard lock(requests->mutex);
            requests->list.emplace_back(rect, zs);
        });
    }

    struct Requests {
        std::mutex mutex;
        std::vector<std::pair<std::optional<MapRect>, std::optional<ZoomScale>>> list;
        std::size_t size()
        {
            std::lock_guard lock(mutex);
            return list.size();
        }
    };

    std::shared_ptr<const Image> draw(const MapRect& rect)
    {
        // The canvas is 128 points at two pixels each, as many pixels as a whole tile has across.
        // Scaling comes before translating, so the shift is in map points and the rectangle's
        // origin lands at (0, 0). The scale used here is also the one the renderer is told.
        double points = 128;
        auto context = GraphicsContext::create({ points, points }, 2, false);
        double zs = points / rect.size.width;
        context->scaleBy(zs, zs);
        context->translate(-rect.origin.x, -rect.origin.y);
        renderer->drawMapRect(rect, zs, *context);
        return context->takeImage();
    }

    // Both rectangles lie in tile (0, 0) of level 9: the left one falls on the red half, the right
    // one on the blue. One download can therefore serve both.
    const MapRect topLeft = MapRect::make(0, 0, W / 1024, W / 1024);
    const MapRect topRight = MapRect::make(W / 1024, 0, W / 1024, W / 1024);
    // Declared before the server, whose handler reads it, so it is destroyed after the server.
    std::vector<std::uint8_t> tile;
    veldrin::test::LoopbackServer server;
    std::shared_ptr<MemoryTileStore> store = std::make_shared<MemoryTileStore>();
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    std::shared_ptr<NBTileOverlay> overlay;
    std::shared_ptr<NBTileOverlayRenderer> renderer;
};

TEST_F(NBTileOverlayRendererTest, AMissingTileIsLoadedThenExactlyItsRectIsRedrawnAndCropped)
{
    // Asking is what starts the download. The answer is false for now, and the rectangle and the
    // scale of 0.5 must come back unchanged in the display request.
    EXPECT_FALSE(renderer->canDrawMapRect(topLeft, 0.5));
    ASSERT_TRUE(runUntil([&] { return requests->size() > 0; }, 30));
    {
        // The list is read directly under this lock, because size() takes the same mutex and would
        // block for ever here.
        std::lock_guard lock(requests->mutex);
        ASSERT_EQ(requests->list.size(), 1u);
        EXPECT_EQ(requests->list[0].first, std::optional<MapRect>(topLeft));
        EXPECT_EQ(requests->list[0].second, std::optional<ZoomScale>(0.5));
    }
    EXPECT_EQ(store->count(), 1u) << "the bytes reach the owner's store";
    EXPECT_TRUE(store->tiles.count("0.0.9.1230"));

    // Stored now: drawn from the store, no second download.
    EXPECT_TRUE(renderer->canDrawMapRect(topRight, 0.5));
    EXPECT_EQ(server.requestCount("/tiles/radar/1230/9/0_0.png"), 1);

    // Each rect gets its half of the tile, with the renderer's alpha.
    renderer->setAlpha(0.5);
    auto left = draw(topLeft);
    auto right = draw(topRight);
    EXPECT_NEAR(left->colorAt({ 64, 64 }).red, 1, 0.02);
    EXPECT_NEAR(left->colorAt({ 64, 64 }).alpha, 0.5, 0.02);
    EXPECT_NEAR(right->colorAt({ 64, 64 }).blue, 1, 0.02);
    EXPECT_NEAR(right->colorAt({ 64, 64 }).red, 0, 0.02);
    EXPECT_EQ(overlay->decodedImageCount(), 1u) << "one decode for both rects";
}

TEST_F(NBTileOverlayRendererTest, ATileArrivingAfterItsRendererIsGoneRedrawsNothing)
{
    server.setHoldsRequests(true);
    std::weak_ptr<NBTileOverlayRenderer> weakRenderer = renderer;
    EXPECT_FALSE(renderer->canDrawMapRect(topLeft, 0.5));
    renderer.reset();
    // A weak pointer can show whether the unfinished download still owns the renderer. It must
    // not; the overlay, held by the fixture, is enough to carry the bytes into the store.
    EXPECT_TRUE(weakRenderer.expired()) << "the pending load keeps the renderer alive";
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/tiles/radar/1230/9/0_0.png") == 1; }, 30));
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return store->count() == 1; }, 30));
    // Gives a stray display request time to arrive, since the count of zero would prove nothing if
    // it were read at once.
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(requests->size(), 0u);
}

TEST_F(NBTileOverlayRendererTest, AfterAMemoryWarningTheStoredBytesAreDecodedAgain)
{
    store->cacheTile(tile, "0.0.9.1230");
    auto first = overlay->cachedTileImageAtPath({ 0, 0, 9, 2 });
    ASSERT_TRUE(first);
    EXPECT_EQ(overlay->cachedTileImageAtPath({ 0, 0, 9, 2 }), first);

    NotificationCenter::defaultCenter().post(ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(overlay->decodedImageCount(), 0u);
    auto again = overlay->cachedTileImageAtPath({ 0, 0, 9, 2 });
    ASSERT_TRUE(again);
    // The old image is still held here, so its address cannot have been reused, and a different
    // pointer really means a new decode. The two pixels compared lie in the red and the blue half.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->pixelColor(10, 10), first->pixelColor(10, 10));
    EXPECT_EQ(again->pixelColor(200, 10), first->pixelColor(200, 10));
    EXPECT_NEAR(draw(topLeft)->colorAt({ 64, 64 }).red, 1, 0.02) << "and draws the same";
}

TEST_F(NBTileOverlayRendererTest, UndecodableBytesAndMissingFramesDrawNothing)
{
    std::atomic<int> errors { 0 };
    // The listener refers to a local counter, so it is removed again before the test ends. The
    // counter is atomic in case messages come from another thread.
    log::setListener([&](log::Level level, const std::string& message) {
        if (level == log::Level::Error && message.starts_with("Problem creating image from data"))
            ++errors;
    });
    store->cacheTile({ 'n', 'o', 't', ' ', 'p', 'n', 'g' }, "0.0.9.1230");
    // This answer depends on stored bytes alone and decodes nothing. The two errors counted below
    // come from the two draws.
    EXPECT_TRUE(renderer->canDrawMapRect(topLeft, 0.5)) << "bytes are there";
    EXPECT_TRUE(draw(topLeft)->isTransparentIn({ { 0, 0 }, { 128, 128 } }));
    EXPECT_TRUE(draw(topLeft)->isTransparentIn({ { 0, 0 }, { 128, 128 } }));
    EXPECT_EQ(overlay->decodedImageCount(), 0u) << "nothing kept, so the next draw tries again";
    log::setListener({});
    EXPECT_EQ(errors.load(), 2);

    // No frame, or a frame name that is no time: nothing is asked of the network.
    overlay->setFrameTimeString(std::nullopt);
    EXPECT_FALSE(renderer->canDrawMapRect(topRight, 0.5));
    EXPECT_TRUE(draw(topRight)->isTransparentIn({ { 0, 0 }, { 128, 128 } }));
    // The outer optional tells whether the handler was called, the inner one whether it was given
    // an error. It is checked straight after the call, so a bad frame name must be reported before
    // loadTilesAtPaths() returns.
    std::optional<std::optional<Error>> batch;
    overlay->loadTilesAtPaths({ { 0, 0, 9, 2 } }, "../../etc", [&](const std::optional<Error>& error) { batch = error; });
    ASSERT_TRUE(batch);
    EXPECT_TRUE(*batch);
    runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(server.receivedTargets().empty());
}

// A store whose first read waits until every thread has said it is about to ask for the tile: the
// others then ask while the first one's tile is still being decoded (their way to the decoded
// images takes far less than a decode).
class GatedTileStore : public MemoryTileStore {
public:
    explicit GatedTileStore(int askers)
        : m_expectedAskers(askers)
    {
    }
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const TileOverlayPath& path, const std::string& frame) override
    {
        {
            // The first reader sleeps here, and waiting releases the mutex so that the other
            // threads can still announce themselves. The wait ends when the count equals the
            // expected number, so each thread must call asking() exactly once, before its read;
            // with fewer callers the first reader would never wake.
            std::unique_lock lock(m_gateMutex);
            if (m_reads++ == 0)
                m_gate.wait(lock, [&] { return m_askers == m_expectedAskers; });
        }
        return MemoryTileStore::cachedTileForTileOverlayPath(path, frame);
    }
    void asking()
    {
        std::lock_guard lock(m_gateMutex);
        ++m_askers;
        m_gate.notify_all();
    }
    int reads()
    {
        std::lock_guard lock(m_gateMutex);
        return m_reads;
    }

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    int m_reads { 0 };
    int m_askers { 0 };
    const int m_expectedAskers;
};

TEST(NBTileOverlayDecodingTest, ATileAskedForByManyThreadsAtOnceIsReadAndDecodedOnce)
{
    constexpr int Threads = 8;
    auto store = std::make_shared<GatedTileStore>(Threads);
    store->cacheTile(halfAndHalfTile(), "0.0.9.1230");
    auto overlay = NBTileOverlay::create("http://tiles.invalid/radar/{t}/{z}/{x}_{y}.png");
    overlay->setDelegate(store);
    overlay->setFrameTimeString("1230");

    // The slots exist before the threads start, so each thread writes its own element and no lock
    // is needed. They are read only after all the threads have been joined.
    std::vector<std::shared_ptr<const Image>> images(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&, i] {
            store->asking();
            images[static_cast<std::size_t>(i)] = overlay->cachedTileImageAtPath({ 0, 0, 9, 2 });
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store->reads(), 1);
    // Without this check eight null results would also be equal to one another and pass.
    ASSERT_TRUE(images[0]);
    for (auto& image : images)
        EXPECT_EQ(image.get(), images[0].get()) << "every thread gets the one decoded image";
    EXPECT_EQ(overlay->decodedImageCount(), 1u);
}

}
