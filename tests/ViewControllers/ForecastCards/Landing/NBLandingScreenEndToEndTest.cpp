// The landing card's fetch through the real data layer against the weather-service executable.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "AppShell/Refresh/NBRefreshable.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Storage/ObjectCache.h"
#include "Platform/UI/Button.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

namespace {

// Each test talks to a running service process, so answers arrive in their own time and are
// awaited with runUntil instead of being expected at once.
class NBLandingScreenEndToEndTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        // Injected failures live in the service process, which is shared, so they must be cleared
        // or the next test would meet them. The pointer may be null when the process is not there.
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        LocationsTest::TearDown();
        // The base URL is a global setting; clearing it keeps later tests from calling this
        // service.
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBLandingScreenEndToEndTest, AFailedServiceWithNothingStoredLeavesTheCardAsItWas)
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    // Collects one entry for each refresh the card reports, which is how the tests know that a
    // fetch has ended.
    auto counter = std::make_shared<NBRefreshRecordingDelegate>();
    auto card = NBStripViewCellViewController::create<NBLandingScreenViewController>(nullptr, nullptr, counter, location);
    card->view();
    // Being placed in the strip is what sets off the first fetch.
    card->stripViewCellWillBePlacedInStrip();
    ASSERT_TRUE(runUntil([&] { return !counter->answers.empty(); }, 30.0)) << "no answer from the first fetch";
    // Kept for comparison after the failed refresh. Without a first success, the later checks
    // would pass on an empty card.
    auto shown = card->landingScreenCircleView()->currentConditions();
    ASSERT_TRUE(shown) << "the conditions arrived";
    ASSERT_TRUE(card->forecastSummary());
    std::string today = card->todayButton()->titleForState(plat::ControlStateNormal).value_or("");

    // The stored answers are gone (a fresh store) and the conditions path fails.
    nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", home->path() / "EmptiedCache"));
    // Only the conditions path fails; the card's other requests can still succeed. The emptied
    // store matters too, since a stored answer could otherwise hide the failure.
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/currentconditions/","status":500})"));
    card->refreshImmediately();
    // A failed refresh must still be reported, otherwise this wait runs into its 30-second limit.
    ASSERT_TRUE(runUntil([&] { return counter->answers.size() == 2; }, 30.0)) << "no answer from the refresh";

    EXPECT_EQ(card->landingScreenCircleView()->currentConditions(), shown) << "what was shown stays";
    EXPECT_EQ(card->todayButton()->titleForState(plat::ControlStateNormal).value_or(""), today);
    ASSERT_TRUE(card->forecastSummary());
}

TEST_F(NBLandingScreenEndToEndTest, WhereTheMinuteForecastIsNotOfferedNothingFailed)
{
    // A place of a country with the minute forecast, its exact point near the pole, far beyond
    // the forecast's reach: the service answers 404, "not offered at this position".
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(MumbaiKey, 82.5, -62.3, "CA", std::nullopt, "Alert"));
    // The exact point replaces the place's own coordinates for the minute forecast, which is what
    // takes the request out of reach.
    location->setPrecisionCoordinate({ 89.9, 0 });
    // Guards the setup: if the location did not claim a minute forecast, the 404 answer would not
    // be put to the test.
    ASSERT_TRUE(location->hasPrecipio());
    auto counter = std::make_shared<NBRefreshRecordingDelegate>();
    auto card = NBStripViewCellViewController::create<NBLandingScreenViewController>(nullptr, nullptr, counter, location);
    card->view();
    card->stripViewCellWillBePlacedInStrip();
    ASSERT_TRUE(runUntil([&] { return !counter->answers.empty(); }, 30.0));

    // Exactly one answer with status 1, so the 404 did not turn the whole refresh into a failure.
    EXPECT_EQ(counter->statuses(), (std::vector<int> { 1 })) << "an answer, not a connection failure";
    EXPECT_TRUE(card->landingScreenCircleView()->currentConditions());
    // The refusal shows up as a forecast object without intervals, not as a null pointer, and that
    // empty list goes with the hidden button.
    ASSERT_TRUE(card->precipioForecast());
    EXPECT_TRUE(card->precipioForecast()->intervals().empty());
    EXPECT_TRUE(card->precipioButton()->isHidden());

    // Stored like any answer: the next refresh asks nothing and finds nothing new.
    card->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return counter->answers.size() == 2; }, 30.0));
    // The second refresh reports 2, the status for nothing new, so the empty forecast did not
    // count as missing data.
    EXPECT_EQ(counter->statuses(), (std::vector<int> { 1, 2 }));
}

}

#endif
