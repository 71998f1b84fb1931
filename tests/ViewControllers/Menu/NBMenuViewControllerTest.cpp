/*
 * Drives the menu screen the way a user would. A property list built in code becomes a menu, the
 * menu becomes the root of a visible window, and touches at row centres change toggles, fold
 * sections and fire actions. Expectations then read the table, the cells, the stored values and
 * the recording stubs that stand in for reloads, analytics and the debug switch. Attaching the
 * menu to the window counts as an appearance and detaching it as a closing, so several tests
 * depend on that cycle. A last test builds the menu through the app's own factory and checks its
 * wiring.
 */
#include "ViewControllers/Menu/NBMenuViewController.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "Platform/Storage/ObjectCache.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Storyboard.h"
#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"
#include "ViewControllers/Menu/NBMenuItem.h"
#include "ViewControllers/Menu/NBMenuSection.h"
#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TextContrast.h"
#include "tests/Animations/NBBoulderDayTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veldrin::test;

namespace {

using Dictionary = plat::PropertyList::Dictionary;
using Array = plat::PropertyList::Array;

// Takes the extra keys by value and writes the three common ones over them, so an "ID", "Type" or
// "TextLabel" passed in the extras would be lost to the arguments.
Dictionary menuTestItem(const char* id, const char* type, const char* text, Dictionary more = {})
{
    more["ID"] = id;
    more["Type"] = type;
    more["TextLabel"] = text;
    return more;
}

// Builds a list and not a dictionary because order matters: a tap steps to the following entry and
// wraps at the end, so the order written here is the order the toggle test expects.
Array menuTestOptions(std::initializer_list<std::pair<const char*, double>> options)
{
    Array list;
    for (const auto& [name, value] : options)
        list.push_back(Dictionary { { "Name", name }, { "Value", value } });
    return list;
}

// Lists the other members of the launch radio group, leaving out the item itself. For
// "LaunchToCurrent" the result is "LaunchToLastViewed" and "LaunchToFavorite". The three ids here
// must match the items in the definition below, or switching one on would not switch the others
// off.
Array menuTestGroup(const char* self)
{
    Array group;
    for (const char* id : { "LaunchToLastViewed", "LaunchToCurrent", "LaunchToFavorite" }) {
        if (std::string(id) != self)
            group.push_back(id);
    }
    return group;
}

/// A small menu with every kind of row: a top section, a section folded under "More", a plain
/// section with the version row, and the debug section.
plat::PropertyList menuTestDefinition()
{
    // Row numbers in the tests follow from this layout, because a header or footer height adds a
    // row of its own. "Top" has a header and three items, so 4 rows; "Folded" has a header, six
    // items and a footer, so 8; "About" has one item and no heights, so 1. Adding or moving an
    // item here shifts the index paths checked below.
    Array sections {
        Dictionary { { "ID", "Top" }, { "HeaderHeight", 20 },
            { "MenuItems", Array {
                menuTestItem("UnitSystem", "ToggleMenuItem", "MenuUnits", { { "IsToggle", true }, { "IconName", "menu_units" }, { "ToggleOptions", menuTestOptions({ { "F", 0 }, { "C", 1 } }) } }),
                menuTestItem("More", "SimpleMenuItem", "MenuSettings", { { "IsSelectable", true }, { "IsSelectionPersistent", true } }),
                menuTestItem("Share", "SimpleMenuItem", "MenuShare", { { "IsSelectable", true } }),
            } } },
        Dictionary { { "ID", "Folded" }, { "MasterItemID", "More" }, { "HasShading", true }, { "HeaderHeight", 6 }, { "FooterHeight", 10 },
            { "MenuItems", Array {
                menuTestItem("Heading", "HeadingLabel", "MenuUnitsHeading"),
                menuTestItem("WindSpeed", "LabelWithToggle", "MenuWindSpeed", { { "IsToggle", true }, { "ToggleOptions", menuTestOptions({ { "Menu_mph", 9 }, { "Menu_kmh", 7 }, { "Menu_ms", 10 } }) } }),
                menuTestItem("LaunchToLastViewed", "LabelWithToggle", "MenuLastViewed", { { "IsToggle", true }, { "OtherItemsInGroup", menuTestGroup("LaunchToLastViewed") } }),
                menuTestItem("LaunchToCurrent", "LabelWithToggle", "MenuCurrentLocation",
                    { { "IsToggle", true }, { "DetailTextLabel", "MenuCurrentLocationDetail" }, { "OtherItemsInGroup", menuTestGroup("LaunchToCurrent") } }),
                menuTestItem("LaunchToFavorite", "LabelWithToggle", "MenuFavorite", { { "IsToggle", true }, { "OtherItemsInGroup", menuTestGroup("LaunchToFavorite") } }),
                menuTestItem("NotificationsForFavoriteLocation", "LabelWithToggle", "MenuSevereWeather", { { "IsToggle", true } }),
            } } },
        Dictionary { { "ID", "About" }, { "MenuItems", Array { menuTestItem("Version", "Label", "Version {Version}") } } },
        Dictionary { { "ID", "DebugSection" }, { "HasShading", true }, { "MenuItems", Array { menuTestItem("DeleteCache", "Label", "MenuDebugDeleteCache", { { "IsSelectable", true } }) } } },
    };
    return Dictionary { { "MenuSections", sections } };
}

// Counts the reload requests. The same object goes to the menu and to the cloud controller, so the
// count covers requests from either one.
struct MenuTestReloads : NBRefreshReloading {
    int reloads { 0 };
    void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated) override
    {
        // An unanimated request fails whichever test caused it, without that test having to check.
        EXPECT_TRUE(animated);
        ++reloads;
    }
};

// Keeps the screens in the order they were reported, as bare addresses for comparing and counting.
// It does not own them, so an entry must not be dereferenced once its menu may be gone. The empty
// overrides fill in the rest of the interface.
struct MenuTestAnalytics : NBAnalyticsReporting {
    std::vector<const plat::ViewController*> screens;
    void captureScreenViewForViewController(const plat::ViewController& screen) override { screens.push_back(&screen); }
    void setupDefaults() override { }
    void locationListVisibilityChanged() override { }
    void skippedFirstLaunchTutorialAtPage(int) override { }
    void affiliateBrandingTapped() override { }
    void contactSupportPressed() override { }
    void rateAppTapped() override { }
    void tourTapped() override { }
    void shareTapped() override { }
};

// Answers from a plain flag that the test can flip while the menu already holds the object, which
// shows that the menu asks for the state and does not keep a copy from the time the controller was
// set.
struct MenuTestDebug : NBDebugEnabling {
    bool enabled { false };
    bool isEnabled() const override { return enabled; }
    // The section's actions are another suite's business.
    void toggleCycleThroughAnimationMode() override { }
    void deleteCachedData() override { }
    void invalidateCachedData() override { }
    void viewFirstLaunchOnNextLaunch() override { }
    void changeCurrentGeoLocation() override { }
    void createSamplingOfLocations() override { }
    void changeAutoRefreshInterval() override { }
    void refreshLocations() override { }
};

// Holds one window and one menu per test. The menu is not created in SetUp, so a test can first
// store preferences, a cache or a location and then call open().
class NBMenuViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and, in TearDown, goes down last, so its environment
        // surrounds the whole life of the window and the controllers.
        AppShellTest::SetUp();
        window = plat::Window::create({ 0, 0, 270, 568 });
        window->makeKeyAndVisible();
        userLocations = NBUserLocationsController::create();
        // Needs the user locations made just above. The reload stub already exists, since its
        // member initializer runs before SetUp.
        cloud = NBiCloudController::create(userLocations, reloads);
        // Collects messages of level Error only, so warnings do not disturb the exact counts in
        // the faulty definition test. The lambda captures the fixture, which is why TearDown
        // removes the listener before anything else.
        plat::log::setListener([this](plat::log::Level level, const std::string& message) {
            if (level == plat::log::Level::Error)
                errors.push_back(message);
        });
    }
    void TearDown() override
    {
        plat::log::setListener({});
        // Detaching the root closes a menu that is still open while its collaborators and the base
        // fixture are alive. Leaving this to the destructors would run the closing work after the
        // base TearDown.
        window->setRootViewController(nullptr);
        AppShellTest::TearDown();
    }

    // The collaborators are set before the menu becomes the root, because attaching it loads the
    // view and makes it appear, and the first appearance already reports to analytics. Layout is
    // forced at the end so that rows have frames before a test taps them. Calling it again
    // replaces the menu, as the faulty definition test does.
    std::shared_ptr<NBMenuViewController> open(const std::optional<plat::PropertyList>& definition = menuTestDefinition())
    {
        menu = NBMenuViewController::createWithMenuData(definition);
        menu->setRefreshController(reloads);
        menu->setGoogleAnalyticsController(analytics);
        menu->setUserLocationsController(userLocations);
        menu->setICloudController(cloud);
        window->setRootViewController(menu);
        plat::Window::layoutVisibleWindows();
        return menu;
    }
    // Closes and shows the same menu object, so whatever survives is state of the menu and not of
    // a fresh load. It needs an earlier open(). After close() the first step changes nothing and
    // the call is a plain appearance.
    void reopen()
    {
        window->setRootViewController(nullptr);
        window->setRootViewController(menu);
        plat::Window::layoutVisibleWindows();
    }
    // The menu object stays alive in the fixture; only its time on screen ends, and that is what
    // sets off the reload and the cloud write.
    void close() { window->setRootViewController(nullptr); }
    // An id absent from the definition throws here through value(), so a misspelt id fails loudly
    // and does not turn into a tap somewhere else.
    plat::IndexPath path(const std::string& id) { return menu->indexPathForItemID(id).value(); }
    // Sends a touch to the centre of the row, so hit testing and highlighting take part and a row
    // that refuses to highlight also refuses the tap. The row must be in an unfolded section,
    // which is why tests tap "More" before touching anything in "Folded".
    void tap(const std::string& id)
    {
        auto table = menu->tableView();
        const plat::Rect row = table->convertRectTo(table->rectForRowAtIndexPath(path(id)), nullptr);
        // A fatal assertion inside a helper leaves only the helper: the calling test goes on, and
        // its later expectations may fail as a consequence.
        ASSERT_FALSE(row.isNull()) << id << " has no row";
        plat::TouchScript::tap(window, { row.midX(), row.midY() });
        // Moves time on a little so that what the tap started can take effect before the caller
        // looks.
        advance(0.1);
    }
    // Layout runs first because a tap may have added or reloaded rows whose cells are not in place
    // yet. The result is null when the row has no cell or a cell of another class, so callers
    // asserting on it check the type chosen for the item as well.
    template<class Cell>
    std::shared_ptr<Cell> cell(const std::string& id)
    {
        menu->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(menu->tableView()->cellForRowAtIndexPath(path(id)));
    }
    // Returns -1 when the item has no toggle value, which keeps "not a toggle" apart from a toggle
    // that is off at 0. No option in the definitions uses -1.
    double value(const std::string& id) { return menu->toggleValueForItemID(id).value_or(-1); }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBMenuViewController> menu;
    // One stub shared by the menu and the cloud controller, created with the fixture so that it is
    // ready when SetUp passes it on.
    std::shared_ptr<MenuTestReloads> reloads = std::make_shared<MenuTestReloads>();
    std::shared_ptr<MenuTestAnalytics> analytics = std::make_shared<MenuTestAnalytics>();
    std::shared_ptr<NBUserLocationsController> userLocations;
    std::shared_ptr<NBiCloudController> cloud;
    std::vector<std::string> errors;
};

// Index paths in this file are written row first, then section: { 2, 0 } is row 2 of section 0.
TEST_F(NBMenuViewControllerTest, RowsAreHeaderItemsAndFooterOfActiveSectionsWithTheirHeights)
{
    open();
    auto table = menu->tableView();
    ASSERT_EQ(table->numberOfSections(), 4u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4u) << "header and three items";
    EXPECT_EQ(table->numberOfRowsInSection(1), 0u) << "folded: not even its header and footer";
    EXPECT_EQ(table->numberOfRowsInSection(2), 1u) << "no header or footer";
    EXPECT_EQ(table->numberOfRowsInSection(3), 0u) << "the debug section";

    EXPECT_EQ(menu->menuItemAtIndexPath({ 0, 0 }), nullptr) << "header row";
    EXPECT_EQ(menu->menuItemAtIndexPath({ 1, 0 })->identifier(), "UnitSystem");
    EXPECT_EQ(menu->menuItemAtIndexPath({ 4, 0 }), nullptr) << "past the items";
    // The header takes row 0, so "UnitSystem" is row 1 and "More" row 2. "Version" sits in a
    // section without a header and therefore starts at row 0.
    EXPECT_EQ(menu->indexPathForItemID("More"), (plat::IndexPath { 2, 0 }));
    EXPECT_EQ(menu->indexPathForItemID("WindSpeed"), (plat::IndexPath { 2, 1 })) << "whether shown or not";
    EXPECT_EQ(menu->indexPathForItemID("Version"), (plat::IndexPath { 0, 2 }));
    EXPECT_EQ(menu->indexPathForItemID("Nothing"), std::nullopt);
    EXPECT_EQ(menu->sectionGovernedByItemID("More"), 1u);
    EXPECT_EQ(menu->sectionGovernedByItemID("Share"), std::nullopt);
    EXPECT_TRUE(menu->isSectionHeaderCellAtIndexPath({ 0, 1 }));
    // With the header at row 0 and six items at rows 1 to 6, the footer is row 7. Row 6 is still
    // the notifications item. Both answers hold while the section is folded.
    EXPECT_TRUE(menu->isSectionFooterCellAtIndexPath({ 7, 1 }));
    EXPECT_FALSE(menu->isSectionFooterCellAtIndexPath({ 6, 1 }));

    // Unfolding comes before the height checks, since the rows of section 1 have no rectangles
    // while it is folded.
    tap("More");
    ASSERT_EQ(table->numberOfRowsInSection(1), 8u);
    struct Case {
        plat::IndexPath row;
        double height;
    };
    // Inside the unfolded section the height depends on the kind of row: 30 for the heading, 40
    // for a toggle such as "WindSpeed", and 44 for "LaunchToCurrent", which carries a detail text
    // as well. Header and footer rows take the heights given in the definition, 6 and 10.
    for (const auto& c : { Case { { 0, 0 }, 20 }, Case { { 1, 0 }, NBMenuViewController::RowHeight }, Case { { 0, 1 }, 6 }, Case { { 1, 1 }, 30 },
             Case { { 2, 1 }, 40 }, Case { { 4, 1 }, 44 }, Case { { 7, 1 }, 10 }, Case { { 0, 2 }, NBMenuViewController::RowHeight } }) {
        SCOPED_TRACE(std::to_string(c.row.section) + "." + std::to_string(c.row.row()));
        EXPECT_EQ(table->rectForRowAtIndexPath(c.row).height(), c.height);
    }
    EXPECT_TRUE(table->backgroundViewForSection(1)) << "the shaded section's background";
    EXPECT_FALSE(table->backgroundViewForSection(0));
    // The background has to span the whole section, header and footer rows included, and not just
    // the items.
    EXPECT_EQ(table->backgroundViewForSection(1)->frame(), table->rectForSection(1));
}

TEST_F(NBMenuViewControllerTest, AMasterRowUnfoldsItsSectionWhileSelectedAndTheDebugSectionFollowsItsController)
{
    auto debug = std::make_shared<MenuTestDebug>();
    // The controller is set after the menu has opened and starts disabled, so the section stays
    // hidden until the flag is flipped.
    open()->setDebugController(debug);
    auto table = menu->tableView();
    tap("More");
    EXPECT_TRUE(menu->isItemActiveAtIndexPath(path("More")));
    EXPECT_EQ(table->numberOfRowsInSection(1), 8u);
    tap("Share");
    EXPECT_FALSE(menu->isItemActiveAtIndexPath(path("Share"))) << "a momentary row does not stay selected";
    EXPECT_EQ(table->numberOfRowsInSection(1), 8u) << "the folded section stays open";

    reopen();
    EXPECT_EQ(table->numberOfRowsInSection(1), 8u) << "open sections stay open across appearances";
    EXPECT_TRUE(menu->isItemActiveAtIndexPath(path("More")));

    // A second tap on the persistent row deselects it, and the section it governs folds with it.
    tap("More");
    EXPECT_EQ(table->numberOfRowsInSection(1), 0u) << "folded again";
    EXPECT_FALSE(menu->isMenuSectionActive(1));

    EXPECT_FALSE(menu->isMenuSectionActive(3));
    // The question about the section is answered from the controller at once, while the table's
    // row count is checked only after the menu has appeared again.
    debug->enabled = true;
    EXPECT_TRUE(menu->isMenuSectionActive(3)) << "only the debug controller shows it";
    reopen();
    EXPECT_EQ(table->numberOfRowsInSection(3), 1u);
}

TEST_F(NBMenuViewControllerTest, TogglesMoveToTheNextOptionRadioItemsExcludeEachOtherAndActionsHearTheValue)
{
    // Stored before the menu opens, so the radio group starts with "LaunchToFavorite" at 1 and the
    // other two at 0.
    NBUserPreferences::sharedUserPreferences()->setLaunchToLocationMode(2);
    open();
    // Records each action in the order it fires. "Share" has no toggle value, so its action is
    // recorded with -1.
    std::vector<std::pair<std::string, double>> heard;
    for (const char* id : { "WindSpeed", "LaunchToFavorite", "NotificationsForFavoriteLocation", "UnitSystem", "Share" }) {
        menu->setActionBlock(id, [&heard](const std::shared_ptr<NBMenuItem>& item, std::optional<double> value) {
            heard.emplace_back(item->identifier().value_or("?"), value.value_or(-1));
        });
    }
    tap("More");

    // Metric by the fixture: km/h.
    EXPECT_EQ(value("WindSpeed"), 7);
    // The options are listed as 9, 7, 10. Starting from 7, three taps give 10, then wrap to 9,
    // then return to 7.
    for (double expected : { 10.0, 9.0, 7.0 }) {
        tap("WindSpeed");
        EXPECT_EQ(value("WindSpeed"), expected) << "the next option, wrapping";
    }
    // Sets the value directly without running the action: the 3 does not appear in the recorded
    // list, while the 9 from the following tap does.
    menu->setToggleValue("WindSpeed", 3);
    tap("WindSpeed");
    EXPECT_EQ(value("WindSpeed"), 9) << "a value matching no option goes to the first";
    EXPECT_EQ(cell<NBToggleMenuSubItemCell>("WindSpeed")->toggleValue(), "MPH");

    EXPECT_EQ(value("NotificationsForFavoriteLocation"), 0);
    auto notifications = cell<NBToggleMenuSubItemCell>("NotificationsForFavoriteLocation");
    EXPECT_EQ(notifications->toggleValue(), "OFF");
    EXPECT_FALSE(notifications->isToggleValueEnabled()) << "off is not the enabled value";
    tap("NotificationsForFavoriteLocation");
    EXPECT_EQ(value("NotificationsForFavoriteLocation"), 1);
    // The cell is fetched again after the tap, because redrawing a row may put another cell in its
    // place and the earlier pointer would then show the old state.
    notifications = cell<NBToggleMenuSubItemCell>("NotificationsForFavoriteLocation");
    EXPECT_EQ(notifications->toggleValue(), "ON");
    EXPECT_TRUE(notifications->isToggleValueEnabled());
    tap("NotificationsForFavoriteLocation");
    EXPECT_EQ(value("NotificationsForFavoriteLocation"), 0);

    EXPECT_EQ(value("LaunchToLastViewed"), 0) << "the stored mode is the favourite's";
    EXPECT_EQ(value("LaunchToFavorite"), 1);
    // Switches another member on by hand so that the tap has something to clear. The tapped member
    // must end at 1 even if it was on before: a radio item is chosen by a tap and not flipped off
    // by it.
    menu->setToggleValue("LaunchToLastViewed", 1);
    tap("LaunchToFavorite");
    EXPECT_EQ(value("LaunchToFavorite"), 1);
    EXPECT_EQ(value("LaunchToLastViewed"), 0);
    EXPECT_EQ(value("LaunchToCurrent"), 0);
    EXPECT_EQ(cell<NBToggleMenuSubItemCell>("LaunchToLastViewed")->toggleValue(), "OFF") << "the group's rows are redrawn";
    EXPECT_EQ(cell<NBToggleMenuSubItemCell>("LaunchToFavorite")->toggleValue(), "ON");

    // A segment picked in place: the value and the action, no tap on the row.
    auto units = cell<NBToggleMenuItemCell>("UnitSystem");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->toggleItemValues(), (std::vector<std::string> { "°F", "°C" }));
    // The index is a position in the option list, not the value itself. "C" with value 1 is
    // second, so the metric fixture selects index 1.
    EXPECT_EQ(units->selectedToggleItemIndex(), 1u);
    // The index is set and the event then sent by hand, so the menu hears of the change as it
    // would of a user's pick. Index 0 maps to the option "F" with value 0.
    units->segmentedControl()->setSelectedSegmentIndex(0);
    units->segmentedControl()->sendActionsForControlEvents(plat::ControlEventValueChanged);
    EXPECT_EQ(value("UnitSystem"), 0);

    tap("Share");
    // The whole sequence is compared, so an action that fires twice, fires late or is missed fails
    // here even though the values above look right. The picked segment gives exactly one entry for
    // "UnitSystem".
    const std::vector<std::pair<std::string, double>> expected {
        { "WindSpeed", 10 }, { "WindSpeed", 9 }, { "WindSpeed", 7 }, { "WindSpeed", 9 },
        { "NotificationsForFavoriteLocation", 1 }, { "NotificationsForFavoriteLocation", 0 },
        { "LaunchToFavorite", 1 }, { "UnitSystem", 0 }, { "Share", -1 },
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(NBMenuViewControllerTest, LaunchToCurrentIsSelectableForEveryAuthorisationThatLetsTheAppLocateWithServicesOn)
{
    using Status = plat::AuthorizationStatus;
    struct Case {
        bool servicesOn;
        Status status;
        bool selectable;
    };
    // Covers the five statuses with services on and again with services off. Services off
    // overrides any status, so even an authorised app cannot select the row then. A status not yet
    // determined counts as selectable.
    const Case cases[] = {
        { true, Status::NotDetermined, true },
        { true, Status::AuthorizedAlways, true },
        { true, Status::AuthorizedWhenInUse, true },
        { true, Status::Denied, false },
        { true, Status::Restricted, false },
        { false, Status::NotDetermined, false },
        { false, Status::AuthorizedAlways, false },
        { false, Status::AuthorizedWhenInUse, false },
        { false, Status::Denied, false },
        { false, Status::Restricted, false },
    };
    open();
    tap("More");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.servicesOn ? "on, " : "off, ") + std::to_string(static_cast<int>(c.status)));
        plat::LocationSimulator::shared().setServicesEnabled(c.servicesOn);
        plat::LocationSimulator::shared().setAuthorizationStatus(c.status);
        // The simulator is changed behind the menu's back, so the section is reloaded to make the
        // cell show the new permission before its disabled look is checked.
        menu->tableView()->reloadSections({ 1 }, plat::TableView::RowAnimation::None);
        EXPECT_EQ(menu->isItemSelectableAtIndexPath(path("LaunchToCurrent")), c.selectable);
        EXPECT_EQ(cell<NBToggleMenuSubItemCell>("LaunchToCurrent")->isSelectionDisabled(), !c.selectable);
        EXPECT_TRUE(menu->isItemSelectableAtIndexPath(path("LaunchToFavorite"))) << "the others are toggles";
        // Each round starts from 0. Otherwise the 1 left by a selectable case would remain through
        // the next blocked one, and the check could not tell a refused tap from an accepted one.
        menu->setToggleValue("LaunchToCurrent", 0);
        tap("LaunchToCurrent");
        EXPECT_EQ(value("LaunchToCurrent"), c.selectable ? 1 : 0) << "a row that does not highlight is not chosen by a tap";
    }
    EXPECT_FALSE(menu->isItemSelectableAtIndexPath({ 0, 0 })) << "a header row";
    EXPECT_FALSE(menu->isItemSelectableAtIndexPath(path("Heading")));
    EXPECT_FALSE(menu->isItemSelectableAtIndexPath(path("Version")));
}

// Looking up a text and filling its placeholders are separate steps, tested apart and then
// together through the cells.
TEST_F(NBMenuViewControllerTest, TextsAreLocalizedAtLoadAndPlaceholdersFilledInOneLeftToRightPass)
{
    const struct {
        std::optional<std::string> key;
        std::string text;
    } keys[] = {
        { "Contact Support", "Contact Support" },
        { "C", "°C" },
        { "F", "°F" },
        { "Version {Version}", "Version {Version}" },
        { "MenuShare", "Share" },
        { "NoSuchMenuText", "" },
        { std::nullopt, "" },
    };
    for (const auto& c : keys)
        EXPECT_EQ(NBMenuViewController::localizedStringForKey(c.key), c.text) << c.key.value_or("none");

    // The name between the braces picks the text and an unknown name yields nothing, so "{A}
    // ({B})" leaves " ()". In "{{Version}}" only the inner pair forms a placeholder: the outer
    // braces stay, giving "{1.0}". An opening brace without a closing one is left as it is, and no
    // text stays no text.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string> filled;
    } texts[] = {
        { "Version {Version}", "Version 1.0" },
        { "{A} ({B})", " ()" },
        { "{Version} ({Version})", "1.0 (1.0)" },
        { "{{Version}}", "{1.0}" },
        { "{Version", "{Version" },
        { "no placeholder", "no placeholder" },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : texts)
        EXPECT_EQ(NBMenuViewController::stringByReplacingPlaceholdersInString(c.text), c.filled) << c.text.value_or("none");

    open();
    // The item type decides the cell class: "Label" gives the sub item cell, "SimpleMenuItem" the
    // full one. A wrong class would come back as null from the cast.
    auto version = cell<NBSimpleMenuSubItemCell>("Version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->titleString(), "Version 1.0");
    EXPECT_EQ(cell<NBSimpleMenuItemCell>("Share")->titleString(), "Share");
    ASSERT_TRUE(cell<NBToggleMenuItemCell>("UnitSystem")->iconImage()) << "the package image";
    EXPECT_EQ(cell<NBToggleMenuItemCell>("UnitSystem")->iconImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    // Momentary is the opposite of "IsSelectionPersistent": "Share" does not set that key, "More"
    // does.
    EXPECT_TRUE(cell<NBSimpleMenuItemCell>("Share")->isMomentary());
    EXPECT_FALSE(cell<NBSimpleMenuItemCell>("More")->isMomentary());
}

TEST_F(NBMenuViewControllerTest, TheSkyIsTheActiveLocationsDayOrNightFromItsStoredForecastAndDayWithoutOne)
{
    // Boulder, 8 December 2014: sunrise 14:05 and sunset 23:35 UTC.
    constexpr double midnight = boulderDecember8Midnight;
    const NBForecastSummary summary = boulderDecember8Forecast();
    auto location = std::make_shared<NBUserLocation>(userLocation("stored"));

    struct Case {
        const char* name;
        bool active;
        bool stored;
        double hour;
        plat::Color sky;
    };
    // Hours count from midnight UTC, so 18 lies between sunrise at 14:05 and sunset at 23:35, and
    // 10 lies before sunrise. The last two cases also use hour 10: it would be night if the
    // forecast were found, so a day sky there proves the fallback.
    const Case cases[] = {
        { "day", true, true, 18, NBPlainPanel::color(NBSky::Day) },
        { "before sunrise", true, true, 10, NBColor::nightSkyColor() },
        { "no stored forecast", true, false, 10, NBPlainPanel::color(NBSky::Day) },
        { "no location", false, true, 10, NBPlainPanel::color(NBSky::Day) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a cache in a folder of its own. With a shared one, the forecast written
        // by "day" would still be found in "no stored forecast". The cache is installed before the
        // service is made, so the forecast is written to this one.
        nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", home->path() / ("Cache " + std::string(c.name))));
        if (c.stored) {
            // The location key has to equal that of the user location created above, since that is
            // what ties the active location to its stored forecast.
            auto service = NBDailyForecastService::serviceWithLocationKey("stored", 25);
            service->dao()->create(NBEntity::make(summary), service->cacheId());
        }
        userLocations->setActiveUserLocation(c.active ? location : nullptr);
        clock->setNow(plat::Date::fromTimeIntervalSince1970(midnight + c.hour * 3600));
        // Only the first case loads the menu. The later ones show the same menu again, so the sky
        // has to be worked out at each appearance and not just at load.
        if (!menu)
            open();
        else
            reopen();
        EXPECT_EQ(menu->view()->backgroundColor(), c.sky);

        // On either sky the chosen unit reads strongest, and a tinted text (the chosen unit, a
        // unit row's value) reads as body text does, over the rows' faint white shading too.
        auto units = cell<NBToggleMenuItemCell>("UnitSystem");
        ASSERT_TRUE(units);
        auto control = units->segmentedControl();
        using State = plat::SegmentedControl::TitleState;
        const plat::Color chosen = control->titleTextAttributes(State::Selected).foregroundColor.value();
        const plat::Color unchosen = control->titleTextAttributes(State::Normal).foregroundColor.value();
        EXPECT_EQ(chosen, menu->view()->tintColor()) << "the tint the rows inherit";
        // Blends a translucent colour onto an opaque one, channel by channel. White at alpha 0.05
        // over a channel of 0.2 gives 0.05 + 0.2 * 0.95 = 0.24. The bottom colour's alpha is
        // ignored, so it must be opaque.
        const auto over = [](plat::Color top, plat::Color bottom) {
            const double a = top.alpha;
            return plat::Color::fromRGB(top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a), top.blue * a + bottom.blue * (1 - a));
        };
        for (double shading : { 0.0, 0.05 }) {
            SCOPED_TRACE(testing::Message() << "shading " << shading);
            const plat::Color ground = over(plat::Color::fromWhite(1, shading), c.sky);
            // The text is blended onto the ground before its luminance is taken, because a
            // translucent text shows up weaker than its plain colour value suggests.
            const auto contrast = [&](plat::Color text) { return contrastRatio(relativeLuminance(over(text, ground)), relativeLuminance(ground)); };
            EXPECT_GT(contrast(chosen), contrast(unchosen));
            EXPECT_GE(contrast(chosen), 4.5);
            EXPECT_GE(contrast(unchosen), 4.5) << "the unit not chosen is body text too";
            // The rows' plain texts read as body text, white on either panel.
            auto share = cell<NBSimpleMenuItemCell>("Share");
            ASSERT_TRUE(share);
            EXPECT_GE(contrast(share->label()->textColor()), 4.5) << "a row";
            // The glyph is held to the lower ratio of 3.0, while the texts need 4.5.
            EXPECT_GE(contrast(share->iconImageView()->tintColor()), 3.0) << "its glyph";
        }
        EXPECT_EQ(menu->sky() == NBSky::Day, c.sky == NBPlainPanel::color(NBSky::Day));
        EXPECT_EQ(menu->view()->tintColor(), NBMenuViewController::tintForSky(menu->sky()));
    }
    EXPECT_EQ(NBMenuViewController::tintForSky(NBSky::Day), NBPlainPanel::colorOfTint(NBColor::appTintColor(), NBSky::Day))
        << "by day the tint of the plain panels";
}

// What counts is the difference between the settings at appearance and at closing, not whether a
// setter was called. Launch mode and notifications are not units, so changing them causes neither
// a reload nor a cloud write.
TEST_F(NBMenuViewControllerTest, ClosingRedrawsAndWritesTheCloudOnlyAfterARealUnitChange)
{
    auto units = NBUnitPreferences::sharedPreferences();
    auto user = NBUserPreferences::sharedUserPreferences();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool reloads;
    };
    // The changes carry over from case to case, so each real change first looks at the current
    // value and picks a different one: pressure 11 becomes 13, any other becomes 11. "wind speed
    // and back" ends where it began and must count as no change.
    const Case cases[] = {
        { "nothing", [] { }, false },
        { "launch mode", [&] { user->setLaunchToLocationMode(1); }, false },
        { "notifications", [&] { user->setWeatherNotificationsEnabled(!user->areWeatherNotificationsEnabled()); }, false },
        { "wind speed and back", [&] { int was = units->windSpeedUnit(); units->setWindSpeedUnit(10); units->setWindSpeedUnit(was); }, false },
        { "wind speed", [&] { units->setWindSpeedUnit(units->windSpeedUnit() == 10 ? 8 : 10); }, true },
        { "pressure", [&] { units->setPressureUnit(units->pressureUnit() == 11 ? 13 : 11); }, true },
        { "unit system", [&] { units->setUnitSystem(units->unitSystem() == 1 ? 0 : 1); }, true },
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = cloud->iCloudStore();
        // The stored key and the counter are cleared before the menu appears, so what is found
        // after closing comes from this case alone. Without the removal, a write from an earlier
        // case would still be in the store.
        store->removeObjectForKey(NBiCloudController::UnitSettingsKey);
        reloads->reloads = 0;
        reopen();
        c.change();
        close();
        EXPECT_EQ(reloads->reloads, c.reloads ? 1 : 0);
        EXPECT_EQ(store->dictionaryForKey(NBiCloudController::UnitSettingsKey).has_value(), c.reloads);
    }
    // One appearance from open() and one from reopen() in each of the seven cases make eight.
    // Closing reports no screen.
    EXPECT_EQ(analytics->screens.size(), std::size(cases) + 1) << "one screen view per appearance";
    EXPECT_EQ(analytics->screens.front(), menu.get());
}

TEST_F(NBMenuViewControllerTest, AFaultyDefinitionIsReportedOnceAtLoadAndNeverHangsOrDivides)
{
    // Resources from a folder without the definition, then with a file that is no property list.
    plat::resources::setSearchFolders({ home->path() });
    for (const char* contents : { "", "<plist><dict><key>MenuSections" }) {
        if (*contents)
            std::ofstream(home->path() / "MenuData.plist") << contents;
        errors.clear();
        // Uses create(), which finds its definition through the resource folders, where open()
        // passes one in. Asking for the view loads it, and the faulty definition must still give a
        // working table with no sections.
        auto empty = NBMenuViewController::create();
        empty->view();
        EXPECT_EQ(empty->tableView()->numberOfSections(), 0u) << "an empty menu";
        EXPECT_EQ(errors.size(), 1u);
    }
    // The search folders are not part of the fixture's menu, so they are reset here before the
    // tests with definitions passed in.
    plat::resources::setSearchFolders({});

    errors.clear();
    open(plat::PropertyList(Dictionary { { "MenuSections", "not a list" } }));
    EXPECT_EQ(menu->tableView()->numberOfSections(), 0u);
    EXPECT_EQ(errors.size(), 1u);

    errors.clear();
    // "Loop A" waits for an item in "Loop B" and the other way round, so neither could be unfolded
    // first, and "Self" waits for its own item. The last entry is not a dictionary. Together with
    // the empty option list and the unknown group member this makes six faults.
    Array sections {
        Dictionary { { "ID", "Loop A" }, { "MasterItemID", "InB" }, { "MenuItems", Array { menuTestItem("InA", "Label", "x", { { "IsSelectable", true }, { "IsSelectionPersistent", true } }) } } },
        Dictionary { { "ID", "Loop B" }, { "MasterItemID", "InA" }, { "MenuItems", Array { menuTestItem("InB", "Label", "x", { { "IsSelectable", true }, { "IsSelectionPersistent", true } }) } } },
        Dictionary { { "ID", "Self" }, { "MasterItemID", "Own" }, { "MenuItems", Array { menuTestItem("Own", "Label", "x") } } },
        Dictionary { { "ID", "Plain" },
            { "MenuItems", Array {
                menuTestItem("Empty", "LabelWithToggle", "x", { { "IsToggle", true }, { "ToggleOptions", Array {} } }),
                menuTestItem("Grouped", "LabelWithToggle", "x", { { "IsToggle", true }, { "OtherItemsInGroup", Array { "Missing" } } }),
            } } },
        "not a section",
    };
    open(plat::PropertyList(Dictionary { { "MenuSections", sections } }));
    ASSERT_EQ(errors.size(), 6u) << ::testing::PrintToString(errors);
    // Each name must turn up in exactly one message, so the two sections of a loop are reported
    // separately and neither report names the other.
    auto mentioned = [&](const std::string& text) {
        return std::count_if(errors.begin(), errors.end(), [&](const std::string& error) { return error.find(text) != std::string::npos; });
    };
    EXPECT_EQ(mentioned("\"Empty\""), 1);
    EXPECT_EQ(mentioned("\"Missing\""), 1);
    EXPECT_EQ(mentioned("\"Loop A\""), 1);
    EXPECT_EQ(mentioned("\"Loop B\""), 1);
    EXPECT_EQ(mentioned("\"Self\""), 1);
    // Entries are numbered from 0, so the fifth one is section 4. It is dropped, which leaves four
    // sections in the table.
    EXPECT_EQ(mentioned("section 4 "), 1) << "the entry that is no section";
    EXPECT_EQ(menu->tableView()->numberOfSections(), 4u);
    for (std::size_t section : { 0u, 1u, 2u })
        EXPECT_EQ(menu->tableView()->numberOfRowsInSection(section), 0u) << "a section in a loop never shows";

    // With an empty option list there is no next option to wrap to, so the tap must leave the item
    // without a value.
    tap("Empty");
    EXPECT_EQ(value("Empty"), -1) << "no options: not a toggle";
    tap("Grouped");
    EXPECT_EQ(value("Grouped"), 1);
    // The unknown group member reads 0 and not -1: choosing "Grouped" switches off the ids listed
    // in its group, including one that belongs to no item.
    EXPECT_EQ(value("Missing"), 0);
    reopen();
    EXPECT_EQ(errors.size(), 6u) << "reported at load only";
}

}

// The app's factory gives the deck its menu: the root of the left navigation controller, with the
// shell's collaborators set and the deck's own handed over when the deck loads.
class NBMenuInstallationTest : public AppShellTest { };

TEST_F(NBMenuInstallationTest, TheCompositionRootMakesTheMenuTheLeftNavigationControllersRootWithItsPropertiesSet)
{
    auto factory = NBComponentFactory::create(NBStartupController::appAssemblies());
    // Made the default before the storyboard is instantiated, so that the controllers created from
    // it can get their properties from this factory.
    factory->makeDefault();
    installViewControllers(*factory);
    auto deck = std::dynamic_pointer_cast<NBDeckViewController>(
        NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController());
    ASSERT_TRUE(deck);
    // Asking for the view forces the deck to load. Until then the deck has not handed its own
    // collaborators to the menu, and the checks on them below would fail.
    deck->view();
    auto navigation = std::dynamic_pointer_cast<plat::NavigationController>(deck->leftController());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto menu = std::dynamic_pointer_cast<NBMenuViewController>(navigation->topViewController());
    ASSERT_TRUE(menu);
    auto& shell = factory->assembly<NBNavigationAssembly>();
    // The cast brings both pointers to the same interface type for the comparison. The shell has
    // to return the same refresh controller on each request, or the identity could not hold.
    EXPECT_EQ(menu->refreshController(), std::static_pointer_cast<NBRefreshReloading>(shell.refreshController()));
    EXPECT_EQ(menu->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController());
    EXPECT_EQ(menu->presentationController(), std::static_pointer_cast<NBPresentationController>(shell.presentationController()));
    EXPECT_EQ(menu->deckViewController(), deck);
    auto root = std::dynamic_pointer_cast<NBRootViewController>(deck->centerController());
    ASSERT_TRUE(root);
    // Menu and centre screen must share one cloud controller, so that both work with the same one
    // and not with two separate copies.
    EXPECT_EQ(menu->iCloudController(), root->iCloudController());
    EXPECT_FALSE(menu->menuSections().empty()) << "the shipped definition";
    // Unlike the shared controllers compared above, the menu is built anew on each request, so
    // asking the shell for it does not return the one on screen. Code that needs the visible menu
    // has to go through the deck.
    EXPECT_NE(shell.menuViewController(), menu) << "a new menu per request";
}
