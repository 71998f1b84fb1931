// The radar overlay screen against the weather-service executable: its metadata, tiles, current
// conditions and place lookups over HTTP, the tiles in the screen's own tile store, on the manual
// clock.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/DynamicAnimator.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/Map/NBMapAttributionLabel.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationView.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Support/GifFacts.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"


#include <gmock/gmock.h>

#include <cmath>

using namespace veldrin::test;

namespace mapoverlay_test {

// Records what the screen asks of its services and hands everything on to it.
class ServiceRecorder final : public NBRefreshableHelperDelegate {
public:
    explicit ServiceRecorder(std::shared_ptr<NBMapOverlayViewController> screen)
        : screen(std::move(screen))
    {
    }
    NBServiceList servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper& helper) override
    {
        auto services = screen->servicesForRetrievingDataForRefreshableHelper(helper);
        std::vector<std::string> names;
        for (const auto& service : services) {
            if (auto conditions = std::dynamic_pointer_cast<NBCurrentConditionsService>(service))
                names.push_back("conditions " + conditions->locationKey());
            else if (auto metadata = std::dynamic_pointer_cast<NBMapOverlayMetadataService>(service))
                names.push_back("metadata " + std::to_string(metadata->overlayType()));
        }
        requests.push_back(names);
        return services;
    }
    void refreshableHelperServicesDidComplete(NBRefreshableHelper& helper, const NBServiceList& services, const std::optional<plat::Error>& error) override
    {
        ++completions;
        screen->refreshableHelperServicesDidComplete(helper, services, error);
    }
    void refreshImmediately() override { screen->refreshImmediately(); }
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return screen->refreshDelegate(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { screen->setRefreshDelegate(delegate); }

    std::shared_ptr<NBMapOverlayViewController> screen;
    std::vector<std::vector<std::string>> requests;
    int completions { 0 };
};

// What a GIF request heard.
struct GifAnswer {
    int calls { 0 };
    std::vector<std::uint8_t> bytes;
    std::optional<plat::Error> error;
};

constexpr plat::LocationCoordinate2D seattle { 47.61, -122.33 };

class NBMapOverlayViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        screen.reset();
        window.reset();
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    // The service's own record of the place nearest a coordinate, as a saved location.
    std::shared_ptr<NBUserLocation> placeAt(plat::LocationCoordinate2D coordinate)
    {
        auto service = NBLocationService::serviceWithLocationCoordinate({ coordinate.latitude, coordinate.longitude });
        bool done = false;
        service->retrieveLocationWithCompletionHandler([&](const NBEntity&, const std::optional<plat::Error>&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }, 30.0));
        auto location = std::make_shared<NBUserLocation>();
        if (auto found = service->location())
            location->setLocation(*found);
        return location;
    }

    // The screen for the location in a phone window, its first fetch done.
    void open(std::shared_ptr<NBUserLocation> location, bool waitForData = true)
    {
        screen = NBMapOverlayViewController::create(std::move(location));
        window = plat::Window::create({ 0, 0, 320, 568 });
        screen->view()->setFrame(window->bounds());
        window->addSubview(screen->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        if (waitForData)
            waitForRefresh();
    }
    void waitForRefresh()
    {
        ASSERT_TRUE(runUntil([&] { return !screen->refreshableHelper()->isRefreshing(); }, 30.0)) << "no answer from the services";
    }
    bool waitForState(long state, double seconds = 30.0)
    {
        return runUntil([&] { return screen->optionsView()->overlayAnimationPlaybackState() == state; }, seconds);
    }
    void tapPlay() { screen->overlayAnimationControlButtonTappedInMapOverlayOptionsView(*screen->optionsView()); }

    // Metadata as the service would describe a product with `count` frames, ten minutes apart,
    // on the stand-in's tile host.
    std::shared_ptr<NBMapOverlayMetadata> metadataWithFrames(std::size_t count, bool dated = true, std::int32_t levels = 10)
    {
        auto metadata = std::make_shared<NBMapOverlayMetadata>();
        if (screen && screen->overlayMetadata())
            metadata->setBaseUrl(screen->overlayMetadata()->baseUrl());
        else
            metadata->setBaseUrl(WeatherServiceProcess::shared()->url() + "/tiles/l2");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            int minutes = static_cast<int>(20 * 60 - (count - 1 - i) * 10);
            char name[16];
            std::snprintf(name, sizeof name, "%02d%02d", minutes / 60, minutes % 60);
            names.push_back(name);
        }
        metadata->setFrameTimeStrings(names);
        if (dated)
            metadata->setTimestamp(plat::Date::fromTimeIntervalSince1970(1418068800)); // 20:00 UTC
        metadata->setNumberOfZoomLevels(levels);
        return metadata;
    }
    void applyMetadata(std::shared_ptr<const NBMapOverlayMetadata> metadata)
    {
        screen->setOverlayMetadata(std::move(metadata));
        screen->updateAnimationSlider();
        screen->refreshOverlay();
    }

    std::shared_ptr<NBMapOverlayViewController> screen;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBMapOverlayViewControllerTest, TheNewestFramesTakePartAndTheSliderStartsAtTheNewest)
{
    open(placeAt(seattle), false);
    struct Case {
        std::size_t frames;
        bool dated;
        std::vector<std::size_t> active;
    };
    const Case cases[] = {
        { 10, true, { 4, 5, 6, 7, 8, 9 } },
        { 6, true, { 0, 1, 2, 3, 4, 5 } },
        { 3, true, { 0, 1, 2 } },
        { 0, true, {} },
        // Names without dates: nothing can be shown on the slider, so nothing plays.
        { 4, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.dated ? "" : " without a valid time"));
        auto metadata = metadataWithFrames(c.frames, c.dated);
        applyMetadata(metadata);
        EXPECT_EQ(screen->activeAnimationFrameIndices(), c.active);
        EXPECT_EQ(screen->optionsView()->overlayAnimationFrameDates().size(), c.active.size());
        EXPECT_EQ(screen->currentAnimationFrame(), static_cast<std::int32_t>(c.active.size()) - 1);
        EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 0);
        if (!c.active.empty()) {
            EXPECT_EQ(screen->tileOverlay()->frameTimeString(), metadata->frameTimeStrings()[c.active.back()]);
            EXPECT_EQ(screen->frameTimeStringForActiveFrameIndex(0), metadata->frameTimeStrings()[c.active.front()]);
        }
        EXPECT_EQ(screen->frameTimeStringForActiveFrameIndex(static_cast<std::int32_t>(c.active.size())), std::nullopt);
        EXPECT_EQ(screen->frameTimeStringForActiveFrameIndex(-1), std::nullopt);
        // Ticks do nothing without frames.
        screen->animationTimerFired();
    }
}

TEST_F(NBMapOverlayViewControllerTest, PlayBuffersTheVisibleTilesTheMapDrawsThenTicksThroughTheFramesUnlessTheSliderIsHeld)
{
    open(placeAt(seattle));
    ASSERT_TRUE(screen->overlayMetadata()) << "no metadata from the service";
    ASSERT_EQ(screen->activeAnimationFrameIndices().size(), 6u);
    ASSERT_TRUE(screen->tileOverlayRenderer());
    auto map = screen->mapView();

    tapPlay();
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 1) << "the spinner while the tiles load";
    EXPECT_TRUE(screen->isCurrentlyPlayingAnimation());
    ASSERT_TRUE(waitForState(2));
    ASSERT_TRUE(screen->animationTimer() && screen->animationTimer()->isValid());
    EXPECT_EQ(screen->availableAnimationFrames().size(), 6u);
    // Every active frame's tiles of the visible map are stored, at the level the renderer draws
    // them: the tile the map's drawing of its middle asks for (a drawing tile of 256 pixels) is
    // among them, so playing shows each frame whole without a download.
    auto renderer = screen->tileOverlayRenderer();
    auto level = renderer->zoomLevelDrawnAtZoomScale(map->zoomScale());
    auto paths = renderer->tileOverlayPathsInMapRect(map->visibleMapRect(), level);
    ASSERT_FALSE(paths.empty());
    double drawingLevel = std::round(std::log2(plat::MapWorldSize * map->zoomScale() * renderer->contentScaleFactor() / NBTileOverlayRenderer::MapTilePixels));
    double drawingTile = plat::MapWorldSize / std::exp2(drawingLevel);
    auto visible = map->visibleMapRect();
    plat::MapRect middle = plat::MapRect::make(std::floor(visible.midX() / drawingTile) * drawingTile,
        std::floor(visible.midY() / drawingTile) * drawingTile, drawingTile, drawingTile);
    auto drawn = renderer->tileOverlayPathForMapRect(middle);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->z, level);
    for (auto index : screen->activeAnimationFrameIndices()) {
        const auto& name = screen->overlayMetadata()->frameTimeStrings()[index];
        for (const auto& path : paths)
            EXPECT_TRUE(screen->cachedTileForTileOverlayPath(path, name)) << name << " " << path.x << "," << path.y << "," << path.z;
        EXPECT_TRUE(screen->cachedTileForTileOverlayPath(*drawn, name)) << name << " the tile drawn in the middle";
    }

    // Ticks run from the newest frame round to the oldest and on.
    EXPECT_EQ(screen->currentAnimationFrame(), 5);
    advance(0.5);
    EXPECT_EQ(screen->currentAnimationFrame(), 0);
    EXPECT_EQ(screen->tileOverlay()->frameTimeString(), screen->frameTimeStringForActiveFrameIndex(0));
    advance(1.0);
    EXPECT_EQ(screen->currentAnimationFrame(), 2);
    EXPECT_EQ(screen->optionsView()->selectedOverlayAnimationFrameIndex(), 2);

    // A finger on the frame slider holds the frame.
    auto slider = screen->optionsView()->overlayAnimationSlider();
    auto touch = std::make_shared<plat::Touch>(window, slider->convertPointTo({ 10, 10 }, nullptr), 0, 1);
    slider->touchesBegan({ touch });
    int held = screen->currentAnimationFrame();
    advance(1.0);
    EXPECT_EQ(screen->currentAnimationFrame(), held);
    slider->touchesEnded({ touch });
    // Moving the slider shows that frame.
    screen->optionsView()->setSelectedOverlayAnimationFrameIndex(4);
    EXPECT_EQ(screen->currentAnimationFrame(), 4);
    EXPECT_EQ(screen->tileOverlay()->frameTimeString(), screen->frameTimeStringForActiveFrameIndex(4));

    // Stop, then play again: everything is stored, so it plays at once without the spinner.
    tapPlay();
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 0);
    EXPECT_FALSE(screen->animationTimer());
    tapPlay();
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 2);
    EXPECT_TRUE(screen->animationTimer());

    // Going away drops the timer; coming back plays on rather than showing pause over a still map.
    screen->viewWillDisappear(false);
    EXPECT_FALSE(screen->animationTimer());
    EXPECT_TRUE(screen->isCurrentlyPlayingAnimation());
    screen->viewWillAppear(false);
    ASSERT_TRUE(screen->animationTimer());
    int before = screen->currentAnimationFrame();
    advance(0.5);
    EXPECT_EQ(screen->currentAnimationFrame(), (before + 1) % 6);

    // The opacity control changes the kept renderer's opacity.
    screen->optionsView()->setOverlayOpacity(0.4f);
    EXPECT_FLOAT_EQ(screen->tileOverlayRenderer()->alpha(), 0.4f);
}

TEST_F(NBMapOverlayViewControllerTest, LateBatchesOfAStoppedOrReplacedRunChangeNothing)
{
    open(placeAt(seattle));
    ASSERT_TRUE(screen->overlayMetadata());
    // Slow tiles, so the batches are still out when the run is replaced.
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/tiles/","delayMs":300})"));

    // A refresh stops a run; its batches, answering later, neither mark frames nor start playing.
    tapPlay();
    ASSERT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 1);
    screen->refreshImmediately();
    waitForRefresh();
    EXPECT_EQ(plat::RunLoop::main().settle(30.0), 0u) << "the batches answered";
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 0);
    EXPECT_FALSE(screen->isCurrentlyPlayingAnimation());
    EXPECT_FALSE(screen->animationTimer());
    EXPECT_TRUE(screen->availableAnimationFrames().empty());

    // New metadata during a run: the old frames' batches do not count for the new frames.
    tapPlay();
    ASSERT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 1);
    applyMetadata(metadataWithFrames(3));
    EXPECT_EQ(plat::RunLoop::main().settle(30.0), 0u) << "the batches answered";
    EXPECT_TRUE(screen->availableAnimationFrames().empty());
    EXPECT_FALSE(screen->animationTimer());
}

TEST_F(NBMapOverlayViewControllerTest, ZoomBeyondTheProductsLevelsSnapsBackOnlyWhenItNamesLevels)
{
    open(placeAt(seattle), false);
    auto map = screen->mapView();
    struct Case {
        std::int32_t levels;
        unsigned zoomTo;
        unsigned expected;
    };
    // One level is less than the map can show at its widest: it asks once and stops there.
    const Case cases[] = { { 7, 9, 6 }, { 7, 7, 6 }, { 7, 6, 6 }, { 0, 9, 9 }, { 1, 4, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, zoom " << c.zoomTo);
        applyMetadata(metadataWithFrames(6, true, c.levels));
        map->setCenterCoordinate(seattle, c.zoomTo, false);
        advance(1.0);
        if (c.levels == 1)
            EXPECT_LT(map->zoomLevel(), c.zoomTo) << "as far out as the map goes";
        else
            EXPECT_EQ(map->zoomLevel(), c.expected);
    }
}

TEST_F(NBMapOverlayViewControllerTest, TheGifHoldsEachActiveFrameInPlayingOrderAndIsWrittenToDocuments)
{
    open(placeAt(seattle));
    ASSERT_EQ(screen->activeAnimationFrameIndices().size(), 6u);
    // Which frame is shown, and how many pictures were taken, at each change of frame.
    std::vector<std::pair<long, std::size_t>> changes;
    auto observation = screen->optionsView()->selectedOverlayAnimationFrameIndexProperty().observe(
        [&](long, long frame) { changes.emplace_back(frame, screen->imageFramesForGif().size()); });
    auto answer = std::make_shared<GifAnswer>();
    screen->generateAnimatedGif([answer](std::vector<std::uint8_t> bytes, std::optional<plat::Error> error) {
        ++answer->calls;
        answer->bytes = std::move(bytes);
        answer->error = std::move(error);
    });
    ASSERT_TRUE(waitForState(2));
    int ticks = 0;
    while (screen->hasPendingGifRequest() && ticks < 20) {
        advance(0.5);
        ++ticks;
    }
    EXPECT_EQ(ticks, 7) << "composed on the tick after the sixth picture";
    ASSERT_TRUE(runUntil([&] { return answer->calls > 0; }, 30.0));
    EXPECT_EQ(answer->calls, 1);
    ASSERT_FALSE(answer->error) << answer->error->localizedDescription();
    // Frame k is on the map for a tick before its picture: pictures of frames 0 to 5, in order.
    const std::vector<std::pair<long, std::size_t>> expected { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(screen->imageFramesForGif().size(), 6u);
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 0);
    EXPECT_FALSE(screen->animationTimer());

    auto file = plat::Container::current().documents() / "AnimatedGif.gif";
    auto gif = veldrin::test::readGif(file);
    ASSERT_TRUE(gif) << "not a GIF giflib reads";
    EXPECT_EQ(gif->frames, 6);
    EXPECT_EQ(gif->delays, std::vector<int>(6, 30));
    EXPECT_EQ(std::filesystem::file_size(file), answer->bytes.size());
}

TEST_F(NBMapOverlayViewControllerTest, EveryAbandonedOrImpossibleExportAnswersOnceWithAnError)
{
    open(placeAt(seattle));
    ASSERT_TRUE(screen->overlayMetadata());
    auto request = [&] {
        auto answer = std::make_shared<GifAnswer>();
        screen->generateAnimatedGif([answer](std::vector<std::uint8_t> bytes, std::optional<plat::Error> error) {
            ++answer->calls;
            answer->bytes = std::move(bytes);
            answer->error = std::move(error);
        });
        return answer;
    };
    auto expectError = [](const GifAnswer& answer, std::int64_t code) {
        EXPECT_EQ(answer.calls, 1);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, NBMapOverlayViewController::ErrorDomain);
        EXPECT_EQ(answer.error->code, code);
        EXPECT_TRUE(answer.bytes.empty());
    };

    // A region change during capture gives the export up; playback goes on as ordinary playback.
    auto moved = request();
    ASSERT_TRUE(waitForState(2));
    advance(1.0);
    screen->mapView()->setCenterCoordinate({ 47.0, -122.0 }, false);
    expectError(*moved, NBMapOverlayViewController::Abandoned);
    ASSERT_TRUE(waitForState(2));
    EXPECT_TRUE(screen->animationTimer());

    // A refresh (a stop) gives it up too.
    auto refreshed = request();
    screen->refreshImmediately();
    expectError(*refreshed, NBMapOverlayViewController::Abandoned);
    waitForRefresh();

    // Tiles that fail end the buffering: stopped, no spinner, and the export hears why. (The map
    // moves far enough that none of its tiles is stored yet.)
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/tiles/","status":500})"));
    screen->mapView()->setCenterCoordinate({ 35.0, -95.0 }, false);
    auto failed = request();
    ASSERT_TRUE(runUntil([&] { return failed->calls > 0; }, 30.0));
    expectError(*failed, NBMapOverlayViewController::TilesFailed);
    EXPECT_EQ(screen->optionsView()->overlayAnimationPlaybackState(), 0);
    EXPECT_TRUE(screen->availableAnimationFrames().empty());
    tapPlay();
    ASSERT_TRUE(waitForState(0)) << "play with failing tiles ends stopped, not with an endless spinner";
    EXPECT_FALSE(screen->animationTimer());
    ASSERT_TRUE(WeatherServiceProcess::shared()->clearFailures());

    // Nothing to export: metadata without frames.
    applyMetadata(metadataWithFrames(0));
    expectError(*request(), NBMapOverlayViewController::NoFrames);
}

TEST_F(NBMapOverlayViewControllerTest, FirstAppearanceShowsStoredConditionsThenFreshOnesAndRefreshesNarrowToWhatChanged)
{
    auto location = placeAt(seattle);
    auto key = *location->key();
    // A first screen stores the conditions.
    open(location);
    ASSERT_TRUE(screen->primaryCurrentConditions());
    screen.reset();

    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/currentconditions/","delayMs":1000})"));
    screen = NBMapOverlayViewController::create(location);
    auto recorder = std::make_shared<ServiceRecorder>(screen);
    screen->refreshableHelper()->setDelegate(recorder);
    window = plat::Window::create({ 0, 0, 320, 568 });
    window->addSubview(screen->view());
    window->makeKeyAndVisible();
    // The stored answer is on the pin before the fresh one comes.
    EXPECT_TRUE(screen->primaryCurrentConditions()) << "stored conditions shown at once";
    EXPECT_EQ(recorder->completions, 1);
    waitForRefresh();
    EXPECT_EQ(recorder->completions, 2);
    const std::string radar = "metadata " + std::to_string(NBMapOverlayTypeL2Radar);
    const std::vector<std::string> full { "conditions " + key, radar };
    ASSERT_EQ(recorder->requests.size(), 2u);
    EXPECT_EQ(recorder->requests[0], full);
    EXPECT_EQ(recorder->requests[1], full);
    ASSERT_TRUE(WeatherServiceProcess::shared()->clearFailures());

    // A tapped point asks only for the point's conditions; the next full refresh asks for both.
    screen->handleTapAtPoint(screen->mapView()->convertCoordinate({ 47.25, -122.44 }, screen->mapView().get()));
    ASSERT_TRUE(runUntil([&] { return recorder->requests.size() == 3; }, 30.0));
    ASSERT_TRUE(screen->secondaryLocation() && screen->secondaryLocation()->key());
    auto pointKey = *screen->secondaryLocation()->key();
    EXPECT_EQ(recorder->requests[2], std::vector<std::string> { "conditions " + pointKey });
    waitForRefresh();
    EXPECT_TRUE(screen->secondaryCurrentConditions());
    auto pin = std::dynamic_pointer_cast<NBSecondaryMapAnnotationView>(screen->mapView()->viewForAnnotation(screen->secondaryAnnotation()));
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->locationName(), screen->secondaryLocation()->preferredName());

    // The user picks satellite: only new metadata, of the satellite product, and it is kept.
    screen->optionsView()->setOverlayCategory(1);
    EXPECT_EQ(recorder->requests.back(), std::vector<std::string> { "metadata " + std::to_string(NBMapOverlayTypeSatelliteCONUS) });
    EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->preferredMapOverlayCategory(), 1);
    waitForRefresh();
    ASSERT_TRUE(screen->overlayMetadata());
    EXPECT_EQ(screen->overlayMetadata()->type(), NBMapOverlayTypeSatelliteCONUS);

    screen->refreshImmediately();
    const std::vector<std::string> fullWithPoint { "conditions " + key, "conditions " + pointKey,
        "metadata " + std::to_string(NBMapOverlayTypeSatelliteCONUS) };
    EXPECT_EQ(recorder->requests.back(), fullWithPoint);
    waitForRefresh();
}

TEST_F(NBMapOverlayViewControllerTest, ATappedPointWithTheLocationsKeyFillsItsOwnPinAndAFailedLookupSaysSo)
{
    open(placeAt(seattle));
    ASSERT_TRUE(screen->primaryCurrentConditions());
    auto primary = screen->primaryCurrentConditions();

    // The point is the location itself: both pins get conditions, each by its own service.
    screen->handleTapAtPoint(screen->mapView()->convertCoordinate(seattle, screen->mapView().get()));
    ASSERT_TRUE(runUntil([&] { return screen->secondaryCurrentConditions() != nullptr; }, 30.0));
    EXPECT_EQ(screen->secondaryLocation()->key(), screen->userLocation()->key());
    EXPECT_TRUE(screen->primaryCurrentConditions()) << "the location's pin keeps its conditions";
    EXPECT_TRUE(screen->secondaryAnnotation());
    waitForRefresh();

    // No place at the point: the alert, and no second pin.
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/locations/v1/cities/geoposition/","status":404})"));
    screen->handleTapAtPoint({ 60, 400 });
    ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }, 30.0));
    auto alert = plat::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->message(), plat::resources::localizedString("NoLocationFoundTryAgain"));
    EXPECT_FALSE(alert->title());
    EXPECT_FALSE(screen->secondaryLocation());
    EXPECT_FALSE(screen->secondaryAnnotation());
    for (const auto& annotation : screen->mapView()->annotations())
        EXPECT_TRUE(annotation == screen->primaryAnnotation() || std::dynamic_pointer_cast<plat::UserLocation>(annotation));
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(NBMapOverlayViewControllerTest, ProductCreditAndPreferencesFollowTheLocation)
{
    struct Case {
        const char* name;
        plat::LocationCoordinate2D place;
        std::int32_t overlayType;
        bool categoryControl;
        std::optional<std::string> credit;
    };
    const Case cases[] = {
        { "Madrid", { 40.42, -3.70 }, NBMapOverlayTypeSpainRadar, true, plat::resources::localizedString("Source: AEMET") },
        { "Toronto", { 43.65, -79.38 }, NBMapOverlayTypeCanadaRadar, true,
            plat::resources::localizedString("Canada radar data\nby Environment Canada") },
        { "Seattle", seattle, NBMapOverlayTypeL2Radar, true, std::nullopt },
        { "Mumbai", { 19.07, 72.88 }, NBMapOverlayTypeWorldSatellite, false, std::nullopt },
    };
    auto preferences = NBUserPreferences::sharedUserPreferences();
    preferences->setMapOverlayOpacity(0.5f);
    preferences->setPreferredMapOverlayCategory(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(placeAt(c.place), false);
        auto panel = screen->optionsView();
        EXPECT_EQ(screen->selectedOverlayType(), c.overlayType);
        EXPECT_EQ(panel->mapOverlayType(), c.overlayType);
        EXPECT_EQ(panel->showsOverlayCategoryControl(), c.categoryControl);
        EXPECT_FLOAT_EQ(panel->overlayOpacity(), 0.5f);
        auto label = screen->mapAttributionLabel();
        ASSERT_EQ(static_cast<bool>(label), static_cast<bool>(c.credit));
        if (label) {
            EXPECT_EQ(label->text(), c.credit);
            auto bounds = screen->mapView()->bounds();
            EXPECT_NEAR(label->frame().maxX(), bounds.width() - 11, 0.5);
            EXPECT_NEAR(label->frame().maxY(), bounds.height() - 10, 0.5);
        }
        // Lifting the finger from the opacity slider writes the opacity, and the category only
        // where the choice is offered.
        panel->setOverlayOpacity(0.3f);
        EXPECT_FLOAT_EQ(NBUserPreferences::sharedUserPreferences()->mapOverlayOpacity(), 0.5f) << "not while moving";
        if (!c.categoryControl)
            panel->setOverlayCategory(1);
        screen->userDidFinishAdjustingOpacityInMapOverlayOptionsView(*panel);
        EXPECT_FLOAT_EQ(NBUserPreferences::sharedUserPreferences()->mapOverlayOpacity(), 0.3f);
        EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->preferredMapOverlayCategory(), 0);
        preferences->setMapOverlayOpacity(0.5f);
        waitForRefresh();
    }

    // The frame times are told in the location's own zone, whatever the conditions record says.
    open(placeAt(seattle));
    const auto& zone = screen->optionsView()->animationFrameTimeZone();
    ASSERT_TRUE(zone);
    auto date = plat::Date::fromTimeIntervalSince1970(1418068800);
    EXPECT_EQ(zone->secondsFromGMT(date), -8 * 3600);

    // The region: 500 km around the location, each span at most 50 degrees.
    auto region = screen->mapView()->region();
    EXPECT_NEAR(region.center.latitude, screen->userLocation()->location()->geoPosition()->latitude().value(), 0.05);
    EXPECT_LE(region.span.latitudeDelta, 50.0);

    // The base map's own credit reads on the radar's greens and reds as on land and sea.
    auto credit = screen->mapView()->attributionLabel();
    const plat::Color grey = credit->textColor();
    const plat::Size size = credit->bounds().size;
    credit->removeFromSuperview();
    credit->setFrame({ { 4, 4 }, size });
    for (plat::Color ground : { plat::Color::fromRGB(0.45, 0.72, 0.45), plat::Color::fromRGB(0.85, 0.2, 0.2) }) {
        SCOPED_TRACE(::testing::Message() << "ground " << ground.red << " " << ground.green << " " << ground.blue);
        auto host = plat::View::create({ { 0, 0 }, { size.width + 8, size.height + 8 } });
        host->setBackgroundColor(ground);
        host->addSubview(credit);
        auto picture = plat::LayerRenderer(host->bounds().size, 2).render(*host->layer());
        ASSERT_TRUE(picture);
        EXPECT_GE(veldrin::test::textContrast(*picture, credit->frame(), grey, 0.08), 3.0);
        credit->removeFromSuperview();
    }
}

TEST_F(NBMapOverlayViewControllerTest, TheOpacityControlNeedsAScreenTallerThan480Points)
{
    for (double height : { 480.0, 568.0 }) {
        auto configuration = plat::Device::Configuration::phone();
        configuration.screenSize = { 320, height };
        plat::Device::configure(configuration);
        open(placeAt(seattle), false);
        EXPECT_EQ(screen->optionsView()->showsOverlayOpacityControl(), height > 480) << height;
        // The frame slider's section is the first one in view.
        EXPECT_NEAR(screen->optionsView()->frame().minY(), -screen->optionsView()->verticalSnapPointForAnimationSlider(), 1.5);
        waitForRefresh();
    }
}

TEST_F(NBMapOverlayViewControllerTest, SwitchingTheProductKeepsTheFrameSliderOnTopOfAPanelThatFitsItsLegend)
{
    // Radar and satellite have legends of two rows and of one: the panel takes its new height
    // and the frame slider's section stays the first in view, not a row of another section.
    open(placeAt(seattle));
    auto panel = screen->optionsView();
    auto pulldown = screen->optionsPulldownView();
    auto settle = [&] {
        for (int step = 0; step < 600 && pulldown->pulldownAnimator()->isRunning(); ++step)
            advance(plat::DynamicAnimator::timeStep);
    };
    for (long category : { 1L, 0L }) {
        SCOPED_TRACE(category);
        panel->setOverlayCategory(category);
        settle();
        EXPECT_NEAR(panel->frame().height(), panel->fittingHeight(), 0.5);
        EXPECT_NEAR(panel->frame().minY(), -panel->verticalSnapPointForAnimationSlider(), 1.5);
        waitForRefresh();
    }
}

TEST_F(NBMapOverlayViewControllerTest, PinsThePanelLiesOverAreHiddenUntilItLeavesThem)
{
    open(placeAt(seattle));
    window->layoutIfNeeded();
    advance(0.5);
    auto map = screen->mapView();
    auto pulldown = screen->optionsPulldownView();
    auto panel = screen->optionsView();
    auto pin = map->viewForAnnotation(screen->primaryAnnotation());
    ASSERT_TRUE(pin);
    auto settle = [&] {
        for (int step = 0; step < 600 && pulldown->pulldownAnimator()->isRunning(); ++step)
            advance(plat::DynamicAnimator::timeStep);
        advance(NBMapOverlayViewController::PinFadeDuration + 0.1);
    };
    EXPECT_EQ(pin->alpha(), 1.0f) << "the panel at rest leaves the middle of the map free";
    // Pulled all the way down, the panel lies over the location in the middle of the map.
    pulldown->setupSnapBehaviourForVerticalSnapPoint(0);
    settle();
    ASSERT_GT(pulldown->convertRectTo(panel->frame(), map.get()).maxY(), map->convertCoordinate(screen->primaryAnnotation()->coordinate(), map.get()).y);
    EXPECT_EQ(pin->alpha(), 0.0f);
    // Back up at the frame slider, the pin shows again.
    pulldown->setupSnapBehaviourForVerticalSnapPoint(panel->verticalSnapPointForAnimationSlider());
    settle();
    EXPECT_EQ(pin->alpha(), 1.0f);
}

// A location with a radar after one without: the category control comes back with the stored
// choice, and the screen fetches the location once, its radar's metadata with it.
TEST_F(NBMapOverlayViewControllerTest, ALocationPickedWhileTheScreenIsShownIsFetchedOnce)
{
    auto locations = NBUserLocationsController::create();
    auto mumbai = placeAt({ 19.07, 72.88 });
    auto seattlePlace = placeAt(seattle);
    for (const auto& place : { mumbai, seattlePlace })
        locations->saveLocation(place);
    open(mumbai);
    screen->setUserLocationsController(locations);
    auto recorder = std::make_shared<ServiceRecorder>(screen);
    screen->refreshableHelper()->setDelegate(recorder);

    auto list = locations->userLocations();
    auto index = static_cast<std::size_t>(std::find(list.begin(), list.end(), seattlePlace) - list.begin());
    ASSERT_LT(index, list.size());
    screen->didSelectLocationAtIndex(*std::make_shared<plat::ViewController>(), index, true);
    EXPECT_TRUE(screen->optionsView()->showsOverlayCategoryControl());
    const std::vector<std::vector<std::string>> once { { "conditions " + *seattlePlace->key(), "metadata " + std::to_string(NBMapOverlayTypeL2Radar) } };
    EXPECT_EQ(recorder->requests, once);
    waitForRefresh();
    EXPECT_EQ(screen->overlayMetadata()->type(), NBMapOverlayTypeL2Radar);
}

TEST_F(NBMapOverlayViewControllerTest, TheLocationListAddsSelectsAndRemovesLocationsWhileTheScreenIsShown)
{
    auto locations = NBUserLocationsController::create();
    auto seattlePlace = placeAt(seattle);
    auto vancouver = placeAt({ 49.28, -123.12 });
    for (const auto& place : { seattlePlace, vancouver })
        locations->saveLocation(place);
    auto bar = std::make_shared<NBLocationBarViewController>();
    auto presenter = std::make_shared<RecordingPresentationController>();
    open(seattlePlace);
    screen->setUserLocationsController(locations);
    screen->setLocationBarViewController(bar);
    screen->setPresentationController(presenter);
    screen->setSearchScreenFactory([] { return NBSearchViewController::create(); });
    EXPECT_EQ(screen->locationListViewControllerDelegate(), screen);

    auto sender = std::make_shared<plat::ViewController>();
    screen->locationListViewControllerAddLocationPressed(*sender);
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0].type, 3);
    EXPECT_EQ(presenter->presented[0].options, 77u);
    auto search = std::dynamic_pointer_cast<NBSearchViewController>(presenter->presented[0].overlay);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->shouldShowCancelButton());

    // A tapped point, then that place saved and picked in the list: the point's pin goes, the
    // screen shows the place, the bar and the active location follow.
    screen->handleTapAtPoint(screen->mapView()->convertCoordinate({ 45.52, -122.68 }, screen->mapView().get()));
    ASSERT_TRUE(runUntil([&] { return screen->secondaryAnnotation() != nullptr; }, 30.0));
    waitForRefresh();
    auto tapped = std::make_shared<NBUserLocation>();
    tapped->setLocation(*screen->secondaryLocation());
    locations->saveLocation(tapped);
    auto list = locations->userLocations();
    auto index = static_cast<std::size_t>(std::find(list.begin(), list.end(), tapped) - list.begin());
    ASSERT_LT(index, list.size());
    screen->didSelectLocationAtIndex(*sender, index, true);
    EXPECT_EQ(screen->userLocation(), tapped);
    EXPECT_FALSE(screen->secondaryAnnotation());
    EXPECT_EQ(locations->activeUserLocation(), tapped);
    EXPECT_EQ(bar->userLocation(), tapped);
    waitForRefresh();
    EXPECT_EQ(screen->primaryAnnotation()->location()->key(), tapped->key());

    // Removing the location shown (the last in the list) selects the new last one.
    list = locations->userLocations();
    screen->didSelectLocationAtIndex(*sender, list.size() - 1, false);
    auto last = list.back();
    ASSERT_EQ(screen->userLocation(), last);
    waitForRefresh();
    locations->deleteLocationByKey(*last->key());
    screen->didRemoveLocationAtIndex(*sender, list.size() - 1);
    EXPECT_EQ(screen->userLocation(), locations->userLocations().back());
    EXPECT_NE(screen->userLocation(), last);
    waitForRefresh();
}

}

#endif
