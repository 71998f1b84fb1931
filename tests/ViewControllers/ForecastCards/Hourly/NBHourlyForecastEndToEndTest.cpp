// The hourly card against the weather-service executable: the 72-hour forecast and the 24
// observed hours of a place, fetched through the card base, its helper, the result cache and HTTP,
// joined off the main thread and shown.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBConditions.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Label.h"

#include <cmath>
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"

using namespace veldrin::test;

class NBHourlyForecastEndToEndTest : public AppShellTest {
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
        plat::UserDefaults::closeAll();
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBHourlyForecastEndToEndTest, ObservedAndForecastHoursMeetAndAFailedRefreshKeepsThem)
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    auto card = NBStripViewCellViewController::create<NBHourlyForecastViewController>(nullptr, nullptr, {}, location);
    auto preferences = NBUserPreferences::createWithStore(plat::UserDefaults::open(home->path() / "hourly.plist"));
    card->setUserPreferences(preferences);
    card->setLayoutModelsDataSource(NBLayoutModelsDataSource::createWithPreferences(preferences));
    card->view();
    card->stripViewCellWillBePlacedInStrip();
    ASSERT_TRUE(runUntil([&] { return card->hours().conditions().size() == 96 && !card->refreshableHelper()->isRefreshing(); }, 30.0));

    // 24 observations on the whole hours just before the first forecast hour.
    const auto& hours = card->hours().conditions();
    ASSERT_EQ(card->hours().historicalCount(), 24u);
    ASSERT_TRUE(hours[24]->isForecast());
    for (std::size_t i = 0; i < 24; ++i) {
        ASSERT_FALSE(hours[i]->isForecast());
        EXPECT_EQ(hours[i + 1]->dateTime()->timeIntervalSince1970() - hours[i]->dateTime()->timeIntervalSince1970(), 3600) << i;
    }
    // Days are Mumbai's: every day section's first hour after the first is at local midnight.
    const auto& days = card->hours().conditionsByDay();
    ASSERT_GE(days.size(), 6u);
    for (std::size_t day = 2; day + 1 < days.size(); ++day) {
        double local = days[day].front()->dateTime()->timeIntervalSince1970() + MumbaiSecondsFromGMT;
        EXPECT_EQ(std::fmod(local, 86400), 1800) << "Mumbai's whole hours fall on :30 UTC";
    }
    // The first forecast hour is selected and named.
    auto selected = card->collectionView()->indexPathsForSelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(card->hours().flatIndexForIndexPath(selected.front()), 24u);
    EXPECT_EQ(card->weatherTextLabel()->text(), hours[24]->weatherText().value_or(""));

    // A refresh whose observations fail keeps them on screen.
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/currentconditions/","status":500})"));
    const auto* shownBefore = hours.front().get();
    card->refreshImmediately();
    // Each join installs fresh copies: wait for the refresh's to land.
    ASSERT_TRUE(runUntil([&] { return !card->refreshableHelper()->isRefreshing() && card->hours().conditions().front().get() != shownBefore; }, 30.0));
    EXPECT_EQ(card->hours().conditions().size(), 96u);
    EXPECT_EQ(card->hours().historicalCount(), 24u);
}

#endif
