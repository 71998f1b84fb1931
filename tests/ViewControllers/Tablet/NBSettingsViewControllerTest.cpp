/*
 * Drives the settings form as a user would, by setting a control and sending its event, and then
 * compares the stored preferences, the other controls, the refresh counter and the cloud store
 * with what that choice should have caused. The fixture builds the collaborators first and then a
 * form in a tablet window; show() replaces that form with a new one and hide() takes it away.
 * Leaving the window is what sets off the reload and the cloud write, so tests of those effects
 * need hide() before they check. Preferences, alerts, the device configuration and the rating
 * singleton are reached through static calls and outlive a form, so TearDown cleans up after each
 * test.
 */
#include "ViewControllers/Tablet/NBSettingsViewController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Services/NBiCloudController.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBWebViewController.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TestOutput.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Stands in for the object that refreshes the app's screens. The form and the cloud controller
// hold the same instance, so a request from either one counts here.
struct SettingsTestReloads : NBRefreshReloading {
    int reloads { 0 };
    void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool) override { ++reloads; }
};

// Titles in segment order, so one comparison with a list checks the number of segments, their
// texts and their order. An empty control gives an empty list.
std::vector<std::string> settingsTestTitles(const plat::SegmentedControl& control)
{
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < control.numberOfSegments(); ++i)
        titles.push_back(control.titleForSegment(i));
    return titles;
}

}

/// The form on a tablet window, over the day sky as the tablet's background would lie behind it.
class NBSettingsViewControllerTest : public AppShellTest {
protected:
    // The order matters: the cloud controller takes the locations, and show() needs both the
    // window and the cloud controller, so it comes last. The tablet configuration is set before
    // any window or form is made.
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        locations = NBUserLocationsController::create();
        cloud = NBiCloudController::create(locations, reloads);
        window = plat::Window::create({ 0, 0, 1024, 768 });
        window->setBackgroundColor(NBColor::daySkyColor());
        window->makeKeyAndVisible();
        show();
    }
    // Undoes the state that is not owned by the fixture. The form leaves the window while the
    // device is still a tablet, and the phone configuration comes back last, so that a following
    // test does not inherit the tablet.
    void TearDown() override
    {
        // Button indexes start at 0, so -1 closes an alert without choosing any of its buttons.
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        window->setRootViewController(nullptr);
        Plauditor::resetForTesting();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
    }
    // Makes a new form each time, so nothing carries over from an earlier one except what is
    // stored. The refresh and cloud controllers are set before the form becomes the root, and the
    // layout pass gives its controls their frames.
    void show()
    {
        settings = NBSettingsViewController::create();
        settings->setRefreshController(reloads);
        settings->setICloudController(cloud);
        window->setRootViewController(settings);
        plat::Window::layoutVisibleWindows();
    }
    // Only takes the form off the window. The settings member still holds it, so the effects seen
    // afterwards come from its disappearing, not from its destruction.
    void hide() { window->setRootViewController(nullptr); }
    // Setting the index from code is not a user's choice, so the value-changed event is sent by
    // hand. The index goes first, because the form's action has to find the new segment already
    // selected.
    void choose(const std::shared_ptr<plat::SegmentedControl>& control, std::size_t segment)
    {
        control->setSelectedSegmentIndex(segment);
        control->sendActionsForControlEvents(plat::ControlEventValueChanged);
    }

    std::shared_ptr<SettingsTestReloads> reloads = std::make_shared<SettingsTestReloads>();
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBiCloudController> cloud;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBSettingsViewController> settings;
};

// Checks the mapping in both directions for five controls, then values that have no segment, the
// opacity slider, and the unit system that drives four of the controls. The parts share the same
// stored preferences, so each starts from what the one before it left.
TEST_F(NBSettingsViewControllerTest, EachSegmentWritesItsMappedValueAndEachStoredValueSelectsItsSegment)
{
    auto units = NBUnitPreferences::sharedPreferences();
    auto user = NBUserPreferences::sharedUserPreferences();
    struct Control {
        const char* name;
        std::shared_ptr<plat::SegmentedControl> control;
        std::vector<int> values; // by segment
        // The getter and setter are wrapped so that preferences with differently named accessors,
        // in two different objects, can go through the same loop.
        std::function<int()> stored;
        std::function<void(int)> store;
    };
    // The position in each list is the segment and the number is what gets stored. Wind speed runs
    // downwards, so segment 0 stores 9 and segment 2 stores 7; only the launch mode stores the
    // segment index itself.
    const std::vector<Control> controls {
        { "wind speed", settings->windSpeedSegment(), { 9, 8, 7 }, [&] { return units->windSpeedUnit(); }, [&](int v) { units->setWindSpeedUnit(v); } },
        { "wind direction", settings->windDirectionSegment(), { 98, 97 }, [&] { return units->windDirectionUnit(); }, [&](int v) { units->setWindDirectionUnit(v); } },
        { "measurement", settings->measurementSegment(), { 99, 100 }, [&] { return units->precipitationUnitSystem(); },
            [&](int v) { units->setPrecipitationUnitSystem(v); } },
        { "pressure", settings->pressureSegment(), { 12, 14 }, [&] { return units->pressureUnit(); }, [&](int v) { units->setPressureUnit(v); } },
        { "launch", settings->launchToLocationSegment(), { 0, 1, 2 }, [&] { return user->launchToLocationMode(); },
            [&](int v) { user->setLaunchToLocationMode(v); } },
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        // The loops below use the list's length as the number of segments, so a segment added or
        // removed without its value has to stop the test here.
        ASSERT_EQ(c.control->numberOfSegments(), c.values.size());
        for (std::size_t segment = 0; segment < c.values.size(); ++segment) {
            choose(c.control, segment);
            EXPECT_EQ(c.stored(), c.values[segment]) << "segment " << segment;
        }
        // The loop above ended on the last segment, so the first round here has to move the
        // selection. For wind speed, 7 is stored and segment 2 selected; storing 9 and loading
        // must bring back segment 0.
        for (std::size_t segment = 0; segment < c.values.size(); ++segment) {
            c.store(c.values[segment]);
            settings->loadSettings();
            EXPECT_EQ(c.control->selectedSegmentIndex(), segment) << "value " << c.values[segment];
        }
    }

    // A stored unit without a segment shows the first one and stays stored until a choice.
    units->setWindSpeedUnit(10);
    // 13 lies between the pressure values 12 and 14 and matches neither, just as 10 is not among
    // 9, 8 and 7. The loop left segments 2 and 1 selected in these two controls, so showing
    // segment 0 is a real fallback and not a leftover.
    units->setPressureUnit(13);
    settings->loadSettings();
    EXPECT_EQ(settings->windSpeedSegment()->selectedSegmentIndex(), 0u);
    EXPECT_EQ(settings->pressureSegment()->selectedSegmentIndex(), 0u);
    // Loading must not write back what the control shows, or merely opening the form would change
    // the user's unit.
    EXPECT_EQ(units->windSpeedUnit(), 10);
    // The reverse lookup gives 0 both for the value of the first segment and for a value it does
    // not find, so a result of 0 alone does not tell the two apart.
    EXPECT_EQ(NBSettingsViewController::keyForValue(10, settings->indexToWindSpeed()), 0u);
    EXPECT_EQ(NBSettingsViewController::keyForValue(7, settings->indexToWindSpeed()), 2u);

    // The slider is the stored background opacity, both ways.
    user->setBackgroundImageOpacity(0.25f);
    settings->loadSettings();
    EXPECT_FLOAT_EQ(settings->backgroundImageOpacitySlider()->value(), 0.25);
    settings->backgroundImageOpacitySlider()->setValue(0.8);
    settings->backgroundImageOpacitySlider()->sendActionsForControlEvents(plat::ControlEventValueChanged);
    // 0.8 has no exact binary form and the preference is a float, so the comparison is made with
    // 0.8f and at float precision.
    EXPECT_FLOAT_EQ(user->backgroundImageOpacity(), 0.8f);

    // The unit system brings its defaults into the other controls at once.
    struct System {
        std::size_t segment;
        // Segments the four dependent controls must show once the system is chosen, not stored
        // values.
        std::size_t windSpeed, windDirection, measurement, pressure;
    };
    // By the lists above, system 0 means wind speed 9, direction 97, measurement 99 and pressure
    // 12, and system 1 means 7, 97, 100 and 14.
    for (const auto& s : { System { 0, 0, 1, 0, 0 }, System { 1, 2, 1, 1, 1 } }) {
        SCOPED_TRACE(s.segment);
        // Both systems expect direction segment 1, which stores 97. Storing 98 first makes sure
        // that the choice of system brings it there, and not the round before.
        units->setWindDirectionUnit(98);
        choose(settings->unitsSegment(), s.segment);
        EXPECT_EQ(units->unitSystem(), static_cast<int>(s.segment));
        EXPECT_EQ(settings->windSpeedSegment()->selectedSegmentIndex(), s.windSpeed);
        EXPECT_EQ(settings->windDirectionSegment()->selectedSegmentIndex(), s.windDirection);
        EXPECT_EQ(settings->measurementSegment()->selectedSegmentIndex(), s.measurement);
        EXPECT_EQ(settings->pressureSegment()->selectedSegmentIndex(), s.pressure);
    }
}

// Each round clears the cloud entry and the counter, opens a new form, makes one change and
// leaves. Preferences that are not units must cause neither a reload nor a write.
TEST_F(NBSettingsViewControllerTest, LeavingReloadsAndWritesTheCloudOnlyAfterAUnitChange)
{
    auto units = NBUnitPreferences::sharedPreferences();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool reloads;
    };
    // The lambdas look up settings when they run, not when the table is built, so each acts on the
    // form that show() has just made for its round.
    const Case cases[] = {
        { "nothing", [] { }, false },
        { "launch location", [&] { choose(settings->launchToLocationSegment(), 1); }, false },
        { "slider", [&] {
             settings->backgroundImageOpacitySlider()->setValue(0.3);
             settings->backgroundImageOpacitySlider()->sendActionsForControlEvents(plat::ControlEventValueChanged);
         }, false },
        { "pressure", [&] { choose(settings->pressureSegment(), units->pressureUnit() == 12 ? 1 : 0); }, true },
        { "unit system", [&] { choose(settings->unitsSegment(), units->unitSystem() == 1 ? 0 : 1); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = cloud->iCloudStore();
        // Without this, the entry written in one round would still be there in the next and pass
        // for a new write.
        store->removeObjectForKey(NBiCloudController::UnitSettingsKey);
        // Zeroed before show(), so a reload caused by opening the form would be counted as well
        // and fail the round.
        reloads->reloads = 0;
        show();
        c.change();
        hide();
        EXPECT_EQ(reloads->reloads, c.reloads ? 1 : 0);
        auto written = store->dictionaryForKey(NBiCloudController::UnitSettingsKey);
        ASSERT_EQ(written.has_value(), c.reloads) << "the units go to the cloud exactly when they changed";
        if (written) {
            auto system = written->find(NBiCloudController::UnitSystemSettingKey);
            ASSERT_NE(system, written->end());
            // The stored value may be of another type, so both assertions have to hold before the
            // integer is read below.
            ASSERT_TRUE(system->second.asInteger());
            EXPECT_EQ(*system->second.asInteger(), units->unitSystem());
        }
    }
}

// Runs in three stages on one form: its colours and texts, its layout at four sizes, and then what
// each button opens. The later stages need the landscape size restored after the layout loop.
TEST_F(NBSettingsViewControllerTest, TextsButtonsAndTheFormAtTabletSize)
{
    EXPECT_EQ(settings->view()->backgroundColor(), plat::Color::fromWhite(0, 0.5));
    EXPECT_EQ(settings->view()->tintColor(), plat::Color::fromRGB(1, 0.5, 0));
    EXPECT_EQ(settings->unitsLabel()->text(), "Units");
    EXPECT_EQ(settings->launchToLocationLabel()->text(), "Launch to Location");
    EXPECT_EQ(settings->tourButton()->titleForState(plat::ControlStateNormal), "Tour");
    EXPECT_EQ(settingsTestTitles(*settings->unitsSegment()), (std::vector<std::string> { "F°", "C°" }));
    // The order must match the value lists of the mapping test: MPH, KTS and KM/H are the segments
    // that store 9, 8 and 7. Swapping titles alone would store the wrong unit.
    EXPECT_EQ(settingsTestTitles(*settings->windSpeedSegment()), (std::vector<std::string> { "MPH", "KTS", "KM/H" }));
    EXPECT_EQ(settingsTestTitles(*settings->pressureSegment()), (std::vector<std::string> { "IN", "MB" }));
    EXPECT_EQ(settingsTestTitles(*settings->windDirectionSegment()), (std::vector<std::string> { "Degrees", "Cardinal" }));
    EXPECT_EQ(settingsTestTitles(*settings->measurementSegment()), (std::vector<std::string> { "IN/MI", "KM/CM/MM" }));
    EXPECT_EQ(settingsTestTitles(*settings->launchToLocationSegment()), (std::vector<std::string> { "Last Viewed", "Current", "Favorite" }));

    // Every control lies on screen, apart from the others, in both orientations: on the whole
    // display, and on the screen the tablet's root gives the form between its button bar and its
    // ad-and-branding band, where the last row ends above the band.
    using Root = NBNavigationContainerViewController;
    const double betweenBars = Root::ButtonBarHeight + Root::AdAndBrandingBarHeight;
    for (const plat::Size size : { plat::Size { 1024, 768 }, plat::Size { 768, 1024 }, plat::Size { 1024, 768 - betweenBars },
             plat::Size { 768, 1024 - betweenBars } }) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // The window and the form's view are both resized, because the last two sizes stand for a
        // form that gets only part of the display's height.
        window->setFrame({ { 0, 0 }, size });
        settings->view()->setFrame({ { 0, 0 }, size });
        plat::Window::layoutVisibleWindows();
        std::vector<plat::Rect> frames;
        for (const auto& view : settings->view()->subviews()) {
            const plat::Rect frame = view->frame();
            EXPECT_TRUE(settings->view()->bounds().contains(frame)) << "inside the screen";
            // Each frame is compared with those collected before it, so every pair is tested once
            // and no view is tested against itself.
            for (const auto& other : frames)
                EXPECT_FALSE(other.intersects(frame)) << "no overlap";
            frames.push_back(frame);
        }
        // Both buttons of the last row must end at least 20 points above the bottom: at a height
        // of 768 their lower edge may be at 748 at most.
        for (const auto& lastRow : { settings->termsOfUseButton(), settings->privacyStatement() })
            EXPECT_LE(lastRow->frame().maxY(), size.height - 20) << "the last row clear of the screen's foot";
    }
    window->setFrame({ 0, 0, 1024, 768 });
    settings->view()->setFrame({ 0, 0, 1024, 768 });
    plat::Window::layoutVisibleWindows();
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBSettingsViewControllerTest") / "settings.png"));

    // Sends the action straight to the button and then moves the test's clock on, so that what the
    // press opens is in place when it is checked.
    auto press = [&](const std::shared_ptr<plat::Button>& button) {
        button->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        advance(1);
    };
    // Has to run between two presses. The checks expect exactly one alert or look at the presented
    // screen, so anything left open would be taken for the next button's result.
    auto dismiss = [&] {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        if (settings->presentedViewController())
            settings->dismissViewController(false);
        advance(1);
    };
    // A localized note instead of the old joke.
    press(settings->textSizeButton());
    auto alerts = plat::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Text Size");
    EXPECT_EQ(alerts[0]->message(), "Text size follows the text size you choose in your device's settings.");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    dismiss();

    press(settings->tourButton());
    // The cast gives null both when nothing is presented and when it is some other screen, so the
    // assertion below covers both.
    auto tour = std::dynamic_pointer_cast<NBVideoTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->modalTransitionStyle(), plat::ModalTransitionStyle::CrossDissolve);
    dismiss();

    for (const auto& [button, title, path] : { std::tuple { settings->termsOfUseButton(), "Terms & Conditions", "/en/terms/apple" },
             std::tuple { settings->privacyStatement(), "Privacy Statement", "/en/privacy/apple" } }) {
        SCOPED_TRACE(path);
        press(button);
        // The page comes wrapped in a navigation controller, so the web screen is found as that
        // controller's top one.
        auto navigation = std::dynamic_pointer_cast<plat::NavigationController>(settings->presentedViewController());
        ASSERT_TRUE(navigation);
        auto page = std::dynamic_pointer_cast<NBWebViewController>(navigation->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->title(), title);
        // Only the path is fixed here; the front of the address comes from the client settings, so
        // the test holds when that changes.
        EXPECT_EQ(page->startingURL(), NBClientSettings::mobileSiteURL() + path);
        dismiss();
    }

    press(settings->rateOurAppButton());
    EXPECT_TRUE(Plauditor::sharedInstance()->ratingAlert()->isVisible());
    dismiss();
    press(settings->contactSupportButton());
    alerts = plat::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "no mail account: the mail utility says so";
    EXPECT_EQ(alerts[0]->title(), "Email Unavailable");
}

// Measures contrast in rendered pictures, because the colour behind a text is the window's
// background seen through the form's half-transparent one and is not set on any control.
TEST_F(NBSettingsViewControllerTest, TheOrangeTitlesAndTheChosenSegmentsReadOverEverySky)
{
    // The form's half-black veil lets the picture behind it show: the night, the day sky, cloud
    // and snow. The orange of the buttons and of the segments not chosen, and the white of the
    // chosen segment on its orange fill, read over every one of them.
    const plat::Color orange = settings->view()->tintColor();
    auto control = settings->unitsSegment();
    // The two areas measured below are the halves of this control, which is right only with
    // exactly two segments.
    ASSERT_EQ(control->numberOfSegments(), 2u);
    // Selects the left segment, so the left half carries the fill and the right half the plain
    // orange title.
    choose(control, 0);
    for (plat::Color ground : { NBColor::nightSkyColor(), NBColor::daySkyColor(), plat::Color::fromRGB(0.93, 0.92, 0.89), plat::Color::white() }) {
        SCOPED_TRACE(testing::Message() << "ground " << ground.red << " " << ground.green << " " << ground.blue);
        window->setBackgroundColor(ground);
        plat::Window::layoutVisibleWindows();
        auto picture = plat::ScreenRenderer().render();
        ASSERT_TRUE(picture);
        for (const auto& button : { settings->textSizeButton(), settings->tourButton(), settings->privacyStatement() }) {
            auto title = button->titleLabel();
            // A null target converts to window coordinates, which are those of the rendered
            // picture.
            EXPECT_GE(textContrast(*picture, title->convertRectTo(title->bounds(), nullptr), orange), 3.0) << button->titleForState(plat::ControlStateNormal).value_or("");
        }
        // Each segment's inside, clear of the control's orange outline and divider.
        const plat::Rect frame = control->convertRectTo(control->bounds(), nullptr);
        // With a frame 200 wide, half is 100: the chosen area runs from 4 to 96 and the other from
        // 104 to 196, leaving 4 points free on every side of each.
        const double half = frame.width() / 2;
        const plat::Rect chosen { frame.minX() + 4, frame.minY() + 4, half - 8, frame.height() - 8 };
        const plat::Rect other { frame.minX() + half + 4, frame.minY() + 4, half - 8, frame.height() - 8 };
        EXPECT_GE(textContrast(*picture, chosen, plat::Color::white(), 0.05), 3.0) << "the chosen segment";
        EXPECT_GE(textContrast(*picture, other, orange), 3.0) << "the segment not chosen";
    }
}
