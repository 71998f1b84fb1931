/*
 * Runs the benchmark process from start to end and holds what its cases share: one manual clock,
 * one night page and one table of goals. The table fills during static initialisation, before
 * main, and the reporter reads it after the closing table. main sets the clock and the container's
 * folder before any case runs, and deletes the folder once the benchmarks are done.
 */
#include "ForecastCardsBenchSupport.h"

#include "Platform/Foundation/Container.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSky.h"
#include "bench/MedianTable.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cards_bench {

namespace {

// A function-local static, because goal() is called from initialisers in other source files, whose
// order against this file's is undefined.
std::vector<std::pair<std::string, double>>& goals()
{
    static std::vector<std::pair<std::string, double>> table;
    return table;
}

// A location page of the night sky, as far as its cards' texts ask.
class NightPage final : public plat::ViewController
    , public NBSkyBearing {
public:
    NBSky sky() const override { return NBSky::Night; }
};

/// After the closing table, each case's median over its repetitions against its goal: CPU time,
/// which the goals are set in, and the wall time beside it.
class GoalReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        out << "\n" << std::fixed << std::setprecision(2);
        for (const auto& [name, goalMs] : goals()) {
            auto figures = medians(name);
            // A goal whose name has no figures, as when a filter leaves its case out, prints no
            // line.
            if (!figures)
                continue;
            // Seconds to milliseconds: 0.0065 becomes 6.5, which meets a goal of 8. A median equal
            // to its goal counts as missed.
            double cpu = figures->cpu * 1e3;
            out << name << ": " << cpu << " ms CPU, " << figures->wall * 1e3 << " ms wall, " << figures->repetitions << " figures (goal: under " << goalMs
                << " ms) " << (cpu < goalMs ? "met" : "MISSED") << "\n";
        }
    }
};
}

std::filesystem::path benchFolder() { return std::filesystem::temp_directory_path() / ("veldrin-cards-bench-" + std::to_string(::getpid())); }

std::shared_ptr<plat::ManualClock> benchClock()
{
    static auto clock = plat::ManualClock::create();
    plat::RunLoop::main().setClock(clock);
    return clock;
}

void warmAllocator()
{
    static bool done = [] {
        void* block = std::malloc(16 << 20);
        // Keeps the compiler from dropping the unused malloc and free. At 16 MiB the block is
        // mapped, and freeing it raises glibc's mmap threshold.
        benchmark::DoNotOptimize(block);
        std::free(block);
        return true;
    }();
    (void)done;
}

bool goal(const std::string& caseName, double milliseconds)
{
    goals().emplace_back(caseName, milliseconds);
    return true;
}

std::shared_ptr<NBUserLocation> locationWithKey(const char* key)
{
    auto location = std::make_shared<NBUserLocation>();
    if (key) {
        NBLocation place;
        place.setKey(std::string(key));
        location->setLocation(place);
    }
    return location;
}

void placeOnNightPage(plat::ViewController& card)
{
    static const auto page = std::make_shared<NightPage>();
    auto ground = page->view();
    ground->setTintColor(NBColor::appTintColor());
    // Walks a copy, since each removal changes the page's own list of subviews.
    for (auto& last : std::vector(ground->subviews()))
        last->removeFromSuperview();
    ground->addSubview(card.view());
    nb_skyDidChange(*card.view());
}

void measureScrollSteps(benchmark::State& state, plat::ScrollView& strip, plat::View& root, plat::LayerRenderer& renderer, double step)
{
    strip.setDragging(true);
    for (auto _ : state) {
        auto offset = strip.contentOffset();
        // Turns before moving: with step 7 and a maximum of 100, an offset of 98 goes to 91, not
        // 105.
        if (offset.x + step > strip.maximumContentOffset().x || offset.x + step < strip.minimumContentOffset().x)
            step = -step;
        strip.setContentOffset({ offset.x + step, 0 });
        root.layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*root.layer()));
    }
    strip.setDragging(false);
}

}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    cards_bench::benchClock();
    // Whatever a card stores goes to a folder of this run's own.
    plat::Container::setCurrent(cards_bench::benchFolder(), "cards-bench");
    benchmark::Initialize(&argc, argv);
    cards_bench::GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    // With an error code given, a failed removal does not throw and the run still returns 0.
    std::filesystem::remove_all(cards_bench::benchFolder(), error);
    return 0;
}
