// What the main screen costs per frame. `PullFrame`: one step of a pull on the location bar through
// the pull-to-refresh handler (the page, the bar, the location list, the refresh control and the
// status-bar mask moved, the control's frame image chosen for the new ratio) and the render of
// that frame at the phone's size (640 × 1136 pixels). Goal: under 16 ms on one core.
// `StillFrame` renders the same screen with nothing moved: the floor a frame costs here, measured
// in the same run; the step's own cost is the difference.
//
// The real main screen, as the composition root makes it inside the deck, with three saved
// locations (three pages, no cards) on a 320 × 568 window at scale 2: `FirstFrame`, its first
// render (every layer's content drawn); `DragFrame`, one step of a page drag (a sixtieth of a
// second on the clock, the strip's offset moved, the pager's presentation and cross-fade, layout,
// the weather scene behind the pages stepped and its locations' alphas set) and its render, goal
// under 16 ms on one core; `UnchangedFrame`, a render with nothing changed,
// goal under 1 ms. Everything runs on the manual clock and the service address is unreachable, so
// the fetches the screen starts never wait on anything.
//
// The same screen as the app shows it, every card of every page installed through the app's card
// factory (`installViewControllers`) and filled from the weather-service stand-in running in this
// process, three of its cities saved: `FullPageDragFrame`, one step of the same page drag, goal
// under 8 ms on one core; `FullPageScrollFrame`, one step of a drag down the page in view through
// its cards, goal under 8 ms; `FullPageUnchangedFrame`, goal under 1 ms. The closing table gives
// the medians and the goals.

#include "Animations/NBSpriteKitAnimationViewController.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Label.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/WorkerThread.h"
#include "Platform/Location/Placemark.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/Storage/ObjectCache.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include "NBKit/Model/NBLocationParser.h"
#include "Platform/Location/Gazetteer.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "bench/MedianTable.h"
#include "tools/weather-service/WeatherService.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// The weather-service stand-in, in this process for the whole run, answering for a fixed
/// moment.
weather::WeatherService& standIn()
{
    static auto* service = [] {
        weather::ServiceOptions options;
        options.fixedNow = weather::UnixTime(1418000000);
        auto created = weather::WeatherService::create(options, plat::Gazetteer::shared()).release();
        created->start();
        return created;
    }();
    return *service;
}

/// A city as the stand-in's city search finds it.
std::optional<NBLocation> standInCity(const char* name)
{
    weather::ServiceRequest request;
    request.path = "/locations/v1/cities/search";
    request.parameters = { { "apikey", weather::ServiceOptions::defaultApiKey }, { "q", name } };
    auto found = nlohmann::json::parse(standIn().respond(request).body, nullptr, false);
    if (!found.is_array() || found.empty())
        return std::nullopt;
    return NBLocationParser().parseRecord(&found[0]);
}

/// The app's own main screen in the deck, shown on its window in a fresh container with three
/// saved locations: pages without cards and an unreachable service, or every card installed and
/// filled from the stand-in.
class AppMainScreen {
public:
    enum class Cards { None, Every };

    explicit AppMainScreen(Cards cards = Cards::None)
    {
        static int serial = 0;
        m_home = std::filesystem::temp_directory_path() / ("veldrin-app-main-screen-bench-" + std::to_string(serial++));
        std::filesystem::remove_all(m_home);
        m_clock = plat::ManualClock::create();
        plat::RunLoop::main().setClock(m_clock);
        plat::Container::setCurrent(m_home, "veldrin");
        plat::UbiquitousKeyValueStore::setSharedRoot(m_home / "CloudStore");
        plat::UbiquitousKeyValueStore::resetDefaultStore();
        plat::PushClient::resetShared();
        plat::Application::shared().resetForTesting();
        NBUserPreferences::resetShared();
        nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", m_home / "NBSharedCacheDirectory"));
        // Nothing listens there: a fetch that does start fails at once.
        NBServiceSettings::setBaseURL(cards == Cards::Every ? standIn().url() : "http://127.0.0.1:9");

        m_factory = NBComponentFactory::create(NBStartupController::appAssemblies());
        // As the app's start-up does: the card definitions go in before the factory builds anything.
        if (cards == Cards::Every)
            installViewControllers(*m_factory);
        else
            m_factory->assembly<NBNavigationAssembly>().setAnimationViewControllerDefinition(
                []() -> std::shared_ptr<NBAnimationViewController> { return NBSpriteKitAnimationViewController::create(); });
        m_factory->makeDefault();
        m_factory->load();
        auto locations = m_factory->assembly<NBControllerAssembly>().userLocationsController();
        const char* names[] = { "Zurich", "Boulder", "Lisbon" };
        for (int i = 0; i < 3; ++i) {
            std::optional<NBLocation> location;
            if (cards == Cards::Every) {
                location = standInCity(names[i]);
            } else {
                location.emplace();
                location->setKey(std::to_string(1000 + i));
                location->setType("City");
                location->setLocalizedName(names[i]);
                location->setEnglishName(names[i]);
                NBGeoPosition position;
                position.setLatitude(40 + i);
                position.setLongitude(8 + i);
                location->setGeoPosition(position);
            }
            if (location)
                locations->saveLocationWithLocation(*location, std::nullopt);
        }
        auto deck = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController();
        m_window = plat::Window::create({ 0, 0, 320, 568 });
        m_window->setRootViewController(deck);
        m_window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        m_screen = m_factory->assembly<NBNavigationAssembly>().navigationViewController();
        if (cards == Cards::None) {
            // Past the launch and the bar's cross-fade to the first name, short of the alerts fetch.
            m_clock->advance(1);
            return;
        }
        // Every fetch answered and every card's arrival played out, as a screen a user looks at:
        // at least ten seconds on the clock, and then until nothing is outstanding or moves (a
        // loaded machine may answer late, and a card still loading shows a spinner).
        auto& loop = plat::RunLoop::main();
        for (int step = 0; step < 240; ++step) {
            bool answered = loop.settle(10) == 0;
            m_clock->advance(0.25);
            plat::Window::layoutVisibleWindows();
            if (step >= 40 && answered && !m_window->layer()->hasRunningAnimationsInTree())
                break;
        }
        loop.settle(10);
    }

    ~AppMainScreen()
    {
        m_window->setRootViewController(nullptr);
        m_window.reset();
        m_screen.reset();
        m_factory.reset();
        NBComponentFactory::clearDefault();
        plat::Application::shared().resetForTesting();
        nb_setSharedCache(nullptr);
        NBUserPreferences::resetShared();
        plat::PushClient::resetShared();
        plat::UserDefaults::closeAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    plat::ManualClock& clock() const { return *m_clock; }
    const plat::Layer& layer() const { return *m_window->layer(); }
    plat::ScrollView& pageStrip() const { return *m_screen->pageStripViewController()->scrollView(); }
    std::size_t pages() const { return m_screen->pageStripViewController()->viewControllersInStrip().size(); }
    /// The card strip of the page in view.
    plat::ScrollView* cardStrip() const
    {
        auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(m_screen->pageStripViewController()->presentedControllers().front());
        return page ? page->stripViewController()->scrollView().get() : nullptr;
    }
    std::size_t cardsInView() const
    {
        auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(m_screen->pageStripViewController()->presentedControllers().front());
        return page && page->viewControllers() ? page->viewControllers()->size() : 0;
    }

private:
    std::filesystem::path m_home;
    std::shared_ptr<plat::ManualClock> m_clock;
    std::shared_ptr<NBComponentFactory> m_factory;
    std::shared_ptr<plat::Window> m_window;
    std::shared_ptr<NBNavigationViewController> m_screen;
};

void FirstFrame(benchmark::State& state)
{
    std::size_t pages = 0;
    int contents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto screen = std::make_unique<AppMainScreen>();
            plat::LayerRenderer renderer({ 320, 568 }, 2);
            state.ResumeTiming();
            benchmark::DoNotOptimize(renderer.render(screen->layer()));
            state.PauseTiming();
            pages = screen->pages();
            contents = renderer.lastStats().contentsDrawn;
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
    state.counters["contents"] = contents;
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

/// Steps of a page drag, back and forth across the strip, each rendered.
void dragPages(benchmark::State& state, AppMainScreen::Cards cards)
{
    AppMainScreen screen(cards);
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(screen.layer());
    auto& strip = screen.pageStrip();
    strip.setDragging(true);
    if (auto delegate = strip.delegate().lock())
        delegate->scrollViewWillBeginDragging(strip);
    // Back and forth across the strip, 7 points a frame, as a slow finger moves it.
    double start = strip.contentOffset().x;
    double last = strip.maximumContentOffset().x;
    double step = 7;
    double x = start;
    int mostContents = 0;
    for (auto _ : state) {
        x += step;
        if (x > last || x < 0) {
            step = -step;
            x += 2 * step;
        }
        screen.clock().advance(1.0 / 60);
        strip.setContentOffset({ x, strip.contentOffset().y });
        plat::Window::layoutVisibleWindows();
        benchmark::DoNotOptimize(renderer.render(screen.layer()));
        mostContents = std::max(mostContents, renderer.lastStats().contentsDrawn);
    }
    state.counters["pages"] = double(screen.pages());
    state.counters["range"] = last;
    // The most content bitmaps one frame drew (a page coming into view, the bar's new name).
    state.counters["mostContents"] = mostContents;
}

/// Renders with nothing changed.
void renderUnchanged(benchmark::State& state, AppMainScreen::Cards cards)
{
    AppMainScreen screen(cards);
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(screen.layer());
    for (auto _ : state) {
        plat::Window::layoutVisibleWindows();
        benchmark::DoNotOptimize(renderer.render(screen.layer()));
    }
    state.counters["reused"] = renderer.lastStats().reusedFrame;
    state.counters["cards"] = double(screen.cardsInView());
}

void DragFrame(benchmark::State& state) { dragPages(state, AppMainScreen::Cards::None); }
BENCHMARK(DragFrame)->Unit(benchmark::kMillisecond);

void UnchangedFrame(benchmark::State& state) { renderUnchanged(state, AppMainScreen::Cards::None); }
BENCHMARK(UnchangedFrame)->Unit(benchmark::kMillisecond);

void FullPageDragFrame(benchmark::State& state) { dragPages(state, AppMainScreen::Cards::Every); }
BENCHMARK(FullPageDragFrame)->Unit(benchmark::kMillisecond);

/// Steps of a drag down the page in view and back up, through every card, each rendered.
void FullPageScrollFrame(benchmark::State& state)
{
    AppMainScreen screen(AppMainScreen::Cards::Every);
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(screen.layer());
    auto* strip = screen.cardStrip();
    if (!strip) {
        state.SkipWithError("no page in view");
        return;
    }
    strip->setDragging(true);
    if (auto delegate = strip->delegate().lock())
        delegate->scrollViewWillBeginDragging(*strip);
    double last = strip->maximumContentOffset().y;
    double step = 7;
    double y = strip->contentOffset().y;
    int mostContents = 0;
    double slowest = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        y += step;
        if (y > last || y < 0) {
            step = -step;
            y += 2 * step;
        }
        screen.clock().advance(1.0 / 60);
        strip->setContentOffset({ strip->contentOffset().x, y });
        plat::Window::layoutVisibleWindows();
        benchmark::DoNotOptimize(renderer.render(screen.layer()));
        mostContents = std::max(mostContents, renderer.lastStats().contentsDrawn);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["cards"] = double(screen.cardsInView());
    state.counters["range"] = last;
    // The frames that bring a card into view draw its contents: the slowest frame, in ms.
    state.counters["mostContents"] = mostContents;
    state.counters["slowestMs"] = slowest;
}
BENCHMARK(FullPageScrollFrame)->Unit(benchmark::kMillisecond);

void FullPageUnchangedFrame(benchmark::State& state) { renderUnchanged(state, AppMainScreen::Cards::Every); }
BENCHMARK(FullPageUnchangedFrame)->Unit(benchmark::kMillisecond);

// The goals, judged on CPU time (a loaded machine stretches wall time), after the closing table.
class GoalReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        struct Goal {
            const char* name;
            double seconds;
        };
        const Goal goals[] = {
            { "PullFrame", 16e-3 },
            { "DragFrame", 16e-3 },
            { "UnchangedFrame", 1e-3 },
            { "FullPageDragFrame", 8e-3 },
            { "FullPageScrollFrame", 8e-3 },
            { "FullPageUnchangedFrame", 1e-3 },
        };
        out << "\nGoals (median CPU time of a frame, one core):\n";
        for (const auto& goal : goals) {
            auto figures = medians(goal.name);
            if (!figures)
                continue;
            out << "  " << std::left << std::setw(24) << goal.name << std::right << std::setw(12) << bench::formatSeconds(figures->cpu)
                << "  under " << bench::formatSeconds(goal.seconds) << "  " << (figures->cpu < goal.seconds ? "met" : "NOT MET") << "\n";
        }
    }
};

}

int main(int argc, char** argv)
{
    // Five repetitions of each case unless the command line says otherwise, as the closing table
    // of every benchmark takes its medians over them.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=5";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) { return std::string_view(a).starts_with("--benchmark_repetitions"); }))
        arguments.insert(arguments.begin() + 1, repeat.data());
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    plat::WorkerThread::stopAll();
    return 0;
}
