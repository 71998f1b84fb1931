// What one frame of the weather scene costs at the phone's screen size (640 × 1136 pixels), for
// the heaviest sky the clouds make: an overcast bank using all eight tiers, filled ("all"
// coverage) with the 200 × 110 grey-multi cloud at the large scale, each cloud fading, growing and
// tinted by a cycling grey. A frame is the scene's actions advanced by 1/30 s, then the scene
// composed and drawn into the view's bitmap, as the scene view draws it. Two cases:
// `OvercastEightTiers` (the frame as it is) and `BlurOnce` (the same frame with the scene's blur of
// radius 15, run once over the composed frame). Goals: each under 16 ms of one core.
//
// Judged on CPU time (a loaded machine stretches wall time); each case runs fixed iterations,
// repeated, and the closing table gives the medians. The counters give the sprites drawn, the
// sprites skipped outside the frame, the bytes of the texture bitmaps drawn from, and the scale the
// frame was composed at (a sky this full is composed at half resolution and drawn enlarged).

#include "Animations/Quorlith/NBCloudBank.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/SceneView.h"
#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>

#include <iomanip>
#include <optional>

namespace {

struct OvercastScene {
    std::shared_ptr<plat::Scene> scene;
    std::shared_ptr<plat::SceneView> view;
    std::unique_ptr<plat::GraphicsContext> bitmap;
    double time { 0 };

    explicit OvercastScene(bool blurred)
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
};

void runOvercast(benchmark::State& state, bool blurred)
{
    OvercastScene overcast(blurred);
    for (auto _ : state)
        overcast.frame();
    const auto& figures = overcast.view->lastFrameStatistics();
    state.counters["sprites"] = static_cast<double>(figures.spritesDrawn);
    state.counters["culled"] = static_cast<double>(figures.spritesCulled);
    state.counters["textureKiB"] = static_cast<double>(figures.textureBytes) / 1024;
    state.counters["blurs"] = static_cast<double>(figures.blurPasses);
    state.counters["scale"] = figures.compositionScale;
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

class SceneReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        out << "\n";
        for (const char* name : { "OvercastEightTiers", "BlurOnce" }) {
            if (auto figures = medians(name))
                out << name << ": " << bench::formatSeconds(figures->cpu) << " CPU, " << figures->counter("sprites")
                    << " sprites drawn, " << std::fixed << std::setprecision(0) << figures->counter("textureKiB")
                    << " KiB of texture (goal: under 16 ms)\n";
        }
    }
};

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SceneReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
