// The map card's frames at the phone's scale (640 × 600 pixels for the 320 × 300 card), the card
// in a window as on a page, so its map loads the tiles in view before its first frame.
// MapCardFirstFrame: a new card over Boston, its stored conditions and radar metadata handed in,
// the newest frame's tiles read from the card's tile store and decoded, the base map's tiles drawn
// from the shorelines, and the card laid out and drawn with everything in. The tile work runs on
// the global queue's threads and is counted (process CPU time: run it on one core, taskset -c N).
// Goal: under 8 ms. MapBubbleScrollStep: one step of the share on screen while the page scrolls
// (the map turned, the bubble turned back, the pin and discs scaled) and the card drawn again.
// Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/Map/NBMapBubbleView.h"
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"

#include <utility>

using namespace cards_bench;

namespace {

constexpr plat::Size MapCardSize { NBMapViewController::NibWidth, NBMapViewController::NibHeight };
constexpr const char* MapBenchFrame = "1920";

std::shared_ptr<NBUserLocation> bostonLocation()
{
    NBLocation place;
    place.setKey(std::string("348735"));
    place.setType("City");
    place.setLocalizedName("Boston");
    NBArea country;
    country.setAreaId("US");
    place.setCountry(country);
    NBAdminArea state;
    state.setAdminAreaId("MA");
    state.setCountryId("US");
    place.setAdminArea(state);
    NBGeoPosition position;
    position.setLatitude(42.36);
    position.setLongitude(-71.06);
    place.setGeoPosition(position);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(place);
    return location;
}

// Stored conditions (18 °C, a thunderstorm) and the radar's metadata, as a refresh hands them in.
NBServiceList mapCardServices(std::int32_t overlayType)
{
    NBCurrentConditions now;
    NBWeatherMeasurements temperature;
    temperature.setMetric(NBMeasurement::measurementWithValue(18, 17, "C"));
    temperature.setImperial(NBMeasurement::measurementWithValue(64, 18, "F"));
    now.setTemperature(temperature);
    now.setWeatherIcon(15);
    auto conditions = NBCurrentConditionsService::serviceWithLocationKey("348735", false);
    conditions->setResult(NBEntity::make(std::vector<NBCurrentConditions> { now }));
    NBMapOverlayMetadata metadata;
    metadata.setType(overlayType);
    metadata.setBaseUrl("http://tiles.invalid/radar");
    metadata.setFrameTimeStrings({ "1900", "1910", MapBenchFrame });
    auto radar = NBMapOverlayMetadataService::serviceWithOverlayType(overlayType);
    radar->setResult(NBEntity::make(metadata));
    return { conditions, radar };
}

// A radar tile: echoes of three strengths in bands across it, clear sky between.
std::vector<std::uint8_t> radarTilePNG()
{
    auto context = plat::GraphicsContext::create({ 256, 256 }, 1, false);
    const plat::Color echoes[] = { plat::Color::fromRGB(0.2, 0.8, 0.2), plat::Color::fromRGB(0.95, 0.85, 0.1), plat::Color::fromRGB(0.9, 0.15, 0.1) };
    for (int band = 0; band < 6; ++band) {
        context->setFillColor(echoes[band % 3]);
        context->fillEllipse({ double(band * 37), double(band * 29), 120, 70 });
    }
    auto image = context->takeImage();
    auto png = image ? image->pngData() : std::nullopt;
    return png ? *png : std::vector<std::uint8_t> {};
}

// The window the cards lie in (one card at a time), as the page's strip lies in the screen's.
const std::shared_ptr<plat::Window>& mapBenchWindow()
{
    static auto window = [] {
        auto made = plat::Window::create({ 0, 0, 320, 568 });
        made->makeKeyAndVisible();
        return made;
    }();
    return window;
}

bool mapCardTilesAreIn(NBMapViewController& card)
{
    auto map = card.mapBubbleView()->mapView();
    return map->tilesInProgress() == 0 && map->cachedBaseTileCount() > 0;
}

// The newest frame's tiles around the card's place, in the card's own tile store (each card has
// its own): what an earlier refresh of the card fetched.
void storeMapCardTiles(NBMapViewController& card, const std::vector<std::uint8_t>& png)
{
    auto map = card.mapBubbleView()->mapView();
    auto overlay = card.mapBubbleView()->tileOverlay();
    if (!overlay)
        return;
    auto paths = NBTileOverlayRenderer::create(overlay);
    for (long level = long(map->zoomLevel()) - 1; level <= long(map->zoomLevel()) + 1; ++level) {
        for (auto& path : paths->tileOverlayPathsInMapRect(map->visibleMapRect(), level))
            card.cacheTile(png, card.cacheKeyForTileOverlayPath(path, MapBenchFrame));
    }
}

// A new card in the window with its stored data; storing the tiles is not timed. Then the tiles in
// view read and decoded, the base map drawn, until the map is complete.
std::shared_ptr<NBMapViewController> showMapCard(benchmark::State* state, const std::shared_ptr<NBUserLocation>& location, const NBServiceList& services,
    const std::vector<std::uint8_t>& png)
{
    auto& window = mapBenchWindow();
    for (auto& subview : window->subviews())
        subview->removeFromSuperview();
    auto card = newCard<NBMapViewController>([](auto& made) { made.view()->setFrame({ { 0, 0 }, MapCardSize }); }, location);
    window->addSubview(card->view());
    card->view()->layoutIfNeeded();
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    if (state)
        state->PauseTiming();
    storeMapCardTiles(*card, png);
    if (state)
        state->ResumeTiming();
    plat::RunLoop::main().runUntil([&] { return mapCardTilesAreIn(*card); }, 30);
    return card;
}

// Overlay tiles the map holds beside its base tiles, in bytes: none when the radar never came.
std::size_t overlayBytes(NBMapViewController& card)
{
    auto map = card.mapBubbleView()->mapView();
    return map->cachedBitmapBytes() - map->cachedBaseTileCount() * 256 * 256 * 4;
}

void MapCardFirstFrame(benchmark::State& state)
{
    auto location = bostonLocation();
    auto services = mapCardServices(NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location->location()));
    auto png = radarTilePNG();
    std::size_t overlay = 0;
    bool warmUp = true; // the support's untimed first card, made before the timing starts
    auto stats = measureFirstFrames(state, MapCardSize, RendererLife::Shared, [&] {
        auto card = showMapCard(std::exchange(warmUp, false) ? nullptr : &state, location, services, png);
        overlay = overlayBytes(*card);
        return card;
    });
    if (!overlay)
        state.SkipWithError("the radar tiles were not drawn");
    state.counters["contents"] = stats.contentsDrawn;
    state.counters["overlay KiB"] = double(overlay) / 1024;
}
BENCHMARK(MapCardFirstFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
const bool mapCardFirstFrameGoal = goal("MapCardFirstFrame", 8);

void MapBubbleScrollStep(benchmark::State& state)
{
    auto location = bostonLocation();
    auto services = mapCardServices(NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location->location()));
    auto card = showMapCard(nullptr, location, services, radarTilePNG());
    if (!overlayBytes(*card)) {
        state.SkipWithError("the radar tiles were not drawn");
        return;
    }
    auto bubble = card->mapBubbleView();
    plat::LayerRenderer renderer(MapCardSize, 2);
    renderer.render(*card->view()->layer());
    // The card comes up from the bottom of the screen and goes back, 7 points of its 300 a step.
    float percent = 0, step = 100.0f * 7 / 300;
    for (auto _ : state) {
        if (percent + step > 100 || percent + step < 0)
            step = -step;
        percent += step;
        bubble->setPercentOnScreen(percent);
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
    }
    card->view()->removeFromSuperview();
}
BENCHMARK(MapBubbleScrollStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
const bool mapBubbleScrollStepGoal = goal("MapBubbleScrollStep", 4);

}
