// The bubbles card against the weather-service executable: a place's real current conditions,
// fetched through the card base, its helper, the result cache and HTTP, shown in the bubbles.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"

using namespace veldrin::test;

// Points the app at the shared weather service for one test and undoes that afterwards. Both the
// service process and the base URL outlive a test, so whatever is left set would leak into the
// next one.
class NBWeatherBubblesEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        // Clears injected failures here as well, because a failed ASSERT can end a test before its
        // own clearFailures() call. The check is an EXPECT so that the rest of the teardown still
        // runs.
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBWeatherBubblesEndToEndTest, AFailedFirstFetchShowsBlanksThenTheBubblesShowThePlacesConditions)
{
    auto& server = *WeatherServiceProcess::shared();
    // Must come before the card is created and placed, so that its first fetch already meets the
    // 500.
    ASSERT_TRUE(server.injectFailure(R"({"path":"/currentconditions/","status":500})"));
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("967330263", 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    auto card = NBStripViewCellViewController::create<NBWeatherBubblesViewController>(nullptr, nullptr, {}, location);
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->addSubview(card->view());
    window->layoutIfNeeded();
    card->stripViewCellWillBePlacedInStrip();
    // Reads the text a bubble shows. Layout runs first so that the cells match the current scroll
    // offset, and a missing cell yields a marker that matches none of the expected texts instead
    // of a null dereference.
    auto inner = [&](std::size_t item) {
        card->collectionView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(card->collectionView()->cellForItemAtIndexPath({ .item = item, .section = 0 }));
        if (!cell)
            return std::string("<not on screen>");
        cell->layoutIfNeeded();
        return cell->innerLabel()->attributedText()->string();
    };
    ASSERT_TRUE(runUntil([&] { return !card->refreshableHelper()->isRefreshing(); }, 30.0));
    EXPECT_FALSE(card->currentConditions());
    EXPECT_EQ(inner(1), "- -");

    // The service is back, and a new refresh (the coordinator forgets the failed URLs when it
    // starts one) asks again.
    ASSERT_TRUE(server.clearFailures());
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    card->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return !card->refreshableHelper()->isRefreshing(); }, 30.0));
    ASSERT_TRUE(card->currentConditions());
    const auto& now = *card->currentConditions();
    // The expected text is built from the card's own conditions, so it holds for whatever humidity
    // the service reports. The check for more than 0 rules out a value left at zero.
    EXPECT_EQ(inner(1), std::to_string(now.relativeHumidity()) + "%");
    EXPECT_GT(now.relativeHumidity(), 0);
    EXPECT_THAT(inner(3), testing::MatchesRegex("[0-9]+\nKM/H")) << "wind speed in the user's unit";
    card->collectionView()->setContentOffset({ 400, 0 });
    advance(3);
    EXPECT_THAT(inner(5), testing::MatchesRegex("[NESW]{1,3}")) << "the wind's compass direction";
    EXPECT_THAT(inner(7), testing::MatchesRegex("-?[0-9]+\u00B0")) << "dew point";
    // The first form takes four digits with or without a comma, such as 1,013.2 or 1013.2, and the
    // second takes three, such as 998.4.
    EXPECT_THAT(inner(8), testing::MatchesRegex("[0-9],?[0-9]{3}\\.[0-9]\nMB|[0-9]{3}\\.[0-9]\nMB")) << "pressure";
}

#endif
