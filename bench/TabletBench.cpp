// The tablet's daily graph at the tablet's size (1024 x 768 points, 2048 x 1536 pixels).
// TabletDailySelectFrame: one frame of a selection change, timed from the tap: the opened day's
// rows reloaded, its panels measured, the layout invalidated and the scroll to the centre begun,
// then the graph laid out and drawn a frame into the change. Goal: under 16 ms on one core.
// TabletSwipeFrame: one frame of a swipe from the now screen toward the hourly graph, held
// part-way: the finger moves, the transition is updated, the now screen's frosted pieces are cut
// anew, and the window (both screens over a picture) is laid out and drawn. Goal: under 16 ms.
// TabletNowIntroFrame: one frame of the now screen's intro: the reveal's mask, the count-up and
// the moves stepped, the screen laid out and drawn. Goal: under 16 ms.
// TabletListBackground: the location list's frosted background as the strip slides down: a
// picture of the whole 2048 x 1536 screen (the root container over its background, the now
// screen and the bars), blurred, turned for the orientation and cut to the strip. Goal: under
// 100 ms on one core, so the strip moves without a visible stall.
// The goals and main are ForecastCardsBench's (ForecastCardsBenchSupport.cpp).

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Tween.h"
#include "Platform/UI/Window.h"

#include <cmath>

#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"

using namespace cards_bench;

namespace {

std::vector<NBDailyForecast> tabletBenchDays()
{
    std::vector<NBDailyForecast> days(25);
    for (std::size_t i = 0; i < days.size(); ++i) {
        days[i].setDate(plat::Date::fromTimeIntervalSince1970(1418126400 + double(i) * 86400));
        days[i].setTimeZone(plat::TimeZone::gmt());
        NBHalfDayForecast half;
        half.setWeatherIcon(int(i % 7) + 1);
        half.setLongPhrase("Partly sunny and breezy; a shower in the afternoon");
        half.setPrecipitationProbability(int(i * 7 % 60));
        days[i].setDay(half);
        days[i].setNight(half);
        NBTemperatureRange range, feels;
        range.setMaximum(NBMeasurement::measurementWithValue(9 + double(i % 5), 17, "C"));
        range.setMinimum(NBMeasurement::measurementWithValue(2 - double(i % 3), 17, "C"));
        feels.setMaximum(NBMeasurement::measurementWithValue(7 + double(i % 4), 17, "C"));
        feels.setMinimum(NBMeasurement::measurementWithValue(-1 - double(i % 3), 17, "C"));
        days[i].setTemperature(range);
        days[i].setThermaraTemperature(feels);
    }
    return days;
}

void TabletDailySelectFrame(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    plat::Device::configure(plat::Device::Configuration::tablet());
    auto graph = NBDailyGraphViewController::create();
    auto root = graph->view();
    graph->showDailyForecasts(tabletBenchDays());
    root->layoutIfNeeded();
    plat::LayerRenderer renderer({ 1024, 768 }, 2);
    renderer.render(*root->layer());
    auto& rows = *graph->dailyCollectionView();
    std::size_t day = 0;
    for (auto _ : state) {
        // Alternately open a day and another: a change of both kinds.
        graph->shouldSelectItemAtIndexPath(rows, { day, 0 });
        clock->advance(1.0 / 60);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*root->layer()));
        state.PauseTiming();
        clock->advance(1);
        plat::RunLoop::main().runUntilIdle();
        root->layoutIfNeeded();
        day = (day + 3) % 8;
        state.ResumeTiming();
    }
    graph.reset();
    plat::Device::configure(plat::Device::Configuration::phone());
}
BENCHMARK(TabletDailySelectFrame)->Unit(benchmark::kMillisecond);
const bool tabletDailySelectFrameGoal = goal("TabletDailySelectFrame", 16);


// The now screen's answers: 25 days and a present observation.
NBServiceList tabletNowAnswers()
{
    NBForecastSummary summary;
    summary.setDailyForecasts(tabletBenchDays());
    auto daily = NBDailyForecastService::serviceWithLocationKey("bench", NBNowViewController::ForecastDays);
    daily->setResult(NBEntity::make(summary));
    NBCurrentConditions now;
    now.setWeatherText("Partly cloudy");
    auto current = NBCurrentConditionsService::serviceWithLocationKey("bench", false);
    current->setResult(NBEntity::make(std::vector<NBCurrentConditions> { now }));
    return { daily, current };
}

// A tablet window over the dusk picture, as the tablet's backgrounds stand behind its screens.
std::shared_ptr<plat::Window> tabletBenchWindow(const std::shared_ptr<plat::ViewController>& root)
{
    auto window = plat::Window::create({ 0, 0, 1024, 768 });
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto dusk = plat::ImageView::create(plat::Image::named("Tablet_EventPlaceholder"));
    dusk->setFrame(window->bounds());
    window->insertSubview(dusk, 0);
    window->layoutIfNeeded();
    return window;
}

void TabletSwipeFrame(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    plat::Device::configure(plat::Device::Configuration::tablet());
    auto now = NBNowViewController::create();
    plat::StoryboardDefinition board;
    std::weak_ptr<NBNowViewController> weakNow = now;
    board.initialScene = "navigation";
    board.scenes["navigation"] = { .make = [weakNow](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        auto navigation = NBNavigationController::create(weakNow.lock());
        navigation->setIpadAnimationController(NBAnimationTransitionController::create());
        return navigation;
    } };
    board.scenes[NBHourlyForecastGraphViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        auto graph = NBHourlyForecastGraphViewController::create();
        std::vector<NBHourlyForecast> hours(72);
        for (std::size_t i = 0; i < hours.size(); ++i)
            hours[i].setTemperature(NBMeasurement::measurementWithValue(22 + 6 * std::sin(double(i) / 4), 17, "C"));
        graph->showHourlyForecasts(hours);
        return graph;
    } };
    plat::Storyboard::registerStoryboard("TabletBench", std::move(board));
    auto navigation = plat::Storyboard::named("TabletBench")->instantiateInitialViewController();
    auto window = tabletBenchWindow(navigation);
    now->showResultsOfServices(tabletNowAnswers());
    for (int i = 0; i < 150; ++i)
        clock->advance(1.0 / 60);
    window->layoutIfNeeded();

    plat::Point finger { 300, 400 };
    window->touchDown(finger);
    for (int i = 0; i < 15; ++i) {
        clock->advance(0.016);
        finger.x += 20;
        window->touchMove(finger);
    }
    plat::LayerRenderer renderer({ 1024, 768 }, 2);
    renderer.render(*window->layer());
    double step = 2;
    for (auto _ : state) {
        clock->advance(1.0 / 60);
        finger.x += step;
        step = -step; // back and forth about the held place
        window->touchMove(finger);
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*window->layer()));
    }
    window->touchUp(finger);
    clock->advance(1);
    plat::RunLoop::main().runUntilIdle();
    window.reset();
    plat::Device::configure(plat::Device::Configuration::phone());
}
BENCHMARK(TabletSwipeFrame)->Unit(benchmark::kMillisecond);
const bool tabletSwipeFrameGoal = goal("TabletSwipeFrame", 16);

void TabletNowIntroFrame(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    plat::Device::configure(plat::Device::Configuration::tablet());
    auto now = NBNowViewController::create();
    auto window = tabletBenchWindow(now);
    auto answers = tabletNowAnswers();
    plat::LayerRenderer renderer({ 1024, 768 }, 2);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 50 == 0) {
            // A new intro every 50 frames, before it has ended: the reveal and the count-up run.
            state.PauseTiming();
            plat::Tween::removeAll();
            now->loadData();
            now->showResultsOfServices(answers);
            clock->advance(1.0 / 60);
            state.ResumeTiming();
        }
        clock->advance(1.0 / 60);
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*window->layer()));
    }
    plat::Tween::removeAll();
    window.reset();
    plat::Device::configure(plat::Device::Configuration::phone());
}
BENCHMARK(TabletNowIntroFrame)->Unit(benchmark::kMillisecond);
const bool tabletNowIntroFrameGoal = goal("TabletNowIntroFrame", 16);

void TabletListBackground(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    plat::Device::configure(plat::Device::Configuration::tablet());
    auto list = NBLocationListViewController::create();
    auto container = NBNavigationContainerViewController::create();
    container->setLocationListViewController(list);
    container->setNavigationButtonsViewController(NBNavigationButtonsViewController::create());
    // The now screen with its answers in the container's navigation holder, as the app shows it.
    auto now = NBNowViewController::create();
    auto navigation = NBNavigationController::create(now);
    container->prepareForSegue(NBNavigationContainerViewController::ToNavigationControllerSegue, navigation);
    auto window = tabletBenchWindow(container);
    container->addChildViewController(navigation);
    navigation->view()->setFrame(container->navigationContainerView()->bounds());
    container->navigationContainerView()->addSubview(navigation->view());
    navigation->didMoveToParentViewController(container);
    now->showResultsOfServices(tabletNowAnswers());
    for (int i = 0; i < 240; ++i)
        clock->advance(1.0 / 60);
    window->layoutIfNeeded();
    for (auto _ : state) {
        container->placeBlurredBackgroundOnLocationList();
        benchmark::DoNotOptimize(list->backgroundImageView()->image());
    }
    clock->advance(1);
    plat::RunLoop::main().runUntilIdle();
    window.reset();
    plat::Device::configure(plat::Device::Configuration::phone());
}
BENCHMARK(TabletListBackground)->Unit(benchmark::kMillisecond);
const bool tabletListBackgroundGoal = goal("TabletListBackground", 100);

}

