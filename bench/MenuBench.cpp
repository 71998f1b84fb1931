// The side menu drawn: the frame of the deck half open (the whole menu, a centre panel of the main
// screen's size slid half way across it), a frame of a section reload's background animation, and
// a switch of the unit system with the frame after it.
// The goals and main() come from ForecastCardsBenchSupport.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/LayerRenderer.h"
#include "ViewControllers/Menu/NBMenuViewController.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr plat::Size menuBenchScreen { 320, 568 };
constexpr double menuBenchLedge = 50;

/// The deck's left side and its centre: the menu under a panel slid half way open.
struct MenuBenchDeck {
    std::shared_ptr<plat::View> root;
    std::shared_ptr<NBMenuViewController> menu;
    std::shared_ptr<plat::View> center;
    const std::shared_ptr<plat::View>& view() const { return root; }
};

void menuBenchHome()
{
    static bool made = [] {
        auto home = std::filesystem::temp_directory_path() / "veldrin-menu-bench";
        std::filesystem::create_directories(home);
        plat::Container::setCurrent(home, "menu-bench");
        return true;
    }();
    (void)made;
}

std::shared_ptr<MenuBenchDeck> menuBenchDeck(double openFraction)
{
    menuBenchHome();
    auto deck = std::make_shared<MenuBenchDeck>();
    deck->root = plat::View::create({ { 0, 0 }, menuBenchScreen });
    deck->menu = NBMenuViewController::create();
    auto menuView = deck->menu->view();
    menuView->setFrame({ 0, 0, menuBenchScreen.width - menuBenchLedge, menuBenchScreen.height });
    deck->root->addSubview(menuView);
    deck->menu->beginAppearanceTransition(true, false);
    deck->menu->endAppearanceTransition();
    deck->center = plat::View::create({ { (menuBenchScreen.width - menuBenchLedge) * openFraction, 0 }, menuBenchScreen });
    deck->center->setBackgroundColor(plat::Color::fromRGB(0.26, 0.69, 0.89));
    deck->root->addSubview(deck->center);
    deck->root->layoutIfNeeded();
    menuView->layoutIfNeeded();
    return deck;
}

void MenuOpenFrame(benchmark::State& state)
{
    auto stats = cards_bench::measureFirstFrames(state, menuBenchScreen, cards_bench::RendererLife::Shared, [] { return menuBenchDeck(0.5); });
    state.counters["layers"] = stats.layersComposited;
    state.counters["drawn"] = stats.contentsDrawn;
}
BENCHMARK(MenuOpenFrame)->Unit(benchmark::kMillisecond);
const bool menuOpenGoal = cards_bench::goal("MenuOpenFrame", 16);

void MenuSectionReloadFrame(benchmark::State& state)
{
    auto clock = cards_bench::benchClock();
    cards_bench::warmAllocator();
    auto deck = menuBenchDeck(1);
    auto menu = deck->menu;
    auto table = menu->tableView();
    auto master = menu->indexPathForItemID("MoreSettings");
    if (!master) {
        state.SkipWithError("the menu has no folded section");
        return;
    }
    const std::size_t folded = menu->sectionGovernedByItemID("MoreSettings").value_or(0);
    table->selectRowAtIndexPath(*master, false, plat::TableView::ScrollPosition::None);
    table->reloadSections({ folded }, plat::TableView::RowAnimation::None);
    plat::LayerRenderer renderer(menuBenchScreen, 2);
    renderer.render(*deck->root->layer());
    constexpr double frame = 1.0 / 60;
    int step = 0;
    for (auto _ : state) {
        // A reload every 0.3 s, the length of the backgrounds' move: every frame drawn is one of it.
        if (step++ % 18 == 0) {
            state.PauseTiming();
            table->reloadSections({ folded }, plat::TableView::RowAnimation::Automatic);
            state.ResumeTiming();
        }
        clock->advance(frame);
        deck->root->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*deck->root->layer()));
    }
}
BENCHMARK(MenuSectionReloadFrame)->Unit(benchmark::kMillisecond);
const bool menuReloadGoal = cards_bench::goal("MenuSectionReloadFrame", 8);

// The metric (then imperial) row of the units toggle: the action stores the system and its
// defaults, rereads the toggles and reloads the wind-speed section; then the next frame is drawn.
void MenuUnitSystemSwitch(benchmark::State& state)
{
    auto clock = cards_bench::benchClock();
    cards_bench::warmAllocator();
    auto deck = menuBenchDeck(1);
    auto menu = deck->menu;
    auto units = menu->indexPathForItemID("UnitSystem");
    auto master = menu->indexPathForItemID("MoreSettings");
    auto action = menu->actionBlocks().find("UnitSystem");
    if (!units || !master || action == menu->actionBlocks().end()) {
        state.SkipWithError("the menu has no unit-system row");
        return;
    }
    // The wind-speed rows on the table, as when the user opened the settings.
    menu->tableView()->selectRowAtIndexPath(*master, false, plat::TableView::ScrollPosition::None);
    menu->tableView()->reloadSections({ menu->sectionGovernedByItemID("MoreSettings").value_or(0) }, plat::TableView::RowAnimation::None);
    plat::LayerRenderer renderer(menuBenchScreen, 2);
    renderer.render(*deck->root->layer());
    auto item = menu->menuItemAtIndexPath(*units);
    double system = 1;
    for (auto _ : state) {
        menu->setToggleValue("UnitSystem", system);
        action->second(item, system);
        clock->advance(1.0 / 60);
        deck->root->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*deck->root->layer()));
        system = 1 - system;
    }
}
BENCHMARK(MenuUnitSystemSwitch)->Unit(benchmark::kMillisecond);
const bool menuUnitSystemGoal = cards_bench::goal("MenuUnitSystemSwitch", 16);

}
