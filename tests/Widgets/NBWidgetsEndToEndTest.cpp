// Both widgets against the weather-service executable, as a user runs them: a first run that
// finds the device and fills the widget, then a run with the service down that shows what the
// first one stored.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "Widgets/NimbrixWidget/TodayViewController.h"
#include "Widgets/PrecipioWidget/NBPrecipioTodayViewController.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Widgets/NBPrecipioWidgetView.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Widgets/WidgetsTestSupport.h"

using namespace veldrin::test;

namespace {

constexpr plat::LocationCoordinate2D BoulderFix { 40.015, -105.27 };

// Runs each widget on a device placed in Boulder against the shared service process. Each test
// launches a widget, settles it, then relaunches it over the same container with the service
// failing, so what shows then can only come from the store.
class NBWidgetsEndToEndTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        connectToWeatherService(clock);
        // Both storyboards are registered before any test calls launch, which finds its widget by
        // storyboard name.
        TodayViewController::registerStoryboard();
        NBPrecipioTodayViewController::registerStoryboard();
        plat::LocationSimulator::shared().setFixedPosition(BoulderFix);
    }
    void TearDown() override
    {
        // The process is shared, so a failure injected by one test would otherwise still be in
        // force for the next one.
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        WidgetsTest::TearDown();
        // Drops the address set for the service, so that later tests don't inherit it.
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    // Waits until the lookup handed its location over (or failed) and the network is quiet.
    void settle(const std::function<bool()>& lookedUp)
    {
        auto network = NBNetworkManager::sharedInstance();
        // Quiet counters alone are not enough: they may also be zero before the first request
        // starts. The caller's condition rules out that early moment.
        ASSERT_TRUE(runUntil([&] {
            return lookedUp() && network->numberOfExecutingRequests() == 0 && network->numberOfQueuedServices() == 0 && network->numberOfConnectionIDs() == 0;
        }, 30));
        plat::RunLoop::main().runUntilIdle();
    }
    // The next process: the same container, the service failing on every path.
    void relaunchWithTheServiceDown()
    {
        // The old host is torn down and released before the restart, so no widget of the first run
        // lives on in the host during the second.
        host->tearDown();
        host.reset();
        restart();
        plat::Analytics::resetShared();
        // Injected after the restart and before the next launch, so the second run never gets a
        // good answer. It stays until TearDown clears it.
        ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/","status":503})"));
    }
};

// A copy of what the widget shows, which stays valid after the widget is replaced. `row` is the
// constant of the height constraint on the minute forecast's row.
struct NimbrixDisplay {
    std::string location, temperature, thermara, text, highsLows, phrase;
    double row;
    bool operator==(const NimbrixDisplay&) const = default;
};

NimbrixDisplay displayOf(const TodayViewController& today)
{
    // The values must follow the order of the struct's members. Six of them are strings, so a
    // swapped pair would still compile.
    return { today.locationLabel()->text(), today.currentTempLabel()->attributedText()->string(), today.thermaraTempLabel()->text(),
        today.weatherTextLabel()->text(), today.day1HighsLows()->attributedText()->string(), today.precipioWidgetView()->precipioSummaryLabel()->text(),
        today.precipioVerticalHeightConstraint()->constant() };
}

TEST_F(NBWidgetsEndToEndTest, NimbrixFillsItselfFromTheServiceAndShowsThatWhileTheServiceIsDown)
{
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    // The container starts without a stored location, so the placeholder shows until the lookup
    // answers.
    EXPECT_EQ(today->locationLabel()->text(), "--");
    // The location alone arrives too early. The highs and lows must also have left their "--/--"
    // placeholder, which shows that the forecast has reached the screen.
    settle([&] { return today->currentLocation() && today->day1HighsLows()->attributedText()->string() != "--/--"; });

    auto fresh = displayOf(*today);
    EXPECT_EQ(fresh.location, "Boulder");
    EXPECT_TRUE(fresh.temperature.ends_with("°F")) << fresh.temperature << ": Boulder's widget shows Fahrenheit";
    EXPECT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), 0);
    EXPECT_TRUE(fresh.thermara.starts_with("Thermara®: ") && fresh.thermara.ends_with("°")) << fresh.thermara;
    EXPECT_NE(fresh.text, "--");
    // Live values vary, so only the shape is checked: a degree sign right before the slash, which
    // the placeholder lacks.
    EXPECT_NE(fresh.highsLows.find("°/"), std::string::npos) << fresh.highsLows;
    // The live forecast decides whether the row is open, so both heights pass, and the address is
    // checked only at 60.
    EXPECT_TRUE(fresh.row == 0 || fresh.row == 60);
    if (fresh.row == 60) {
        EXPECT_EQ(today->precipioWidgetView()->streetAddressLabel()->text(), "for Boulder");
    }

    relaunchWithTheServiceDown();
    launch(TodayViewController::StoryboardName);
    today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    // Read before settling, so the stored values must be on screen from launch and not only after
    // the lookup has failed.
    auto stored = displayOf(*today);
    EXPECT_EQ(stored.location, fresh.location);
    EXPECT_EQ(stored.temperature, fresh.temperature);
    EXPECT_EQ(stored.highsLows, fresh.highsLows);
    EXPECT_EQ(stored.text, fresh.text);
    // This lookup is meant to fail, so waiting for a location would time out. The wait is for the
    // location manager to have stopped and released its service.
    settle([&] { return !today->locationManager()->isLookingUp() && !today->locationManager()->locationService(); });
    EXPECT_FALSE(today->currentLocation()) << "the lookup failed";
    EXPECT_EQ(displayOf(*today).temperature, fresh.temperature) << "a failed lookup leaves the stored display";
}

TEST_F(NBWidgetsEndToEndTest, PrecipioFillsItsPanelAndKeepsItWhileTheServiceIsDown)
{
    launch(NBPrecipioTodayViewController::StoryboardName);
    auto precipio = widget<NBPrecipioTodayViewController>();
    ASSERT_TRUE(precipio);
    // Waits for the phrase as well as the location, since the panel is filled only once the minute
    // forecast has arrived.
    settle([&] { return precipio->userLocation() && precipio->precipioWidgetView()->precipioSummaryLabel()->text() != "--"; });
    EXPECT_EQ(precipio->locationLabel()->text(), "Boulder");
    EXPECT_EQ(precipio->precipioWidgetView()->streetAddressLabel()->text(), "for Boulder");
    // Kept as a copy, because the label belongs to the first widget and the relaunch replaces it.
    std::string phrase = precipio->precipioWidgetView()->precipioSummaryLabel()->text();
    EXPECT_NE(phrase, "--") << "the service offers the minute forecast in Boulder";

    relaunchWithTheServiceDown();
    launch(NBPrecipioTodayViewController::StoryboardName);
    precipio = widget<NBPrecipioTodayViewController>();
    ASSERT_TRUE(precipio);
    // Checked straight after launch with no settling: the panel has to come from the store,
    // address line and phrase included.
    EXPECT_EQ(precipio->locationLabel()->text(), "Boulder");
    EXPECT_EQ(precipio->precipioWidgetView()->streetAddressLabel()->text(), "for Boulder");
    EXPECT_EQ(precipio->precipioWidgetView()->precipioSummaryLabel()->text(), phrase) << "the stored forecast is still current";
}

}

#endif
