#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/TextContrast.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Writes down the presses it hears; it answers only the methods a test gives it.
class PartialButtonsDelegate : public NBNavigationButtonsViewControllerDelegate {
public:
    std::vector<std::string> presses;
    void didPressLocationButton(NBNavigationButtonsViewController&, plat::Button& b) override { presses.push_back("location " + b.accessibilityLabel()); }
    void didPressHourlyButton(NBNavigationButtonsViewController&, plat::Button& b) override { presses.push_back("hourly " + b.accessibilityLabel()); }
    void didPressMapButton(NBNavigationButtonsViewController&, plat::Button& b) override { presses.push_back("map " + b.accessibilityLabel()); }
    void didPressSettingsButton(NBNavigationButtonsViewController&, plat::Button& b) override { presses.push_back("settings " + b.accessibilityLabel()); }
};

// Counts the ends of the bar's fetches: the bar tells its refresh delegate of each one, also of a
// fetch nobody asked for, once the answer is on the circle.
class NavigationFetchEnds final : public NBRefreshDelegate {
public:
    int count = 0;
    void refreshableDidFinishRefreshing(NBRefreshable&, int) override { ++count; }
};

std::string navigationConditionsJSON(const std::string& celsius)
{
    return R"([{"LocalObservationDateTime": "2014-12-08T09:15:00+01:00", "EpochTime": 1418026500, "WeatherText": "Sunny", "WeatherIcon": 1,
        "IsDayTime": true, "Temperature": {"Metric": {"Value": )" + celsius + R"(, "Unit": "C", "UnitType": 17},
        "Imperial": {"Value": 70, "Unit": "F", "UnitType": 18}}}])";
}

std::shared_ptr<NBUserLocation> navigationPlace(const std::string& key, const std::string& name)
{
    auto place = std::make_shared<NBUserLocation>();
    place->setLocation(makeLocation(key, 47, 8, "CH", std::nullopt, name));
    return place;
}

}

class NBNavigationButtonsViewControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        bar = NBNavigationButtonsViewController::create();
        bar->setRefreshDelegate(fetchEnds);
        bar->view();
    }
    void TearDown() override
    {
        service->server().releaseAll();
        bar.reset();
        LocationsTest::TearDown();
        service.reset();
    }

    void serve(const std::string& key, const std::string& celsius)
    {
        service->server().setHandler("/currentconditions/v1/" + key,
            [celsius](const LoopbackServer::Request&) -> LoopbackServer::Response { return { 200, navigationConditionsJSON(celsius) }; });
    }
    int requests(const std::string& key) const { return service->server().requestCount("/currentconditions/v1/" + key); }
    std::string temperature() const { return bar->currentConditionsButton()->titleForState(plat::ControlStateNormal).value_or("(none)"); }
    // The running fetch has ended and the bar has shown its answer. The service holds its result
    // on another thread a moment before the bar hears of it on the main queue: only the bar's own
    // word says the title is final.
    bool fetched()
    {
        const int before = fetchEnds->count;
        return runUntil([&] { return fetchEnds->count > before; }, 20);
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBNavigationButtonsViewController> bar;
    std::shared_ptr<NavigationFetchEnds> fetchEnds = std::make_shared<NavigationFetchEnds>();
};

TEST_F(NBNavigationButtonsViewControllerTest, EachButtonReachesOnlyTheDelegateMethodThatExists)
{
    EXPECT_EQ(temperature(), "--") << "before any answer";
    auto circles = { bar->currentConditionsButton(), bar->hourlyButton(), bar->dailyButton(), bar->mapButton(), bar->addButton(),
        bar->eventButton(), bar->shareButton(), bar->settingsButton() };
    for (auto& circle : circles) {
        SCOPED_TRACE(circle->accessibilityLabel());
        EXPECT_TRUE(circle->clipsToBounds());
        EXPECT_DOUBLE_EQ(circle->layer()->cornerRadius(), NBNavigationButtonsViewController::ButtonDiameter / 2) << "a circle";
        EXPECT_EQ(circle->bounds().size, (plat::Size { 44, 44 }));
        EXPECT_EQ(circle->backgroundColor(), plat::Color::lightGray());
    }
    EXPECT_FALSE(bar->locationNameButton()->backgroundColor()) << "the name is no circle";

    // No delegate: every press is a no-op.
    for (auto& circle : circles)
        circle->sendActionsForControlEvents(plat::ControlEventTouchUpInside);

    auto delegate = std::make_shared<PartialButtonsDelegate>();
    bar->setDelegate(delegate);
    bar->locationNameButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    for (auto& circle : circles)
        circle->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->presses, (std::vector<std::string> { "location Location Name Button", "hourly Hourly", "map Map", "settings Settings" }));

    delegate.reset();
    bar->hourlyButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
}

TEST_F(NBNavigationButtonsViewControllerTest, ShowsTheNameAndFetchesOnceForTheSameLocation)
{
    serve("A", "21.4");
    auto place = navigationPlace("A", "Zürich");
    bar->setUserLocation(place);
    bar->setUserLocation(place);
    EXPECT_EQ(bar->locationNameButton()->titleForState(plat::ControlStateNormal), "Zürich");
    ASSERT_TRUE(fetched());
    EXPECT_EQ(temperature(), "21\u00B0");
    bar->setUserLocation(place);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(requests("A"), 1);
}

TEST_F(NBNavigationButtonsViewControllerTest, TheWhiteNameReadsOnDarkAndPaleGrounds)
{
    // The bar lies straight on what the screen under it shows: a dark picture, a snowy one, the
    // pale map of the map panel.
    serve("A", "21.4");
    bar->setUserLocation(navigationPlace("A", "Boulder"));
    ASSERT_TRUE(fetched());
    ASSERT_EQ(temperature(), "21\u00B0");
    for (plat::Color ground : { plat::Color::fromWhite(0.2), plat::Color::fromRGB(0.93, 0.92, 0.89), plat::Color::white() }) {
        SCOPED_TRACE(testing::Message() << "ground of lightness " << ground.red);
        auto host = plat::View::create({ 0, 0, 1024, 100 });
        host->setBackgroundColor(ground);
        bar->view()->setFrame(host->bounds());
        host->addSubview(bar->view());
        host->layoutIfNeeded();
        auto picture = plat::LayerRenderer({ 1024, 100 }, 2).render(*host->layer());
        ASSERT_TRUE(picture);
        EXPECT_GE(textContrast(*picture, bar->locationNameButton()->frame(), plat::Color::white(), 0.05), 3.0);
        // The white temperature lies on its circle's light grey, whatever the ground round it:
        // measured over its title alone, as a white ground in the circle's corners would count as
        // letters.
        auto title = bar->currentConditionsButton()->titleLabel();
        EXPECT_GE(textContrast(*picture, title->convertRectTo(title->bounds(), host.get()), plat::Color::white(), 0.05), 3.0) << "the temperature";
    }
}

TEST_F(NBNavigationButtonsViewControllerTest, SwitchingFastShowsOnlyTheLastLocationsTemperature)
{
    serve("A", "30");
    serve("B", "-4");
    service->server().setHoldsRequests(true);
    bar->setUserLocation(navigationPlace("A", "First"));
    auto first = bar->currentConditionsService();
    bar->setUserLocation(navigationPlace("B", "Second"));
    EXPECT_TRUE(first->isCancelled()) << "the old fetch is cancelled before the next starts";
    service->server().setHoldsRequests(false);
    service->server().releaseAll();
    ASSERT_TRUE(fetched());
    EXPECT_EQ(temperature(), "-4\u00B0");
    EXPECT_EQ(bar->locationNameButton()->titleForState(plat::ControlStateNormal), "Second");
}

TEST_F(NBNavigationButtonsViewControllerTest, AFailureKeepsTheTitleAndAnAnswerWithoutValueShowsDashes)
{
    serve("A", "12");
    bar->setUserLocation(navigationPlace("A", "First"));
    ASSERT_TRUE(fetched());
    EXPECT_EQ(temperature(), "12\u00B0");

    service->server().setHandler("/currentconditions/v1/B", [](const LoopbackServer::Request&) -> LoopbackServer::Response { return { 500, "{}" }; });
    bar->setUserLocation(navigationPlace("B", "Second"));
    ASSERT_TRUE(fetched());
    EXPECT_EQ(temperature(), "12\u00B0") << "an error leaves the title";

    serve("C", "null");
    bar->setUserLocation(navigationPlace("C", "Third"));
    ASSERT_TRUE(fetched());
    EXPECT_EQ(temperature(), "--");

    // Whole degrees in either unit, as the now screen's circle shows them: °C values converted
    // from °F carry fractions.
    const std::pair<std::optional<double>, const char*> titles[] = {
        { std::nullopt, "--" }, { 72.0, "72\u00B0" }, { 71.6, "72\u00B0" }, { -0.0, "0\u00B0" }, { -0.4, "0\u00B0" },
        { 4.6, "5\u00B0" }, { 3.3, "3\u00B0" }, { -9.5, "-10\u00B0" }, { -3.4, "-3\u00B0" },
    };
    for (const auto& [value, title] : titles)
        EXPECT_EQ(NBNavigationButtonsViewController::temperatureTitle(value), title);
}
