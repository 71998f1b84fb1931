/*
 * Follows the hours from the choice of services to the joined list. servicesForLocation builds the
 * requests, and servicesDidComplete takes the finished services, queues a join and later installs
 * the result and runs the callback. The tests hand over services that already hold a result or an
 * error, so no request is sent. Because the join is put on the main queue, nothing happens until
 * the run loop is run, which makes the state before and after each install visible.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Foundation/DispatchQueue.h"

using namespace veldrin::test;
using namespace veldrin::test::hourly;

namespace {

// The count sets how many hours the answer holds, independently of the duration of 72 the service
// is made with. That is how a later answer can bring 80.
std::shared_ptr<NBNetworkService> feedForecastService(std::size_t count)
{
    std::vector<NBHourlyForecast> hours;
    for (std::size_t i = 0; i < count; ++i)
        hours.push_back(forecastHour(at(dec8 + static_cast<double>(i) * 3600)));
    auto service = NBHourlyForecastService::serviceWithLocationKey("K", 72);
    service->setResult(NBEntity::make(hours));
    return service;
}

std::shared_ptr<NBNetworkService> feedObservationsService(bool answered)
{
    // Both observations fall before the first forecast hour, midnight on 8 December, so they add
    // to the forecast without overlapping it.
    auto service = NBCurrentConditionsService::serviceWithLocationKey("K", true);
    if (answered) {
        service->setResult(NBEntity::make(
            std::vector<NBCurrentConditions> { observedHour("2014-12-07T21:53:00+00:00"), observedHour("2014-12-07T22:53:00+00:00") }));
    } else {
        service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    }
    return service;
}

}

class NBHourlyForecastHoursFeedTest : public ManualClockTest { };

TEST_F(NBHourlyForecastHoursFeedTest, ARefreshAsksForTheForecastAndTheObservedHoursOnceTheLocationHasAKey)
{
    auto keyed = std::make_shared<NBUserLocation>(userLocation("328328"));
    auto unkeyed = std::make_shared<NBUserLocation>();
    EXPECT_TRUE(NBHourlyForecastHoursFeed::servicesForLocation(nullptr, 72).empty());
    EXPECT_TRUE(NBHourlyForecastHoursFeed::servicesForLocation(unkeyed.get(), 72).empty());

    auto services = NBHourlyForecastHoursFeed::servicesForLocation(keyed.get(), 48);
    // Stops the test before the list is indexed. The order matters as well: forecast first,
    // observations second.
    ASSERT_EQ(services.size(), 2u);
    auto forecast = std::dynamic_pointer_cast<NBHourlyForecastService>(services[0]);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->locationKey(), "328328");
    EXPECT_EQ(forecast->hourlyForecastDuration(), 48);
    auto observed = std::dynamic_pointer_cast<NBCurrentConditionsService>(services[1]);
    ASSERT_TRUE(observed);
    EXPECT_EQ(observed->locationKey(), "328328");
    EXPECT_TRUE(observed->historical());
}

// The hours on show change only when a join installs; observations that fail to come keep the
// ones shown before, and a pass without services says nothing at all.
TEST_F(NBHourlyForecastHoursFeedTest, EachJoinReplacesTheHoursButAFailedServiceKeepsItsOwn)
{
    auto feed = NBHourlyForecastHoursFeed::create();
    // Joined on the main queue too, so the test runs the join and the install in turn.
    feed->setMergeQueue(plat::DispatchQueue::main());
    // Counts callbacks, so a pass that installs nothing can be told from one that installs the
    // same hours again.
    int installs = 0;
    auto installed = [&] { ++installs; };

    feed->servicesDidComplete({ feedForecastService(72), feedObservationsService(true) }, installed);
    EXPECT_TRUE(feed->hours().isEmpty()) << "joins and installs later";
    // Runs the join and then the install that it queues, both on this one queue.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(installs, 1);
    // 72 forecast hours and 2 observed ones.
    EXPECT_EQ(feed->hours().conditions().size(), 74u);
    EXPECT_EQ(feed->hours().historicalCount(), 2u);

    feed->servicesDidComplete({}, installed);
    plat::RunLoop::main().runUntilIdle();
    // Still 1: an empty list of services neither clears the hours nor runs the callback.
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(feed->hours().conditions().size(), 74u);

    feed->servicesDidComplete({ feedForecastService(80), feedObservationsService(false) }, installed);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(installs, 2);
    // The 80 new forecast hours replace the old 72, and the 2 observations of the first pass are
    // joined to them again. Without those the total would be 80.
    EXPECT_EQ(feed->hours().conditions().size(), 82u);
    EXPECT_EQ(feed->hours().historicalCount(), 2u);
}

TEST_F(NBHourlyForecastHoursFeedTest, AJoinThatFinishesAfterTheFeedIsGoneInstallsNothing)
{
    auto feed = NBHourlyForecastHoursFeed::create();
    feed->setMergeQueue(plat::DispatchQueue::main());
    bool installed = false;
    feed->servicesDidComplete({ feedForecastService(72), feedObservationsService(true) }, [&] { installed = true; });
    // Released while the join is still queued, so the waiting work must neither keep the feed
    // alive nor rely on it being there.
    feed.reset();
    plat::RunLoop::main().runUntilIdle();
    // The feed can no longer be asked for its hours, so the callback's flag is the only sign of an
    // install.
    EXPECT_FALSE(installed);
}
