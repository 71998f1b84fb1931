#pragma once

// What every case of ForecastCardsBench shares: the run loop's manual clock, the goals the run
// ends with, new cards given their records, and the two measuring loops the cards have in common
// (a new card's first frame, a strip's scroll step). The cases stay in ForecastCards<Card>Bench.cpp.

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace cards_bench {

/// The run loop's one manual clock, installed again at every call: a case that advances it moves
/// the loop's timers and animations whichever case ran before.
std::shared_ptr<plat::ManualClock> benchClock();

/// This run's own folder, under the temporary folder and removed at the run's end: whatever a card
/// stores goes there.
std::filesystem::path benchFolder();

/// A process that has drawn for a while has freed a few large surfaces, and glibc then keeps
/// surfaces of that size in its heap. A fresh benchmark process has not: every frame's caches
/// (several MB for a page) would be mapped, faulted in and trimmed again per iteration, which on
/// this virtual machine costs more than the drawing and depends on which case ran before. One
/// large block freed at the first call puts the process in the long-running state.
void warmAllocator();

/// Registers a case's goal; the run ends with each case's median CPU time against it. Returns
/// true, to be kept in a namespace-scope constant beside the case's BENCHMARK line.
bool goal(const std::string& caseName, double milliseconds);

/// A location with the given key (none: a location without one).
std::shared_ptr<NBUserLocation> locationWithKey(const char* key = nullptr);

/// Lays `card` on a page of the night sky, as a page of the app by night holds its cards: its texts
/// wear their halos (by day their wider shade costs a little more; docs/benchmarks.md). The page holds one card at a time: a new one takes the
/// place of the last.
void placeOnNightPage(plat::ViewController& card);

/// A new card of `Card` for `location`, its view loaded and lying on a page of the night sky;
/// `prepare` runs on it first (its stores, its frame; it may load the view itself to apply a layout
/// model).
template<class Card>
std::shared_ptr<Card> newCard(const std::function<void(Card&)>& prepare = {}, std::shared_ptr<NBUserLocation> location = locationWithKey())
{
    auto card = NBStripViewCellViewController::create<Card>(nullptr, nullptr, {}, std::move(location));
    if (prepare)
        prepare(*card);
    card->view();
    placeOnNightPage(*card);
    return card;
}

/// The card given `services` as a completed fetch, then laid out.
template<class Card>
std::shared_ptr<Card> showCard(const NBServiceList& services, const std::function<void(Card&)>& prepare = {})
{
    auto card = newCard<Card>(prepare);
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    card->view()->layoutIfNeeded();
    return card;
}

/// Whether the first-frame loop draws with one renderer for the whole case, as the screen does,
/// or with a new renderer per frame (its frame buffer and caches counted in the frame).
enum class RendererLife { Shared, PerFrame };

/// A new card's first frame, per iteration: `make` (timed), `settle` (untimed: what comes between
/// the card's making and its frame that is not the frame's, such as an animation run to its end),
/// then the card laid out and its whole tree drawn. Untimed between iterations: the card let go,
/// the clock advanced a second and the loop run, so the animations a card starts end and nothing
/// piles up. One card is made and drawn untimed before the first: the fonts, formatters and
/// images a process loads once. Answers what the last frame drew.
template<class Make, class Settle>
plat::LayerRenderer::Stats measureFirstFrames(benchmark::State& state, plat::Size size, RendererLife life, Make&& make, Settle&& settle)
{
    auto clock = benchClock();
    warmAllocator();
    auto between = [&] {
        clock->advance(1);
        plat::RunLoop::main().runUntilIdle();
    };
    plat::LayerRenderer::Stats stats;
    auto frame = [&](plat::LayerRenderer& renderer) {
        auto card = make();
        state.PauseTiming();
        settle(*card);
        state.ResumeTiming();
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
        state.PauseTiming();
        stats = renderer.lastStats();
        card.reset();
        between();
        state.ResumeTiming();
    };
    plat::LayerRenderer shared(size, 2);
    {
        auto card = make();
        settle(*card);
        card->view()->layoutIfNeeded();
        shared.render(*card->view()->layer());
    }
    between();
    for (auto _ : state) {
        if (life == RendererLife::PerFrame) {
            plat::LayerRenderer renderer(size, 2);
            frame(renderer);
        } else {
            frame(shared);
        }
    }
    return stats;
}

template<class Make>
plat::LayerRenderer::Stats measureFirstFrames(benchmark::State& state, plat::Size size, RendererLife life, Make&& make)
{
    return measureFirstFrames(state, size, life, std::forward<Make>(make), [](auto&) { });
}

/// One scroll step of `strip` per iteration (`step` points, turning at either end, as a dragging
/// finger moves it): `root` laid out and drawn again by `renderer`.
void measureScrollSteps(benchmark::State& state, plat::ScrollView& strip, plat::View& root, plat::LayerRenderer& renderer, double step = 7);

}
