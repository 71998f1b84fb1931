/*
 * Checks how the policy turns the events of a refresh into what the user sees: the control's
 * appearance and collapse, the paging lock, the warnings and the reloaded list rows. Mostly a pull
 * goes through the handler to the controller, which asks the card for data; the test then plays
 * the card's answer, and the finish travels back through the controller to the policy. Some tests
 * call the policy directly to send events the controller would not produce at that moment. Time
 * passes only through advanceBy, so the checks depend on the order and the sum of the steps before
 * them.
 */
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"

using namespace veldrin::test;

namespace {

/// A scene whose location nodes are the refreshables a test gives it.
class TestScene final : public NBQuietScene {
public:
    std::shared_ptr<plat::View> view() override { return m_view; }
    NBRefreshableList childRefreshables() const override { return nodes; }

    // Public, so that a test can fill it after creating the scene; childRefreshables returns a
    // copy of it at the time of the call.
    NBRefreshableList nodes;

private:
    std::shared_ptr<plat::View> m_view = plat::View::create();
};

// An overlay that is itself refreshable, unlike the pager, which contributes its children. The
// refresh methods do nothing, because only its place in the collected list is tested.
class RefreshableOverlay final : public NBPresentableViewController
    , public NBRefreshable {
public:
    void refreshImmediately() override { }
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return nullptr; }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>&) override { }
};

// Adds the pull and the reading and closing of alerts to the shared fixture, whose card stands for
// the active location K1. In these tests answer(0) is a failure, answer(1) brings new data and
// answer(2) finishes without any.
class NBRefreshControllerDelegateTest : public NBRefreshUserInterfaceTest {
protected:
    /// A pull on the bar as far as the threshold: starts the refresh of K1.
    void pullToRefresh() { handler->adjustRefreshControlForYOffset(-84, nullptr, false); }
    std::vector<std::string> alertMessages() const
    {
        // An alert without a message still adds an empty string, so the size of the result is the
        // number of visible alerts.
        std::vector<std::string> messages;
        for (auto& alert : plat::AlertView::visibleAlerts())
            messages.push_back(alert->message().value_or(""));
        return messages;
    }
    void dismissAlerts()
    {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->pressButtonAtIndex(0);
        // Gives the alerts time to disappear, since the tests count the visible ones again
        // afterwards.
        advanceBy(0.5);
    }
};

TEST_F(NBRefreshControllerDelegateTest, RefreshablesComeInScreenOrder)
{
    auto scene = std::make_shared<TestScene>();
    auto node = NBRefreshTestRefreshable::locationIndependent();
    scene->nodes = { node };
    policy->setAnimationViewController(scene);
    auto list = std::make_shared<NBRefreshTestLocationList>();
    policy->setLocationListViewController(list);
    auto refreshableOverlay = std::make_shared<RefreshableOverlay>();
    auto pager = std::make_shared<NBRefreshTestPagerOverlay>();
    auto pagerCard = NBRefreshTestRefreshable::withKey("K2");
    pager->children = { pagerCard };
    // The overlays are collected from the front of the stack to its end, so the pager's card comes
    // before the refreshable overlay.
    presenter->stack = { pager, refreshableOverlay };
    auto lookup = NBRefreshTestRefreshable::locationIndependent();
    // Registered last but expected ahead of the overlays' refreshables: the order comes from the
    // policy, not from the order of the calls.
    policy->setLocationLookupRefreshable(lookup);

    auto refreshables = policy->refreshablesForRefreshController(*controller);
    // The pager itself is absent and its child stands in its place; card comes from the fixture
    // and was not registered here.
    NBRefreshableList expected { node, list, card, lookup, pagerCard, refreshableOverlay };
    EXPECT_EQ(refreshables, expected);

    // Missing collaborators are skipped, not a crash.
    auto bare = NBRefreshUserInterfacePolicy::create();
    EXPECT_TRUE(bare->refreshablesForRefreshController(*controller).empty());
}

// The phases are 2.0 s of updating counted from the start, 0.6 s of expanding, 0.3 s of shrinking,
// 1.0 s of rest and 0.3 s of sliding out, 4.2 s in all. The checks fall shortly before or after
// the borders between them.
TEST_F(NBRefreshControllerDelegateTest, AQuickRefreshShowsUpdatingForTwoSecondsThenCollapses)
{
    pullToRefresh();
    ASSERT_TRUE(control->isUpdating());
    EXPECT_FALSE(pagingEnabled());
    advanceBy(0.4);
    card->answer(1);
    // Now 1.9 s after the pull: the answer came at 0.4 s, but the control must not collapse before
    // 2 s.
    advanceBy(1.5);
    EXPECT_TRUE(control->isUpdating()) << "held for 2 s from the start";
    EXPECT_FALSE(control->isExpandingUpdatedBar());
    advanceBy(0.15);
    EXPECT_TRUE(control->isExpandingUpdatedBar()) << "2 s after the start the bar expands";
    EXPECT_EQ(control->updatingLabel()->text(), "updated just now");
    // Brings the time to 2.95 s, just past the end of the shrinking at 2.9 s.
    advanceBy(0.6 + 0.3);
    EXPECT_DOUBLE_EQ(shown(*control).maxY(), 38) << "then the control shrinks to its band";
    EXPECT_FALSE(pagingEnabled()) << "paging stays locked until the control is gone";
    // Brings the time to 4.3 s, past the end at 4.2 s. By then the control is hidden above the
    // edge at -64 and its bar is back to its usual height, ready for the next pull.
    advanceBy(1.35);
    EXPECT_DOUBLE_EQ(shown(*control).origin.y, -64);
    EXPECT_FALSE(control->isUpdating());
    EXPECT_FALSE(control->isExpandingUpdatedBar());
    EXPECT_DOUBLE_EQ(control->updatedBarHeight(), NBRefreshControlView::UpdatedBarHeight);
    EXPECT_TRUE(pagingEnabled());
    EXPECT_FALSE(policy->isRefreshShowing());
}

TEST_F(NBRefreshControllerDelegateTest, ASlowRefreshCollapsesAtOnce)
{
    pullToRefresh();
    advanceBy(5);
    // At 5 s the minimum of 2 s is long over, so nothing is left to wait for. An answer without
    // new data ends the refresh just as well.
    card->answer(2);
    advanceBy(0.05);
    EXPECT_TRUE(control->isExpandingUpdatedBar());
}

TEST_F(NBRefreshControllerDelegateTest, TheControlCollapsesWhenItsOwnKeyFinishesAfterTheActiveLocationChanged)
{
    pullToRefresh();
    // The policy remembers the key whose refresh it shows. Comparing the finish with the active
    // location instead would leave the control updating and paging locked once K2 is active.
    EXPECT_EQ(policy->updatingRefreshKey(), "K1");
    // A push notification or a GPS fix makes another location active mid-refresh.
    locations->setActiveUserLocation(locations->savedLocationWithKey("K2"));
    card->answer(1);
    // The five phases of the collapse, 4.2 s, and 0.1 s to spare.
    advanceBy(2.0 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1);
    EXPECT_FALSE(control->isUpdating());
    EXPECT_TRUE(pagingEnabled());
}

TEST_F(NBRefreshControllerDelegateTest, AFinishThatNeverComesIsCollapsedAfterTheSafetyDelay)
{
    // The coordinator says a refresh of K1 began but never tells its end.
    policy->refreshControllerDidInitiateRefreshForRefreshKey(*controller, "K1");
    ASSERT_TRUE(control->isUpdating());
    advanceBy(NBRefreshUserInterfacePolicy::SafetyCollapseDelay - 1);
    EXPECT_TRUE(control->isUpdating());
    EXPECT_FALSE(pagingEnabled());
    // The first second completes the safety delay and the rest is the collapse. The 2 s minimum is
    // missing from the sum because it ran out during the delay.
    advanceBy(1 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1);
    EXPECT_FALSE(control->isUpdating());
    EXPECT_TRUE(pagingEnabled());
}

// Two independent conditions lock the paging of the main screen, an overlay and a running refresh,
// and ending one must not release the other. The pager's own scroll view is locked by the refresh
// alone.
TEST_F(NBRefreshControllerDelegateTest, PagingIsOnExactlyWithoutOverlaysAndWithoutARefresh)
{
    auto pager = std::make_shared<NBRefreshTestPagerOverlay>();
    auto present = [&] {
        presenter->stack.push_back(pager);
        // The policy has to be told, because changing the stack vector notifies nobody.
        policy->updateLocationPaging();
    };
    auto dismiss = [&] {
        presenter->stack.pop_back();
        policy->updateLocationPaging();
    };
    // Counted from the pull: 4.2 s of phases and 0.1 s to spare. An answer given at once does not
    // shorten it.
    auto collapseTime = 2.0 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1;

    // Refresh first, overlay over it, refresh ends under the overlay, overlay goes.
    pullToRefresh();
    present();
    EXPECT_FALSE(pager->scrollView->isScrollEnabled()) << "the pager pages locations too";
    card->answer(1);
    advanceBy(collapseTime);
    EXPECT_FALSE(pagingEnabled()) << "the collapse does not unlock paging under an overlay";
    EXPECT_TRUE(pager->scrollView->isScrollEnabled());
    dismiss();
    EXPECT_TRUE(pagingEnabled());

    // Overlay first, refresh, overlay dismissed while the refresh still shows.
    present();
    pullToRefresh();
    dismiss();
    EXPECT_FALSE(pagingEnabled()) << "a dismissal does not unlock paging held by a refresh";
    card->answer(1);
    advanceBy(collapseTime);
    EXPECT_TRUE(pagingEnabled());
}

TEST_F(NBRefreshControllerDelegateTest, TheWarningFollowsWhoStartedTheFailedRefresh)
{
    // Pull-downs: every failure warns, but never two at once.
    pullToRefresh();
    card->answer(0);
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "Your device appears to be offline. Please check your connection and try again." }));
    EXPECT_EQ(plat::AlertView::visibleAlerts().front()->title(), "Connection Error");
    // Longer than the 4.2 s collapse, so the control is free again, while the alert stays because
    // nobody has pressed its button.
    advanceBy(6);
    controller->initiateRefreshForRefreshKey("K1");
    card->answer(0);
    EXPECT_EQ(alertMessages().size(), 1u) << "one still on screen";
    dismissAlerts();

    // With a stored date the message names it.
    controller->setLastUpdateDate(plat::Date::now().addingTimeInterval(-3600), "K1");
    // The stored date changes the message only; the refresh is started and fails as before.
    controller->initiateRefreshForRefreshKey("K1");
    card->answer(0);
    ASSERT_EQ(alertMessages().size(), 1u);
    EXPECT_TRUE(alertMessages().front().starts_with("You are viewing weather data from ")) << alertMessages().front();
    dismissAlerts();

    // A failed reload of everything: once until the next return to the foreground.
    policy->applicationWillEnterForeground();
    // The first failed reload warns and sets the session flag; the second finds the flag set and
    // stays silent.
    for (int i = 0; i < 2; ++i) {
        controller->initiateReloadFromCacheForAllRefreshablesWithAnimation(false);
        card->answer(0);
        EXPECT_EQ(alertMessages().size(), i == 0 ? 1u : 0u) << i;
        dismissAlerts();
    }
    EXPECT_TRUE(policy->hasShownAlertThisSession());
    // Posted through the notification center rather than called on the policy, so this also checks
    // that the policy listens for it.
    plat::NotificationCenter::defaultCenter().post(plat::Application::WillEnterForegroundNotification);
    EXPECT_FALSE(policy->hasShownAlertThisSession());
    card->answer(1); // the coordinator's own refresh on the return

    // The timer's refreshes never warn; nor does success.
    controller->initiateRefreshForRefreshKey("K1", true);
    card->answer(0);
    controller->initiateRefreshForRefreshKey("K1");
    card->answer(1);
    EXPECT_TRUE(alertMessages().empty());
}

// A service that answers with an error (HTTP 500, a body that is not the data) is not an offline
// device: the warning says the service is not answering, with the stored data's age where there is
// some.
TEST_F(NBRefreshControllerDelegateTest, TheWarningSaysWhatFailedTheServicesAnswerOrNoAnswer)
{
    struct Case {
        const char* name;
        NBRefreshFailure failure;
        bool stored;
        const char* title;
        const char* messageStart;
    };
    // Each kind of failure appears without and with stored data. The failure decides the title;
    // for a service's answer the stored date is added after the explanation, for no answer it
    // replaces the text.
    const Case cases[] = {
        { "no answer", NBRefreshFailure::NoAnswer, false, "Connection Error", "Your device appears to be offline." },
        { "no answer, stored data", NBRefreshFailure::NoAnswer, true, "Connection Error", "You are viewing weather data from " },
        { "an error answered", NBRefreshFailure::ServiceAnswer, false, "Weather Service Unavailable",
            "The weather service isn't answering right now. The weather will be fetched again shortly." },
        { "an error answered, stored data", NBRefreshFailure::ServiceAnswer, true, "Weather Service Unavailable",
            "The weather service isn't answering right now. The weather will be fetched again shortly. You are viewing weather data from " },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The date must be stored before the refresh fails, because the warning is worded at the
        // failure.
        if (c.stored)
            controller->setLastUpdateDate(plat::Date::now().addingTimeInterval(-3600), "K1");
        pullToRefresh();
        card->fail(c.failure);
        ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
        auto alert = plat::AlertView::visibleAlerts().front();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_TRUE(alert->message().value_or("").starts_with(c.messageStart)) << alert->message().value_or("");
        if (c.stored) {
            // The expected beginnings contain no slash, so one that is found belongs to the text
            // after them.
            EXPECT_NE(alert->message().value_or("").find("/"), std::string::npos) << "with the date";
        }
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        dismissAlerts();
        // Lets the control finish its collapse, so that the next case starts with a new pull.
        advanceBy(6);
    }
}

// A warning about a failure is taken down once the data it was about arrives, also when the user
// never touched it; answers that bring nothing new, and other keys' data, leave it.
TEST_F(NBRefreshControllerDelegateTest, TheWarningGoesOnceTheDataArrives)
{
    auto other = NBRefreshTestRefreshable::withKey("K2");
    // Without the controller as its delegate, this refreshable's answer would reach neither the
    // controller nor the policy.
    other->setRefreshDelegate(controller);
    pullToRefresh();
    card->fail(NBRefreshFailure::ServiceAnswer);
    ASSERT_EQ(alertMessages().size(), 1u);
    advanceBy(5);

    card->answer(2);
    EXPECT_EQ(alertMessages().size(), 1u) << "stored data is not what failed";
    other->answer(1);
    EXPECT_EQ(alertMessages().size(), 1u) << "another location's data";
    EXPECT_EQ(card->requests, 1) << "no retry yet";

    // The coordinator tries again 15 s after the failure; this time the data comes.
    advanceBy(NBRefreshController::FirstRetryDelay);
    EXPECT_EQ(card->requests, 2);
    card->answer(1);
    // Time for the alert to disappear; after that the policy must hold no reference to it either.
    advanceBy(0.5);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_FALSE(policy->alertPopUp());
}

TEST_F(NBRefreshControllerDelegateTest, WithoutALocationAPullTriesTheLookupAgainAndItsFailureWarnsOfNothing)
{
    // No location yet: the control stands for the location-independent key, whose refreshables
    // include the lookup of the device's position.
    locations->setActiveUserLocation(nullptr);
    auto lookup = NBRefreshTestRefreshable::locationIndependent();
    // The lookup has to report to the controller, or its failure would never end the refresh and
    // the control would go on updating.
    lookup->setRefreshDelegate(controller);
    policy->setLocationLookupRefreshable(lookup);
    pullToRefresh();
    EXPECT_EQ(lookup->requests, 1);
    EXPECT_EQ(card->requests, 0) << "the alerts of no location";
    EXPECT_EQ(controller->activeRefreshKey(), NBRefreshController::LocationIndependentRefreshKey);
    EXPECT_TRUE(control->isUpdating());
    lookup->answer(0);
    EXPECT_TRUE(alertMessages().empty()) << "the screen without a location says why itself";
    // The failed lookup still goes through the normal collapse, which hides the control and
    // unlocks paging.
    advanceBy(2.0 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1);
    EXPECT_FALSE(control->isUpdating());
    EXPECT_DOUBLE_EQ(shown(*control).origin.y, -64);
    EXPECT_TRUE(pagingEnabled());
}

TEST_F(NBRefreshControllerDelegateTest, ListRowsReloadOnlyForLocationKeys)
{
    auto list = std::make_shared<NBRefreshTestLocationList>();
    policy->setLocationListViewController(list);
    // Of these only K2 and K1 are keys of locations, and the list must receive them in the order
    // in which they finished.
    for (std::string key : { "K2", NBRefreshController::LocationIndependentRefreshKey, "NBPrecipioOverlayRefreshKey_abc", "K1" })
        policy->refreshControllerDidFinishRefreshForRefreshKey(*controller, key, true);
    EXPECT_EQ(list->reloadedKeys, (std::vector<std::string> { "K2", "K1" }));
    // This covers K1 as well: it is the active location, but no refresh of it was being shown, so
    // its finish has nothing to collapse.
    EXPECT_FALSE(control->isUpdating()) << "finishes of keys that never showed leave the control alone";
}

TEST_F(NBRefreshControllerDelegateTest, OnlyTheActiveLocationsRevealMovesTheControl)
{
    // K2 is a location but not the active one, so the request is declined and the control stays
    // hidden at -64.
    EXPECT_FALSE(policy->refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(*controller, std::string("K2")));
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);
    // A request without a key counts as one for the active location: it is accepted and starts a
    // real refresh, which reaches the card.
    EXPECT_TRUE(policy->refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(*controller, std::nullopt));
    EXPECT_EQ(card->requests, 1);
    EXPECT_TRUE(control->isUpdating());
}

}
