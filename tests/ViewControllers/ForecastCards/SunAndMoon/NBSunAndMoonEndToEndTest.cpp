// The sun and moon card against the weather-service executable: the real 25-day forecast of a
// place, fetched through the card base, its helper, the result cache and HTTP.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonAnimationView.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Label.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

#include <cstdio>

using namespace veldrin::test;

namespace {

// The 12-hour clock time of `date` in Mumbai, worked out by hand ("7:04AM").
std::string mumbaiTime(plat::Date date)
{
    const long long local = static_cast<long long>(date.timeIntervalSince1970()) + MumbaiSecondsFromGMT;
    const int minutes = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
    const int hour = minutes / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour % 12 == 0 ? 12 : hour % 12, minutes % 60, hour < 12 ? "AM" : "PM");
    return text;
}

}

class NBSunAndMoonEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
    }

    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    bool fetched(const NBSunAndMoonViewController& card)
    {
        return runUntil([&] { return !card.refreshableHelper()->isRefreshing(); }, 30.0);
    }
};

TEST_F(NBSunAndMoonEndToEndTest, AFailedFirstFetchShowsDashesThenTheRealDayArrivesInTheLocationsTime)
{
    auto& server = *WeatherServiceProcess::shared();
    ASSERT_TRUE(server.injectFailure(R"({"path":"/forecasts/","status":500})"));
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    auto card = NBStripViewCellViewController::create<NBSunAndMoonViewController>(nullptr, nullptr, {}, location);
    card->view();
    card->stripViewCellWillBePlacedInStrip();
    card->stripViewCellWillActivate();
    ASSERT_TRUE(fetched(*card));
    EXPECT_EQ(labelText(*card->sunriseLabel()), "--") << "nothing stored, nothing fetched";
    EXPECT_EQ(labelText(*card->moonLabel()), "");
    EXPECT_FALSE(card->hasStartedAnimation());

    // The service is back, and a new refresh (the coordinator forgets the failed URLs when it
    // starts one) asks again.
    ASSERT_TRUE(server.clearFailures());
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    card->refreshImmediately();
    ASSERT_TRUE(fetched(*card));
    ASSERT_TRUE(card->forecast());
    const auto& day = *card->forecast();
    ASSERT_TRUE(day.sun().rise() && day.sun().set() && day.moon().set());
    EXPECT_EQ(labelText(*card->sunriseLabel()), mumbaiTime(*day.sun().rise()));
    EXPECT_EQ(labelText(*card->sunsetLabel()), mumbaiTime(*day.sun().set()));
    EXPECT_EQ(labelText(*card->moonsetLabel()), mumbaiTime(*day.moon().set()));
    // December in Mumbai: the sun rises about seven and sets about six; the moon is three days
    // past full.
    EXPECT_THAT(labelText(*card->sunriseLabel()), testing::MatchesRegex("(6:[45]|7:[01])[0-9]AM"));
    EXPECT_THAT(labelText(*card->sunsetLabel()), testing::MatchesRegex("(5:[45]|6:[01])[0-9]PM"));
    EXPECT_EQ(labelText(*card->moonLabel()), "Waning Gibbous");
    EXPECT_TRUE(card->hasStartedAnimation()) << "activated before: the day starts the scene";
    EXPECT_EQ(card->animationView()->moonPhase(), 0);
}

#endif
