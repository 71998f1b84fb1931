/*
 * Fetches radar metadata from the service, lays the tiles it names over the base map and checks
 * the colours of the finished picture. The metadata supplies the address template and the frame
 * name for the overlay, the map asks its delegate for a renderer, and each snapshot makes the map
 * draw and so request what it lacks. Downloaded bytes go through the store into a tile cache. The
 * test repeats snapshots until the delegate hears that the map is fully rendered.
 */
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/MapView.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/UI/LayerRenderer.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Support/TestOutput.h"

using namespace veldrin::test;

namespace tileoverlay_e2e_test {

// The owner's side as the map screens have it: bytes in an NBTileOverlayCache.
class CacheBackedTileStore : public NBTileOverlayDelegate {
public:
    std::string cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frame) override
    {
        return NBTileOverlayCache::cacheKeyForOverlayType(NBMapOverlayTypeL2Radar, { path.x, path.y, path.z, path.contentScaleFactor }, frame);
    }
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frame) override
    {
        // Lookup builds its key with the same method that names a tile for storing, so both sides
        // agree on type, position, scale and frame.
        return cache->cachedTileForCacheKey(cacheKeyForTileOverlayPath(path, frame));
    }
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& key) override { cache->cacheTile(tile, key); }
    std::shared_ptr<NBTileOverlayCache> cache = NBTileOverlayCache::create();
};

class RadarMapDelegate : public plat::MapViewDelegate {
public:
    std::shared_ptr<plat::OverlayRenderer> rendererForOverlay(plat::MapView&, const std::shared_ptr<plat::Overlay>& overlay) override
    {
        renderer = NBTileOverlayRenderer::create(std::dynamic_pointer_cast<NBTileOverlay>(overlay));
        // At 0.75 a quarter of the base map still shows through an opaque radar pixel, so the test
        // compares echoes with land and water and expects no exact radar colour.
        renderer->setAlpha(0.75);
        return renderer;
    }
    void didFinishRenderingMap(plat::MapView&, bool fullyRendered) override { finished = fullyRendered; }
    std::shared_ptr<NBTileOverlayRenderer> renderer;
    bool finished { false };
};

// Each channel must differ by less than 0.03, and alpha is not compared: 0.50 against 0.52 passes,
// against 0.54 it fails. As a named function it suits EXPECT_PRED2, which prints both colours on
// failure.
bool nbTileOverlayNear(plat::Color a, plat::Color b)
{
    return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03;
}

class NBTileOverlayEndToEndTest : public EndToEndTest { };

TEST_F(NBTileOverlayEndToEndTest, RadarTilesFromTheServiceLieOverTheCoastOfBoston)
{
    if (!plat::BaseMap::shared()->hasData(plat::BaseMap::Resolution::Intermediate))
        GTEST_SKIP() << "the build made no base map";
    auto service = NBMapOverlayMetadataService::serviceWithOverlayType(NBMapOverlayTypeL2Radar);
    Outcome outcome = fetch(service, [](NBMapOverlayMetadataService& s, NBNetworkService::CompletionHandler h) { s.retrieveOverlayMetadataWithCompletionHandler(h); });
    ASSERT_FALSE(outcome.error());
    auto metadata = service->metadata();
    // The template is dereferenced and the last frame is taken below, so both must exist before
    // the test goes on.
    ASSERT_TRUE(metadata && metadata->templateURL() && !metadata->frameTimeStrings().empty());

    auto store = std::make_shared<CacheBackedTileStore>();
    auto overlay = NBTileOverlay::create(*metadata->templateURL());
    // The store and the frame are set before the overlay joins the map, because an overlay without
    // a frame makes no tile addresses.
    overlay->setDelegate(store);
    overlay->setFrameTimeString(metadata->frameTimeStrings().back());

    auto delegate = std::make_shared<RadarMapDelegate>();
    auto map = plat::MapView::create({ { 0, 0 }, { 320, 568 } });
    map->setDelegate(delegate);
    constexpr plat::LocationCoordinate2D boston { 42.36, -71.06 };
    map->setRegion(plat::regionMakeWithDistance(boston, 500000, 500000));
    map->addOverlay(overlay);
    ASSERT_TRUE(delegate->renderer);

    // Frames until the tiles have come from the service and are drawn.
    std::shared_ptr<const plat::Image> frame;
    // A loaded machine (sanitizers, other builds) answers late: up to two minutes in all.
    for (int i = 0; i < 60 && !delegate->finished; ++i) {
        frame = plat::LayerRenderer::snapshot(*map->layer(), 2);
        runUntil([&] { return map->tilesInProgress() == 0 && delegate->finished; }, 2.0);
    }
    // The map may finish while the loop is waiting, after the last snapshot was taken. This one is
    // drawn afterwards and so holds all the tiles.
    frame = plat::LayerRenderer::snapshot(*map->layer(), 2);
    ASSERT_TRUE(delegate->finished) << "the map never finished drawing its tiles";
    ASSERT_TRUE(frame->writePNG(testOutputFolder("NBTileOverlayEndToEndTest") / "boston-radar.png"));

    // Points of this region (seed, time and zoom fixed): the Gulf of Maine, inland New Hampshire,
    // and the rain cell off the coast of Maine.
    EXPECT_PRED2(nbTileOverlayNear, frame->colorAt({ 250, 450 }), plat::BaseMap::waterColor());
    EXPECT_PRED2(nbTileOverlayNear, frame->colorAt({ 75, 250 }), plat::BaseMap::landColor());
    // An echo must differ from both base colours; being unlike water alone would also be true of
    // land.
    plat::Color echo = frame->colorAt({ 300, 175 });
    EXPECT_FALSE(nbTileOverlayNear(echo, plat::BaseMap::waterColor()) || nbTileOverlayNear(echo, plat::BaseMap::landColor()))
        << "no radar echo drawn";
    EXPECT_GT(echo.green, echo.red) << "radar greens";
}

}
