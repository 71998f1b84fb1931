/*
 * Runs the app's start-up sequence in a test home and checks what it leaves behind: the window's
 * root, the first-launch flags, location tracking, push, analytics, the rating prompt and the
 * client settings. Most launches go through startWithFirstLaunchFlow(), which supplies a flow that
 * records what had happened when it was made, then runs the start-up tasks. Whether the flow or
 * the main interface comes up depends on the stored "seen" flag, so tests set that flag, the
 * environment setting or the configuration file before they launch. Time is moved by hand with
 * advance(), which lets the fade and the delayed start of location and push be checked at chosen
 * moments.
 */
#include "AppShell/Launch/NBStartupController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/UI/Layer.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBColor.h"
#include "tests/AppShell/AppShellTest.h"

#include <cstdlib>
#include <filesystem>

using namespace veldrin::test;

namespace {

/// What the app's first-launch flow is to the start-up sequence: a screen that says when it is
/// done. It notes what had happened by the time it was made.
class TestFirstLaunchFlow final : public plat::ViewController {
public:
    // Both flags are filled in by the fixture's flow maker at the moment of creation, so they keep
    // the order of events even though the test reads them after start-up has finished.
    bool importDoneWhenMade { false };
    bool analyticsStartedWhenMade { false };
};

}

/// The app's tracker, as the start-up sequence sees it: it notes when it set the launch's
/// dimensions and whether the first-launch date was stored by then.
class TestLaunchAnalytics final : public NBAnalyticsReporting {
public:
    // The test that installs this tracker looks at setupDefaults() alone, so the other events are
    // accepted and dropped.
    void captureScreenViewForViewController(const plat::ViewController&) override { }
    void setupDefaults() override
    {
        // A count instead of a flag, so that a second set-up in the same launch would fail the
        // test.
        ++setups;
        // Read at the time of the call: if the date were stored afterwards this would stay false,
        // even though the date exists by the end of start-up.
        firstLaunchDateStoredFirst = NBUserPreferences::sharedUserPreferences()->firstLaunchDate().has_value();
    }
    void locationListVisibilityChanged() override { }
    void skippedFirstLaunchTutorialAtPage(int) override { }
    void affiliateBrandingTapped() override { }
    void contactSupportPressed() override { }
    void rateAppTapped() override { }
    void tourTapped() override { }
    void shareTapped() override { }
    int setups { 0 };
    bool firstLaunchDateStoredFirst { false };
};

// Gives the tests a launch with a recording flow, and short questions about the process-wide
// location and push state. The flow maker writes to the fixture's own member, so a null flow after
// a launch means that the sequence never asked for one.
class NBStartupControllerTest : public AppShellTest {
protected:
    std::shared_ptr<NBStartupController> startWithFirstLaunchFlow()
    {
        auto startup = NBStartupController::create([this](NBStartupController&) {
            flow = std::make_shared<TestFirstLaunchFlow>();
            // An absent archive counts as imported, so this says something only when the test
            // wrote the file before launching, as the first-launch test does.
            flow->importDoneWhenMade = !std::filesystem::exists(legacyArchive());
            // One recorded call is enough to show that analytics was running before the flow was
            // made.
            flow->analyticsStartedWhenMade = !plat::AppEventsClient::shared()->recordedCalls().empty();
            return flow;
        });
        startup->startupWindow();
        startup->performStartupTasks();
        return startup;
    }

    static std::filesystem::path legacyArchive() { return plat::Container::current().documents() / "unitsdata.archive"; }
    // Asks whether some location manager is updating, whichever object owns it.
    static bool isTrackingGPS() { return plat::LocationSimulator::shared().hasUpdatingManager(); }
    static bool isPushEnabled() { return plat::PushClient::shared()->userPushNotificationsEnabled(); }

    // Keeps the flow of the latest launch that made one. A launch that skips the flow leaves the
    // old value here, so a test that launches repeatedly has to reset it before reading it as an
    // answer.
    std::shared_ptr<TestFirstLaunchFlow> flow;
};

TEST_F(NBStartupControllerTest, TheInstalledTrackerSetsTheLaunchsDimensionsOnceAfterTheFirstLaunchDate)
{
    auto analytics = std::make_shared<TestLaunchAnalytics>();
    auto startup = NBStartupController::create({}, [&](NBComponentFactory& factory) {
        // The definition is replaced through the callback given to create(), before the start-up
        // tasks run, so the sequence meets the test's tracker and not the app's. The closing check
        // on analyticsController() confirms that this same object was used.
        factory.assembly<NBNecessaryEvilsAssembly>().setAnalyticsControllerDefinition([analytics] { return analytics; });
    });
    startup->performStartupTasks();
    EXPECT_EQ(analytics->setups, 1);
    EXPECT_TRUE(analytics->firstLaunchDateStoredFirst);
    EXPECT_EQ(startup->analyticsController(), analytics);
}

TEST_F(NBStartupControllerTest, TheWindowIsMadeOnceWithTheScreensBoundsAndTheAppTint)
{
    auto startup = NBStartupController::create();
    auto window = startup->startupWindow();
    // The second call must return the same window: callers ask for it repeatedly and expect the
    // root set by start-up to be there.
    EXPECT_EQ(startup->startupWindow(), window);
    EXPECT_EQ(window->frame(), plat::Screen::mainBounds());
    EXPECT_EQ(window->tintColor(), NBColor::appTintColor());
}

TEST_F(NBStartupControllerTest, AFirstLaunchShowsTheFlowAfterTheImportAndAnalyticsWithGPSAndPushOff)
{
    // A unit choice left by the previous app generation: the import deletes the file.
    plat::files::writeAtomically(legacyArchive(), "not an archive");
    // The archive has to exist before this launch. Its content is not a valid archive, so the
    // check on importDoneWhenMade also shows that the file goes away when it cannot be read.
    auto startup = startWithFirstLaunchFlow();

    ASSERT_TRUE(flow);
    EXPECT_EQ(startup->startupWindow()->rootViewController(), flow);
    EXPECT_TRUE(flow->importDoneWhenMade);
    EXPECT_TRUE(flow->analyticsStartedWhenMade);
    ASSERT_TRUE(startup->deckViewController()) << "the deck is made, not shown";
    // The deck object exists while the flow is on screen, but its view must not be loaded until it
    // is shown.
    EXPECT_FALSE(startup->deckViewController()->isViewLoaded());
    EXPECT_FALSE(isTrackingGPS());
    EXPECT_FALSE(isPushEnabled());
    // Take-off happens on a first launch too; what waits for the end of the flow is enabling user
    // notifications.
    EXPECT_TRUE(plat::PushClient::shared()->hasTakenOff());
    EXPECT_EQ(plat::Application::shared().audioSessionCategory(), "ambient");
}

TEST_F(NBStartupControllerTest, TheFlowsEndShowsTheDeckUnderAFadingSnapshotAndStartsGPSAndPushThreeSecondsLater)
{
    auto startup = startWithFirstLaunchFlow();
    auto window = startup->startupWindow();
    // The window is made visible before its subviews are counted, so the one extra subview found
    // later can be put down to the end of the flow.
    window->makeKeyAndVisible();
    auto subviewsBefore = window->subviews().size();

    // The test's flow has no behaviour of its own, so the test reports the end of the flow to the
    // controller directly.
    startup->firstLaunchExperienceControllerDidFinish();

    EXPECT_TRUE(NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch());
    EXPECT_EQ(window->rootViewController(), startup->deckViewController()) << "the deck is the root during the fade";
    ASSERT_EQ(window->subviews().size(), subviewsBefore + 1);
    auto snapshot = window->subviews().back();
    // From here the clock is counted from the end of the flow. At 0.25 s the fade must be under
    // way, so the opacity is read from the presentation layer, which holds the value in flight,
    // and has to lie strictly between 0 and 1.
    advance(0.25);
    EXPECT_GT(snapshot->layer()->presentationLayer()->opacity(), 0.0);
    EXPECT_LT(snapshot->layer()->presentationLayer()->opacity(), 1.0);
    // Now 0.55 s have passed: the snapshot must have left the window, while location and push are
    // still off.
    advance(0.3);
    EXPECT_EQ(snapshot->superview(), nullptr) << "gone once faded";

    EXPECT_FALSE(isTrackingGPS());
    EXPECT_FALSE(isPushEnabled());
    // 0.25 + 0.3 + 2.5 = 3.05 s, just past the three-second delay, so both must have started. A
    // longer delay in the controller would break this check.
    advance(2.5);
    EXPECT_TRUE(isTrackingGPS());
    EXPECT_TRUE(isPushEnabled());
}

TEST_F(NBStartupControllerTest, ALaterLaunchShowsTheDeckWithGPSAndPushOnBeforeTakeOff)
{
    // Set before the launch, because the sequence decides between flow and deck while it runs.
    NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
    auto startup = startWithFirstLaunchFlow();

    EXPECT_EQ(flow, nullptr);
    EXPECT_EQ(startup->startupWindow()->rootViewController(), startup->deckViewController());
    EXPECT_TRUE(isTrackingGPS());
    EXPECT_TRUE(isPushEnabled()) << "enabled before take-off and kept through it";
    EXPECT_TRUE(plat::PushClient::shared()->hasTakenOff());
    // The presenter is taken from the default factory, so the comparison shows that push and
    // navigation share one object; the cast only brings both pointers to the same interface type.
    auto presenter = NBComponentFactory::defaultFactory()->assembly<NBNavigationAssembly>().presentationController();
    EXPECT_EQ(startup->pushNotificationController()->presentationController(), std::static_pointer_cast<NBAlertsOverlayPresenting>(presenter))
        << "alerts from a notification are presented by the app's presenter";
}

TEST_F(NBStartupControllerTest, TheFirstLaunchSettingSeenMarksTheFlowSeenSoAFreshHomeGetsTheDeck)
{
    // Only the exact word "seen" skips the flow. "SEEN" still shows it, so the comparison is
    // case-sensitive, and "show" behaves like a setting that is absent.
    const struct {
        const char* value; // none: not set
        bool showsFlow;
    } cases[] = { { nullptr, true }, { "seen", false }, { "show", true }, { "", true }, { "SEEN", true } };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.value ? item.value : "(not set)");
        // The cases share one home, and the "seen" case stores the flag as true. Without this
        // reset the following "show" case would start as a later launch and go straight to the
        // deck.
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(false);
        flow.reset();
        if (item.value)
            setenv(NBStartupController::FirstLaunchEnvironmentSetting, item.value, 1);
        else
            unsetenv(NBStartupController::FirstLaunchEnvironmentSetting);
        auto startup = startWithFirstLaunchFlow();
        // The environment belongs to the whole process, so the setting is removed before the
        // checks and cannot reach a later test. Start-up must therefore have read it by now.
        unsetenv(NBStartupController::FirstLaunchEnvironmentSetting);
        EXPECT_EQ(bool(flow), item.showsFlow);
        EXPECT_EQ(startup->startupWindow()->rootViewController() == startup->deckViewController(), !item.showsFlow);
        // The setting changes the stored preference itself, not just the choice made for this
        // launch.
        EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch(), !item.showsFlow);
        EXPECT_EQ(isTrackingGPS(), !item.showsFlow);
        // Clears the process-wide state that a launch leaves. Otherwise location tracking started
        // by the "seen" case could still be on when the "show" case expects it to be off.
        plat::Application::shared().resetForTesting();
        NBComponentFactory::clearDefault();
        plat::LocationSimulator::shared().reset();
    }
}

TEST_F(NBStartupControllerTest, WithoutAFirstLaunchFlowAFreshHomeGoesToTheDeckWithoutMarkingTheFlowSeen)
{
    // No flow maker is passed, so there is nothing to show even though the stored flag says the
    // flow is unseen.
    auto startup = NBStartupController::create();
    startup->performStartupTasks();
    EXPECT_EQ(startup->startupWindow()->rootViewController(), startup->deckViewController());
    EXPECT_TRUE(isTrackingGPS());
    // The flag stays false, so a later launch that does have a flow can still show it.
    EXPECT_FALSE(NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch());
}

TEST_F(NBStartupControllerTest, TheFirstLaunchDateIsWrittenOnceAndAnalyticsKeysAreNotRecorded)
{
    NBStartupController::create()->performStartupTasks();
    auto first = NBUserPreferences::sharedUserPreferences()->firstLaunchDate();
    ASSERT_TRUE(first);
    // An hour separates the two launches, so writing the date again would give a different value
    // and fail the comparison.
    advance(3600);
    // Drops the first launch's default factory, so the second one starts with a new object graph
    // and shares just what was stored.
    NBComponentFactory::clearDefault();
    NBStartupController::create()->performStartupTasks();
    EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->firstLaunchDate(), first);

    auto calls = plat::UsageAnalyticsClient::shared()->recordedCalls();
    // Guards front() below, which needs at least one recorded call. The loop then searches the
    // argument values of that first call and names the argument if the key turns up.
    ASSERT_FALSE(calls.empty());
    for (auto& [name, value] : calls.front().arguments)
        EXPECT_EQ(value.find("K7QX2M9TB4RD8ZP3WN6C"), std::string::npos) << name;
}

TEST_F(NBStartupControllerTest, TheRatingPromptIsConfiguredFromTheSettingsAndCountsTheLaunch)
{
    // The prompt's settings are static and outlive a test, so they are reset both before and
    // after.
    Plauditor::resetForTesting();
    // Written before the launch, because start-up passes the configured id on to the prompt.
    plat::files::writeAtomically(plat::Container::current().home() / "veldrin.conf", "store_app_id = 555123\n");
    NBStartupController::create()->performStartupTasks();

    const auto settings = Plauditor::settings();
    EXPECT_EQ(settings.appId, "555123");
    EXPECT_EQ(settings.daysUntilPrompt, 0);
    EXPECT_EQ(settings.usesUntilPrompt, 8);
    EXPECT_EQ(settings.significantEventsUntilPrompt, -1);
    EXPECT_EQ(settings.timeBeforeReminding, 0);
    auto defaults = plat::UserDefaults::standard();
    // The use count is waited for instead of read once, so the test also passes when it is stored
    // after performStartupTasks() has returned.
    EXPECT_TRUE(runUntil([&] { return defaults->integerForKey(Plauditor::UseCountKey) == 1; }));
    Plauditor::resetForTesting();
}

TEST_F(NBStartupControllerTest, TheClientSettingsComeFromTheConfigurationElseTheirDefaults)
{
    struct Case {
        const char* name;
        std::function<std::string()> read;
        const char* configKey;
        std::string fallback;
    };
    // The mobile site's fallback is computed while this table is built, so before the loop writes
    // its first configuration file.
    const Case cases[] = {
        { "store app id", NBClientSettings::storeAppId, "store_app_id", "918272645" },
        { "store host", NBClientSettings::storeHost, "store_host", "itunes.apple.com" },
        { "support address", NBClientSettings::supportMailAddress, "support_mail_address", "iphonesupport@nimbrix.com" },
        { "mobile site", NBClientSettings::mobileSiteURL, "mobile_site_url", NBServiceSettings::baseURL() },
        { "reachability", NBClientSettings::reachability, "reachability", "auto" },
    };
    const auto conf = plat::Container::current().home() / "veldrin.conf";
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The file left by the previous case is removed first, so the first read sees no
        // configuration. The second read follows a write in the same process, so a reader that
        // cached its first answer would fail: "reachability" must go from "auto" to
        // "configured-value/".
        std::filesystem::remove(conf);
        EXPECT_EQ(entry.read(), entry.fallback);
        // The value ends in "/" on purpose: one input shows that the site address is trimmed and
        // that the other settings are kept as written.
        plat::files::writeAtomically(conf, std::string(entry.configKey) + " = configured-value/\n");
        // A site's root is kept without its trailing "/".
        EXPECT_EQ(entry.read(), std::string(entry.configKey) == "mobile_site_url" ? "configured-value" : "configured-value/");
    }
    std::filesystem::remove(conf);
    EXPECT_EQ(NBClientSettings::mailAccount(), std::nullopt);
    plat::files::writeAtomically(conf, "mail_account = none\n");
    // The word "none" gives the same empty result as an absent setting; it is not taken as an
    // account name.
    EXPECT_EQ(NBClientSettings::mailAccount(), std::nullopt);
    plat::files::writeAtomically(conf, "mail_account = me@example.org\n");
    EXPECT_EQ(NBClientSettings::mailAccount(), "me@example.org");
}


TEST_F(NBStartupControllerTest, ThePadProfileStartsOnTheTabletRootContainerAfterTheFlow)
{
    // The screens' library registers the tablet storyboard; here a stand-in for its container.
    class TabletRootStandIn final : public plat::ViewController { };
    // The initial scene's name must match a key in the scenes map. Its maker returns a class local
    // to this test, so a successful cast to that class proves that the controller came from this
    // storyboard.
    plat::StoryboardDefinition tablet;
    tablet.initialScene = "Root";
    tablet.scenes["Root"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        return std::make_shared<TabletRootStandIn>();
    } };
    plat::Storyboard::registerStoryboard(NBViewControllerAssembly::TabletStoryboardName, std::move(tablet));
    // The storyboard and the device profile are both in place before the launch, which picks the
    // interface from them.
    plat::Device::configure(plat::Device::Configuration::tablet());

    // A fresh home: the first-launch flow still comes first.
    auto startup = startWithFirstLaunchFlow();
    auto window = startup->startupWindow();
    ASSERT_TRUE(flow);
    EXPECT_EQ(window->rootViewController(), flow);
    // As with the deck on a phone, the tablet's root is made while the flow is still the window's
    // root.
    ASSERT_TRUE(std::dynamic_pointer_cast<TabletRootStandIn>(startup->tabletRootViewController()));
    EXPECT_FALSE(startup->deckViewController()) << "no phone interface is built on a tablet";
    window->makeKeyAndVisible();
    startup->firstLaunchExperienceControllerDidFinish();
    EXPECT_EQ(window->rootViewController(), startup->tabletRootViewController());
    // Long enough for the fade to end, but short of the three seconds after which location and
    // push start.
    advance(1);

    // A later launch goes straight to it; a phone keeps the deck even with the storyboard there.
    auto later = startWithFirstLaunchFlow();
    // The end of the flow stored the "seen" flag, so this launch skips it. The fixture's flow
    // still holds the first launch's object, which is why the window's root is checked instead.
    EXPECT_TRUE(std::dynamic_pointer_cast<TabletRootStandIn>(later->startupWindow()->rootViewController()));
    plat::Device::configure(plat::Device::Configuration::phone());
    // The profile changed after the two tablet launches, so this one shows that the interface is
    // chosen anew at launch and not remembered in the process.
    auto phone = startWithFirstLaunchFlow();
    EXPECT_EQ(phone->startupWindow()->rootViewController(), phone->deckViewController());
    EXPECT_FALSE(phone->tabletRootViewController());
}
