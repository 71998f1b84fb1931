// What one frame of the weather scene costs at the phone's screen size (640 × 1136 pixels), for
// the heaviest sky the clouds make: an overcast bank using all eight tiers, filled ("all"
// coverage) with the 200 × 110 grey-multi cloud at the large scale, each cloud fading, growing and
// tinted by a cycling grey. A frame is the scene's actions advanced by 1/30 s, then the scene
// composed and drawn into the view's bitmap, as the scene view draws it. Two cases:
// `OvercastEightTiers` (the frame as it is) and `BlurOnce` (the same frame with the scene's blur of
// radius 15, run once over the composed frame). Goals: each under 16 ms of one core.
//
//
// The heaviest weather, each one frame with the particles of a settled simulation (the factories
// run their emitters 40 s ahead, then the scene runs 10 s more): `ThunderstormNight` (night rain
// with doubled drops, the thunderstorm's lightning and the scene flash, the overcast bank above, the
// star field hidden) and `HeavySnow` (three snow layers at five times their rate under the same
// bank). Goals: each under 16 ms of one core. The counter `particles` gives the live particles.
//
// Every row of the weather-icon table, by day and by night (`IconRow/<n>/<day|night>`): the
// location's sky and weather layer as the preview tool `veldrin-scene` sets them up, after 10 s of
// simulated time. Goal: the slowest row under 16 ms of one core (the heaviest weather's goal);
// the closing lines name it.
//
// The whole weather scene behind the pages (`NBAnimationScene`), each location node fed the
// heaviest icon row (snow at night) without a weather service: `PagingHeaviest`, two locations
// sharing the screen during paging at complementary alphas, one frame at 30 frames a second; and
// `BlurredHeaviest`, one location under an overlay, the scene blurred, a frame at 15 frames a
// second. Goals: each under 16 ms of one core. The closing lines also give the resident memory
// after five and after ten locations were visited one after another, 12 s of simulated time each
// (`--benchmark_filter=none` prints only that).
//
// The shooter game over that scene (`StarfighterFrame`): the heaviest weather behind it as the
// game's child, a full level in play (a score of 200, so ten objects fall in every wave, the
// boss on screen and the player firing five times a second), one frame at 30 frames a second.
// Goal: under 16 ms of one core. The counter `objects` gives the falling objects in play.
//
// A clear night (`ClearNightStars`, the icon row 30 by night: the moon over the twinkling star
// field, no cloud) at 30 frames a second, after 10 s of simulated time: one frame composed by the
// scene renderer into the bitmap it keeps, where only what changed since the frame it holds is
// drawn again (each star's light changes in every frame); the scene's own frame (its actions and
// particles) is timed with it, as in the other cases. The counters give the renderer's own time a
// frame (`renderUs`, microseconds of the steady clock), the rectangles drawn again and the share of the
// frame's pixels in them. `ClearNightStars/2` composes at the phone's two pixels a point, `/1` at
// one, as a window of points shows the scene.
//
// Partly cloudy at night, frames shown one after another (`DriftingCloudsShown/0`, every drawing
// composed where it stands, and `/1`, a picture that moved less than a point since the frame
// before left where it was, as the app's window shows them), and a sunny day in a window of
// points (`SunnyDayShown`): no goal of their own, the scene-idle case of StartupBench judges the
// whole; the counters show what the hold saves.
// `SkyActions/<22|15|11|35>` times skies of `SkyShown` (snow, thunderstorms, fog and partly cloudy
// by night) with their own step alone (actions, particles, physics; nothing drawn): the part of a
// frame the clouds' actions cost, no goal of its own either. `SkyActionsCold/<22|15|11>` times
// the same step with 32 MB written over between frames (outside the timed part), as the app's
// frames find the scene after the renderer's: what the step waits on memory.
//
// Judged on CPU time (a loaded machine stretches wall time); each case runs fixed iterations,
// repeated, and the closing table gives the medians. The counters give the sprites drawn, the
// sprites skipped outside the frame, the bytes of the texture bitmaps drawn from, the scale the
// frame was composed at (half for a blurred one), and the soft layers of clouds laid over it at
// half that (`softLayers`) with the share of frames that composed one again (`softComposed`).

#include "Animations/Quorlith/NBCloudBank.h"
#include "Animations/Quorlith/NBPrecipitationNode.h"
#include "Animations/Quorlith/NBSunMoonNode.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Scene/EmitterNode.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/SceneView.h"
#include "bench/MedianTable.h"
#include "tools/scene-preview/ScenePreview.h"
#include "Animations/EasterEggs/NBFallingObject.h"
#include "Animations/EasterEggs/NBStarfighterGameScene.h"
#include "Animations/NBAnimationScene.h"
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBLocationNode.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"

#include <chrono>
#include <fstream>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <iomanip>
#include <iostream>
#include <utility>
#include <optional>

namespace {

struct OvercastScene {
    std::shared_ptr<plat::Scene> scene;
    std::shared_ptr<plat::SceneView> view;
    std::unique_ptr<plat::GraphicsContext> bitmap;
    double time { 0 };

    enum class Weather { Clouds, Thunderstorm, Snow };

    explicit OvercastScene(bool blurred, Weather weather = Weather::Clouds)
    {
        plat::RunLoop::main().setClock(plat::ManualClock::create());
        plat::random::seed(1);
        const plat::Rect frame(0, 0, 320, 568);
        scene = plat::Scene::create(frame.size);
        scene->setBackgroundColor(plat::Color::fromRGB(0.36, 0.55, 0.78));
        if (blurred) {
            scene->setFilter(plat::SceneFilter::gaussianBlur(15));
            scene->setShouldEnableEffects(true);
        }
        auto clouds = NBCloudBank::cloudBankWithFrame(frame);
        scene->addChild(clouds);
        NBCloudDictionary overcast { { "usedTiers", 255 }, { "cloudCoverage", 5 }, { "cloudSpeed", 0 }, { "cloudIcon", 4 },
            { "cloudScale", 3 }, { "cloudTransparency", 12 }, { "cloudFade", 1 }, { "cloudGrowth", 3 }, { "cloudBlend", 4 } };
        clouds->updateWithDictionaryRepresentation(&overcast);
        clouds->updateWithDictionaryRepresentation(&overcast);
        if (weather == Weather::Thunderstorm) {
            scene->setBackgroundColor(plat::Color::fromRGB(0.05, 0.06, 0.12));
            auto stars = NBSunMoonNode::starFieldNodeWithSceneSize(frame.size, 0.5);
            stars->setHidden(true);
            scene->addChild(stars);
            scene->addChild(NBPrecipitationNode::rainNodeWithSceneSize(frame.size, false));
            scene->addChild(NBPrecipitationNode::thunderstormWithSceneSize(frame.size));
            scene->addChild(NBPrecipitationNode::sceneFlashWithSceneSize(frame.size));
        } else if (weather == Weather::Snow) {
            scene->setBackgroundColor(plat::Color::fromRGB(0.55, 0.6, 0.68));
            scene->addChild(NBPrecipitationNode::snowNodeWithSceneSize(frame.size, true));
        }
        view = plat::SceneView::create(frame);
        view->presentScene(scene);
        bitmap = plat::GraphicsContext::create(frame.size, 2, true);
        // Ten seconds in, so the clouds are spread over their passes.
        scene->runFrame(time);
        for (int i = 0; i < 300; ++i)
            scene->runFrame(time += 1.0 / 30);
    }

    void frame()
    {
        scene->runFrame(time += 1.0 / 30);
        view->drawRect(view->bounds(), *bitmap);
    }

    std::size_t liveParticles() const
    {
        std::size_t count = 0;
        std::vector<const plat::Node*> nodes { scene.get() };
        while (!nodes.empty()) {
            auto* node = nodes.back();
            nodes.pop_back();
            if (auto* emitter = dynamic_cast<const plat::EmitterNode*>(node); emitter && !emitter->isHidden())
                count += emitter->particleCount();
            for (auto& child : node->children())
                if (!child->isHidden())
                    nodes.push_back(child.get());
        }
        return count;
    }
};

void runOvercast(benchmark::State& state, bool blurred, OvercastScene::Weather weather = OvercastScene::Weather::Clouds)
{
    OvercastScene overcast(blurred, weather);
    double composed = 0;
    for (auto _ : state) {
        overcast.frame();
        composed += static_cast<double>(overcast.view->lastFrameStatistics().softLayersComposed);
    }
    const auto& figures = overcast.view->lastFrameStatistics();
    state.counters["softLayers"] = static_cast<double>(figures.softLayers);
    state.counters["softComposed"] = composed / static_cast<double>(state.iterations());
    state.counters["sprites"] = static_cast<double>(figures.spritesDrawn);
    state.counters["culled"] = static_cast<double>(figures.spritesCulled);
    state.counters["textureKiB"] = static_cast<double>(figures.textureBytes) / 1024;
    state.counters["blurs"] = static_cast<double>(figures.blurPasses);
    state.counters["scale"] = figures.compositionScale;
    state.counters["particles"] = static_cast<double>(overcast.liveParticles());
}

void OvercastEightTiers(benchmark::State& state)
{
    runOvercast(state, false);
}
BENCHMARK(OvercastEightTiers)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void BlurOnce(benchmark::State& state)
{
    runOvercast(state, true);
}
BENCHMARK(BlurOnce)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void ThunderstormNight(benchmark::State& state)
{
    runOvercast(state, false, OvercastScene::Weather::Thunderstorm);
}
BENCHMARK(ThunderstormNight)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void HeavySnow(benchmark::State& state)
{
    runOvercast(state, false, OvercastScene::Weather::Snow);
}
BENCHMARK(HeavySnow)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void iconRowFrame(benchmark::State& state, int icon, bool night)
{
    scenepreview::WeatherPreview preview(icon, night);
    preview.advance(10, 1.0 / 30);
    auto bitmap = plat::GraphicsContext::create(preview.scene()->size(), 2, true);
    for (auto _ : state) {
        preview.advance(1.0 / 30, 1.0 / 30);
        preview.draw(*bitmap);
    }
    const auto& figures = preview.view()->lastFrameStatistics();
    state.counters["sprites"] = static_cast<double>(figures.spritesDrawn);
    state.counters["scale"] = figures.compositionScale;
}

// Frames of `preview` at 30 frames a second, each shown right after the one before, composed at
// `scale` into the bitmap the renderer keeps; `held` leaves a picture that moved less than a point
// since the frame before where it was, as the scene view does for frames shown one after another.
// The counters give the renderer's own share of each frame by the steady clock (the thread's CPU
// clock costs a system call here, as much as the frame), the rectangles drawn again and the share
// of the frame's pixels in them.
void timeFramesShown(benchmark::State& state, scenepreview::WeatherPreview& preview, double scale, bool held)
{
    preview.advance(10, 1.0 / 30);
    plat::SceneRenderer renderer;
    const auto& scene = *preview.scene();
    // A window of points asks for its own scale, as coarse as a halved frame of the phone's already.
    const auto resolution = scale < 2 ? plat::SceneResolution::AsAsked : plat::SceneResolution::HalvedWhenSoft;
    renderer.render(scene, scene.size(), scale, resolution);
    auto rendererClock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    double rectangles = 0, share = 0, rendering = 0, composed = 0, beneath = 0, softPixels = 0;
    for (auto _ : state) {
        preview.advance(1.0 / 30, 1.0 / 30);
        const double start = rendererClock();
        if (held)
            renderer.holdMotionBelow(1);
        benchmark::DoNotOptimize(renderer.render(scene, scene.size(), scale, resolution));
        rendering += rendererClock() - start;
        const auto& figures = renderer.lastFrame();
        rectangles += static_cast<double>(figures.rectanglesRedrawn);
        composed += static_cast<double>(figures.softLayersComposed);
        share += figures.framePixels ? static_cast<double>(figures.pixelsRedrawn) / static_cast<double>(figures.framePixels) : 0;
        softPixels += figures.framePixels ? static_cast<double>(figures.softPixelsComposed) * 4 / static_cast<double>(figures.framePixels) : 0;
        beneath += figures.framePixels ? static_cast<double>(figures.pixelsFromUnderlay) / static_cast<double>(figures.framePixels) : 0;
    }
    state.counters["sprites"] = static_cast<double>(renderer.lastFrame().spritesDrawn);
    state.counters["rectangles"] = rectangles / static_cast<double>(state.iterations());
    state.counters["redrawn"] = share / static_cast<double>(state.iterations());
    state.counters["renderUs"] = rendering * 1e6 / static_cast<double>(state.iterations());
    state.counters["softComposed"] = composed / static_cast<double>(state.iterations());
    state.counters["copied"] = beneath / static_cast<double>(state.iterations());
    state.counters["softPixels"] = softPixels / static_cast<double>(state.iterations());
}

constexpr int ClearNightIcon = 30;

void ClearNightStars(benchmark::State& state)
{
    scenepreview::WeatherPreview preview(ClearNightIcon, true);
    timeFramesShown(state, preview, static_cast<double>(state.range(0)), false);
}
BENCHMARK(ClearNightStars)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5);

constexpr int DriftingCloudsIcon = 35;

// Partly cloudy at night (the icon row 35 by night: clouds drifting, growing and fading over the
// stars) at the phone's scale: `exact` composes every drawing where it stands, `held` leaves a
// picture that barely moved where it was.
void DriftingCloudsShown(benchmark::State& state)
{
    const bool held = state.range(0) != 0;
    scenepreview::WeatherPreview preview(DriftingCloudsIcon, true);
    timeFramesShown(state, preview, 2, held);
    state.SetLabel(held ? "held" : "exact");
}
BENCHMARK(DriftingCloudsShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(90)->Repetitions(5);

constexpr int SunnyIcon = 1;

// Sunny by day (the icon row 1: the sun's glow, a few large turned pictures growing, turning and
// fading) in a window of points, held as the window holds it: what the turned painter costs a frame.
void SunnyDayShown(benchmark::State& state)
{
    scenepreview::WeatherPreview preview(SunnyIcon, false);
    timeFramesShown(state, preview, 1, true);
}
BENCHMARK(SunnyDayShown)->Unit(benchmark::kMillisecond)->Iterations(90)->Repetitions(5);

// Skies by night as the app's window shows them (a window of points, one pixel a point, frames
// shown one after another with what moved less than a point held): snow (22), thunderstorms (15),
// fog (11), clear (33) and partly cloudy (35). No goal of their own, the scene-idle case of
// StartupBench judges the whole; the frame's CPU time is what that case pays 30 times a second.
void SkyShown(benchmark::State& state)
{
    scenepreview::WeatherPreview preview(static_cast<int>(state.range(0)), true);
    timeFramesShown(state, preview, 1, true);
}
BENCHMARK(SkyShown)->Arg(22)->Arg(15)->Arg(11)->Arg(33)->Arg(35)->Unit(benchmark::kMillisecond)->Iterations(90)->Repetitions(5);

// The same skies' own step alone (`SkyActions`): the scene's actions, particles and physics
// advanced by a frame at 30 frames a second, nothing drawn; the part of `SkyShown` that every
// cloud's fades, moves and tints cost.
void SkyActions(benchmark::State& state)
{
    scenepreview::WeatherPreview preview(static_cast<int>(state.range(0)), true);
    preview.advance(10, 1.0 / 30);
    for (auto _ : state)
        preview.advance(1.0 / 30, 1.0 / 30);
}
BENCHMARK(SkyActions)->Arg(22)->Arg(15)->Arg(11)->Arg(35)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

// The same step as the app meets it (`SkyActionsCold`): between two frames the renderer streams
// megabytes of pixels through the caches, so the walk finds the scene's nodes and actions in
// memory, not in the cache. Between iterations, outside the timed part, 32 MB are written over.
void SkyActionsCold(benchmark::State& state)
{
    scenepreview::WeatherPreview preview(static_cast<int>(state.range(0)), true);
    preview.advance(10, 1.0 / 30);
    std::vector<std::uint64_t> flood((32u << 20) / sizeof(std::uint64_t), 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& word : flood)
            ++word;
        benchmark::ClobberMemory();
        state.ResumeTiming();
        preview.advance(1.0 / 30, 1.0 / 30);
    }
    benchmark::DoNotOptimize(flood.data());
}
BENCHMARK(SkyActionsCold)->Arg(22)->Arg(15)->Arg(11)->Unit(benchmark::kMicrosecond)->Iterations(150)->Repetitions(5);

constexpr int HeaviestIcon = 22;

// The weather scene with location nodes fed the heaviest row at night, as the loader would feed them.
struct WeatherScene {
    std::shared_ptr<NBAnimationScene> scene;
    std::shared_ptr<plat::SceneView> view;
    std::unique_ptr<plat::GraphicsContext> bitmap;
    double time { 0 };

    WeatherScene()
    {
        plat::RunLoop::main().setClock(plat::ManualClock::create());
        plat::random::seed(1);
        const plat::Rect frame(0, 0, 320, 568);
        scene = NBAnimationScene::create(frame.size);
        view = plat::SceneView::create(frame);
        view->setIgnoresSiblingOrder(true);
        view->presentScene(scene);
        bitmap = plat::GraphicsContext::create(frame.size, 2, true);
        scene->runFrame(time);
    }

    std::shared_ptr<NBLocationNode> visit(const std::string& key)
    {
        NBLocation place;
        place.setKey(key);
        auto location = std::make_shared<NBUserLocation>();
        location->setLocation(place);
        auto node = NBLocationNode::create(location, scene->size());
        scene->addLocationNode(node);
        NBTimeOfDayData night { NBForecastSummary() };
        const double now = plat::Date::now().timeIntervalSince1970();
        night.setSunrise(plat::Date::fromTimeIntervalSince1970(now + 6 * 3600));
        night.setSunset(plat::Date::fromTimeIntervalSince1970(now - 4 * 3600));
        NBCurrentConditions conditions;
        conditions.setWeatherIcon(HeaviestIcon);
        node->timeOfDayNode()->setAnimationData(&night);
        node->currentConditionsNode()->createAnimationForCurrentConditions(&conditions, &night);
        return node;
    }

    void run(double seconds, double step)
    {
        const double end = time + seconds;
        while (time < end - 1e-9)
            scene->runFrame(time += step);
    }

    void frame(double step)
    {
        scene->runFrame(time += step);
        view->drawRect(view->bounds(), *bitmap);
    }
};

void PagingHeaviest(benchmark::State& state)
{
    WeatherScene weather;
    auto left = weather.visit("1");
    auto right = weather.visit("2");
    left->setAlpha(0.5);
    right->setAlpha(0.5);
    weather.run(10, 1.0 / 30);
    for (auto _ : state)
        weather.frame(1.0 / 30);
    state.counters["sprites"] = static_cast<double>(weather.view->lastFrameStatistics().spritesDrawn);
    state.counters["scale"] = weather.view->lastFrameStatistics().compositionScale;
}
BENCHMARK(PagingHeaviest)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void BlurredHeaviest(benchmark::State& state)
{
    WeatherScene weather;
    weather.visit("1");
    weather.scene->addBlur();
    weather.run(10, 1.0 / 15);
    for (auto _ : state)
        weather.frame(1.0 / 15);
    state.counters["sprites"] = static_cast<double>(weather.view->lastFrameStatistics().spritesDrawn);
    state.counters["blurs"] = static_cast<double>(weather.view->lastFrameStatistics().blurPasses);
}
BENCHMARK(BlurredHeaviest)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

void StarfighterFrame(benchmark::State& state)
{
    WeatherScene weather;
    weather.visit("1");
    weather.run(10, 1.0 / 30);
    auto game = NBStarfighterGameScene::create(weather.scene->size());
    game->insertChild(weather.scene, 0);
    weather.view->presentScene(game);
    double time = weather.time;
    game->runFrame(time);
    game->setScore(200);
    auto fire = [&] {
        const plat::Point at { 160, 100 };
        game->touchesBegan({ plat::SceneTouch { at, at, nullptr } });
        game->touchesEnded({ plat::SceneTouch { at, at, nullptr } });
    };
    // Five seconds of waves, then the boss.
    for (int i = 0; i < 150; ++i)
        game->runFrame(time += 1.0 / 30);
    game->bringForthEnemyStarfighter();
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 6 == 0)
            fire();
        game->runFrame(time += 1.0 / 30);
        weather.view->drawRect(weather.view->bounds(), *weather.bitmap);
    }
    state.counters["sprites"] = static_cast<double>(weather.view->lastFrameStatistics().spritesDrawn);
    state.counters["objects"] = static_cast<double>(game->fallingObjects().size());
}
BENCHMARK(StarfighterFrame)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5);

// Resident memory (MiB) after five and after ten locations were each shown for 12 s of simulated
// time, one after another (each node is kept, off screen, once the next is shown).
std::pair<double, double> sceneResidentMiB()
{
    auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, residentPages = 0;
        statm >> pages >> residentPages;
        return double(residentPages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    };
    WeatherScene weather;
    std::pair<double, double> figures;
    for (int i = 0; i < 10; ++i) {
        auto node = weather.visit(std::to_string(100 + i));
        weather.run(12, 1.0 / 30);
        weather.view->drawRect(weather.view->bounds(), *weather.bitmap);
        weather.scene->removeLocation(node->userLocation());
        if (i == 4)
            figures.first = resident();
    }
    figures.second = resident();
    return figures;
}

void printResident(std::ostream& out, std::pair<double, double> residentMiB)
{
    out << "resident memory with five locations visited (a minute): " << std::fixed << std::setprecision(1)
        << residentMiB.first << " MiB, with ten (two minutes): " << residentMiB.second << " MiB\n";
}

class SceneReporter : public bench::MedianTableReporter {
public:
    std::pair<double, double> residentMiB;

protected:
    void printGoals(std::ostream& out) override
    {
        out << "\n";
        for (const char* name : { "OvercastEightTiers", "BlurOnce", "ThunderstormNight", "HeavySnow" }) {
            if (auto figures = medians(name))
                out << name << ": " << bench::formatSeconds(figures->cpu) << " CPU, " << figures->counter("sprites")
                    << " sprites drawn, " << figures->counter("particles") << " live particles, " << std::fixed
                    << std::setprecision(0) << figures->counter("textureKiB") << " KiB of texture (goal: under 16 ms)\n";
        }
        std::string slowest;
        double slowestCpu = 0;
        for (int icon = 0; icon < 45; ++icon)
            for (const char* time : { "day", "night" }) {
                const std::string name = "IconRow/" + std::to_string(icon) + "/" + time;
                if (auto figures = medians(name); figures && figures->cpu > slowestCpu) {
                    slowestCpu = figures->cpu;
                    slowest = name;
                }
            }
        if (!slowest.empty())
            out << "slowest icon row: " << slowest << ", " << bench::formatSeconds(slowestCpu) << " CPU (goal: under 16 ms)\n";
        for (const char* name : { "PagingHeaviest", "BlurredHeaviest", "StarfighterFrame" })
            if (auto figures = medians(name))
                out << name << ": " << bench::formatSeconds(figures->cpu) << " CPU, " << figures->counter("sprites")
                    << " sprites drawn (goal: under 16 ms)\n";
        for (const char* name : { "ClearNightStars/2", "ClearNightStars/1" })
            if (auto figures = medians(name))
                out << name << ": " << bench::formatSeconds(figures->cpu) << " CPU, of which the renderer " << std::fixed << std::setprecision(0)
                    << figures->counter("renderUs") << " us, " << figures->counter("sprites") << " sprites drawn, " << std::fixed
                    << std::setprecision(1) << figures->counter("rectangles") << " rectangles and " << 100 * figures->counter("redrawn")
                    << " % of the pixels drawn again\n";
        printResident(out, residentMiB);
    }
};

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int icon = 0; icon < 45; ++icon)
        for (bool night : { false, true })
            benchmark::RegisterBenchmark(("IconRow/" + std::to_string(icon) + (night ? "/night" : "/day")).c_str(),
                [icon, night](benchmark::State& state) { iconRowFrame(state, icon, night); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->Repetitions(3);
    SceneReporter reporter;
    // Measured first, in a process that has drawn nothing else yet.
    reporter.residentMiB = sceneResidentMiB();
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0)
        printResident(std::cout, reporter.residentMiB);
    benchmark::Shutdown();
    return 0;
}
