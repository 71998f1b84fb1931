/*
 * Exercises the forecast card with a round map: which overlay product it picks, how its bubble is
 * laid out and turned, when its small discs pop in and out, and how a tap opens the full map
 * screen. Most tests feed conditions and overlay metadata in by hand and move time forward with
 * `advance`, so the delays are exact. A recording presenter holds the dismissal handlers, which
 * lets a test decide when the screen closes. The closing test, built only when a weather service
 * executable is configured, runs the same card against that service, including a failed fetch.
 */
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "Platform/Map/MapView.h"
#include "Platform/Map/OverlayRenderer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Map/NBMapBubbleView.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Support/TextContrast.h"

#include <cmath>
#include <numbers>

using namespace veldrin::test;

namespace mapcard_test {

// A presenter that keeps what it was asked to present and the dismissal handler.
class KeepingPresenter final : public NBPresentationController {
public:
    // The completion is stored, not run, so the card stays in its "screen is open" state until a
    // test calls it. Entry i of `completions` belongs to entry i of `presented`.
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options,
        std::function<void()> completion) override
    {
        presented.push_back({ std::move(overlay), type, options });
        completions.push_back(std::move(completion));
    }
    void dismissViewController() override { }
    void dismissViewControllerWithManualCleanup() override { }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    // Nothing here adds to `stack`, so the card is told that no overlay is up even after a
    // presentation.
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }

    struct Presentation {
        std::shared_ptr<NBPresentableViewController> overlay;
        int type;
        unsigned options;
    };
    std::vector<Presentation> presented;
    std::vector<std::function<void()>> completions;
    std::vector<std::shared_ptr<NBPresentableViewController>> stack;
};

// Builds the real overlay screen, so a test can inspect the location it was given, and counts the
// requests to show that a double tap makes only one.
class ScreenFactory final : public NBMapOverlayViewControllerFactory {
public:
    std::shared_ptr<NBMapOverlayViewController> mapOverlayViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location) override
    {
        ++made;
        return NBMapOverlayViewController::create(location);
    }
    int made { 0 };
};

// Wants a plain uniform scale: equal factors on the diagonal and nothing off it, so a rotated view
// fails. Translation is not looked at.
bool mapCardIsScale(const plat::View& view, double scale)
{
    auto t = view.transform();
    return std::fabs(t.a - scale) < 1e-6 && std::fabs(t.d - scale) < 1e-6 && std::fabs(t.b) < 1e-6 && std::fabs(t.c) < 1e-6;
}

// One set of conditions in the list form that the card takes. Both unit systems are filled: 21 C
// also gives 21 * 9 / 5 + 32 = 69.8 F.
std::shared_ptr<std::vector<NBCurrentConditions>> mapCardConditions(double celsius, int icon)
{
    NBCurrentConditions now;
    NBWeatherMeasurements temperature;
    temperature.setMetric(NBMeasurement::measurementWithValue(celsius, 17, "C"));
    temperature.setImperial(NBMeasurement::measurementWithValue(celsius * 9 / 5 + 32, 18, "F"));
    now.setTemperature(temperature);
    now.setWeatherIcon(icon);
    return std::make_shared<std::vector<NBCurrentConditions>>(std::vector<NBCurrentConditions> { now });
}

class NBMapViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        location->setLocation(makeLocation("327348", 40.015, -105.27, "US", "CO", "Boulder"));
    }
    // Releases the card and its window while the app environment of the base fixture is still up.
    void TearDown() override
    {
        card.reset();
        window.reset();
        AppShellTest::TearDown();
    }
    // Separate from `SetUp` so that a test can change `location` first; the card is created with
    // whatever it holds at this point. The factory is set before the card goes into the window,
    // and the layout at the end gives the bubble its real size.
    void makeCard()
    {
        card = NBStripViewCellViewController::create<NBMapViewController>(nullptr, presenter, {}, location);
        card->setMapOverlayViewControllerFactory(screens);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->addSubview(card->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    std::vector<std::shared_ptr<plat::View>> elements() { return card->mapBubbleView()->popElements(); }
    // The count of three is part of the check: `all_of` is true for an empty list, so a bubble
    // without elements would otherwise pass at any scale.
    bool allAtScale(double scale)
    {
        auto views = elements();
        return views.size() == 3 && std::ranges::all_of(views, [&](const auto& v) { return mapCardIsScale(*v, scale); });
    }

    std::shared_ptr<NBUserLocation> location = std::make_shared<NBUserLocation>();
    std::shared_ptr<KeepingPresenter> presenter = std::make_shared<KeepingPresenter>();
    std::shared_ptr<ScreenFactory> screens = std::make_shared<ScreenFactory>();
    std::shared_ptr<NBMapViewController> card;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBMapViewControllerTest, TheProductFollowsThePlaceAndTheUsersCategory)
{
    struct Case {
        const char* name;
        std::optional<std::string> country;
        std::optional<std::string> state;
        std::int32_t category;
        std::int32_t expected;
    };
    // Place and category decide together. Boulder and Madrid each have their own radar, while
    // satellite is a regional product for Boulder and the world one for Madrid. Mumbai falls back
    // to the world satellite although the user asked for radar.
    const Case cases[] = {
        { "Boulder, radar", "US", "CO", 0, NBMapOverlayTypeL2Radar },
        { "Boulder, satellite", "US", "CO", 1, NBMapOverlayTypeSatelliteCONUS },
        { "Boulder, an unknown category counts as radar", "US", "CO", 7, NBMapOverlayTypeL2Radar },
        { "Madrid, radar", "ES", "MD", 0, NBMapOverlayTypeSpainRadar },
        { "Madrid, satellite", "ES", "MD", 1, NBMapOverlayTypeWorldSatellite },
        { "Mumbai has no radar", "IN", "MH", 0, NBMapOverlayTypeWorldSatellite },
    };
    makeCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences object is shared and keeps its value from row to row, so each row sets
        // its own category, and does so before the card receives the new place.
        NBUserPreferences::sharedUserPreferences()->setPreferredMapOverlayCategory(c.category);
        auto place = std::make_shared<NBUserLocation>();
        place->setLocation(makeLocation("1", 40, -3, c.country, c.state, c.name));
        card->setUserLocation(place);
        EXPECT_EQ(card->overlayType(), c.expected);
        auto services = card->dataRetrievalServices();
        ASSERT_EQ(services.size(), 2u);
        // The metadata service is the second of the card's two services. It has to ask for the
        // same product the card reports, or the tiles would not match the chosen overlay.
        auto metadata = std::dynamic_pointer_cast<NBMapOverlayMetadataService>(services[1]);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->overlayType(), c.expected);
    }
}

TEST_F(NBMapViewControllerTest, TheBubblesRimDiscsTurnAndScaleWithTheShareOnScreen)
{
    makeCard();
    auto bubble = card->mapBubbleView();
    auto b = bubble->bounds();
    // Compares with a small tolerance, since the angles pass through `float` and the results are
    // not exact.
    auto near = [](plat::Point p, plat::Point q) { return std::fabs(p.x - q.x) < 1e-4 && std::fabs(p.y - q.y) < 1e-4; };
    // Angle 0 is the right end of the rim and a quarter turn is the top, so angles run
    // anticlockwise although y grows downwards in the view.
    EXPECT_PRED2(near, bubble->centerForBubbleOverlayAtAngle(0), (plat::Point { b.maxX(), b.midY() }));
    EXPECT_PRED2(near, bubble->centerForBubbleOverlayAtAngle(static_cast<float>(std::numbers::pi / 2)), (plat::Point { b.midX(), b.minY() }));
    // The discs: their sizes, round, on the rim at 150 and 127 degrees, on whole points.
    auto temperature = bubble->temperatureBubble()->frame();
    auto icon = bubble->weatherIconBubble()->frame();
    EXPECT_EQ(temperature.size, (plat::Size { 56, 56 }));
    EXPECT_EQ(icon.size, (plat::Size { 42, 42 }));
    // Half of 56 and half of 42: a corner radius of half the side turns each square into a circle.
    EXPECT_DOUBLE_EQ(bubble->temperatureBubble()->layer()->cornerRadius(), 28);
    EXPECT_DOUBLE_EQ(bubble->weatherIconBubble()->layer()->cornerRadius(), 21);
    EXPECT_EQ(temperature.minX(), std::round(temperature.minX()));
    EXPECT_EQ(icon.minY(), std::round(icon.minY()));
    // Rounding the frame to whole points can shift a disc by up to half a point, hence the
    // tolerance of 0.5 around the exact place on the rim.
    auto rim = bubble->centerForBubbleOverlayAtAngle(NBMapBubbleView::TemperatureDiscAngle);
    EXPECT_NEAR(temperature.midX(), rim.x, 0.5);
    EXPECT_NEAR(temperature.midY(), rim.y, 0.5);
    // The sine of 127 degrees is about 0.80 against 0.5 for 150 degrees, so the icon's centre sits
    // higher on the rim.
    EXPECT_LT(icon.midY(), temperature.midY()) << "the icon above the temperature";
    EXPECT_DOUBLE_EQ(bubble->roundView()->layer()->cornerRadius(), b.width() / 2) << "a round map";
    EXPECT_TRUE(bubble->roundView()->layer()->masksToBounds());
    EXPECT_EQ(bubble->mapView()->superview(), bubble->roundView());

    struct Case {
        float percent;
        double mapDegrees;
        double bubbleDegrees;
        double scale;
    };
    // All three values follow the share on screen in a straight line. At 50 percent the map has
    // half of its 50 degree turn left, the bubble turns half as far the other way, -12.5, and the
    // pin and discs are at half size.
    const Case cases[] = { { 100, 0, 0, 1 }, { 50, 25, -12.5, 0.5 }, { 0, 50, -25, 0 } };
    // Recovers the rotation from the matrix, as `a` and `b` hold its cosine and sine.
    auto degrees = [](const plat::AffineTransform& t) { return std::atan2(t.b, t.a) * 180 / std::numbers::pi; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        bubble->setPercentOnScreen(c.percent);
        EXPECT_NEAR(degrees(bubble->mapView()->transform()), c.mapDegrees, 1e-6);
        EXPECT_NEAR(degrees(bubble->transform()), c.bubbleDegrees, 1e-6);
        EXPECT_TRUE(allAtScale(c.scale));
    }
}

TEST_F(NBMapViewControllerTest, TheRegionIsCappedTheNewestFrameShowsAndTheOpacityIsSetOnce)
{
    // Moved before the card is made, because the map's region is set from the place. At 80 degrees
    // north a degree of longitude is only about 19.3 km, so 100 km would span about 5.2 degrees.
    location->setLocation(makeLocation("1", 80.0, 15.0, "NO", "21", "Svalbard"));
    makeCard();
    // 100 km across would take more than 5 degrees of longitude this far north. (The round map
    // then fits the region to its square, which widens the longitude again a little.)
    auto region = card->mapBubbleView()->mapView()->region();
    EXPECT_NEAR(region.center.latitude, 80.0, 0.01);
    // The bound lies a little above the cap of 5 to leave room for the widening described above.
    EXPECT_LT(region.span.longitudeDelta, 5.5);

    auto metadata = std::make_shared<NBMapOverlayMetadata>();
    metadata->setBaseUrl("http://tiles.invalid/l2");
    // The times run from oldest to newest, and the card is expected to take the last one.
    metadata->setFrameTimeStrings({ "1900", "1910", "1920" });
    card->useOverlayMetadata(metadata);
    auto overlay = card->mapBubbleView()->tileOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frameTimeString(), "1920");
    EXPECT_EQ(card->mapBubbleView()->mapView()->overlays().size(), 1u);
    // No metadata keeps the overlay.
    card->useOverlayMetadata(nullptr);
    // Compares the pointer, so an equal overlay built anew would fail too.
    EXPECT_EQ(card->mapBubbleView()->tileOverlay(), overlay);

    auto renderer = card->mapBubbleView()->mapView()->rendererForOverlay(overlay);
    ASSERT_TRUE(renderer);
    card->mapBubbleView()->setOverlayOpacity(0.6f);
    EXPECT_FLOAT_EQ(renderer->alpha(), 0.6f);
    // A marker value set behind the bubble's back. If the repeated 0.6 were passed on, it would
    // overwrite the 0.2; that it survives shows the bubble compares with the last opacity it was
    // given.
    renderer->setAlpha(0.2);
    card->mapBubbleView()->setOverlayOpacity(0.6f);
    EXPECT_FLOAT_EQ(renderer->alpha(), 0.2f) << "the same opacity again leaves the renderer alone";
}

TEST_F(NBMapViewControllerTest, ThePinAndDiscsPopInOnceShownEvenWhenConditionsComeLate)
{
    makeCard();
    EXPECT_FALSE(card->hasAnimatedPopIn());
    // Activated before any conditions: shrunk, and the delayed pop-in finds none.
    card->stripViewCellWillActivate();
    // The flag turns true on activation, before anything has visibly popped in. It records that
    // the pop-in was started, and the waiting flag tells whether the delay is still running.
    EXPECT_TRUE(card->hasAnimatedPopIn());
    EXPECT_TRUE(card->isWaitingToAnimatePopIn());
    EXPECT_TRUE(allAtScale(0));
    // The delay runs out with no conditions to show, so the waiting ends but the elements stay
    // shrunk.
    advance(1.0);
    EXPECT_FALSE(card->isWaitingToAnimatePopIn());
    EXPECT_TRUE(allAtScale(0));
    // Conditions arrive later: they are shown, not left shrunk.
    card->useCurrentConditions(mapCardConditions(21, 1));
    advance(1.0);
    EXPECT_TRUE(allAtScale(1));
    EXPECT_EQ(card->mapBubbleView()->temperatureBubble()->text(), "21\u00B0");

    // Placed again and activated with conditions: the pop-in waits the second, then springs.
    card->stripViewCellWillBePlacedInStrip();
    EXPECT_FALSE(card->hasAnimatedPopIn());
    card->stripViewCellWillActivate();
    EXPECT_TRUE(allAtScale(0));
    // Conditions that arrive during the wait must not cut it short: half a second in, everything
    // is still at scale 0.
    card->useCurrentConditions(mapCardConditions(22, 1));
    advance(0.5);
    EXPECT_TRUE(allAtScale(0)) << "not before the delay";
    // Two seconds after activation in total: the delay of one second plus time for the spring to
    // settle.
    advance(1.5);
    EXPECT_TRUE(allAtScale(1));

    // No conditions: out they go, and the next pop-in is made ready at once.
    card->useCurrentConditions(std::make_shared<std::vector<NBCurrentConditions>>());
    EXPECT_FALSE(card->currentConditions());
    advance(1.0);
    EXPECT_TRUE(allAtScale(0));
    // Losing the conditions does not clear the flag; in this test only placing the card in the
    // strip does.
    EXPECT_TRUE(card->hasAnimatedPopIn());
    EXPECT_EQ(card->mapBubbleView()->temperatureBubble()->text(), "22\u00B0") << "the disc keeps its last text";
}

TEST_F(NBMapViewControllerTest, ATapPopsOutPresentsTheOverlayScreenOnceAndItsDismissalPopsBackIn)
{
    makeCard();
    card->useCurrentConditions(mapCardConditions(21, 1));
    card->tapped();
    // The second tap falls inside the wait that the first one started, and must be swallowed.
    card->tapped();
    EXPECT_TRUE(presenter->presented.empty()) << "not before the short wait";
    advance(0.05);
    ASSERT_EQ(presenter->presented.size(), 1u) << "a second tap in the wait presents nothing more";
    EXPECT_EQ(screens->made, 1);
    auto screen = std::dynamic_pointer_cast<NBMapOverlayViewController>(presenter->presented[0].overlay);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->userLocation(), location);
    EXPECT_EQ(presenter->presented[0].type, 3);
    // The presentation arguments are pinned so that a change in how the screen is opened does not
    // pass unnoticed.
    EXPECT_EQ(presenter->presented[0].options, 840u);
    advance(1.0);
    EXPECT_TRUE(allAtScale(0)) << "popped out behind the screen";

    // The presenter's own dismiss methods do nothing, so the stored handler is called by hand as
    // the sign that the screen has closed.
    presenter->completions[0]();
    advance(1.0);
    EXPECT_TRUE(allAtScale(1)) << "back in after the dismissal";
    // A tap works again once the dismissal has run, so ignoring the second tap earlier was not
    // permanent.
    card->tapped();
    advance(0.05);
    EXPECT_EQ(presenter->presented.size(), 2u);

    // A tap on the map's legal text is the map's, not the card's.
    auto label = card->mapBubbleView()->mapAttributionView();
    ASSERT_TRUE(label);
    // Touches are made in window coordinates. The first lands just inside the left end of the
    // legal text, the second near the top of the card, away from it. The same recognizer must
    // refuse the one and take the other.
    auto onLabel = std::make_shared<plat::Touch>(window, label->convertPointTo({ 2, label->bounds().midY() }, nullptr), 0, 1);
    auto elsewhere = std::make_shared<plat::Touch>(window, card->view()->convertPointTo({ 160, 20 }, nullptr), 0, 1);
    EXPECT_FALSE(card->shouldReceiveTouch(*card->tapGestureRecognizer(), *onLabel));
    EXPECT_TRUE(card->shouldReceiveTouch(*card->tapGestureRecognizer(), *elsewhere));
}

TEST_F(NBMapViewControllerTest, TheLegalTextIsCentredWhollyInsideTheRoundMap)
{
    makeCard();
    auto bubble = card->mapBubbleView();
    auto map = bubble->mapView();
    auto label = bubble->mapAttributionView();
    ASSERT_TRUE(label);
    auto b = map->bounds();
    // Confirms the starting point: the label ends in the lowest twentieth of the map's half
    // height. Without this the later checks could pass without the bubble having moved anything.
    EXPECT_GT(label->frame().maxY(), b.midY() + 0.95 * b.height() / 2) << "the map puts it at its bottom edge, where the circle is narrow";
    // Moved when the rendering is done, and again at the next: the same place.
    bubble->didFinishRenderingMap(*map, true);
    auto first = label->frame();
    bubble->didFinishRenderingMap(*map, true);
    EXPECT_EQ(label->frame(), first);
    // Centred and rounded down to a whole point.
    EXPECT_EQ(first.minX(), std::floor((b.width() - first.width()) * 0.5));
    // Every corner inside the circle, within the border: no end of the text is cut off.
    double inside = b.width() / 2 - NBMapBubbleView::BorderWidth;
    for (auto corner : { plat::Point { first.minX(), first.minY() }, plat::Point { first.maxX(), first.minY() },
             plat::Point { first.minX(), first.maxY() }, plat::Point { first.maxX(), first.maxY() } }) {
        EXPECT_LE(std::hypot(corner.x - b.midX(), corner.y - b.midY()), inside) << corner.x << ", " << corner.y;
    }
    EXPECT_GT(first.minY(), b.midY() + b.height() / 4) << "still along the bottom";
    // Shrinking the text would be another way to make it fit the circle; comparing with its
    // natural size rules that out.
    EXPECT_EQ(first.size, label->sizeThatFits({ 1000, 1000 })) << "the text is not made smaller";

    // It reads on the radar's colours as on land and sea: light to heavy rain, the sea.
    const plat::Color grey = label->textColor();
    // Taken off the map so that each picture holds only the label and one plain ground, with a
    // margin of 4 points on every side.
    label->removeFromSuperview();
    label->setFrame({ { 4, 4 }, first.size });
    for (plat::Color ground : { plat::Color::fromRGB(0.45, 0.72, 0.45), plat::Color::fromRGB(0.3, 0.55, 0.3), plat::Color::fromRGB(0.93, 0.82, 0.35),
             plat::Color::fromRGB(0.85, 0.2, 0.2), plat::Color::fromRGB(0.55, 0.7, 0.85) }) {
        SCOPED_TRACE(::testing::Message() << "ground " << ground.red << " " << ground.green << " " << ground.blue);
        auto host = plat::View::create({ { 0, 0 }, { first.width() + 8, first.height() + 8 } });
        host->setBackgroundColor(ground);
        host->addSubview(label);
        // Drawn at two pixels per point, so that thin letters cover enough pixels to be measured.
        auto picture = plat::LayerRenderer(host->bounds().size, 2).render(*host->layer());
        ASSERT_TRUE(picture);
        EXPECT_GE(veldrin::test::textContrast(*picture, label->frame(), grey, 0.08), 3.0);
        label->removeFromSuperview();
    }
}

#ifdef VELDRIN_WEATHER_SERVICE_EXE

// Runs the card against a weather service process shared between tests. Tear-down therefore clears
// injected failures, releases the card through the base fixture, and only then drops the service
// address, so that nothing leaks into the next test.
class NBMapViewControllerEndToEndTest : public NBMapViewControllerTest {
protected:
    void SetUp() override
    {
        NBMapViewControllerTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        NBMapViewControllerTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBMapViewControllerEndToEndTest, TheCardShowsThePlacesConditionsAndNewestRadarFrameAndKeepsThemWhenAFetchFails)
{
    // The service's own record of Boulder.
    auto lookup = NBLocationService::serviceWithLocationCoordinate({ 40.015, -105.27 });
    bool found = false;
    // The handler marks the end of the lookup whether it succeeded or not; the check on
    // `location()` below is what tells the two apart.
    lookup->retrieveLocationWithCompletionHandler([&](const NBEntity&, const std::optional<plat::Error>&) { found = true; });
    ASSERT_TRUE(runUntil([&] { return found; }, 30.0));
    ASSERT_TRUE(lookup->location());
    location->setLocation(*lookup->location());
    makeCard();
    card->refreshImmediately();
    // Waits up to 30 seconds for the refresh to end. An end alone does not mean success, so the
    // conditions and metadata are checked separately.
    ASSERT_TRUE(runUntil([&] { return !card->refreshableHelper()->isRefreshing(); }, 30.0));
    ASSERT_TRUE(card->currentConditions());
    ASSERT_TRUE(card->overlayMetadata());
    EXPECT_EQ(card->overlayMetadata()->type(), NBMapOverlayTypeL2Radar);
    EXPECT_EQ(card->mapBubbleView()->tileOverlay()->frameTimeString(), card->overlayMetadata()->frameTimeStrings().back());
    auto shown = card->mapBubbleView()->temperatureBubble()->text();
    // The temperature is not known in advance, so only its form is checked: a whole number,
    // possibly negative, and the degree sign.
    EXPECT_THAT(shown, testing::MatchesRegex("-?[0-9]+\u00B0"));

    // From here the service answers with status 500. The refresh still has to finish, and the card
    // must keep the conditions, the text and the tiles of the first one.
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/","status":500})"));
    card->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return !card->refreshableHelper()->isRefreshing(); }, 30.0));
    EXPECT_TRUE(card->currentConditions()) << "a failed fetch keeps the conditions";
    EXPECT_EQ(card->mapBubbleView()->temperatureBubble()->text(), shown);
    EXPECT_TRUE(card->mapBubbleView()->tileOverlay());
}

#endif

}
