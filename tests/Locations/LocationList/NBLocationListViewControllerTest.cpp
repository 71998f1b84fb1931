#include "Locations/LocationList/NBLocationListViewController.h"

#include "Locations/LocationList/NBAddLocationCell.h"

#include "Locations/LocationList/NBLocationListViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Cache/NBAlertDAO.h"
#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/TestOutput.h"
#include "tests/Support/TextContrast.h"

#include <algorithm>
#include <iostream>

#include <gtest/gtest.h>

using namespace plat;
using namespace veldrin::test;
using UserLocationPtr = std::shared_ptr<NBUserLocation>;

namespace {

struct RecordingListDelegate : NBLocationListViewControllerDelegate {
    std::vector<std::string> events;
    void didSelectLocationAtIndex(ViewController&, std::size_t index, bool animated) override
    {
        events.push_back("select " + std::to_string(index) + (animated ? " animated" : ""));
    }
    void locationListViewControllerAddLocationPressed(ViewController&) override { events.push_back("add pressed"); }
    void didAddLocationAtIndex(ViewController&, std::size_t index) override { events.push_back("add " + std::to_string(index)); }
    void didUpdateLocationAtIndex(ViewController&, std::size_t index) override { events.push_back("update " + std::to_string(index)); }
    void didRemoveLocationAtIndex(ViewController&, std::size_t index) override { events.push_back("remove " + std::to_string(index)); }
    void movedLocation(ViewController&, const UserLocationPtr& userLocation, std::size_t toIndex) override
    {
        events.push_back("moved " + userLocation->key().value_or("?") + " to " + std::to_string(toIndex));
    }
    void locationListViewControllerWillMakeSignificantChangesToLocations(ViewController&) override { events.push_back("will change"); }
    void locationListViewControllerDidMakeSignificantChangesToLocations(ViewController&) override { events.push_back("did change"); }
};

struct RecordingRefreshDelegate : NBRefreshDelegate {
    std::vector<int> statuses;
    void refreshableDidFinishRefreshing(NBRefreshable&, int status) override { statuses.push_back(status); }
};

std::string conditionsJSON(double celsius, int icon, const std::string& text)
{
    return R"([{"LocalObservationDateTime": "2026-12-13T09:15:00+01:00", "EpochTime": 1797150900, "WeatherText": ")" + text
        + R"(", "WeatherIcon": )" + std::to_string(icon) + R"(, "IsDayTime": true, "Temperature": {"Metric": {"Value": )"
        + std::to_string(celsius) + R"(, "Unit": "C", "UnitType": 17}, "Imperial": {"Value": )" + std::to_string(celsius * 9 / 5 + 32)
        + R"(, "Unit": "F", "UnitType": 18}}}])";
}

/// A phone's location list in a 320-point window, over a fresh container and the fake weather
/// service. The strip's tiles stand 100 points apart, the first section 10 points in.
class NBLocationListViewControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window.reset();
        list.reset();
        controller.reset();
        LocationsTest::TearDown();
        service.reset();
    }

    /// The controller and the list, as the composition root makes them.
    void launch(bool phone = true)
    {
        controller = NBUserLocationsController::create();
        list = NBLocationListViewController::create();
        list->setSupportsAddLocationCells(phone);
        list->setUserLocationsController(controller);
        list->setDelegate(delegate);
        list->setRefreshDelegate(refresh);
        window->addSubview(list->view());
        window->layoutIfNeeded();
        settle();
    }

    /// Lets the refresh the last reload started finish, and shows the strip from its start (a
    /// save scrolls to the saved tile).
    void settle()
    {
        EXPECT_TRUE(runUntil([&] { return !list->refreshableHelper()->isRefreshing(); }));
        strip()->setContentOffset({ 0, 0 });
        window->layoutIfNeeded();
    }

    UserLocationPtr save(const std::string& key, const std::string& name)
    {
        return controller->saveLocationWithLocation(makeLocation(key, 47, 8, "CH", std::nullopt, name), std::nullopt);
    }

    void serve(const std::string& key, double celsius, int icon, const std::string& text)
    {
        service->server().setHandler("/currentconditions/v1/" + key, [=](const LoopbackServer::Request&) -> LoopbackServer::Response {
            return { 200, conditionsJSON(celsius, icon, text) };
        });
    }

    void fail(const std::string& key)
    {
        for (std::string path : { "/currentconditions/v1/" + key, "/alerts/v1/" + key })
            service->server().setHandler(path, [](const LoopbackServer::Request&) -> LoopbackServer::Response { return { 500, "{}" }; });
    }

    UserLocationPtr geoLocation(std::optional<std::string> key, const std::string& name = "Here", double latitude = 46)
    {
        auto gps = std::make_shared<NBUserLocation>();
        if (key)
            gps->setLocation(makeLocation(*key, latitude, 7, "CH", std::nullopt, name));
        return gps;
    }

    std::shared_ptr<CollectionView> strip() const { return list->collectionView(); }
    /// The tile on screen, after any pending layout pass.
    std::shared_ptr<NBLocationListCell> tile(std::size_t item, std::size_t section = 0) const
    {
        strip()->layoutIfNeeded();
        return std::dynamic_pointer_cast<NBLocationListCell>(strip()->cellForItemAtIndexPath({ .item = item, .section = section }));
    }
    std::vector<std::string> savedKeys() const
    {
        std::vector<std::string> keys;
        for (auto& saved : controller->savedLocations())
            keys.push_back(saved->key().value_or("?") + "@" + std::to_string(saved->sortOrder()));
        return keys;
    }

    /// Holds a finger on `from` until the long press lifts the tile, then carries it to `to`.
    void pressAndDrag(Point from, Point to, bool lift = true)
    {
        window->touchDown(from);
        advance(0.6);
        for (int i = 1; i <= 12; ++i) {
            double t = i / 12.0;
            window->touchMove({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
            advance(TouchScript::moveInterval);
        }
        if (!lift)
            return;
        window->touchUp(to);
        advance(0.5);
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<Window> window;
    std::shared_ptr<NBUserLocationsController> controller;
    std::shared_ptr<NBLocationListViewController> list;
    std::shared_ptr<RecordingListDelegate> delegate = std::make_shared<RecordingListDelegate>();
    std::shared_ptr<RecordingRefreshDelegate> refresh = std::make_shared<RecordingRefreshDelegate>();
};

TEST_F(NBLocationListViewControllerTest, CountsAndIndexesWithAndWithoutAGpsLocation)
{
    struct Case {
        bool phone;
        bool gps;
        std::size_t saved;
        std::vector<std::size_t> counts;
    };
    const Case cases[] = {
        { true, false, 0, { 3 } },
        { true, false, 1, { 3 } },
        { true, false, 2, { 3 } },
        { true, false, 3, { 4 } },
        { true, true, 0, { 1, 2 } },
        { true, true, 1, { 1, 2 } },
        { true, true, 2, { 1, 3 } },
        { true, true, 3, { 1, 4 } },
        { false, false, 0, { 0 } },
        { false, false, 2, { 2 } },
        { false, true, 0, { 1, 0 } },
        { false, true, 3, { 1, 3 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.phone ? "phone" : "tablet") << (c.gps ? ", GPS, " : ", no GPS, ") << c.saved << " saved");
        if (list) {
            // Each case on a fresh container.
            list->view()->removeFromSuperview();
            list.reset();
            controller.reset();
            LocationsTest::TearDown();
            LocationsTest::SetUp();
        }
        launch(c.phone);
        // A GPS location without a weather location is never saved as a copy.
        if (c.gps)
            controller->setCurrentGeoLocation(geoLocation(std::nullopt));
        for (std::size_t i = 0; i < c.saved; ++i)
            save(std::to_string(100 + i), "City " + std::to_string(i));
        settle();

        std::vector<std::size_t> counts;
        for (std::size_t section = 0; section < strip()->numberOfSections(); ++section)
            counts.push_back(strip()->numberOfItemsInSection(section));
        EXPECT_EQ(counts, c.counts);
        std::size_t offset = c.gps ? 1 : 0;
        std::size_t savedSection = c.counts.size() - 1;
        if (c.gps) {
            EXPECT_TRUE(list->isLocationCell({ .item = 0, .section = 0 }));
            EXPECT_EQ(list->locationIndexForIndexPath({ .item = 0, .section = 0 }), 0u);
            EXPECT_EQ(list->indexPathForLocationIndex(0), (IndexPath { .item = 0, .section = 0 }));
            EXPECT_FALSE(list->canEditCellAtIndexPath(IndexPath { .item = 0, .section = 0 }));
        }
        for (std::size_t item = 0; item < c.counts.back(); ++item) {
            IndexPath path { .item = item, .section = savedSection };
            bool isLocation = item < c.saved;
            EXPECT_EQ(list->isLocationCell(path), isLocation) << item;
            EXPECT_EQ(list->locationIndexForIndexPath(path), item + offset) << item;
            EXPECT_EQ(list->canEditCellAtIndexPath(path), isLocation && c.saved > 1) << item;
            if (isLocation) {
                EXPECT_EQ(list->indexPathForLocationIndex(item + offset), path);
                EXPECT_EQ(list->indexOfLocation(controller->savedLocations()[item]), item + offset);
            }
        }
        EXPECT_FALSE(list->indexPathForLocationIndex(c.saved + offset));
        EXPECT_FALSE(list->canEditCellAtIndexPath(std::nullopt));
        // The favourite is the first saved tile.
        if (c.saved > 0) {
            EXPECT_TRUE(tile(0, savedSection)->isFavorite());
        }
    }
}

// An empty list (after a failed first lookup) offers one labelled way to add a location, right
// behind the locations; the add tiles beyond it only fill the strip and show nothing, also when a
// tile is reused in the other role.
TEST_F(NBLocationListViewControllerTest, OneLabelledAddTileFollowsTheLocationsAndTheRestAreEmptyFillers)
{
    launch();
    auto addTile = [&](std::size_t item, std::size_t section) {
        strip()->layoutIfNeeded();
        return std::dynamic_pointer_cast<NBAddLocationCell>(strip()->cellForItemAtIndexPath({ .item = item, .section = section }));
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::size_t section;
        std::size_t firstAddItem;
    };
    const Step steps[] = {
        { "empty", [] {}, 0, 0 },
        { "one saved", [&] { save("100", "City 0"); }, 0, 1 },
        { "two saved", [&] { save("101", "City 1"); }, 0, 2 },
        { "back to one", [&] { list->didSelectDeleteOnLocationListCell(*tile(1)); }, 0, 1 },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        settle();
        const std::size_t count = strip()->numberOfItemsInSection(step.section);
        for (std::size_t item = step.firstAddItem; item < count; ++item) {
            SCOPED_TRACE(item);
            auto cell = addTile(item, step.section);
            ASSERT_TRUE(cell);
            const bool labelled = item == step.firstAddItem;
            EXPECT_EQ(cell->isFiller(), !labelled);
            EXPECT_EQ(cell->addButton()->isHidden(), !labelled);
            EXPECT_EQ(cell->titleLabel()->isHidden(), !labelled);
            EXPECT_EQ(cell->titleLabel()->text(), "Add Location");
        }
    }
}

TEST_F(NBLocationListViewControllerTest, TheGpsTileIsFoundOnlyForTheGpsLocation)
{
    launch();
    // The first fix of an empty install is also saved, as an ordinary location of the same place.
    controller->setCurrentGeoLocation(geoLocation("500"));
    settle();
    auto gps = controller->currentGeoLocation();
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    auto savedCopy = controller->savedLocations().front();
    EXPECT_EQ(list->indexOfLocation(gps), 0u);
    EXPECT_EQ(list->indexOfLocation(savedCopy), 1u);
    EXPECT_FALSE(list->indexOfLocation(std::make_shared<NBUserLocation>()));
    auto stranger = std::make_shared<NBUserLocation>();
    stranger->setLocation(makeLocation("999"));
    EXPECT_FALSE(list->indexOfLocation(stranger));
    EXPECT_FALSE(list->indexOfLocation(nullptr));

    delegate->events.clear();
    list->selectUserLocation(savedCopy, true);
    list->selectUserLocation(stranger, true);
    list->selectUserLocation(gps, false);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "select 1 animated", "select 0" }));
    // Tapping the tiles: the GPS tile, the saved one, an add tile beside its button (past the
    // last location).
    delegate->events.clear();
    for (Point at : { Point { 60, 70 }, Point { 160, 70 }, Point { 260, 15 } }) {
        TouchScript::tap(window, at);
        advance(0.1);
    }
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "select 0 animated", "select 1 animated", "select 2 animated" }));
    EXPECT_TRUE(strip()->indexPathsForSelectedItems().empty());
}

TEST_F(NBLocationListViewControllerTest, TilesShowTheirWeatherAndKeepItWhenARefreshFails)
{
    serve("100", 21.6, 1, "Sunny");
    serve("200", -0.4, 22, "Snow");
    service->setAlertCount("200", 2);
    launch();
    save("100", "Zurich");
    save("200", "Oslo");
    save("300", "Nowhere"); // the service knows no weather for it
    settle();

    struct Shown {
        std::string name, temperature;
        std::int32_t icon;
        std::optional<std::string> text;
        bool alert;
    };
    auto expectShown = [&](const std::vector<Shown>& expected) {
        for (std::size_t item = 0; item < expected.size(); ++item) {
            SCOPED_TRACE(expected[item].name);
            auto cell = tile(item);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->locationName(), expected[item].name);
            EXPECT_EQ(cell->temperatureLabel()->text(), expected[item].temperature);
            EXPECT_EQ(cell->weatherIcon(), expected[item].icon);
            EXPECT_EQ(cell->weatherText(), expected[item].text);
            EXPECT_EQ(cell->hasAlert(), expected[item].alert);
        }
    };
    const std::vector<Shown> fresh { { "Zurich", "22°", 1, "Sunny", false }, { "Oslo", "0°", 22, "Snow", true }, { "Nowhere", " ", 0, std::nullopt, false } };
    expectShown(fresh);
    EXPECT_EQ(refresh->statuses.back(), 0); // the unknown location's services failed

    // Everything fails and nothing is stored any more: the tiles keep what they showed, and the
    // coordinator hears of the failure.
    refresh->statuses.clear();
    fail("100");
    fail("200");
    NBCurrentConditionsDAO().deleteAllEntities();
    NBAlertDAO().deleteAllEntities();
    list->refreshImmediately();
    settle();
    EXPECT_EQ(refresh->statuses, (std::vector<int> { 0 }));
    expectShown(fresh);

    // A stored answer still counts after a failure: the cache path of a single key. (The failed
    // key is asked for again once a new refresh has begun.)
    serve("100", 30.2, 2, "Hot");
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    list->reloadLocationKeyFromCache("100");
    EXPECT_TRUE(runUntil([&] { return tile(0)->temperatureLabel()->text() == "30°"; }));
    EXPECT_EQ(tile(0)->weatherIcon(), 2);
    EXPECT_EQ(tile(0)->weatherText(), "Sunny"); // the text waits for the next refresh
}

TEST_F(NBLocationListViewControllerTest, DraggingTheLastTileToTheFrontRenumbersTheSavedLocations)
{
    launch();
    save("100", "A");
    save("200", "B");
    save("300", "C");
    settle();
    auto layout = list->collectionViewLayout();

    // Onto an add tile (the strip scrolls near its edge): refused; the tile stays in edit mode
    // with the short press.
    pressAndDrag({ 260, 70 }, { 315, 70 });
    strip()->setContentOffset({ 0, 0 });
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0", "200@1", "300@2" }));
    EXPECT_EQ(list->indexPathBeingEdited(), (IndexPath { .item = 2 }));
    EXPECT_TRUE(tile(2)->isEditingEnabled());
    EXPECT_EQ(layout->longPressGestureRecognizer()->minimumPressDuration(), 0.2);

    // C to the front.
    delegate->events.clear();
    pressAndDrag({ 260, 70 }, { 40, 70 });
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "300@0", "100@1", "200@2" }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "moved 300 to 0" }));
    EXPECT_FALSE(list->indexPathBeingEdited());
    EXPECT_EQ(layout->longPressGestureRecognizer()->minimumPressDuration(), 0.5);
    EXPECT_EQ(tile(0)->locationName(), "C");
    EXPECT_TRUE(tile(0)->isFavorite());
    EXPECT_FALSE(tile(1)->isFavorite());
    EXPECT_FALSE(tile(0)->isEditingEnabled());

    // A move the list would never allow is refused however it is asked for.
    list->willMoveItemAtIndexPath(*strip(), { .item = 7 }, { .item = 0 });
    list->willMoveItemAtIndexPath(*strip(), { .item = 0 }, { .item = 3 });
    EXPECT_EQ(list->savedLocations().front()->key(), "300");
    EXPECT_EQ(list->savedLocations().size(), 3u);

    // The order survives a relaunch from the same container.
    window->subviews().front()->removeFromSuperview();
    list.reset();
    controller.reset();
    restart();
    launch();
    EXPECT_EQ(tile(0)->locationName(), "C");
    EXPECT_EQ(tile(1)->locationName(), "A");
    EXPECT_EQ(tile(2)->locationName(), "B");
}

TEST_F(NBLocationListViewControllerTest, TheGpsTileAndTheAddTilesAreNoDropTargets)
{
    launch();
    controller->setCurrentGeoLocation(geoLocation(std::nullopt));
    save("100", "A");
    save("200", "B");
    settle();
    // GPS 10–110, A 110–210, B 210–310, then an add tile.
    EXPECT_FALSE(list->canMoveItemAtIndexPath(*strip(), { .item = 0, .section = 0 }));
    pressAndDrag({ 160, 70 }, { 40, 70 }); // A onto the GPS tile
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0", "200@1" }));
    pressAndDrag({ 260, 70 }, { 315, 70 }); // B onto the add tile
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0", "200@1" }));
    EXPECT_TRUE(std::none_of(delegate->events.begin(), delegate->events.end(), [](auto& e) { return e.rfind("moved", 0) == 0; }));
}

TEST_F(NBLocationListViewControllerTest, DeletingByButtonOrBySwipe)
{
    launch();
    controller->setCurrentGeoLocation(geoLocation(std::nullopt));
    save("100", "A");
    save("200", "B");
    save("300", "C");
    settle();
    delegate->events.clear();

    // GPS 10–110, A 110–210, B 210–310, C, then an add tile. A long press puts B in edit mode; its
    // delete button reports index 2, the GPS tile being first, and the strip loses one tile.
    TouchScript::longPress(window, { 260, 70 }, 0.7);
    advance(1.2);
    ASSERT_TRUE(tile(1, 1)->isEditingEnabled());
    EXPECT_TRUE(tile(1, 1)->isDeleteEnabled());
    TouchScript::tap(window, { 210 + 13, 38 });
    advance(0.5);
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0", "300@1" }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "remove 2" }));
    EXPECT_EQ(strip()->numberOfItemsInSection(1), 3u); // two saved tiles and an add tile
    EXPECT_FALSE(list->indexPathBeingEdited());

    // Without the GPS tile: A 10–110, C 110–210. A swipe up on C; the add tiles keep the count at
    // three, so the tiles reload in place of a deletion.
    controller->setCurrentGeoLocation(nullptr);
    settle();
    delegate->events.clear();
    TouchScript::drag(window, { 160, 100 }, { 160, 60 }, 0.1);
    advance(0.2);
    EXPECT_TRUE(delegate->events.empty());
    advance(0.2);
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0" }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "remove 1" }));
    EXPECT_EQ(strip()->numberOfItemsInSection(0), 3u);
    EXPECT_FALSE(tile(1));
    EXPECT_EQ(tile(0)->locationName(), "A");
    EXPECT_FALSE(tile(0)->contentContainerView()->isHidden());

    // The last saved location stays: no drag, no swipe, no delete.
    delegate->events.clear();
    auto last = tile(0);
    EXPECT_FALSE(list->locationListCellCanBeDeleted(*last));
    pressAndDrag({ 60, 70 }, { 160, 70 });
    EXPECT_FALSE(list->indexPathBeingEdited());
    TouchScript::drag(window, { 60, 100 }, { 60, 40 }, 0.1);
    advance(1);
    EXPECT_FALSE(last->contentSnapshotView());
    list->didSelectDeleteOnLocationListCell(*last);
    EXPECT_EQ(savedKeys(), (std::vector<std::string> { "100@0" }));
    EXPECT_TRUE(std::none_of(delegate->events.begin(), delegate->events.end(), [](auto& e) { return e.rfind("remove", 0) == 0; }));
}

TEST_F(NBLocationListViewControllerTest, EditModeEndsOnATapElsewhereOrAScroll)
{
    launch();
    for (int i = 1; i <= 5; ++i)
        save(std::to_string(100 * i), "City " + std::to_string(i));
    settle();
    auto postTap = [](const std::shared_ptr<View>& view) {
        UserInfo info;
        if (view)
            info["NBTapDetectingWindowTappedViewKey"] = view;
        NotificationCenter::defaultCenter().post("NBTapDetectingWindowDidDetectTapNotification", nullptr, std::move(info));
    };
    auto enterEditMode = [&] {
        list->setIndexPathBeingEdited(IndexPath { .item = 1 }, false);
        ASSERT_TRUE(tile(1)->isEditingEnabled());
    };

    enterEditMode();
    postTap(tile(1)->deleteButton()); // inside the edited tile
    EXPECT_TRUE(tile(1)->isEditingEnabled());
    postTap(tile(2)); // another tile
    EXPECT_FALSE(list->indexPathBeingEdited());
    advance(0.5);
    EXPECT_FALSE(tile(1)->isEditingEnabled());

    enterEditMode();
    postTap(nullptr); // outside any view that still exists
    EXPECT_FALSE(list->indexPathBeingEdited());

    enterEditMode();
    TouchScript::drag(window, { 300, 70 }, { 100, 70 }, 0.3);
    advance(2);
    EXPECT_FALSE(list->indexPathBeingEdited());
    EXPECT_GT(strip()->contentOffset().x, 0);
}

TEST_F(NBLocationListViewControllerTest, ItFollowsTheLocationsControllerAndTellsItsDelegate)
{
    launch();
    auto zurich = save("100", "Zurich");
    controller->setActiveUserLocation(zurich);
    settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "add 0" }));

    // A first GPS fix while the saved location is on screen: the GPS tile comes first, and the
    // saved location is selected again at its new index.
    delegate->events.clear();
    controller->setCurrentGeoLocation(geoLocation("500"));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "add 0", "select 1" }));
    // Another place: the GPS tile is replaced.
    delegate->events.clear();
    controller->setActiveUserLocation(controller->currentGeoLocation());
    auto moved = geoLocation("600", "There", 45);
    controller->setCurrentGeoLocation(moved);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "update 0", "select 0" }));
    delegate->events.clear();
    controller->setCurrentGeoLocation(nullptr);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "remove 0" }));

    // Saving a location already listed adds nothing; a new one is announced and scrolled to.
    delegate->events.clear();
    for (int i = 2; i <= 6; ++i)
        save(std::to_string(100 * i), "City " + std::to_string(i));
    controller->saveLocation(zurich);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "add 1", "add 2", "add 3", "add 4", "add 5" }));
    save("700", "Far");
    EXPECT_GT(strip()->contentOffset().x, 300);

    // A batch change from the controller is bracketed, and the list takes no touches meanwhile.
    delegate->events.clear();
    list->userLocationsControllerWillMakeSignificantChangesToUserLocations(*controller);
    EXPECT_FALSE(list->view()->isUserInteractionEnabled());
    list->userLocationsControllerDidMakeSignificantChangesToUserLocations(*controller);
    EXPECT_TRUE(list->view()->isUserInteractionEnabled());
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will change", "did change" }));
    settle();

    // The add tile's button.
    delegate->events.clear();
    strip()->setContentOffset(strip()->maximumContentOffset());
    window->layoutIfNeeded();
    auto addTile = std::dynamic_pointer_cast<NBAddLocationCell>(strip()->cellForItemAtIndexPath({ .item = 7 }));
    ASSERT_TRUE(addTile);
    addTile->addButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "add pressed" }));
}


TEST_F(NBLocationListViewControllerTest, DrawsTheTilesForAPersonToSee)
{
    serve("500", 3.2, 7, "Cloudy");
    serve("100", 21.6, 1, "Sunny");
    serve("200", -6.4, 22, "Snow");
    service->setAlertCount("200", 1);
    launch();
    controller->setCurrentGeoLocation(geoLocation("500", "Boulder"));
    save("100", "Denver");
    save("200", "Aspen");
    settle();
    strip()->setContentOffset({ 0, 0 });

    // What a person sees, over the day sky the pages bring.
    auto picture = [&](const std::string& name) {
        window->layoutIfNeeded();
        auto backdrop = View::create({ 0, 0, 320, 140 });
        backdrop->setBackgroundColor(Color::fromRGB(0.45, 0.7, 0.95));
        LayerRenderer renderer({ 320, 140 }, 2);
        auto image = renderer.render(std::vector<const Layer*> { backdrop->layer().get(), list->view()->layer().get() });
        EXPECT_TRUE(image);
        if (!image)
            return image;
        auto file = testOutputFolder("NBLocationListViewControllerTest") / name;
        EXPECT_TRUE(image->writePNG(file));
        std::cout << "[ picture  ] " << file.string() << "\n";
        return image;
    };
    // Some ink of the tint colour in a rectangle (points).
    auto inked = [](const Image& image, Rect rect) {
        for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
            for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
                Color c = image.colorAt({ x, y });
                if (c.blue > c.red + 0.1 && c.red < 0.4)
                    return true;
            }
        }
        return false;
    };

    auto shown = picture("list.png");
    ASSERT_TRUE(shown);
    // The GPS tile (10–110), Denver (110–210), Aspen (210–310): each name and temperature drawn.
    for (double x : { 10.0, 110.0, 210.0 }) {
        EXPECT_TRUE(inked(*shown, { x + 10, 10, 80, 18 })) << x;
        EXPECT_TRUE(inked(*shown, { x + 20, 32, 60, 36 })) << x;
    }
    // Each tile's weather icon stands out from the list's near-white panel: somewhere in its box
    // the picture is far darker than the panel beside the tile's texts.
    auto luminance = [](Color c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
    const double panel = luminance(shown->colorAt({ 12, 130 }));
    auto standsOut = [&](Rect rect) {
        double most = 0;
        for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
            for (double x = rect.minX(); x < rect.maxX(); x += 0.5)
                most = std::max(most, std::abs(luminance(shown->colorAt({ x, y })) - panel));
        }
        return most;
    };
    for (double x : { 10.0, 110.0, 210.0 })
        EXPECT_GT(standsOut({ x + 26, 67, 48, 34 }), 0.4) << "the icon of the tile at " << x;

    // The first fix was saved too: GPS Boulder, then Boulder, Denver and Aspen.
    EXPECT_EQ(tile(1, 1)->temperatureLabel()->text(), "22°");
    EXPECT_EQ(tile(2, 1)->temperatureLabel()->text(), "-6°");
    EXPECT_FALSE(tile(2, 1)->alertIconButton()->isHidden());

    TouchScript::longPress(window, { 260, 70 }, 0.7);
    advance(1.2);
    ASSERT_TRUE(tile(1, 1)->isEditingEnabled());
    auto edit = picture("list-edit.png");
    ASSERT_TRUE(edit);
    // The delete button's disc at the top left of the edited tile, in the tint colour.
    EXPECT_TRUE(inked(*edit, { 210 + 12, 31, 2, 2 }));

    // The last saved tile, Aspen, to the front of the saved ones.
    pressAndDrag({ 315, 70 }, { 140, 70 });
    advance(0.5);
    EXPECT_EQ(tile(0, 1)->locationName(), "Aspen");
    picture("list-reordered.png");
}

TEST_F(NBLocationListViewControllerTest, TheOpenListCoversTheSceneItsMoonAndItsSunsGlare)
{
    launch();
    settle();
    window->layoutIfNeeded();
    // The scene under the left half of the strip: a bright disc over a night sky, a sun's white
    // glare over the day sky.
    struct Case {
        const char* name;
        Color sky, disc;
    };
    const Case scenes[] = {
        { "the moon at night", Color::fromRGB(0.07, 0.08, 0.2), Color::fromRGB(0.94, 0.94, 0.88) },
        { "the sun's glare by day", Color::fromRGB(0.26, 0.69, 0.89), Color::white() },
    };
    using veldrin::test::contrastRatio;
    using veldrin::test::relativeLuminance;
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        auto sky = View::create({ 0, 0, 320, 140 });
        sky->setBackgroundColor(scene.sky);
        auto disc = View::create({ 0, 0, 160, 140 });
        disc->setBackgroundColor(scene.disc);
        sky->addSubview(disc);
        auto picture = LayerRenderer({ 320, 140 }, 2).render(std::vector<const Layer*> { sky->layer().get(), list->view()->layer().get() });
        ASSERT_TRUE(picture);
        // Nothing of the scene shows: the ground over the disc and beside it is one colour, and
        // the tiles' tinted texts read on it as body text does.
        for (double y : { 2.0, 134.0 }) {
            SCOPED_TRACE(testing::Message() << "y " << y);
            const Color overDisc = picture->colorAt({ 80, y }), overSky = picture->colorAt({ 240, y });
            EXPECT_LT(contrastRatio(relativeLuminance(overDisc), relativeLuminance(overSky)), 1.01);
            EXPECT_GE(contrastRatio(relativeLuminance(NBColor::appTintColor()), relativeLuminance(overSky)), 4.5);
        }
    }
}

}
