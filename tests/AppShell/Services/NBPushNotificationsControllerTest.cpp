/*
 * Runs the push notifications controller against a fake weather service, with recorders in place
 * of the overlay and the alert view. Saving, reordering, deleting or merging locations moves the
 * favourite, and the tests read the resulting tag from the shared push client. A notification
 * makes the controller fetch the favourite's alerts. The answer then leads straight to the overlay
 * when the app was opened from the notification, or to an alert view first when it came in the
 * foreground. Answers arrive through the main run loop, so tests wait for an effect, or let the
 * loop run idle before checking that nothing happened.
 */
#include "AppShell/Services/NBAlertsOverlayPresenting.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Services/NBAlertService.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/AlertView.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

namespace {

// Records the overlay requests instead of showing them, so tests can count them and see which
// location they were for.
struct FakePresenter : NBAlertsOverlayPresenting {
    struct Presented {
        std::string key;
        int type;
        unsigned options;
    };
    std::vector<Presented> presented;
    void presentAlertsOverlay(const std::shared_ptr<NBUserLocation>& u, int type, unsigned options) override
    {
        // A location without a key is recorded as "?", which fails a key comparison instead of
        // reading an empty optional.
        presented.push_back({ u->key().value_or("?"), type, options });
    }
};

// Wraps the value as aps → alert. The value may be of another kind than a string, which the alert
// text cases use to pass dictionaries and a number.
plat::PushPayload payload(plat::PropertyList alert)
{
    return { { "aps", plat::PropertyList(plat::PropertyList::Dictionary { { "alert", std::move(alert) } }) } };
}

}

// Builds the controllers on top of the fake service and releases them in the reverse order. The
// presenter is created but not handed over, because one test needs the time before the controller
// has it.
class NBPushNotificationsControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        locations = NBUserLocationsController::create();
        push = NBPushNotificationsController::create(locations);
        presenter = std::make_shared<FakePresenter>();
        // The closure holds the fixture's this, so the push controller must not outlive the
        // fixture; TearDown lets go of it first.
        push->setAlertViewPresenter([this](const NBAlertViewRequest& request) { alertViews.push_back(request); });
    }
    void TearDown() override
    {
        push.reset();
        locations.reset();
        service.reset();
        LocationsTest::TearDown();
    }

    /// The last alerts request has answered its completion block (on the main queue).
    bool alertsRequestAnswered()
    {
        // This local hides the fixture's fake service of the same name: it is the controller's own
        // request object, null when there is none.
        auto service = push->alertService();
        // Finished alone is not enough. The handler must be gone too, so that a waiting test goes
        // on after the controller has dealt with the answer.
        return service && service->status() == NBNetworkService::Finished && !service->hasCompletionHandler();
    }
    std::shared_ptr<NBUserLocation> save(const std::string& key) { return locations->saveLocationWithLocation(makeLocation(key), std::nullopt); }
    // The push client is shared, so this reads its current list by reference and must be called
    // anew for each check.
    const std::vector<std::string>& tags() { return plat::PushClient::shared()->tags(); }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBPushNotificationsController> push;
    std::shared_ptr<FakePresenter> presenter;
    std::vector<NBAlertViewRequest> alertViews;
};

// The tag is "cityId:" plus the key of the first saved location, and it is replaced, not added to,
// when another location becomes first.
TEST_F(NBPushNotificationsControllerTest, TheTagFollowsTheFavourite)
{
    // Creating the push controller with the locations controller also ties the two together in the
    // other direction, which is how changes of the list reach the tag.
    EXPECT_EQ(locations->pushNotificationsController(), push);
    push->updateFavoriteLocationForPushNotifications();
    EXPECT_TRUE(tags().empty());

    auto a = save("1001");
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:1001" }));
    auto b = save("2002");
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:1001" }));

    // New sort orders take effect through the batch update: 2002 gets 0 and 1001 gets 1, so 2002
    // becomes the favourite and its tag replaces the old one.
    b->setSortOrder(0);
    a->setSortOrder(1);
    locations->batchUpdateLocations({ b, a });
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:2002" }));

    locations->deleteLocationByKey("2002");
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:1001" }));
    // The merged list holds just 3003 and takes the place of the saved 1001. Deleting 3003
    // afterwards therefore leaves no favourite and no tag.
    locations->mergeLocationsFromiCloud({ plat::PropertyList(makeLocation("3003").nb_dictionaryRepresentationForiCloud()) });
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:3003" }));
    locations->deleteLocationByKey("3003");
    EXPECT_TRUE(tags().empty());

    // A successful registration registers the favourite again.
    save("4004");
    // The tags are emptied by hand, so the expected tag can have come back through the
    // registration alone.
    plat::PushClient::shared()->setTags({});
    push->registrationSucceeded("channel", "token");
    EXPECT_EQ(tags(), (std::vector<std::string> { "cityId:4004" }));
}

TEST_F(NBPushNotificationsControllerTest, OpenedFromANotificationShowsTheFavouritesAlerts)
{
    save("1001");
    save("2002");
    // The second location is made active, so the later check that the favourite is active proves
    // that the controller switched to it.
    locations->setActiveUserLocation(locations->savedLocations()[1]);
    service->setAlertCount("1001", 2);

    // No presenter yet: the request waits for it.
    push->launchedFromNotification(payload(plat::PropertyList("Storm")));
    EXPECT_TRUE(push->hasPendingAlertsToShow());
    // Letting the loop run idle gives a request sent too early the chance to show up in the count.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service->alertRequests("1001"), 0);

    // Handing over the presenter starts the waiting request. The pending flag drops at once, while
    // the overlay follows when the fetched alerts arrive.
    push->setPresentationController(presenter);
    EXPECT_FALSE(push->hasPendingAlertsToShow());
    ASSERT_TRUE(runUntil([&] { return !presenter->presented.empty(); }));
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0].key, "1001");
    EXPECT_EQ(presenter->presented[0].type, 2);
    EXPECT_EQ(presenter->presented[0].options, 8u);
    EXPECT_EQ(locations->activeUserLocation(), locations->favoriteUserLocation());
    ASSERT_TRUE(push->alerts());
    EXPECT_EQ(push->alerts()->size(), 2u);
    // Opening the notification already was the user's choice, so no alert view asks again.
    EXPECT_TRUE(alertViews.empty());
}

TEST_F(NBPushNotificationsControllerTest, AForegroundNotificationAsksFirst)
{
    save("1001");
    service->setAlertCount("1001", 1);
    push->setPresentationController(presenter);

    push->receivedForegroundNotification(payload(plat::PropertyList("Tornado warning")));
    // The alert view comes after the fetch, since without alerts there is nothing to ask about.
    ASSERT_TRUE(runUntil([&] { return !alertViews.empty(); }));
    EXPECT_EQ(alertViews[0].title, "Severe Weather Warning");
    EXPECT_EQ(alertViews[0].message, "Tornado warning");
    EXPECT_EQ(alertViews[0].cancelButtonTitle, "Dismiss");
    EXPECT_EQ(alertViews[0].otherButtonTitles, (std::vector<std::string> { "More Info" }));
    EXPECT_TRUE(presenter->presented.empty());

    // Index 0 is "Dismiss" and index 1 the first of the other buttons, "More Info". The overlay is
    // expected right after the press, without a wait, because the alerts are already there.
    push->alertViewClickedButtonAtIndex(0);
    EXPECT_TRUE(presenter->presented.empty());
    push->alertViewClickedButtonAtIndex(1);
    ASSERT_EQ(presenter->presented.size(), 1u);
    // The overlay shows the alerts fetched for the alert view: no second request.
    EXPECT_EQ(service->alertRequests("1001"), 1);
}

// The app's presenter asks in a modal alert view, whose buttons come back to the controller.
TEST_F(NBPushNotificationsControllerTest, TheModalPresenterAsksInAnAlertViewWhoseButtonsReachTheController)
{
    // Replaces the recording presenter from SetUp, so the request goes to a real alert view and
    // alertViews stays unused here.
    push->setAlertViewPresenter(NBPushNotificationsController::modalAlertViewPresenter(push));
    save("1001");
    service->setAlertCount("1001", 1);
    push->setPresentationController(presenter);

    // The order matters for the count at the end: after button 0 nothing has been presented, after
    // button 1 one overlay, so the total equals the button's index in both passes.
    for (long button : { 0, 1 }) {
        SCOPED_TRACE(button);
        push->receivedForegroundNotification(payload(plat::PropertyList("Tornado warning")));
        // Another test's alert may still be up: this one goes by its title.
        std::shared_ptr<plat::AlertView> alert;
        ASSERT_TRUE(runUntil([&] {
            for (const auto& shown : plat::AlertView::visibleAlerts()) {
                if (shown->title() == "Severe Weather Warning")
                    alert = shown;
            }
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->message(), "Tornado warning");
        ASSERT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "More Info");
        alert->pressButtonAtIndex(button);
        EXPECT_FALSE(alert->isVisible());
        // "Dismiss" shows nothing; "More Info" the favourite's alerts.
        EXPECT_EQ(presenter->presented.size(), std::size_t(button));
    }
}

// Covers the three ways to end up with nothing to show: no favourite, a favourite without alerts,
// and a failed request.
TEST_F(NBPushNotificationsControllerTest, NothingIsShownWithoutAlertsOrFavourite)
{
    push->setPresentationController(presenter);
    // No favourite: nothing is requested.
    push->receivedForegroundNotification(payload(plat::PropertyList("Storm")));
    push->launchedFromNotification(payload(plat::PropertyList("Storm")));
    plat::RunLoop::main().runUntilIdle();

    // Now there is a favourite, but the fake service was given no alert count for it.
    save("1001");
    push->receivedForegroundNotification(payload(plat::PropertyList("Storm")));
    push->launchedFromNotification(payload(plat::PropertyList("Storm")));
    // There is no visible effect to wait for, so the test waits for the answer itself and then
    // drains the loop to catch a late one.
    ASSERT_TRUE(runUntil([&] { return alertsRequestAnswered(); }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(alertViews.empty());
    EXPECT_TRUE(presenter->presented.empty());

    // A failing request shows nothing either.
    service->setFailing("/alerts/v1/", 500);
    push->receivedForegroundNotification(payload(plat::PropertyList("Storm")));
    ASSERT_TRUE(runUntil([&] { return alertsRequestAnswered(); }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(alertViews.empty());
}

// Two notifications overlap, and the answer to the earlier one must not bring up its alert view.
TEST_F(NBPushNotificationsControllerTest, OnlyTheLatestNotificationReacts)
{
    save("1001");
    service->setAlertCount("1001", 1);
    push->setPresentationController(presenter);
    // Holding the requests keeps the first one unanswered until the second notification has
    // arrived.
    service->server().setHoldsRequests(true);
    push->receivedForegroundNotification(payload(plat::PropertyList("first")));
    ASSERT_TRUE(service->server().waitForHeld(1));
    push->launchedFromNotification(payload(plat::PropertyList("second")));
    // Holding ends before the release, so a request that arrives later is answered too instead of
    // being stuck.
    service->server().setHoldsRequests(false);
    service->server().releaseAll();
    ASSERT_TRUE(runUntil([&] { return !presenter->presented.empty(); }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(alertViews.empty());
    EXPECT_EQ(presenter->presented.size(), 1u);
}

TEST_F(NBPushNotificationsControllerTest, AlertTextOfAPayload)
{
    using D = plat::PropertyList::Dictionary;
    struct Case {
        const char* name;
        plat::PushPayload payload;
        std::optional<std::string> text;
    };
    // A string is the text itself, a dictionary gives its body and never its title, and the other
    // shapes give no text. Two rows are used again below by index, so the order of the table
    // matters.
    const std::vector<Case> cases = {
        { "string", payload(plat::PropertyList("Flood warning")), "Flood warning" },
        { "dictionary with body", payload(plat::PropertyList(D { { "title", plat::PropertyList("T") }, { "body", plat::PropertyList("Hail") } })), "Hail" },
        { "dictionary without body", payload(plat::PropertyList(D { { "title", plat::PropertyList("T") } })), std::nullopt },
        { "number", payload(plat::PropertyList(5)), std::nullopt },
        { "no alert", { { "aps", plat::PropertyList(D {}) } }, std::nullopt },
        { "aps not a dictionary", { { "aps", plat::PropertyList("x") } }, std::nullopt },
        { "no aps", {}, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBPushNotificationsController::alertText(c.payload), c.text);
    }

    // A dictionary alert's body becomes the alert view's message; no text gives an empty one.
    save("1001");
    service->setAlertCount("1001", 1);
    // Row 1 is the dictionary with the body "Hail".
    push->receivedForegroundNotification(cases[1].payload);
    ASSERT_TRUE(runUntil([&] { return alertViews.size() == 1; }));
    EXPECT_EQ(alertViews[0].message, "Hail");
    // Row 4 has an empty aps dictionary. Missing text does not suppress the alert view, because
    // the favourite still has an alert.
    push->receivedForegroundNotification(cases[4].payload);
    ASSERT_TRUE(runUntil([&] { return alertViews.size() == 2; }));
    EXPECT_EQ(alertViews[1].message, "");
}
