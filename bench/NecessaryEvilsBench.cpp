// The analytics listener's recording and the tip overlay's first frame. Shares the clock, the
// goals and main() with the cards' benchmarks (ForecastCardsBenchSupport); the ads add their
// cases here.

#include "ForecastCardsBenchSupport.h"

#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NecessaryEvils/Ads/NBAdMetadata.h"
#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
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


// A saved location as the service describes it, with the data partner's source.
std::shared_ptr<NBUserLocation> evilsBenchLocation()
{
    NBLocation place;
    place.setKey(std::string("316972158"));
    NBGeoPosition position;
    position.setLatitude(40.014986);
    position.setLongitude(-105.270546);
    place.setGeoPosition(position);
    place.setPrimaryPostalCode(std::string("80302"));
    NBNimbDetail details;
    NBArea dma;
    dma.setAreaId(std::string("658"));
    details.setDma(dma);
    NBSource source;
    source.setSourceName(std::string("Orvelle"));
    details.setSources({ source });
    place.setDetails(details);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(place);
    return location;
}

// The pairs of one request for a page: the metadata read from the location and the result
// cache, and the pairs in order.
void AdRequestPairs(benchmark::State& state)
{
    auto location = evilsBenchLocation();
    auto card = std::make_shared<EvilsBenchCard>();
    for (auto _ : state) {
        NBAdMetadata metadata(location, card.get());
        benchmark::DoNotOptimize(metadata.targetingPairs());
    }
}
BENCHMARK(AdRequestPairs)->Unit(benchmark::kMillisecond);
const bool adRequestPairsGoal = goal("AdRequestPairs", 1);

// The bar with a banner ad and the data partner's button, laid out and drawn whole.
void BrandingBarFrame(benchmark::State& state)
{
    auto locations = NBUserLocationsController::create();
    locations->setActiveUserLocation(evilsBenchLocation());
    auto context = plat::GraphicsContext::create({ 320, 20 }, 2, true);
    context->setFillColor(plat::Color::fromRGB(0.2, 0.5, 0.8));
    context->fillRect({ 0, 0, 320, 20 });
    auto ad = context->takeImage()->pngData();
    measureFirstFrames(state, { 320, 20 }, RendererLife::Shared, [&] {
        auto bar = NBAdAndBrandingViewController::create();
        bar->setUserLocationsController(locations);
        bar->view();
        bar->adPlaceHolder()->adDidArrive(ad);
        return bar;
    });
}
BENCHMARK(BrandingBarFrame)->Unit(benchmark::kMillisecond);
const bool brandingBarFrameGoal = goal("BrandingBarFrame", 4);

}
