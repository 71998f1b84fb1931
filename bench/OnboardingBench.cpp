// The first run's two moving pictures, one frame each at 640 × 1136 on one core: the video tour
// playing (its frame drawn from the frame description, the phone frame, the caption) and the
// progress ring's colour cross-fade. Goals: the tour frame under 8 ms, the ring frame under 4 ms.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/VideoPlayer.h"
#include "Platform/Media/PlayerLayer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBColor.h"
#include "ViewControllers/Onboarding/NBFirstLaunchProgressRing.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>

#include <iomanip>

namespace {

constexpr plat::Size ScreenSize { 320, 568 };
const std::vector<std::pair<std::string, double>> Goals { { "OnboardingTourFrame", 8 }, { "OnboardingRingCrossFadeFrame", 4 } };

std::shared_ptr<plat::ManualClock> benchClock()
{
    static auto clock = plat::ManualClock::create();
    plat::RunLoop::main().setClock(clock);
    return clock;
}

class GoalReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        out << "\n" << std::fixed << std::setprecision(2);
        for (const auto& [name, goalMs] : Goals) {
            auto figures = medians(name);
            if (!figures)
                continue;
            double cpu = figures->cpu * 1e3;
            out << name << ": " << cpu << " ms CPU, " << figures->wall * 1e3 << " ms wall, " << figures->repetitions << " figures (goal: under " << goalMs
                << " ms) " << (cpu < goalMs ? "met" : "MISSED") << "\n";
        }
    }
};

// The tour as it plays once opened: the cover gone, the video shown, the caption of the swipe
// phase over it. Each frame shows the next frame of the swipe (two screens moving and a finger).
void OnboardingTourFrame(benchmark::State& state)
{
    auto clock = benchClock();
    auto tour = NBVideoTutorialViewController::create();
    auto root = tour->view();
    root->setTintColor(NBColor::appTintColor());
    tour->viewWillAppear(false);
    if (auto cover = tour->initialBlueMaskView())
        cover->removeFromSuperview();
    tour->setupTutorialTextStrings();
    tour->setCurrentVideoPhase(2);
    tour->updateTutorialTextLabel();
    tour->tutorialTextLabel()->setHidden(false);
    tour->playerLayer()->setHidden(false);
    root->layoutIfNeeded();
    plat::LayerRenderer renderer(ScreenSize, 2);
    std::int64_t frame = 300;
    for (auto _ : state) {
        tour->videoPlayer()->seekToTime({ frame, 30 });
        frame = frame == 334 ? 300 : frame + 1;
        benchmark::DoNotOptimize(renderer.render(*root->layer()));
        state.PauseTiming();
        clock->advance(1.0 / 30);
        state.ResumeTiming();
    }
}
BENCHMARK(OnboardingTourFrame)->Unit(benchmark::kMillisecond);

// The ring inside the flow's screen while its colours cross-fade: each frame a thirtieth of a
// second further into the 5/3 s fade, started again when it ends.
void OnboardingRingCrossFadeFrame(benchmark::State& state)
{
    auto clock = benchClock();
    auto root = plat::View::create({ {}, ScreenSize });
    root->setBackgroundColor(plat::Color::fromHex(0x202244));
    auto ring = NBFirstLaunchProgressRing::create({ 20, 144, 280, 280 });
    ring->setStartColor(plat::Color::fromHex(0x202244));
    ring->setEndColor(plat::Color::fromHex(0x4545A3));
    ring->setProgress(0.5f);
    root->addSubview(ring);
    plat::LayerRenderer renderer(ScreenSize, 2);
    renderer.render(*root->layer());
    bool warm = false;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (step++ % 45 == 0) {
            warm = !warm;
            ring->setStartColor(plat::Color::fromHex(warm ? 0x4545A3 : 0x202244), plat::Color::fromHex(warm ? 0xF5C073 : 0x4545A3), true, 5.0 / 3.0);
        }
        clock->advance(1.0 / 30);
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render(*root->layer()));
    }
}
BENCHMARK(OnboardingRingCrossFadeFrame)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    benchClock();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
