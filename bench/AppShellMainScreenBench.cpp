// What the main screen costs per frame. `PullFrame`: one step of a pull on the location bar through
// the pull-to-refresh handler (the page, the bar, the location list, the refresh control and the
// status-bar mask moved, the control's frame image chosen for the new ratio) and the render of
// that frame at the phone's size (640 × 1136 pixels). Goal: under 16 ms on one core.
// `StillFrame` renders the same screen with nothing moved: the floor a frame costs here, measured
// in the same run; the step's own cost is the difference.

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

namespace {

/// The main screen as a pull sees it: a page of labelled card bands under the bar, a closed
/// location list of ten rows, the control and the mask above the top edge.
struct MainScreen {
    std::shared_ptr<plat::View> root;
    std::shared_ptr<NBRefreshController> controller;
    std::shared_ptr<NBPullToRefreshGestureHandler> handler;
    std::shared_ptr<NBWeatherStripViewController> page;
    std::shared_ptr<NBLocationBarTransitionViewController> bar;
    std::shared_ptr<plat::ViewController> list;
};

MainScreen makeScreen()
{
    static bool ready = [] {
        plat::RunLoop::main().setClock(plat::ManualClock::create());
        auto home = std::filesystem::temp_directory_path() / "veldrin-main-screen-bench";
        plat::Container::setCurrent(home, "veldrin");
        return true;
    }();
    (void)ready;

    MainScreen screen;
    screen.root = plat::View::create({ 0, 0, 320, 568 });
    screen.root->setBackgroundColor(plat::Color::fromRGB(0.26, 0.69, 0.89));

    screen.page = NBWeatherStripViewController::create({ .stripViewController = NBStripViewController::create() }, nullptr);
    screen.page->view()->setFrame(screen.root->bounds());
    for (int band = 0; band < 8; ++band) {
        auto card = plat::View::create({ 8, 60 + band * 62.0, 304, 56 });
        card->setBackgroundColor(plat::Color::white().withAlpha(0.15));
        auto label = plat::Label::create({ 12, 8, 280, 40 });
        label->setText("Card " + std::to_string(band + 1) + " · 21° partly cloudy");
        label->setTextColor(plat::Color::white());
        card->addSubview(label);
        screen.page->view()->addSubview(card);
    }
    screen.root->addSubview(screen.page->view());

    screen.bar = NBLocationBarTransitionViewController::create();
    screen.bar->setLocationBarViewController(NBLocationBarViewController::create());
    screen.bar->view()->setFrame({ 0, 0, 320, 54 });
    screen.root->addSubview(screen.bar->view());

    screen.list = plat::ViewController::create();
    screen.list->view()->setFrame({ 0, -100, 320, 100 });
    screen.list->view()->setBackgroundColor(plat::Color::white());
    for (int row = 0; row < 10; ++row) {
        auto label = plat::Label::create({ 10 + row * 31.0, 10, 30, 80 });
        label->setText(std::to_string(row * 3) + "°");
        screen.list->view()->addSubview(label);
    }
    screen.root->addSubview(screen.list->view());

    screen.controller = NBRefreshController::create();
    auto control = NBRefreshControlView::create({ 0, -64, 320, 64 });
    auto mask = plat::View::create({ 0, -20, 320, 20 });
    mask->setBackgroundColor(plat::Color::white());
    screen.root->addSubview(control);
    screen.root->addSubview(mask);
    screen.controller->setRefreshControl(control);
    screen.controller->setStatusBarMask(mask);

    screen.handler = NBPullToRefreshGestureHandler::create();
    screen.handler->setRefreshController(screen.controller);
    screen.handler->setLocationBarTransitionViewController(screen.bar);
    screen.handler->setLocationListViewController(screen.list);
    screen.handler->setActiveWeatherStripViewController(screen.page);
    return screen;
}

void PullFrame(benchmark::State& state)
{
    auto screen = makeScreen();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*screen.root->layer());
    // Pulls of 10 to 80 points: every pulled frame image, short of the refresh.
    double pull = 10;
    int highestFrame = 0;
    for (auto _ : state) {
        pull = pull >= 80 ? 10 : pull + 3.5;
        screen.handler->pullMovedBy(pull, true);
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
        highestFrame = std::max(highestFrame, screen.controller->refreshControl()->animationFrameIndex());
    }
    // The pulled frames the run went through, up to 16.
    state.counters["highestFrame"] = highestFrame;
    state.counters["contents"] = renderer.lastStats().contentsDrawn;
}
BENCHMARK(PullFrame)->Unit(benchmark::kMillisecond);

void StillFrame(benchmark::State& state)
{
    auto screen = makeScreen();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    screen.handler->pullMovedBy(40, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
}
BENCHMARK(StillFrame)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
