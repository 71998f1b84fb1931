// The app's launch on a tablet against the weather-service executable on a loopback port that
// fails at first and then answers: the failure is warned about once for all the screens, tried
// again on the schedule of a failed page, and every screen fills once the service is back.
#include "AppShell/Refresh/NBRefreshController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Tablet/NBDailyGraphCell.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"
#include "tests/ViewControllers/TabletScreenReader.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace veldrin::test;
using plat::resources::localizedString;

namespace {

/// The screen the bar brought on top before the service came back.
enum class TabletOnTop {
    Now,
    HourlyGraph,
    DailyGraph,
};

/// How the stand-in misbehaves at first.
struct TabletFailure {
    const char* name;
    /// Failure rules of the stand-in's control path, set before the launch.
    const char* rules;
    /// The lookup of the device's position fails (else the screens' own answers do).
    bool lookupFails;
    TabletOnTop onTop { TabletOnTop::Now };
};

void PrintTo(const TabletFailure& failure, std::ostream* out) { *out << failure.name; }

bool tabletFailureHasNumber(const std::string& text)
{
    return std::ranges::any_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

/// One value of one screen, read off the screen itself.
struct TabletFailureText {
    const char* name;
    std::function<std::string()> read;
};

}

class NBTabletFailureEndToEndTest : public AppLaunchEndToEndTest, public ::testing::WithParamInterface<TabletFailure> {
protected:
    void SetUp() override
    {
        AppLaunchEndToEndTest::SetUp();
        configureTablet();
    }

    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppLaunchEndToEndTest::TearDown();
    }

    NBNavigationContainerViewController& container() { return tablet().container(); }
    NBNavigationButtonsViewController& bar() { return tablet().bar(); }
    template<typename Screen>
    std::shared_ptr<Screen> screen() { return tablet().screen<Screen>(); }

    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return NBNetworkManager::sharedInstance()->numberOfExecutingRequests() == 0; }, 30.0));
        plat::RunLoop::main().runUntilIdle();
    }

    /// The texts of the screens on view that show the weather: the bar, the map panel and the
    /// screen on top.
    std::vector<TabletFailureText> textsOnView(TabletOnTop onTop)
    {
        std::vector<TabletFailureText> texts { { "bar: temperature", [&] { return tablet().barTemperature(); } },
            { "map panel: bubble", [&] { return tablet().mapBubble(); } } };
        switch (onTop) {
        case TabletOnTop::Now:
            texts.push_back({ "now screen: temperature", [&] { return tablet().nowCircle(); } });
            break;
        case TabletOnTop::HourlyGraph:
            texts.push_back({ "hourly graph: first hour", [&] { return tablet().hourlyGraph(); } });
            break;
        case TabletOnTop::DailyGraph:
            texts.push_back({ "daily graph: first day's high", [&] { return tablet().dailyGraph(); } });
            break;
        }
        return texts;
    }
    static bool allFilled(const std::vector<TabletFailureText>& texts)
    {
        return std::ranges::all_of(texts, [](const TabletFailureText& text) { return tabletFailureHasNumber(text.read()); });
    }
    static std::string describe(const std::vector<TabletFailureText>& texts)
    {
        std::string out;
        for (const auto& text : texts)
            out += std::string(text.name) + " \"" + text.read() + "\"; ";
        return out;
    }
};

TEST_P(NBTabletFailureEndToEndTest, TheFailureIsWarnedAboutOnceAndTriedAgainUntilEveryScreenFills)
{
    const auto& failure = GetParam();
    auto& server = *WeatherServiceProcess::shared();
    ASSERT_TRUE(server.injectFailure(failure.rules));
    launch();

    // The retry is counted from the first failure; the clock stands still while the answers come.
    double failedAt = 0;
    if (failure.lookupFails) {
        ASSERT_TRUE(runUntil([&] { return locations().geoLocationLookupProperty().get().hasFailed(); }, 30.0));
        failedAt = plat::RunLoop::main().clock().mediaTime();
        settle();
        EXPECT_TRUE(locations().userLocations().empty());
        EXPECT_TRUE(plat::AlertView::visibleAlerts().empty()) << "no location is no weather to warn about";
        // The now screen says in words what is missing and why, as the phone's main screen does;
        // no pull reaches it, so it asks for none.
        const auto message = tablet().nowMessage();
        for (const char* key : { "GPSError", "CannontDetermineYourCurrentLocation" })
            EXPECT_NE(message.find(localizedString(key)), std::string::npos) << key << " in \"" << message << "\"";
        EXPECT_EQ(message.find(localizedString("PullDownToRetry_phrase")), std::string::npos) << message;
    } else {
        // Every screen on view fails its first load: one warning for them all, saying that the
        // service does not answer as it should.
        ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }, 30.0));
        failedAt = plat::RunLoop::main().clock().mediaTime();
        settle();
        pass(1);
        settle();
        ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
        auto alert = plat::AlertView::visibleAlerts().front();
        EXPECT_EQ(alert->title(), localizedString("WeatherServiceUnavailable"));
        EXPECT_EQ(alert->message(), localizedString("WeatherServiceNotAnswering_phrase"));
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_FALSE(tabletFailureHasNumber(tablet().nowCircle())) << tablet().nowCircle();
        EXPECT_FALSE(tabletFailureHasNumber(tablet().barTemperature())) << tablet().barTemperature();

        // A graph brought on top meanwhile fails its first load too, and warns of nothing more.
        if (failure.onTop == TabletOnTop::HourlyGraph)
            container().didPressHourlyButton(bar(), *bar().hourlyButton());
        else if (failure.onTop == TabletOnTop::DailyGraph)
            container().didPressDailyButton(bar(), *bar().dailyButton());
        pass(1);
        settle();
        pass(1);
        EXPECT_TRUE(plat::AlertView::visibleAlerts().empty()) << "warned once, not once per screen";
    }

    // The service answers again: the retry of what failed comes 15 s after the failure, not at
    // the timer's tick, and fills every screen on view without a warning.
    const auto texts = textsOnView(failure.onTop);
    ASSERT_TRUE(server.clearFailures());
    pass(failedAt + NBRefreshController::FirstRetryDelay - 0.5 - plat::RunLoop::main().clock().mediaTime());
    settle();
    EXPECT_FALSE(allFilled(texts)) << "not before the retry is due: " << describe(texts);
    pass(1);
    ASSERT_TRUE(runUntil([&] {
        plat::RunLoop::main().runUntilIdle();
        return allFilled(texts);
    }, 30.0)) << describe(texts);
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(locations().userLocations().empty());
    EXPECT_EQ(tablet().nowMessage(), "") << "the words go with the failure";

    if (failure.lookupFails)
        return;
    // The same failure at the timer's next refresh keeps what the screens show.
    std::vector<std::string> shown;
    for (const auto& text : texts)
        shown.push_back(text.read());
    ASSERT_TRUE(server.injectFailure(failure.rules));
    advance(NBRefreshController::DefaultAutoRefreshInterval);
    settle();
    pass(1);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].read(), shown[i]) << texts[i].name;
}

INSTANTIATE_TEST_SUITE_P(Failures, NBTabletFailureEndToEndTest,
    ::testing::Values(TabletFailure { "answers 500", R"([{"path": "/currentconditions/", "status": 500}, {"path": "/forecasts/", "status": 500}])", false },
        // Every member of the wrong type: nothing a screen can show, which fails as a 500 does.
        TabletFailure { "answers whose members have the wrong types",
            R"([{"path": "/currentconditions/", "body": "wrong-types"}, {"path": "/forecasts/", "body": "wrong-types"}])", false },
        TabletFailure { "answers 500 with the hourly graph on top",
            R"([{"path": "/currentconditions/", "status": 500}, {"path": "/forecasts/", "status": 500}])", false, TabletOnTop::HourlyGraph },
        TabletFailure { "answers of the wrong types with the daily graph on top",
            R"([{"path": "/currentconditions/", "body": "wrong-types"}, {"path": "/forecasts/", "body": "wrong-types"}])", false,
            TabletOnTop::DailyGraph },
        TabletFailure { "lookup answers 500", R"({"path": "/locations/", "status": 500})", true }),
    [](const ::testing::TestParamInfo<TabletFailure>& info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });
