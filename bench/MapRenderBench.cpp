// What the map costs: a 640 × 1136 map of radar tiles over the base map around Boston, about 15
// tiles in view, the tiles made by the weather-service stand-in's own tile renderer (in process)
// and stored as the map screens store them.
//
// - MapFrameDecoded: the renderer redraws every tile from its decoded images (the opacity changed,
//   say) and the frame is put together. Goal: under 16 ms.
// - MapFrameSwitch: a new `frameTimeString` whose bytes are stored but not decoded: every tile is
//   decoded and drawn. Goal: under 60 ms.
// - MapFrameComposite: only putting the finished tiles together, the share of a frame that is
//   not the tiles' drawing.
// - BaseMapTile/<resolution>: one 256-pixel base-map tile drawn from the shorelines (the map
//   draws each once and keeps it).
// - PulldownStep: one step of the overlay options pull-down's animator while a finger drags the
//   open panel (category, opacity, legend, frame slider and handle), and the pull-down drawn at
//   640 × 1136. Goal: under 4 ms on one core.
// - PlaybackTick: one tick of the radar screen's playback: the next frame's name set on the
//   overlay and the map redrawn from tiles already decoded, on the main thread. Goal: under 16 ms.
// - GifCompose: the animated GIF of the six frames' 640 × 1136 screenshots, as the radar screen
//   composes it off the main thread for sharing. Goal: under 2 s.
// After the table: the decoded-image cache's memory after six frames, and the map's bitmaps.
//
// The drawing runs on the global queue's threads: the goals are judged on the process's CPU
// time (run it on one core: taskset -c 0), which counts them all. MAP_ALPHA=1 draws the radar
// unfaded, for comparison.

#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/MapView.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/UI/LayerRenderer.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "Platform/UI/DynamicAnimator.h"
#include "UIToolkit/NBImageAdditions.h"
#include "bench/MedianTable.h"
#include "tools/weather-service/Products.h"
#include "tools/weather-service/TileRenderer.h"
#include "tools/weather-service/WeatherModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <iomanip>
#include <map>
#include <mutex>

using namespace plat;

namespace {

constexpr weather::UnixTime Now = 1418086800; // on a frame: ten-minute steps
constexpr int Frames = 6;

std::string frameName(weather::UnixTime t)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", int(t / 3600 % 24), int(t / 60 % 60));
    return text;
}

class BenchTileStore : public NBTileOverlayDelegate {
public:
    std::string cacheKeyForTileOverlayPath(const TileOverlayPath& p, const std::string& frame) override
    {
        return std::to_string(p.x) + "." + std::to_string(p.y) + "." + std::to_string(p.z) + "." + frame;
    }
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const TileOverlayPath& p, const std::string& frame) override
    {
        std::lock_guard lock(mutex);
        auto it = tiles.find(cacheKeyForTileOverlayPath(p, frame));
        return it == tiles.end() ? nullptr : it->second;
    }
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& key) override
    {
        std::lock_guard lock(mutex);
        tiles[key] = std::make_shared<const std::vector<std::uint8_t>>(tile);
    }
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> tiles;
};

class BenchMapDelegate : public MapViewDelegate {
public:
    std::shared_ptr<OverlayRenderer> rendererForOverlay(MapView&, const std::shared_ptr<Overlay>& overlay) override
    {
        renderer = NBTileOverlayRenderer::create(std::dynamic_pointer_cast<NBTileOverlay>(overlay));
        renderer->setAlpha(std::getenv("MAP_ALPHA") ? std::atof(std::getenv("MAP_ALPHA")) : 0.75);
        return renderer;
    }
    std::shared_ptr<NBTileOverlayRenderer> renderer;
};

struct RadarMap {
    std::shared_ptr<ManualClock> clock = ManualClock::create();
    std::shared_ptr<MapView> map;
    std::shared_ptr<BenchMapDelegate> delegate = std::make_shared<BenchMapDelegate>();
    std::shared_ptr<BenchTileStore> store = std::make_shared<BenchTileStore>();
    std::shared_ptr<NBTileOverlay> overlay;
    std::vector<std::string> frames;
    LayerRenderer renderer { Size { 320, 568 }, 2 };

    RadarMap()
    {
        RunLoop::main().setClock(clock);
        map = MapView::create({ { 0, 0 }, { 320, 568 } });
        map->setDelegate(delegate);
        map->setCenterCoordinate({ 42.36, -71.06 }, 9, false);
        overlay = NBTileOverlay::create("http://tiles.invalid/{t}/{z}/{x}_{y}.png");
        overlay->setDelegate(store);

        weather::WeatherModel model(7);
        const auto* product = weather::overlayProduct("l2radar");
        for (int f = Frames - 1; f >= 0; --f) {
            weather::UnixTime t = Now - f * 600;
            frames.push_back(frameName(t));
            // The tiles the map asks for: one level coarser than its own 256-pixel tiles.
            auto probe = NBTileOverlayRenderer::create(overlay);
            for (auto& p : probe->tileOverlayPathsInMapRect(map->visibleMapRect(), long(map->zoomLevel()))) {
                std::string png = weather::tiles::render(model, *product, t, p.z, p.x, p.y);
                store->cacheTile(std::vector<std::uint8_t>(png.begin(), png.end()), store->cacheKeyForTileOverlayPath(p, frames.back()));
            }
        }
        overlay->setFrameTimeString(frames.back());
        map->addOverlay(overlay);
        settle();
    }

    // The tiles on their way, then frames until a frame asks for no more.
    void settle()
    {
        for (int i = 0; i < 50; ++i) {
            RunLoop::main().runUntil([&] { return map->tilesInProgress() == 0; }, 30);
            benchmark::DoNotOptimize(renderer.render(*map->layer()));
            if (map->tilesInProgress() == 0)
                break;
        }
    }
};

RadarMap& radarMap()
{
    static RadarMap instance;
    return instance;
}

void MapFrameDecoded(benchmark::State& state)
{
    auto& m = radarMap();
    for (auto _ : state) {
        m.delegate->renderer->setNeedsDisplay();
        RunLoop::main().runUntilIdle(); // the request reaches the map, which starts the tiles
        m.settle();
    }
    state.counters["tiles"] = double(m.map->cachedBaseTileCount());
}
BENCHMARK(MapFrameDecoded)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->MeasureProcessCPUTime();

// The share of a frame that puts the finished tiles together (the rest is the tiles' drawing).
void MapFrameComposite(benchmark::State& state)
{
    auto& m = radarMap();
    for (auto _ : state) {
        m.map->setNeedsDisplay();
        benchmark::DoNotOptimize(m.renderer.render(*m.map->layer()));
    }
}
BENCHMARK(MapFrameComposite)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->MeasureProcessCPUTime();

void MapFrameSwitch(benchmark::State& state)
{
    auto& m = radarMap();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.overlay->didReceiveMemoryWarning();
        m.overlay->setFrameTimeString(m.frames[next++ % m.frames.size()]);
        state.ResumeTiming();
        m.delegate->renderer->setNeedsDisplay();
        RunLoop::main().runUntilIdle();
        m.settle();
    }
}
BENCHMARK(MapFrameSwitch)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->MeasureProcessCPUTime();

// Every frame is decoded once first, so a tick only swaps names and draws.
void PlaybackTick(benchmark::State& state)
{
    auto& m = radarMap();
    for (auto& frame : m.frames) {
        m.overlay->setFrameTimeString(frame);
        m.delegate->renderer->setNeedsDisplay();
        RunLoop::main().runUntilIdle();
        m.settle();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        m.overlay->setFrameTimeString(m.frames[next++ % m.frames.size()]);
        m.delegate->renderer->setNeedsDisplay();
        RunLoop::main().runUntilIdle();
        m.settle();
    }
}
BENCHMARK(PlaybackTick)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(5)->MeasureProcessCPUTime();

// The GIF writes "AnimatedGif.gif" into the documents folder: a container of its own, removed after.
void GifCompose(benchmark::State& state)
{
    auto& m = radarMap();
    std::vector<std::shared_ptr<const Image>> screenshots;
    for (auto& frame : m.frames) {
        m.overlay->setFrameTimeString(frame);
        m.delegate->renderer->setNeedsDisplay();
        RunLoop::main().runUntilIdle();
        m.settle();
        screenshots.push_back(m.renderer.render(*m.map->layer()));
    }
    auto home = std::filesystem::temp_directory_path() / ("veldrin-gif-bench-" + std::to_string(::getpid()));
    Container::setCurrent(home, "MapRenderBench");
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto gif = nb_animatedGifWithImages(screenshots, 0.3);
        bytes = gif ? gif->size() : 0;
    }
    state.counters["KiB"] = double(bytes) / 1024;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(GifCompose)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

void BaseMapTile(benchmark::State& state)
{
    auto resolution = static_cast<BaseMap::Resolution>(state.range(0));
    unsigned level = resolution == BaseMap::Resolution::Crude ? 2 : resolution == BaseMap::Resolution::Low ? 5 : 9;
    // The 256-pixel tile over Boston at a zoom that uses this resolution.
    double width = MapWorldSize / std::exp2(level + 1);
    MapPoint boston = mapPointForCoordinate({ 42.36, -71.06 });
    MapRect tile = MapRect::make(std::floor(boston.x / width) * width, std::floor(boston.y / width) * width, width, width);
    auto baseMap = BaseMap::shared();
    if (!baseMap->hasData(resolution)) {
        state.SkipWithError("no base map file");
        return;
    }
    for (auto _ : state) {
        auto context = GraphicsContext::create({ 128, 128 }, 2, true);
        baseMap->drawMapRect(tile, resolution, *context, { { 0, 0 }, { 128, 128 } });
        benchmark::DoNotOptimize(context->takeImage());
    }
}
BENCHMARK(BaseMapTile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void PulldownStep(benchmark::State& state)
{
    auto& m = radarMap(); // its manual clock drives the run loop
    auto pulldown = NBMapOptionsPulldownView::create({ 0, 0, 320, 568 });
    auto panel = pulldown->optionsView();
    panel->setMapOverlayType(NBMapOverlayTypeL2Radar);
    std::vector<Date> dates;
    for (int i = 0; i < Frames; ++i)
        dates.push_back(Date::fromTimeIntervalSince1970(double(Now - (Frames - 1 - i) * 600)));
    panel->setOverlayAnimationFrameDates(dates);
    pulldown->layoutIfNeeded();
    panel->setFrame({ 0, 0, 320, panel->fittingHeight() });
    panel->layoutIfNeeded();
    pulldown->updatePulldownForModifiedOptionsViewSize();
    LayerRenderer renderer { Size { 320, 568 }, 2 };
    benchmark::DoNotOptimize(renderer.render(*pulldown->layer()));

    // The finger holds the handle and moves up and down by a few points each frame.
    double handleY = panel->frame().maxY() - 10;
    pulldown->dragStep(GestureRecognizer::State::Began, handleY, 0);
    int step = 0;
    for (auto _ : state) {
        pulldown->dragStep(GestureRecognizer::State::Changed, handleY + 30 * std::sin(step++ * 0.2), 0);
        m.clock->advance(DynamicAnimator::timeStep);
        pulldown->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*pulldown->layer()));
    }
    state.counters["moving"] = pulldown->pulldownAnimator()->isRunning() ? 1 : 0;
    pulldown->dragStep(GestureRecognizer::State::Ended, handleY, 0);
}
BENCHMARK(PulldownStep)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5)->MeasureProcessCPUTime();

class MapReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        auto cpu = [this](const char* name) { auto figures = medians(name); return figures ? std::optional(figures->cpu) : std::nullopt; };
        out << "\n";
        if (auto decoded = cpu("MapFrameDecoded"))
            out << "map frame, tiles decoded: " << bench::formatSeconds(*decoded) << " CPU (goal: under 16 ms)\n";
        if (auto composite = cpu("MapFrameComposite"))
            out << "  of which putting the tiles together: " << bench::formatSeconds(*composite) << " CPU\n";
        if (auto frameSwitch = cpu("MapFrameSwitch"))
            out << "map frame after a frame switch: " << bench::formatSeconds(*frameSwitch) << " CPU (goal: under 60 ms)\n";
        if (auto tick = cpu("PlaybackTick"))
            out << "playback tick, tiles decoded: " << bench::formatSeconds(*tick) << " CPU (goal: under 16 ms)\n";
        if (auto gif = medians("GifCompose"))
            out << "GIF of six 640 x 1136 frames: " << bench::formatSeconds(gif->wall) << " (goal: under 2 s)\n";
        if (auto pulldown = cpu("PulldownStep"))
            out << "pull-down step, open panel drawn: " << bench::formatSeconds(*pulldown) << " CPU (goal: under 4 ms)\n";
        const char* names[] = { "crude", "low", "intermediate" };
        for (int r = 0; r < 3; ++r) {
            std::string name = "BaseMapTile/" + std::to_string(r);
            if (auto tile = cpu(name.c_str()))
                out << "base-map tile (" << names[r] << "): " << bench::formatSeconds(*tile) << " CPU\n";
        }
        // Six frames seen, none forgotten: what the decoded images hold.
        auto& m = radarMap();
        for (auto& frame : m.frames) {
            m.overlay->setFrameTimeString(frame);
            m.delegate->renderer->setNeedsDisplay();
            RunLoop::main().runUntilIdle();
            m.settle();
        }
        out << std::fixed << std::setprecision(1) << "decoded-image cache after six frames: " << m.overlay->decodedImageCount()
            << " images, " << double(m.overlay->decodedImageBytes()) / (1024 * 1024) << " MiB (bounded at "
            << NBTileOverlay::DecodedImageCacheBytes / (1024 * 1024) << " MiB)\n";
        out << "map bitmaps (base and overlay tiles): " << double(m.map->cachedBitmapBytes()) / (1024 * 1024) << " MiB in "
            << m.map->cachedBaseTileCount() << " base tiles\n";
    }
};

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MapReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
