/*
 * Drives the search screen from outside with typed text, taps, simulated positions and hand-made
 * results, then checks what the delegate, presenter and controller hold afterwards. The fixture
 * presents a new screen with a recording delegate before each test, so the field already has the
 * keyboard and the presenter already has one call on record. Tests that type more than once depend
 * on the loading state: a typed message starts it, and setSearchResults ends it. The two drawing
 * tests swap in delegates that fill real city cells, render the window at two pixels per point,
 * and measure the picture.
 */
#include "Locations/Search/NBSearchViewController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/Search/NBEasterEggChecking.h"
#include "Locations/Search/NBLocationSearchCell.h"
#include "Locations/Search/NBPinpointSelectorCell.h"
#include "Locations/Search/NBSearchStoryboard.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBTouchPassthroughView.h"
#include "tests/Locations/Search/NBSearchTestSupport.h"
#include "tests/Support/TestOutput.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace veldrin::test;

namespace {

/// A behaviour that records what the screen sends it and answers plain cells.
struct RecordingBehaviour : NBSearchViewControllerDelegate {
    // A test flips this while the screen is already up, so the screen has to ask again rather than
    // remember the answer it got when the delegate was set.
    bool followsTyping { true };
    // Entries are kept in order of arrival as a verb and its text, such as "typed Boul" or "select
    // 2", so one comparison checks both content and order. GPS locations are kept apart because
    // the test compares the object itself.
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<NBUserLocation>> gpsLocations;

    void searchViewControllerRequestsSearchWithString(NBSearchViewController&, const std::string& text) override { calls.push_back("search " + text); }
    void searchViewControllerDidSelectItem(NBSearchViewController&, const NBSearchResult& item) override
    {
        // std::get throws if the item holds something other than an NBLocation; a location without
        // a key is recorded as "select " with nothing after it.
        calls.push_back("select " + std::get<NBLocation>(item).key().value_or(""));
    }
    std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController&, const plat::IndexPath&) override
    {
        // The identifier "result" is what rows() reports, which lets a test tell these rows from
        // the spinner and the no-results row.
        return plat::TableViewCell::create(plat::TableViewCell::Style::Default, "result");
    }
    bool respondsToUpdatedTextField() const override { return followsTyping; }
    void searchViewControllerUpdatedTextFieldWithString(NBSearchViewController&, const std::string& text) override { calls.push_back("typed " + text); }
    void searchViewControllerFoundCurrentGpsLocation(NBSearchViewController&, const std::shared_ptr<NBUserLocation>& location) override
    {
        gpsLocations.push_back(location);
    }
    void searchViewControllerWillBeDismissed(NBSearchViewController&) override { calls.push_back("dismissed"); }
};

// Makes one result per key in the given order, so the key tells a tapped row: tapping the second
// row of cities({ "1", "2" }) records "select 2".
std::vector<NBSearchResult> cities(std::initializer_list<const char*> keys)
{
    std::vector<NBSearchResult> results;
    for (const char* key : keys)
        results.emplace_back(makeLocation(key));
    return results;
}

class NBSearchViewControllerTest : public SearchScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first, since present() needs the controller and the presenter it makes.
        // The behaviour already exists by then, built by its member initializer.
        SearchScreenTest::SetUp();
        present(behaviour);
    }
    std::shared_ptr<RecordingBehaviour> behaviour = std::make_shared<RecordingBehaviour>();
};

TEST_F(NBSearchViewControllerTest, TrimsWhiteSpaceLineBreaksAndPunctuationFromBothEnds)
{
    struct Case {
        const char* typed;
        const char* sent;
    };
    // Only the ends are cut: the dot and the space inside "St. Louis" stay, and so does the hyphen
    // in "Saint-Étienne...". Text made of nothing but spaces and punctuation becomes empty.
    // "Zürich" and "東京" check that the bytes of longer characters are not taken for punctuation.
    for (auto [typed, sent] : { Case { "  Boulder, ", "Boulder" }, Case { "\n\tZürich!\n", "Zürich" }, Case { " ,.;  ", "" },
             Case { "St. Louis", "St. Louis" }, Case { "\"New York\"", "New York" }, Case { "東京", "東京" },
             Case { "Saint-Étienne...", "Saint-Étienne" } }) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(NBSearchViewController::trimmedSearchText(typed), sent);
    }

    // Both ways out of the field trim: typing and the return key.
    type("  Boulder, ");
    // Ends the loading state that typing began, without bringing up a row, so the return key is
    // pressed on an idle screen.
    screen->setSearchResults(std::nullopt);
    pressReturn();
    EXPECT_EQ(behaviour->calls, (std::vector<std::string> { "typed Boulder", "search Boulder" }));
}

TEST_F(NBSearchViewControllerTest, TypingSendsNothingMoreUntilResultsArrive)
{
    auto glass = screen->magnifyingGlassView();
    ASSERT_TRUE(glass);
    ASSERT_TRUE(std::dynamic_pointer_cast<plat::ImageView>(glass)->image()) << "the glass image";
    EXPECT_EQ(glass->alpha(), 1);
    type("B");
    type("o");
    type("u");
    // The "B" goes out and starts the loading state. "Bo" and "Bou" are typed while it lasts and
    // are dropped.
    EXPECT_EQ(behaviour->calls, std::vector<std::string> { "typed B" });
    EXPECT_TRUE(screen->isLoading());
    EXPECT_LT(glass->alpha(), 1) << "dimmed while the field holds text";

    screen->setSearchResults(cities({ "1" }));
    EXPECT_FALSE(screen->isLoading());
    type("l");
    // The arrival of results sends nothing by itself, or "typed Bou" would stand between these
    // two. The next key sends the whole field, so the letters typed during loading are not lost.
    EXPECT_EQ(behaviour->calls, (std::vector<std::string> { "typed B", "typed Boul" }));

    screen->searchTextField()->clear();
    EXPECT_EQ(glass->alpha(), 1);

    // A behaviour that does not follow typing hears only the return key.
    behaviour->followsTyping = false;
    behaviour->calls.clear();
    // The "typed Boul" message began another loading state. This ends it, so that isLoading below
    // speaks only of the text typed next.
    screen->setSearchResults(std::nullopt);
    type("12 Main Street");
    EXPECT_TRUE(behaviour->calls.empty());
    EXPECT_FALSE(screen->isLoading());
    pressReturn();
    EXPECT_EQ(behaviour->calls, std::vector<std::string> { "search 12 Main Street" });
    EXPECT_FALSE(screen->searchTextField()->isFirstResponder()) << "the return key hides the keyboard";
}

TEST_F(NBSearchViewControllerTest, ShowsOneRowPerStateAndIgnoresTapsOnTheSpinnerAndNoResultsRows)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> rows;
    };
    // The cases share one screen and run in this order, each starting from the state the last one
    // left. The results case has to stay last, because the check after the loop reads the
    // selections it leaves in the recorded calls. The lambdas capture by reference and act only
    // when the loop calls them.
    const Case cases[] = {
        { "nothing searched yet", [] {}, {} },
        { "absent results", [&] { screen->setSearchResults(std::nullopt); }, {} },
        { "loading", [&] { pressReturn(); }, { NBSearchViewController::LoadingCellIdentifier } },
        { "empty results", [&] { screen->setSearchResults(std::vector<NBSearchResult> {}); }, { NBSearchViewController::NoResultsCellIdentifier } },
        { "results", [&] { screen->setSearchResults(cities({ "1", "2", "3" })); }, { "result", "result", "result" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(rows(), c.rows);
        // Pressing return in the loading case records a call of its own; clearing here leaves only
        // what the taps cause.
        behaviour->calls.clear();
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            tapRow(row);
        // Three result rows must give three calls. The spinner row and the no-results row are
        // tapped too and must give none, and the cases without rows have nothing to tap.
        const bool selectable = !c.rows.empty() && c.rows.front() == "result";
        EXPECT_EQ(behaviour->calls.size(), selectable ? c.rows.size() : 0u);
        for (auto& cell : table()->visibleCells())
            EXPECT_EQ(cell->backgroundColor(), plat::Color::clear());
    }
    EXPECT_EQ(behaviour->calls, (std::vector<std::string> { "select 1", "select 2", "select 3" }));

    pressReturn();
    auto spinnerCell = table()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(spinnerCell);
    // The spinner has to be the first subview of the content view. With no subviews, at(0) throws
    // instead of reading past the end.
    auto spinner = std::dynamic_pointer_cast<plat::ActivityIndicatorView>(spinnerCell->contentView()->subviews().at(0));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->center(), spinnerCell->contentView()->bounds().center());
    EXPECT_EQ(spinnerCell->selectionStyle(), plat::TableViewCell::SelectionStyle::None);

    screen->setSearchResults(std::vector<NBSearchResult> {});
    auto noResults = table()->cellForRowAtIndexPath({ 0, 0 });
    EXPECT_EQ(noResults->textLabel()->text(), "No Results");
    EXPECT_EQ(noResults->textLabel()->textAlignment(), plat::TextAlignment::Center);
}

TEST_F(NBSearchViewControllerTest, TheKeyboardInsetsTheTableByThePartItCovers)
{
    // The keyboard's 216 points rise from the bottom of the 568-point screen.
    struct Case {
        double screenHeight;
        double inset;
    };
    // The inset is the keyboard's height less the gap below the view. At 568 there is no gap, so
    // it is 216. At 400 the gap is 168, which leaves 216 - 168 = 48. At 300 the gap is 268, more
    // than the keyboard's height, so the inset stops at 0 instead of going to -52.
    for (auto [screenHeight, inset] : { Case { 568, 216 }, Case { 400, 48 }, Case { 300, 0 } }) {
        SCOPED_TRACE(screenHeight);
        // The keyboard goes away before the view is resized, so each case starts from an inset of
        // 0 and the keyboard's return has to work it out from the new frame.
        screen->searchTextField()->resignFirstResponder();
        EXPECT_EQ(table()->contentInset().bottom, 0);
        screen->view()->setFrame({ 0, 0, 320, screenHeight });
        screen->searchTextField()->becomeFirstResponder();
        EXPECT_EQ(table()->contentInset().bottom, inset);
        EXPECT_EQ(table()->scrollIndicatorInsets().bottom, inset);
    }
}

TEST_F(NBSearchViewControllerTest, SetsUpItsViewAsTheStoryboardDescribes)
{
    EXPECT_TRUE(screen->searchTextField()->isFirstResponder()) << "the field takes the keyboard at once";
    EXPECT_EQ(screen->searchTextField()->placeholder(), "Search");
    EXPECT_EQ(table()->accessibilityIdentifier(), "Search Results Table");
    EXPECT_EQ(table()->separatorInset(), plat::EdgeInsets {});
    EXPECT_EQ(screen->tableContainerView()->targetSubview(), table());
    EXPECT_FALSE(screen->closeButton()->isHidden());
    EXPECT_EQ(screen->isOpaque(), false);
    auto glassBox = screen->searchTextField()->leftView();
    ASSERT_TRUE(glassBox);
    EXPECT_EQ(glassBox->bounds().size, (plat::Size { 35, 30 }));
    EXPECT_FALSE(glassBox->isUserInteractionEnabled());
    EXPECT_EQ(screen->magnifyingGlassView()->frame().x(), 7);
    // A value equal to its own floor is a whole number of points. Centring a 15-point image in the
    // 30-point box, for example, would give 7.5 and fail here.
    EXPECT_EQ(screen->magnifyingGlassView()->frame().y(), std::floor(screen->magnifyingGlassView()->frame().y()));

    screen->setShouldShowCancelButton(false);
    EXPECT_TRUE(screen->closeButton()->isHidden());

    // The storyboard makes a new screen each time, with the prototype cells registered.
    NBSearchStoryboard::registerStoryboard();
    auto storyboard = plat::Storyboard::named(NBSearchViewController::StoryboardName);
    ASSERT_TRUE(storyboard);
    auto made = NBSearchViewController::fromStoryboard(*storyboard);
    ASSERT_TRUE(made);
    // The first screen is still held by made, so a second one cannot take over its address and the
    // comparison really tells two objects apart.
    EXPECT_NE(NBSearchViewController::fromStoryboard(*storyboard), made);
    // Called for its effect alone: the view has to be built before the table is asked for its
    // prototype cells.
    made->view();
    // The cast gives null both when the identifier yields no cell and when it yields one of
    // another class, so one check covers both.
    EXPECT_TRUE(std::dynamic_pointer_cast<NBLocationSearchCell>(made->tableView()->dequeueReusableCellWithIdentifier("NBLocationSearchCell")));
    EXPECT_TRUE(std::dynamic_pointer_cast<NBPinpointSelectorCell>(made->tableView()->dequeueReusableCellWithIdentifier("PinpointSearchCell")));
}

TEST_F(NBSearchViewControllerTest, ACityCellJoinsRegionAndCountryOnlyWhenBothAreThere)
{
    struct Case {
        const char* region;
        const char* country;
        const char* countryText;
    };
    // The comma is part of the country's text and appears only when a region stands before it:
    // "Colorado" and "US" give ", US", while "US" alone gives "US". A region without a country
    // leaves the text empty, so no comma trails behind it.
    for (auto [region, country, countryText] : { Case { "Colorado", "US", ", US" }, Case { "", "US", "US" }, Case { "Colorado", "", "" } }) {
        SCOPED_TRACE(std::string(region) + "/" + country);
        auto cell = NBLocationSearchCell::create();
        cell->setCityName("Boulder");
        cell->setRegionName(region);
        cell->setCountryAbbreviation(country);
        EXPECT_EQ(cell->cityLabel()->text(), "Boulder");
        EXPECT_EQ(cell->regionLabel()->text(), region);
        EXPECT_EQ(cell->countryLabel()->text(), countryText);
        EXPECT_EQ(cell->cityLabel()->useShadow(), true) << "shadowed, but for the selected row";
        // Selecting must take the shadow away and deselecting must bring it back, so a cell that
        // was selected once does not stay without it.
        cell->setSelected(true);
        EXPECT_EQ(cell->regionLabel()->useShadow(), false);
        cell->setSelected(false);
        EXPECT_EQ(cell->regionLabel()->useShadow(), true);
    }

    // The state is left unset, so the second line has to be joined from the parts that are there,
    // with no empty place between commas.
    plat::Placemark placemark;
    placemark.subThoroughfare = "12";
    placemark.thoroughfare = "Main Street";
    placemark.locality = "Boulder";
    placemark.ISOcountryCode = "US";
    auto pinpoint = NBPinpointSelectorCell::create();
    pinpoint->configureWithPlacemark(placemark);
    EXPECT_EQ(pinpoint->addressLabel()->text(), "12 Main Street");
    EXPECT_EQ(pinpoint->cityStateCountryLabel()->text(), "Boulder, US") << "the absent state is left out";
    // The same cell is configured again, as happens when a table reuses one: both texts have to be
    // blanked, or the last address would remain.
    pinpoint->configureWithPlacemark(std::nullopt);
    EXPECT_EQ(pinpoint->addressLabel()->text(), "");
    EXPECT_EQ(pinpoint->cityStateCountryLabel()->text(), "");
}

TEST_F(NBSearchViewControllerTest, AFailedGpsLookupSaysWhyByTheAuthorizationState)
{
    struct Case {
        plat::AuthorizationStatus status;
        bool servicesOn;
        const char* message;
    };
    const char* cannot = "Your current location can't be determined right now. Please try again in a moment.";
    const char* turnOn = "Turn on Location Services and allow this app to use your location in Settings.";
    // The fix is at a place the weather service does not know, so even an allowed lookup fails.
    plat::LocationSimulator::shared().setFixedPosition({ 10.5, 10.5 });
    // The message depends on two settings. With services off, even an authorized app is told to
    // turn them on; with services on, the status decides, and both authorized states lead to the
    // "try again" text because the lookup itself fails.
    for (auto [status, servicesOn, message] : { Case { plat::AuthorizationStatus::AuthorizedWhenInUse, false, turnOn },
             Case { plat::AuthorizationStatus::AuthorizedWhenInUse, true, cannot }, Case { plat::AuthorizationStatus::AuthorizedAlways, true, cannot },
             Case { plat::AuthorizationStatus::Denied, true, turnOn } }) {
        SCOPED_TRACE(message);
        plat::LocationSimulator::shared().setAuthorizationStatus(status);
        plat::LocationSimulator::shared().setServicesEnabled(servicesOn);
        plat::RunLoop::main().runUntilIdle(); // the app hears of the change before the user taps
        screen->gpsButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        // The button gives way to the spinner as soon as it is tapped, before the run loop turns,
        // and comes back once the alert is up.
        EXPECT_TRUE(screen->gpsButton()->isHidden());
        EXPECT_TRUE(screen->gpsSpinner()->isAnimating());
        ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }));
        EXPECT_EQ(shownAlert().first, "Location Unavailable");
        EXPECT_EQ(shownAlert().second, message);
        EXPECT_FALSE(screen->gpsButton()->isHidden());
        EXPECT_FALSE(screen->gpsSpinner()->isAnimating());
        // The alert must be gone before the next case, or its runUntil would be satisfied at once
        // by the old one. Tracking is stopped as well, so the next tap starts afresh under the new
        // settings.
        plat::AlertView::visibleAlerts().back()->pressButtonAtIndex(0);
        controller->stopTrackingGeoLocation();
    }
    EXPECT_TRUE(behaviour->gpsLocations.empty());
    EXPECT_TRUE(controller->savedLocations().empty());
}

TEST_F(NBSearchViewControllerTest, TheGpsButtonSavesACopyAndHandsTheBehaviourTheGpsLocation)
{
    // The simulated position below is 40.015, -105.27, while the place is registered under
    // "40.02,-105.27", which is that position rounded to two decimals.
    service->addPlace({ .key = "2001", .name = "Boulder", .latitude = 40.02, .longitude = -105.27, .country = "US" }, "40.02,-105.27");
    plat::LocationSimulator::shared().setAuthorizationStatus(plat::AuthorizationStatus::AuthorizedWhenInUse);
    plat::LocationSimulator::shared().setFixedPosition({ 40.015, -105.27 });
    screen->gpsButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return !behaviour->gpsLocations.empty(); }));

    auto gps = behaviour->gpsLocations.front();
    EXPECT_EQ(gps, controller->currentGeoLocation()) << "the behaviour gets the GPS object itself";
    EXPECT_TRUE(gps->isGeoLocation());
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    auto saved = controller->savedLocations().front();
    // Shared pointers compare by address, so this asks for a second object; the key checked below
    // shows that it stands for the same place.
    EXPECT_NE(saved, gps);
    EXPECT_FALSE(saved->isGeoLocation()) << "the saved list holds an ordinary location";
    EXPECT_EQ(saved->location()->key(), "2001");
    EXPECT_FALSE(screen->gpsSpinner()->isAnimating());
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());

    // Another run restores it as the ordinary location it is.
    controller->stopTrackingGeoLocation();
    // The fixture and the screen both let go of the controller before the restart, so the list
    // checked below is the one a new controller loads and not one left in memory.
    controller.reset();
    screen->setUserLocationsController(nullptr);
    restart();
    auto relaunched = NBUserLocationsController::create();
    ASSERT_EQ(relaunched->savedLocations().size(), 1u);
    EXPECT_FALSE(relaunched->savedLocations().front()->isGeoLocation());
    EXPECT_EQ(relaunched->savedLocations().front()->location()->key(), "2001");
}

TEST_F(NBSearchViewControllerTest, ClosingDismissesThroughThePresenterAndStopsTheBehaviour)
{
    // A weak pointer does not keep the screen alive, so it can show whether the last owner has
    // gone. A cycle through the presenter, the delegate or a stored callback would leave it
    // unexpired after the reset below.
    std::weak_ptr<NBSearchViewController> weakScreen = screen;
    screen->closeButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    // The first entry dates from the fixture's set-up: present() passes the Fade type and the
    // options value 77, and the presenter writes both down as numbers.
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "present 3 77", "dismiss" }));
    EXPECT_EQ(behaviour->calls, std::vector<std::string> { "dismissed" });
    EXPECT_FALSE(screen->searchTextField()->isFirstResponder());
    EXPECT_TRUE(presenter->presentedStack().empty());
    screen.reset();
    EXPECT_TRUE(weakScreen.expired()) << "nothing keeps a closed screen";
}

TEST_F(NBSearchViewControllerTest, EscapeClosesItAsTheCloseButtonDoesOnlyWhileItShowsOne)
{
    // The search that asks for a first place shows no close: Escape leaves it where it is.
    screen->setShouldShowCancelButton(false);
    // The false result says that the gesture was not handled here. The two checks after it make
    // sure that nothing was dismissed along the way.
    EXPECT_FALSE(screen->accessibilityPerformEscape());
    EXPECT_EQ(presenter->calls, std::vector<std::string> { "present 3 77" });
    EXPECT_TRUE(behaviour->calls.empty());

    screen->setShouldShowCancelButton(true);
    EXPECT_TRUE(screen->accessibilityPerformEscape());
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "present 3 77", "dismiss" }));
    EXPECT_EQ(behaviour->calls, std::vector<std::string> { "dismissed" });
    EXPECT_FALSE(screen->searchTextField()->isFirstResponder());
}

TEST_F(NBSearchViewControllerTest, AClaimedHiddenWordStartsNoSearch)
{
    struct Eggs : NBEasterEggChecking {
        // The comparison is with the bare word, while the test types "unicorn!". The text
        // therefore has to be trimmed before it is offered here, or the word would go unclaimed
        // and be searched for.
        bool isEasterEgg(const std::string& text) override { return text == "unicorn"; }
    };
    screen->setEasterEggsController(std::make_shared<Eggs>());
    // With typing not followed, the recorded calls can hold only what the return key causes.
    behaviour->followsTyping = false;
    type("unicorn!");
    pressReturn();
    // The first return may have put the keyboard away, so the field takes it again. Clearing
    // matters too: insertText adds to what is there, and "Oslo" would otherwise follow any text
    // left over.
    screen->searchTextField()->becomeFirstResponder();
    screen->searchTextField()->clear();
    type("Oslo");
    pressReturn();
    EXPECT_EQ(behaviour->calls, std::vector<std::string> { "search Oslo" });
}

// The screen as a person sees it over the day sky: white city names and the "NoResults" row
// readable on the veil, the glyphs drawn. The pictures stay in the test output for a look.
TEST_F(NBSearchViewControllerTest, DrawsReadableRowsOverTheScene)
{
    // Light ink (the text) inside a rectangle of points, counted in pixels.
    const auto lightPixels = [](const plat::Image& picture, const plat::Rect& points) {
        // The rectangle is in points and the picture has two pixels per point, so a row 60 points
        // high covers 120 lines of pixels. The upper bounds are left out, so rectangles that touch
        // do not count a pixel twice.
        int count = 0;
        for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y) {
            for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
                const plat::Color c = picture.pixelColor(x, y);
                // The weakest channel decides, and the comparison adds 1 or 0. Near-white such as
                // (0.9, 0.9, 0.9) counts, while a light blue such as (0.6, 0.8, 1) does not.
                count += std::min({ c.red, c.green, c.blue }) > 0.85;
            }
        }
        return count;
    };
    window->setBackgroundColor(NBColor::daySkyColor());
    window->setTintColor(NBColor::appTintColor());
    const auto draw = [&](const char* name) {
        // The renderer draws the layers as they stand, so time is moved on and pending layout is
        // done before the picture is taken.
        advance(1);
        window->layoutIfNeeded();
        plat::LayerRenderer renderer({ 320, 568 }, 2);
        auto picture = renderer.render(*window->layer());
        const auto file = testOutputFolder("NBSearchViewControllerTest") / name;
        // Without a picture the file is not written and the check fails, but the null is still
        // returned. Callers therefore assert on it before they dereference it.
        EXPECT_TRUE(picture && picture->writePNG(file));
        std::cout << "[ picture  ] " << file.string() << "\n";
        return picture;
    };

    type("Boul");
    std::vector<NBSearchResult> results;
    // Naming std::tuple in the first entry fixes the element type for the plain braces after it.
    // The three cities share coordinates and country, as only the key, name and state differ in
    // what is drawn.
    for (auto [key, name, state] : { std::tuple { "1", "Boulder", "CO" }, { "2", "Boulder City", "NV" }, { "3", "Boulogne-sur-Mer", "HDF" } }) {
        NBLocation city = makeLocation(key, 40, -105, "US", state, name);
        results.emplace_back(city);
    }
    // The real city cells, as the city search fills them.
    struct Cities : RecordingBehaviour {
        std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& s, const plat::IndexPath& path) override
        {
            // The unchecked cast relies on this identifier being registered with
            // NBLocationSearchCell, which the storyboard test above verifies.
            auto cell = std::static_pointer_cast<NBLocationSearchCell>(s.tableView()->dequeueReusableCellWithIdentifier("NBLocationSearchCell"));
            const auto& city = std::get<NBLocation>(s.searchResults()->at(path.row()));
            cell->setCityName(city.preferredName().value_or(""));
            // The region is read without a check because each result in this test was made with a
            // state.
            cell->setRegionName(city.adminArea()->adminAreaId().value_or(""));
            cell->setCountryAbbreviation("US");
            return cell;
        }
    };
    // Set before the results, so that the rows are built by this delegate. The test keeps no
    // pointer to it, so the screen has to hold it.
    screen->setDelegate(std::make_shared<Cities>());
    screen->setSearchResults(results);
    auto suggestions = draw("search-suggestions.png");
    ASSERT_TRUE(suggestions);
    // Converting to nullptr gives window coordinates. The window starts at 0, 0 and is rendered
    // whole, so these points fit the picture directly.
    const plat::Rect firstRow = table()->convertRectTo(table()->rectForRowAtIndexPath({ 0, 0 }), nullptr);
    EXPECT_GT(lightPixels(*suggestions, firstRow), 100) << "the city's name";
    EXPECT_GT(lightPixels(*suggestions, { 10, 27, 200, 30 }), 50) << "the typed text";
    EXPECT_GT(lightPixels(*suggestions, { 320 - 44, 20, 44, 44 }), 10) << "the close button";
    // Three rows of 60 points end at 180 in the table. The strip starts at 190, ten points clear
    // of the last row, and must hold no light pixel at all.
    const plat::Rect belowRows = table()->convertRectTo({ 0, 3 * 60 + 10, 320, 100 }, nullptr);
    EXPECT_EQ(lightPixels(*suggestions, belowRows), 0) << "no row past the results";

    screen->setSearchResults(std::vector<NBSearchResult> {});
    auto noResults = draw("search-noresults.png");
    ASSERT_TRUE(noResults);
    const plat::Rect row = table()->convertRectTo(table()->rectForRowAtIndexPath({ 0, 0 }), nullptr);
    // For a row 320 points wide this strip runs from 100 to 220. Together with the empty first 40
    // points checked next, it tells centred text from text set at the left edge.
    EXPECT_GT(lightPixels(*noResults, { row.midX() - 60, row.y(), 120, row.height() }), 100) << "\"No Results\", centred";
    EXPECT_EQ(lightPixels(*noResults, { 0, row.y(), 40, row.height() }), 0);
}

// The screen is a plain panel: its own veil lies under its texts wherever it shows, over the pale
// sunset of the first launch too, and the typed text, the city's name and its second line read on
// it at 4.5:1 by their own colours, the glyphs at 3:1, with no halo round any.
TEST_F(NBSearchViewControllerTest, OnItsVeilOverAPaleSkyItsTextsReadWithoutAHalo)
{
    window->setBackgroundColor(plat::Color::fromRGB(250 / 255.0, 213 / 255.0, 153 / 255.0));
    // Checked before anything is measured, since the contrast figures below depend on this veil
    // lying between the pale window and the texts.
    EXPECT_EQ(screen->view()->backgroundColor(), NBSkyTextHalo::OverlayVeil);
    type("Denv");
    struct City : RecordingBehaviour {
        std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& s, const plat::IndexPath&) override
        {
            auto cell = std::static_pointer_cast<NBLocationSearchCell>(s.tableView()->dequeueReusableCellWithIdentifier("NBLocationSearchCell"));
            cell->setCityName("Denver");
            cell->setRegionName("Colorado");
            cell->setCountryAbbreviation("US");
            return cell;
        }
    };
    screen->setDelegate(std::make_shared<City>());
    screen->setSearchResults(std::vector<NBSearchResult> { NBSearchResult(makeLocation("1", 39.7, -105, "US", "CO", "Denver")) });
    advance(1);
    window->layoutIfNeeded();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto picture = renderer.render(*window->layer());
    ASSERT_TRUE(picture);
    auto cells = table()->visibleCells();
    // This has to stop the test when there is no row, because front() on an empty vector is
    // undefined.
    ASSERT_EQ(cells.size(), 1u);
    // A cast to a reference throws for a cell of another class, so there is no null to check. The
    // cells vector keeps the object alive while the reference is in use.
    auto& cell = dynamic_cast<NBLocationSearchCell&>(*cells.front());
    const auto in = [](const plat::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    EXPECT_GE(textContrast(*picture, in(*cell.cityLabel()), cell.cityLabel()->textColor()), 4.5) << "the city's name";
    EXPECT_GE(textContrast(*picture, in(*cell.regionLabel()), cell.regionLabel()->textColor()), 4.5) << "its region";
    auto& field = *screen->searchTextField();
    const plat::Rect box = in(field);
    // The strip begins 30 points in, past most of the 35-point box with the magnifying glass, and
    // is 100 points wide, so that it measures the typed letters.
    EXPECT_GE(textContrast(*picture, { box.x() + 30, box.y(), 100, box.height() }, field.textColor()), 4.5) << "the typed text";
    // The white GPS arrow beside it.
    const auto& gps = *screen->gpsButton()->imageView();
    // The negative inset widens the rectangle by 3 points on each side, so some of the panel
    // around the arrow is measured along with it.
    EXPECT_GE(textContrast(*picture, in(gps).insetBy(-3, -3), plat::Color::white(), 0.08), 3.0) << "the GPS arrow";
    // The casts give the braced list a single element type, without which it could not be deduced
    // from labels and image views.
    for (const plat::View* text : { static_cast<const plat::View*>(cell.cityLabel().get()), static_cast<const plat::View*>(cell.regionLabel().get()),
             static_cast<const plat::View*>(&gps), static_cast<const plat::View*>(screen->magnifyingGlassView().get()) })
        EXPECT_EQ(text->layer()->shadowOpacity(), 0) << "no halo on the plain panel";
}

}
