// The app's first launch on a fresh home, against the weather-service executable on a loopback
// port that fails at first and then answers: what the main screen shows meanwhile, and that its
// page fills without a restart once the service is back.
#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"

#include <cctype>
#include <ostream>

using namespace veldrin::test;
using plat::resources::localizedString;

namespace {

/// How the stand-in misbehaves at first, and how the app is told that it answers again.
struct FirstLaunchFailure {
    const char* name;
    /// Failure rules of the stand-in's control path, set before the launch.
    const char* rules;
    /// The lookup of the device's position fails (else the page's own answers do).
    bool lookupFails;
    /// A pull brings the page (else the retry of a failed screen does, 15 s after the failure).
    bool byPull;
    /// The service answers, with an error or with data of the wrong kind: the device is online,
    /// and the warning says the service isn't answering (else that the device appears offline).
    bool serviceAnswers { false };
};

void PrintTo(const FirstLaunchFailure& failure, std::ostream* out) { *out << failure.name; }

}

class NBFirstLaunchEndToEndTest : public AppLaunchEndToEndTest {
protected:
    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppLaunchEndToEndTest::TearDown();
    }

    std::shared_ptr<NBLandingScreenViewController> landingCard() { return cardOnFirstPage<NBLandingScreenViewController>(); }

    std::string barTitle()
    {
        auto bar = navigation().locationBarTransitionViewController()->locationBarViewController();
        return bar ? bar->locationNameButton()->titleForState(plat::ControlStateNormal).value_or("") : std::string();
    }
    static std::string temperature(NBLandingScreenViewController& card)
    {
        auto text = card.landingScreenCircleView()->temperatureLabel()->attributedText();
        return text ? text->string() : std::string();
    }
    static std::string today(NBLandingScreenViewController& card) { return card.todayButton()->titleForState(plat::ControlStateNormal).value_or(""); }
    static bool isFilled(NBLandingScreenViewController& card)
    {
        return !temperature(card).empty() && !temperature(card).starts_with("--") && today(card).find("--") == std::string::npos;
    }

    void pull()
    {
        auto handler = navigation().pullToRefreshGestureHandler();
        handler->adjustRefreshControlForYOffset(-200, nullptr, false);
        EXPECT_TRUE(handler->isUpdating()) << "the control shows the new try";
    }

    /// The name the location bar gives the active location.
    std::string activeLocationName()
    {
        auto active = locations().activeUserLocation();
        return active && active->location() ? active->location()->preferredName().value_or("") : std::string();
    }
};

class NBFirstLaunchFailureEndToEndTest : public NBFirstLaunchEndToEndTest, public ::testing::WithParamInterface<FirstLaunchFailure> { };

TEST_P(NBFirstLaunchFailureEndToEndTest, TheScreenSaysWhatIsMissingAndFillsOnceTheServiceIsBack)
{
    const auto& failure = GetParam();
    auto& server = *WeatherServiceProcess::shared();
    ASSERT_TRUE(server.injectFailure(failure.rules));
    launch();

    if (failure.lookupFails) {
        // No location: in place of the page, what is missing and why, and how to try again.
        auto lookup = navigation().locationLookupViewController();
        ASSERT_TRUE(lookup);
        ASSERT_TRUE(runUntil([&] { return locations().geoLocationLookupProperty().get().hasFailed(); }, 30.0));
        plat::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(lookup->view()->isHidden());
        auto message = lookup->messageLabel()->text();
        for (const char* key : { "GPSError", "CannontDetermineYourCurrentLocation", "PullDownToRetry_phrase" })
            EXPECT_NE(message.find(localizedString(key)), std::string::npos) << key << " in " << message;
        EXPECT_TRUE(locations().userLocations().empty());
    } else {
        // The place is known, its weather is not: its name in the bar, "--" where values go, and
        // the warning that nothing could be fetched, saying why.
        ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }, 30.0));
        auto alert = plat::AlertView::visibleAlerts().front();
        if (failure.serviceAnswers) {
            EXPECT_EQ(alert->title(), localizedString("WeatherServiceUnavailable"));
            EXPECT_EQ(alert->message(), localizedString("WeatherServiceNotAnswering_phrase"));
        } else {
            EXPECT_EQ(alert->title(), localizedString("ConnectionError"));
            EXPECT_EQ(alert->message(), localizedString("DeviceAppearsOffline_phrase"));
        }
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_FALSE(activeLocationName().empty());
        EXPECT_EQ(barTitle(), activeLocationName());
        auto card = landingCard();
        ASSERT_TRUE(card);
        EXPECT_TRUE(temperature(*card).starts_with("--°")) << temperature(*card);
        EXPECT_EQ(today(*card), localizedString("Today_Abbr9") + ": --°/--°");
        EXPECT_TRUE(navigation().locationLookupViewController()->view()->isHidden());
    }

    // The service answers again: a pull, or the retry of what failed, asks once more; the retry
    // comes as soon for a failed lookup as for failed answers, not at the timer's tick.
    ASSERT_TRUE(server.clearFailures());
    if (failure.byPull)
        pull();
    else
        advance(NBRefreshController::FirstRetryDelay + 1);
    ASSERT_TRUE(runUntil([&] { return landingCard() && isFilled(*landingCard()); }, 30.0))
        << (landingCard() ? temperature(*landingCard()) + " / " + today(*landingCard()) : "no page");
    EXPECT_FALSE(activeLocationName().empty());
    EXPECT_EQ(barTitle(), activeLocationName());
    EXPECT_TRUE(navigation().locationLookupViewController()->view()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Failures, NBFirstLaunchFailureEndToEndTest,
    ::testing::Values(FirstLaunchFailure { "lookup answers 500", R"({"path": "/locations/", "status": 500})", true, false },
        FirstLaunchFailure { "lookup connection cut", R"({"path": "/locations/", "drop": true})", true, true },
        FirstLaunchFailure { "lookup of the wrong types", R"({"path": "/locations/", "body": "wrong-kind"})", true, false },
        FirstLaunchFailure { "answers 500", R"([{"path": "/currentconditions/", "status": 500}, {"path": "/forecasts/", "status": 500}])", false, false, true },
        FirstLaunchFailure { "answers cut", R"([{"path": "/currentconditions/", "drop": true}, {"path": "/forecasts/", "drop": true}])", false, true },
        FirstLaunchFailure { "answers of the wrong types",
            R"([{"path": "/currentconditions/", "body": "wrong-kind"}, {"path": "/forecasts/", "body": "wrong-kind"}])", false, false, true },
        // Every member of the wrong type: the parsers skip each one and are left with nothing a
        // page can show, which fails as a wrong kind does.
        FirstLaunchFailure { "answers whose members have the wrong types",
            R"([{"path": "/currentconditions/", "body": "wrong-types"}, {"path": "/forecasts/", "body": "wrong-types"}])", false, false, true }),
    [](const ::testing::TestParamInfo<FirstLaunchFailure>& info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(NBFirstLaunchEndToEndTest, WhileTheAnswersAreSlowThePageShowsItsNameAndDashes)
{
    auto& server = *WeatherServiceProcess::shared();
    ASSERT_TRUE(server.injectFailure(R"([{"path": "/currentconditions/", "delayMs": 3000}, {"path": "/forecasts/", "delayMs": 3000}])"));
    launch();
    // The place is known long before its weather.
    ASSERT_TRUE(runUntil([&] { return landingCard() != nullptr && !barTitle().empty(); }, 30.0));
    auto card = landingCard();
    EXPECT_FALSE(activeLocationName().empty());
    EXPECT_EQ(barTitle(), activeLocationName());
    EXPECT_TRUE(temperature(*card).starts_with("--°")) << temperature(*card);
    EXPECT_EQ(today(*card), localizedString("Today_Abbr9") + ": --°/--°");
    EXPECT_TRUE(navigation().locationLookupViewController()->view()->isHidden());

    // Each value takes its place as it comes; nothing else is asked for.
    ASSERT_TRUE(runUntil([&] { return isFilled(*card); }, 30.0)) << temperature(*card) << " / " << today(*card);
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
}
