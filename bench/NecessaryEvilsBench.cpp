// The analytics listener's recording and the tip overlay's first frame. Shares the clock, the
// goals and main() with the cards' benchmarks (ForecastCardsBenchSupport); the ads add their
// cases here.

#include "ForecastCardsBenchSupport.h"

#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Services/Analytics.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/Onboarding/NBInlineTutorialViewController.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"

using namespace cards_bench;

namespace {

// A card of a fixed height.
class EvilsBenchCard final : public plat::ViewController {
public:
    void loadView() override { setView(plat::View::create({ 0, 0, 320, 250 })); }
};

class EvilsBenchPage final : public NBStripViewControllerDataSource {
public:
    std::vector<std::shared_ptr<plat::ViewController>> cards;
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
    {
        return index < cards.size() ? cards[index] : nullptr;
    }
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }
};

// A drag of a page of seven cards ends, alternately at the top and 1000 points down, so every
// recording finds cards that are new; timed: the end of the drag, the timer's recording and the
// screen views queued and written to the container.
void AnalyticsDragEndRecord(benchmark::State& state)
{
    auto clock = benchClock();
    plat::Analytics::resetShared();
    auto tracker = NBAnalyticsController::create();
    auto analytics = plat::Analytics::shared();
    analytics->setDispatchInterval(0);
    analytics->setEndpoint(std::nullopt);
    auto listener = NBAnalyticsScrollListenerDelegate::create();
    listener->setAnalyticsController(tracker);
    auto fanOut = NBScrollListenerController::create({ listener });
    auto page = std::make_shared<EvilsBenchPage>();
    for (int i = 0; i < 7; ++i)
        page->cards.push_back(std::make_shared<EvilsBenchCard>());
    auto strip = NBStripViewController::create();
    strip->setDataSource(page);
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->setRootViewController(strip);
    window->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    strip->reloadData();

    double offset = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        offset = offset == 0 ? 1000 : 0;
        strip->scrollView()->setContentOffset({ 0, offset });
        // The drag's movement: what was found at the last end is forgotten.
        fanOut->didScrollToContentOffset(*strip, { 0, offset }, NBStripScrollDirection {});
        // The queue starts each recording empty, as it is after a batch.
        analytics->setUsageReportingEnabled(false);
        analytics->setUsageReportingEnabled(true);
        std::size_t before = analytics->sentHits().size();
        state.ResumeTiming();
        fanOut->didEndDraggingAt(*strip, { 0, offset }, false);
        clock->advance(NBAnalyticsScrollListenerDelegate::SecondsBeforeRecording);
        // The queue's one write for the recording's hits, on the run loop's next pass.
        plat::RunLoop::main().runUntilIdle();
        state.PauseTiming();
        hits = analytics->sentHits().size() - before;
        state.ResumeTiming();
    }
    state.counters["hits"] = double(hits);

    window->setRootViewController(nullptr);
    plat::Analytics::resetShared();
}
BENCHMARK(AnalyticsDragEndRecord)->Unit(benchmark::kMillisecond);
const bool analyticsDragEndRecordGoal = goal("AnalyticsDragEndRecord", 2);

// The hourly card's tip over a 640 × 1136 screenshot: the overlay made, its two circles cut, laid
// out and drawn whole.
void TipOverlayFirstFrame(benchmark::State& state)
{
    auto context = plat::GraphicsContext::create({ 320, 568 }, 2, true);
    context->setFillColor(plat::Color::fromRGB(0.26, 0.69, 0.89));
    context->fillRect({ 0, 0, 320, 568 });
    context->setFillColor(plat::Color::fromRGB(1, 1, 1));
    context->fillRect({ 20, 100, 280, 200 });
    std::shared_ptr<const plat::Image> screenshot = context->takeImage();
    auto tip = NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences()->hourlyDetailsTip().value_or(NBInlineTutorial {});
    auto stats = measureFirstFrames(state, { 320, 568 }, RendererLife::Shared, [&] {
        auto overlay = NBInlineTutorialViewController::create(tip);
        overlay->setScreenshot(screenshot);
        overlay->view();
        return overlay;
    });
    state.counters["contents"] = stats.contentsDrawn;
}
BENCHMARK(TipOverlayFirstFrame)->Unit(benchmark::kMillisecond);
const bool tipOverlayFirstFrameGoal = goal("TipOverlayFirstFrame", 16);

}
