// The ad scheduler against the weather-service executable, which answers the house ad and tells
// which ad requests it received on its control path.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "NecessaryEvils/Ads/NBAdController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/AdClient.h"
#include "Platform/Services/UI/AdBannerView.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace veldrin::test;

namespace ads_end_to_end {

// Counts both outcomes apart, so the test can wait until the sum reaches 1 and only then assert
// which kind of answer came.
struct AnswerCounter final : plat::AdBannerViewDelegate {
    int loads { 0 };
    int failures { 0 };
    void adViewDidLoadAd(plat::AdBannerView&) override { ++loads; }
    void adViewDidFailToLoadAd(plat::AdBannerView&) override { ++failures; }
    std::shared_ptr<plat::ViewController> viewControllerForPresentingModalView() override { return nullptr; }
};

}

class NBAdsEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
        // The shared client outlives a single test. Dropping it here and again in TearDown keeps
        // pairs and switches set by one test out of the next.
        plat::AdClient::resetShared();
    }
    void TearDown() override
    {
        ::unsetenv("VELDRIN_USAGE_REPORTING");
        plat::AdClient::resetShared();
        NBServiceSettings::setBaseURL(std::nullopt);
        AppShellTest::TearDown();
    }

    // Reads the service's record of ad requests, turns the "parameters" object of each into a map,
    // then deletes the record, so a later call returns just what came in between. Without a
    // connection the expectation fails and the list is empty.
    static std::vector<std::map<std::string, std::string>> takeReceivedRequests()
    {
        httplib::Client client("127.0.0.1", WeatherServiceProcess::shared()->port());
        auto answer = client.Get("/__control/ads");
        EXPECT_TRUE(answer && answer->status == 200);
        std::vector<std::map<std::string, std::string>> requests;
        if (answer) {
            for (const auto& request : nlohmann::json::parse(answer->body))
                requests.push_back(request["parameters"].get<std::map<std::string, std::string>>());
        }
        client.Delete("/__control/ads");
        return requests;
    }
};

TEST_F(NBAdsEndToEndTest, RequestsCarryTheirPairsAndCoarseCoordinatesUnlessTheUserOptedOut)
{
    // The result is dropped on purpose: this clears requests recorded before this test, which
    // would spoil the count of one below.
    takeReceivedRequests();
    auto locations = NBUserLocationsController::create();
    locations->setActiveUserLocation(std::make_shared<NBUserLocation>(userLocation("1001", 40.014986, -105.270546, true)));
    auto ads = NBAdController::create();
    ads->setUserlocationsController(locations);
    auto banner = plat::AdBannerView::create({ 0, 0, 320, 20 }, "471925");
    auto counter = std::make_shared<ads_end_to_end::AnswerCounter>();
    banner->setDelegate(counter);
    ads->getNewAdWithPrecipioRevenueShareType(2, nullptr);
    // A failed load ends the wait as well, so a refusal shows up at once in the next check and not
    // after 30 seconds.
    ASSERT_TRUE(runUntil([&] { return counter->loads + counter->failures == 1; }, 30.0));
    EXPECT_EQ(counter->loads, 1) << "the stand-in's house ad";
    ASSERT_TRUE(banner->ad());
    EXPECT_EQ(banner->ad()->size(), plat::Size(320, 20));

    auto requests = takeReceivedRequests();
    // Stops the test here, since requests[0] on an empty list would be undefined behaviour.
    ASSERT_EQ(requests.size(), 1u);
    const auto& pairs = requests[0];
    EXPECT_EQ(pairs.at("partnerid"), "91573");
    EXPECT_EQ(pairs.at("adspace"), "471925");
    EXPECT_EQ(pairs.at("partner"), "iphoneapp7.0");
    EXPECT_EQ(pairs.at("mynbx"), "mynbxDefault");
    // Two decimals leave the service: 40.014986 becomes 40.01 and -105.270546 becomes -105.27.
    EXPECT_EQ(pairs.at("lat"), "40.01");
    EXPECT_EQ(pairs.at("lng"), "-105.27");
    EXPECT_EQ(pairs.at("latlontype"), "physical");
    EXPECT_EQ(pairs.at("section"), "sectionDefault");
    EXPECT_EQ(pairs.at("brisquel"), "2");
    // A place without a postal code: the pair and the request's own field carry the default word.
    EXPECT_EQ(pairs.at("zip"), "zipDefault");
    EXPECT_EQ(pairs.contains("postalcode") ? pairs.at("postalcode") : "(none)", "zipDefault");

    // Opted out: the scheduler runs, nothing reaches the service, the banner keeps what it had.
    plat::AdClient::resetShared();
    ::setenv("VELDRIN_USAGE_REPORTING", "off", 1);
    // Created after the reset and after the variable is set, because the client takes over the
    // opt-out while a scheduler is being created.
    auto quiet = NBAdController::create();
    quiet->setUserlocationsController(locations);
    quiet->getNewAd();
    // False means the call passed the throttle and counts as outstanding, so the empty list below
    // is due to the opt-out and not to a request held back.
    EXPECT_FALSE(quiet->received());
    // Moves the manual clock and drains the main run loop, so that a request still queued would
    // have gone out before the record is read.
    advance(1);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(takeReceivedRequests().empty());
}

#endif
