/*
 * Drives a real refresh coordinator through recorders and checks which refreshables a start asks,
 * when a key finishes, and what that does to dates, the active key, the timer and retries. A test
 * offers refreshables through the recording delegate, starts a refresh, then answers with a
 * status: 1 for new data, 2 for success with nothing new, 0 for failure. The answers go to the
 * coordinator, whose calls to its delegate become event strings to compare. Time is moved by hand
 * on a manual clock, so deadlines and delays are checked exactly.
 */
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Application.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"

using namespace veldrin::test;

namespace {
// Refreshables that have no key of their own are tracked under this one, so it turns up in finish
// events and as a key in the stored dates.
constexpr const char* LocationIndependent = NBRefreshController::LocationIndependentRefreshKey;
}

// The coordinator against a recording delegate and refreshables the test answers for, on the
// manual clock.
class NBRefreshControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        defaults = plat::UserDefaults::standard();
        controller = NBRefreshController::create(defaults);
        delegate = std::make_shared<NBRefreshRecordingControllerDelegate>();
        controller->setDelegate(delegate);
    }

    // The coordinator is released before the base fixture takes down what it set up, the reverse
    // of the order in SetUp.
    void TearDown() override
    {
        controller.reset();
        AppShellTest::TearDown();
    }

    // Replaces the offered list rather than adding to it, and points each refreshable at the
    // coordinator even if it had another delegate. One left out of a later call keeps its
    // delegate, so it can still answer though it is no longer offered. A test that needs some
    // other delegate fills `delegate->refreshables` itself.
    template<class... Refreshables>
    void offer(const Refreshables&... refreshables)
    {
        delegate->refreshables = { refreshables... };
        for (auto& refreshable : delegate->refreshables)
            refreshable->setRefreshDelegate(controller);
    }

    /// A locations controller with saved locations of these keys, the first one active.
    std::shared_ptr<NBUserLocationsController> locationsWithKeys(const std::vector<std::string>& keys)
    {
        auto locations = NBUserLocationsController::create();
        for (auto& key : keys)
            locations->saveLocationWithLocation(makeLocation(key), std::nullopt);
        // `keys` must not be empty, because `front()` has no first element to return then.
        locations->setActiveUserLocation(locations->savedLocationWithKey(keys.front()));
        return locations;
    }

    std::shared_ptr<plat::UserDefaults> defaults;
    std::shared_ptr<NBRefreshController> controller;
    std::shared_ptr<NBRefreshRecordingControllerDelegate> delegate;
};

// A pull-down asks the refreshables of its key and the location-independent ones; with `true` as
// second argument the latter are left out. One that offers a key but answers none is not asked
// even by a reload of everything.
TEST_F(NBRefreshControllerTest, EachStartAsksOnlyTheRefreshablesOfItsKeys)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    auto other = NBRefreshTestRefreshable::withKey("L");
    auto list = NBRefreshTestRefreshable::locationIndependent();
    auto unbound = NBRefreshTestRefreshable::answeringNoKey();
    // `a` is offered twice on purpose: the expected count of 1 shows that a duplicate is asked
    // once per start.
    offer(a, b, other, list, unbound, a);

    struct Case {
        const char* name;
        std::function<void()> start;
        std::vector<int> requests; // a, b, other, list, unbound
    };
    const std::vector<Case> cases = {
        { "pull-down of K", [&] { controller->initiateRefreshForRefreshKey("K"); }, { 1, 1, 0, 1, 0 } },
        { "timer refresh of K", [&] { controller->initiateRefreshForRefreshKey("K", true); }, { 1, 1, 0, 0, 0 } },
        { "pull-down of L", [&] { controller->initiateRefreshForRefreshKey("L"); }, { 0, 0, 1, 1, 0 } },
        { "reload of everything", [&] { controller->initiateReloadFromCacheForAllRefreshablesWithAnimation(false); }, { 1, 1, 1, 1, 0 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts are totals over the refreshable's life, so they are cleared to let each case
        // state its own requests.
        for (auto& r : { a, b, other, list, unbound })
            r->requests = 0;
        c.start();
        EXPECT_EQ((std::vector<int> { a->requests, b->requests, other->requests, list->requests, unbound->requests }), c.requests);
        // Status 2 closes whatever the case opened without dating any refreshable, so the next
        // case finds them due again. Those that were not asked answer too, which must leave no key
        // open.
        for (auto& r : { a, b, other, list })
            r->answer(2);
        EXPECT_FALSE(controller->isRefreshing("K"));
        EXPECT_FALSE(controller->isRefreshing("L"));
        EXPECT_FALSE(controller->isRefreshing(LocationIndependent));
        advance(1);
    }
}

// One failure among the answers fails the whole key, in whichever order they come. The key's date
// moves only if the refresh succeeded and at least one answer was 1: after 1 and 2 it becomes now,
// after 1 and 0 it stays.
TEST_F(NBRefreshControllerTest, CompletionReportsSuccessAndMovesTheDateOnlyForNewDataWithoutFailures)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    offer(a, b);
    auto earlier = plat::Date::now();
    controller->setLastUpdateDate(earlier, "K");

    struct Case {
        int first;
        int second;
        bool success;
        bool dateMoves;
    };
    const std::vector<Case> cases = {
        { 2, 2, true, false },
        { 1, 2, true, true },
        { 1, 0, false, false },
        { 1, 7, false, false }, // a number no refreshable should send is a failure
        { 0, 2, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
        // Puts now 10 s past any date set so far. This makes both refreshables due and lets a
        // moved date be told from an unmoved one: the second case dates K at 20 s, and the third,
        // at 30 s, must still read 20 s.
        advance(10);
        auto before = controller->lastUpdateDateForRefreshKey("K");
        std::optional<std::string> activeWhileFinishing;
        // Set anew for each case because it captures a variable of the loop body by reference.
        delegate->onFinish = [&](NBRefreshController& coordinator, const std::string&) { activeWhileFinishing = coordinator.activeRefreshKey(); };

        controller->initiateRefreshForRefreshKey("K");
        EXPECT_EQ(controller->activeRefreshKey(), "K");
        a->answer(c.first);
        // The first answer must not end the refresh, even when it is already a failure, as in the
        // case of 0 and 2.
        EXPECT_TRUE(controller->isRefreshing("K"));
        b->answer(c.second);

        EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "initiate K", std::string("finish K ") + (c.success ? "ok" : "failed") }));
        EXPECT_EQ(activeWhileFinishing, "K") << "cleared only after the delegate heard the end";
        EXPECT_EQ(controller->activeRefreshKey(), std::nullopt);
        EXPECT_FALSE(controller->isRefreshing("K"));
        EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K"), c.dateMoves ? std::optional(plat::Date::now()) : before);
    }
}

// Being due is decided per refreshable, not per key. The third case starts at the very instant the
// second one dated K, yet its new card is asked, since that card has had no data itself.
TEST_F(NBRefreshControllerTest, ARefreshableIsDueUnlessItsLastNewDataIsDatedNow)
{
    struct Case {
        const char* name;
        std::function<void()> afterLastUpdate;
        bool asked;
    };
    // Only a date equal to now holds a request back. A clock set back by 3600 s leaves the date in
    // the future, and that must count as due, or the card would not be asked until the clock
    // caught up.
    const std::vector<Case> cases = {
        { "a second later", [&] { advance(1); }, true },
        { "at the same instant", [] { }, false },
        { "after the clock was set back", [&] { clock->setNow(plat::Date::now().addingTimeInterval(-3600)); }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = NBRefreshTestRefreshable::withKey("K");
        offer(card);
        controller->initiateRefreshForRefreshKey("K");
        EXPECT_EQ(card->requests, 1) << "no date yet: due";
        card->answer(1);

        c.afterLastUpdate();
        controller->initiateRefreshForRefreshKey("K");
        EXPECT_EQ(card->requests, c.asked ? 2 : 1);
        if (c.asked)
            card->answer(2);
        // When the card was not due, the start asked nobody, and a key with nothing to wait for
        // must not stay open.
        EXPECT_FALSE(controller->isRefreshing("K"));
        delegate->takeEvents();
    }
}

// Answers that arrive while the coordinator is still asking are the hard case: `a` answers before
// `b` has been asked. K must still finish once, after both, and not be reported before its
// initiate event.
TEST_F(NBRefreshControllerTest, AReloadOfRefreshablesThatAnswerAtOnceCompletesEveryKey)
{
    auto locations = locationsWithKeys({ "K" });
    controller->setUserLocationsController(locations);
    // Cards whose views are not loaded answer from inside `refreshImmediately`.
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    auto list = NBRefreshTestRefreshable::locationIndependent();
    for (auto& r : { a, b, list })
        r->immediateStatus = 2;
    offer(a, b, list);

    // The argument `true` asks for the control to be revealed, which gives the "reveal K" event
    // for the active location. The location-independent group finishes under its own key, with no
    // initiate event.
    controller->initiateReloadFromCacheForAllRefreshablesWithAnimation(true);
    EXPECT_EQ(delegate->takeEvents(),
        (std::vector<std::string> { "initiate K", "reveal K", "finish K ok", std::string("finish ") + LocationIndependent + " ok" }));
    EXPECT_FALSE(controller->isRefreshing("K"));
    EXPECT_FALSE(controller->isRefreshing(LocationIndependent));
    EXPECT_EQ(controller->activeRefreshKey(), std::nullopt) << "a reload leaves it alone";

    // Answering within a refresh of one key: counted too, and the key completes once, after it
    // was announced.
    a->immediateStatus = 1;
    // `b` still answers 2, so the single 1 from `a` is what moves K's date to now. The list is not
    // asked, as the second argument is `true`.
    controller->initiateRefreshForRefreshKey("K", true);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "initiate K", "finish K ok" }));
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K"), plat::Date::now());
}

TEST_F(NBRefreshControllerTest, AReloadForgetsWhatAnEarlierStartStillAwaited)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    offer(a);
    controller->initiateRefreshForRefreshKey("K");
    auto gone = NBRefreshTestRefreshable::withKey("K");
    // From here `a` is no longer offered, but the first start still waits for it and the test
    // keeps it alive, so it does not drop out by being released.
    offer(gone);
    controller->initiateReloadFromCacheForAllRefreshablesWithAnimation(false);
    delegate->takeEvents();
    // `a` is off screen now and never answers; the reload's own refreshable decides.
    gone->answer(2);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "finish K ok" }));
    EXPECT_FALSE(controller->isRefreshing("K"));
}

// A silent refreshable must not hold its key open for good. The new data that `quick` brought does
// not rescue the refresh: the key fails as a whole and gets no date.
TEST_F(NBRefreshControllerTest, ARefreshableThatNeverAnswersFailsItsKeyAtTheDeadline)
{
    auto silent = NBRefreshTestRefreshable::withKey("K");
    auto quick = NBRefreshTestRefreshable::withKey("K");
    offer(silent, quick);
    controller->initiateRefreshForRefreshKey("K");
    quick->answer(1);
    delegate->takeEvents();

    // Stops one second short of the deadline to show that nothing ends early; the last second then
    // reaches it exactly.
    advance(NBRefreshController::AnswerDeadline - 1);
    EXPECT_TRUE(controller->isRefreshing("K"));
    EXPECT_TRUE(delegate->events.empty());
    advance(1);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "finish K failed" }));
    EXPECT_FALSE(controller->isRefreshing("K"));
    EXPECT_EQ(controller->activeRefreshKey(), std::nullopt);
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K"), std::nullopt) << "a failed refresh keeps the old date";
}

TEST_F(NBRefreshControllerTest, ARefreshableAskedWithoutADelegateAnswersToTheCoordinator)
{
    // Made where the coordinator is not known (as the scene makes its location layers): nobody
    // gave them a delegate. One with a delegate of its own keeps it.
    auto layer = NBRefreshTestRefreshable::locationIndependent();
    auto card = NBRefreshTestRefreshable::withKey("K");
    auto listener = NBRefreshController::create(defaults);
    auto own = NBRefreshTestRefreshable::withKey("K");
    own->setRefreshDelegate(listener);
    // Filled directly, because `offer` would hand the coordinator to all three and hide what is
    // being checked.
    delegate->refreshables = { layer, card, own };

    struct Case {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        { "pull-down of K", [&] { controller->initiateRefreshForRefreshKey("K"); } },
        { "reload of everything", [&] { controller->initiateReloadFromCacheForAllRefreshablesWithAnimation(false); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        EXPECT_EQ(layer->refreshDelegate(), controller);
        EXPECT_EQ(card->refreshDelegate(), controller);
        EXPECT_EQ(own->refreshDelegate(), listener);
        delegate->takeEvents();
        layer->answer(1);
        card->answer(2);
        // Only the location-independent key can finish here. K waits for `own` as well, whose
        // answer would go to `listener`, so the answer of `card` alone leaves K open in both
        // cases.
        EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { std::string("finish ") + LocationIndependent + " ok" }));
        EXPECT_TRUE(controller->isRefreshing("K")) << "the one with its own delegate answers there";
    }
}

// Answers may come twice, not at all, unasked or without a key. In none of these cases may a key
// finish too early, twice or never.
TEST_F(NBRefreshControllerTest, StrayAnswersKeepTheBookkeepingRight)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    auto unbound = NBRefreshTestRefreshable::answeringNoKey();
    // `unbound` is not offered, so it has to be given the coordinator by hand for its answer to
    // arrive there at all.
    unbound->setRefreshDelegate(controller);
    offer(a, b);

    // Twice from one refreshable: the other is still awaited.
    controller->initiateRefreshForRefreshKey("K");
    a->answer(2);
    a->answer(2);
    EXPECT_TRUE(controller->isRefreshing("K"));
    b->answer(2);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "initiate K", "finish K ok" }));

    // Released while awaited: it drops out, the next answer completes the key.
    controller->initiateRefreshForRefreshKey("K");
    // Both references have to go, the one in the offered list and the test's own, for `a` to be
    // destroyed. The coordinator must not own what it awaits, or K would wait for `a` after `b`
    // has answered.
    delegate->refreshables.clear();
    a.reset();
    b->answer(2);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "initiate K", "finish K ok" }));
    EXPECT_FALSE(controller->isRefreshing("K"));

    // A key nobody asked for (a card's own first fetch) completes on its own answer.
    auto stray = NBRefreshTestRefreshable::withKey("Z");
    // Not offered and not asked, yet its answer runs the full ending: a finish event, and a date
    // because the status is 1.
    stray->setRefreshDelegate(controller);
    stray->answer(1);
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "finish Z ok" }));
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("Z"), plat::Date::now());
    EXPECT_FALSE(controller->isRefreshing("Z"));

    // A refreshable that offers a key but answers none is never counted.
    unbound->answer(0);
    EXPECT_TRUE(delegate->events.empty());
}

// The delegate may start the same key again from inside the finish call. The clean-up of the first
// refresh, which follows that call, must not wipe out the active key or the awaited answers of the
// second.
TEST_F(NBRefreshControllerTest, ANewRefreshStartedWhileTheDelegateHearsTheEndStaysActive)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    offer(a, b);
    bool again = true;
    delegate->onFinish = [&](NBRefreshController& coordinator, const std::string& key) {
        // The exchange yields true once and false after that, so a later finish cannot start yet
        // another refresh.
        if (std::exchange(again, false))
            coordinator.initiateRefreshForRefreshKey(key);
    };
    controller->initiateRefreshForRefreshKey("K");
    a->answer(2);
    b->answer(1);
    EXPECT_EQ(a->requests, 2) << "asked by the second refresh (b just updated: not due)";
    EXPECT_EQ(controller->activeRefreshKey(), "K");
    EXPECT_TRUE(controller->isRefreshing("K"));
}

// With no key set, a tick reloads everything; with a key, it refreshes that key alone. Changing
// the interval starts the count afresh, which the steps of 299 s and 1 s check on both sides of
// the tick.
TEST_F(NBRefreshControllerTest, TheTimerReloadsEveryFiveMinutesOrRefreshesTheOverlayKeyEveryMinute)
{
    auto precipioKey = NBRefreshController::precipioOverlayRefreshKey("K_GEOLOCATION");
    EXPECT_EQ(precipioKey, "NBPrecipioOverlayRefreshKey_K_GEOLOCATION");
    auto card = NBRefreshTestRefreshable::withKey("K");
    auto page = NBRefreshTestRefreshable::withKey(precipioKey);
    auto list = NBRefreshTestRefreshable::locationIndependent();
    // Answering 2 at once closes each tick's refresh and sets no date, so the same refreshables
    // are due at the next tick.
    for (auto& r : { card, page, list })
        r->immediateStatus = 2;
    offer(card, page, list);
    auto requests = [&] { return std::vector<int> { card->requests, page->requests, list->requests }; };

    advance(299);
    EXPECT_EQ(requests(), (std::vector<int> { 0, 0, 0 }));
    advance(1);
    EXPECT_EQ(requests(), (std::vector<int> { 1, 1, 1 })) << "a reload of everything";
    EXPECT_TRUE(controller->isTimerInitiated());

    // Two ticks of 60 s take the page from 1 to 3 while the card and the list stay at 1.
    controller->setAutoRefreshInterval(60, precipioKey);
    advance(60);
    advance(60);
    EXPECT_EQ(requests(), (std::vector<int> { 1, 3, 1 })) << "only the overlay's pages, twice";

    controller->setAutoRefreshInterval(300, std::nullopt);
    advance(299);
    EXPECT_EQ(requests(), (std::vector<int> { 1, 3, 1 }));
    advance(1);
    EXPECT_EQ(requests(), (std::vector<int> { 2, 4, 2 }));

    // Zero is turned down and the interval in force stays, so the timer cannot be given a period
    // of no length.
    controller->setAutoRefreshInterval(0);
    EXPECT_EQ(controller->autoRefreshInterval(), 300) << "refused";
}

// The limit is exclusive: 120 s since the key's last date starts nothing, 121 s does. A key
// without a date or with one in the future counts as stale. If the delegate reveals the control,
// the coordinator starts no refresh of its own.
TEST_F(NBRefreshControllerTest, ReturningToTheForegroundRefreshesTheActiveLocationAfterTwoMinutes)
{
    auto locations = locationsWithKeys({ "K" });
    controller->setUserLocationsController(locations);
    auto card = NBRefreshTestRefreshable::withKey("K");
    card->immediateStatus = 2; // the key's date never moves by itself here
    offer(card);
    auto& center = plat::NotificationCenter::defaultCenter();
    const std::vector<std::string> refreshed = { "reveal K", "initiate K", "finish K ok" };

    struct Case {
        const char* name;
        bool dated;                       // the key gets a date as the app leaves
        std::function<void()> inBackground;
        bool revealed;                    // the delegate shows the control (and starts the refresh itself)
        std::vector<std::string> events;
    };
    // "No date" has to come first, since the later cases date K and nothing takes that date away
    // again.
    const std::vector<Case> cases = {
        { "no date", false, [&] { advance(600); }, false, refreshed },
        { "120 s", true, [&] { advance(120); }, false, {} },
        { "121 s", true, [&] { advance(121); }, false, refreshed },
        { "121 s, the control shows", true, [&] { advance(121); }, true, { "reveal K" } },
        { "the clock set back", true, [&] { clock->setNow(plat::Date::now().addingTimeInterval(-600)); }, false, refreshed },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->revealAnswer = c.revealed;
        center.post(plat::Application::DidEnterBackgroundNotification);
        // Dated after the app has left and before the clock moves, so the age at the return is
        // exactly the time spent in the background.
        if (c.dated)
            controller->setLastUpdateDate(plat::Date::now(), "K");
        // The delegate is asked for its refreshables at each tick, so an unchanged count shows the
        // timer was stopped. The 600 s of the first case would otherwise have held two ticks.
        auto collections = delegate->collections;
        c.inBackground();
        EXPECT_EQ(delegate->collections, collections) << "no tick in the background";

        center.post(plat::Application::WillEnterForegroundNotification);
        EXPECT_EQ(delegate->takeEvents(), c.events);
        // The timer runs again from now, unless the control's reveal is to start the refresh.
        collections = delegate->collections;
        advance(299);
        EXPECT_EQ(delegate->collections, collections);
        advance(1);
        EXPECT_EQ(delegate->collections, collections + (c.revealed ? 0 : 1));
        delegate->takeEvents();
    }

    // Without an active location nothing starts, and the timer stays stopped.
    locations->setActiveUserLocation(nullptr);
    center.post(plat::Application::DidEnterBackgroundNotification);
    center.post(plat::Application::WillEnterForegroundNotification);
    auto collections = delegate->collections;
    // 900 s would hold three ticks of the default interval.
    advance(900);
    EXPECT_EQ(delegate->collections, collections);
    EXPECT_TRUE(delegate->events.empty());
}

// Loading skips entries that are not dates, and setting the locations drops keys that are not
// saved, the location-independent one included. Both change memory alone; the store is replaced as
// a whole when the next date is set.
TEST_F(NBRefreshControllerTest, TheStoredDatesArePrunedToTheSavedLocationsAndWrittenWhole)
{
    auto stored = plat::Date::now().addingTimeInterval(-500);
    defaults->setDictionary(NBRefreshController::LastUpdateDatesKey,
        { { "K1", plat::PropertyList(stored) }, { "K2", plat::PropertyList(stored) }, { LocationIndependent, plat::PropertyList(stored) },
            { "bogus", plat::PropertyList(std::string("yesterday")) } });
    // A new coordinator is needed because the fixture's was made before these defaults were
    // written.
    controller = NBRefreshController::create(defaults);
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K1"), stored);
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K2"), stored);
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("bogus"), std::nullopt) << "not a date: skipped";

    controller->setUserLocationsController(locationsWithKeys({ "K1", "K3" }));
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey("K2"), std::nullopt);
    EXPECT_EQ(controller->lastUpdateDateForRefreshKey(LocationIndependent), std::nullopt);
    EXPECT_EQ(defaults->dictionaryForKey(NBRefreshController::LastUpdateDatesKey)->size(), 4u) << "written only with the next date";

    controller->setLastUpdateDate(plat::Date::now(), "K3");
    auto written = defaults->dictionaryForKey(NBRefreshController::LastUpdateDatesKey);
    ASSERT_TRUE(written);
    // The four stored entries shrink to two: K1, kept with its old date, and K3, just set. K2 and
    // the location-independent key were pruned, and "bogus" was never loaded.
    EXPECT_EQ(written->size(), 2u);
    EXPECT_EQ(*written->at("K1").asDate(), stored);
    EXPECT_EQ(*written->at("K3").asDate(), plat::Date::now());

    // Not a dictionary at all: no dates, no crash.
    defaults->setString(NBRefreshController::LastUpdateDatesKey, "garbage");
    EXPECT_EQ(NBRefreshController::create(defaults)->lastUpdateDateForRefreshKey("K1"), std::nullopt);
}

TEST_F(NBRefreshControllerTest, TheLabelFollowsTheActiveLocationWhenItBecomesAnotherObject)
{
    auto locations = locationsWithKeys({ "K1", "K2" });
    controller->setUserLocationsController(locations);
    controller->setLastUpdateDate(plat::Date::now(), "K2");
    auto control = NBRefreshControlView::create();
    controller->setRefreshControl(control);
    EXPECT_EQ(control->updatedAtDate(), std::nullopt) << "K1 was never updated";
    // A date the coordinator has no reason to show: K1 has none and K2's is now. If the label
    // still holds it, the label was not touched.
    auto marker = plat::Date::fromTimeIntervalSince1970(1);
    control->setUpdatedAtDate(marker);

    locations->setActiveUserLocation(locations->activeUserLocation());
    EXPECT_EQ(control->updatedAtDate(), marker) << "the same object";
    locations->setActiveUserLocation(locations->savedLocationWithKey("K2"));
    EXPECT_EQ(control->updatedAtDate(), plat::Date::now());
    EXPECT_EQ(controller->refreshKeyForActiveLocation(), "K2");
}

namespace {

// The retry time is given in the run loop's media time, not as a calendar date, so the remaining
// delay has to be measured against the same clock.
plat::TimeInterval mediaNow() { return plat::RunLoop::main().clock().mediaTime(); }

}

// While the page in view failed last, the timer's refresh comes early: 15 s after the failure,
// then twice as long after each further one, while that is sooner than the timer's own tick (which
// every start restarts). Data ends the series.
TEST_F(NBRefreshControllerTest, AFailedPageInViewIsTriedAgainSoonerTwiceAsLongEachTime)
{
    controller->setUserLocationsController(locationsWithKeys({ "K" }));
    auto card = NBRefreshTestRefreshable::withKey("K");
    auto scene = NBRefreshTestRefreshable::locationIndependent();
    scene->immediateStatus = 2;
    offer(card, scene);

    // The card's own first fetch fails.
    card->answer(0);
    EXPECT_EQ(controller->lastRefreshFailureForRefreshKey("K"), NBRefreshFailure::NoAnswer);
    for (double delay : { 15.0, 30.0, 60.0, 120.0, 240.0 }) {
        SCOPED_TRACE(delay);
        ASSERT_TRUE(controller->retryFireTime());
        EXPECT_DOUBLE_EQ(*controller->retryFireTime() - mediaNow(), delay);
        const int before = card->requests;
        // Half a second short nothing may happen; the other half reaches the due time exactly.
        advance(delay - 0.5);
        EXPECT_EQ(card->requests, before);
        advance(0.5);
        EXPECT_EQ(card->requests, before + 1) << "the timer's refresh, early";
        // A retry asks the location-independent scene as well, unlike a timer refresh started for
        // a single key, which leaves such refreshables out.
        EXPECT_EQ(scene->requests, card->requests) << "with the scene that failed with the page";
        EXPECT_TRUE(controller->isTimerInitiated()) << "so no warning";
        // Fails at the very moment of the retry, so the next pass measures the doubled delay from
        // now, for example 30 s after the retry at 15 s.
        card->answer(0);
    }

    // Twice 240 s is past the timer's five minutes: the timer's tick is next, once.
    EXPECT_FALSE(controller->retryFireTime());
    const int before = card->requests;
    advance(299.5);
    EXPECT_EQ(card->requests, before);
    advance(0.5);
    EXPECT_EQ(card->requests, before + 1);

    // The service is back: that refresh brings data and ends the series; the next failure starts
    // a new one at 15 s.
    card->answer(1);
    EXPECT_FALSE(controller->retryFireTime());
    EXPECT_FALSE(controller->lastRefreshFailureForRefreshKey("K"));
    controller->initiateRefreshForRefreshKey("K");
    card->answer(0);
    ASSERT_TRUE(controller->retryFireTime());
    EXPECT_DOUBLE_EQ(*controller->retryFireTime() - mediaNow(), 15.0);
}

// The retry follows the active location. Answers outside a complete refresh of the key neither
// move the due time nor clear the failure, while leaving the page or entering the background
// changes what is scheduled.
TEST_F(NBRefreshControllerTest, OnlyThePageInViewIsTriedAgainAndOnlyAWholeRefreshEndsIt)
{
    auto locations = locationsWithKeys({ "K", "L" });
    controller->setUserLocationsController(locations);
    auto card = NBRefreshTestRefreshable::withKey("K");
    auto other = NBRefreshTestRefreshable::withKey("K");
    auto away = NBRefreshTestRefreshable::withKey("L");
    offer(card, other, away);

    away->answer(0);
    EXPECT_FALSE(controller->retryFireTime()) << "a page out of view waits for the timer";
    EXPECT_EQ(controller->lastRefreshFailureForRefreshKey("L"), NBRefreshFailure::NoAnswer);

    card->answer(0);
    ASSERT_TRUE(controller->retryFireTime());
    // An absolute time, so it has to stay equal as the clock moves: 5 s later 10 s remain, and a
    // second failure must neither push it back nor double the delay.
    const auto due = *controller->retryFireTime();
    advance(5);
    card->answer(0);
    EXPECT_EQ(controller->retryFireTime(), due) << "the screens of one start count once";
    other->answer(2);
    EXPECT_EQ(controller->retryFireTime(), due) << "a card showing what it had says nothing of the page";
    EXPECT_TRUE(controller->lastRefreshFailureForRefreshKey("K"));
    auto overlay = NBRefreshTestRefreshable::withKey("K");
    // `offer` replaces the list, so the earlier three are named again beside the overlay.
    offer(card, other, away, overlay);
    overlay->answer(1);
    EXPECT_EQ(controller->retryFireTime(), due) << "an overlay's own data leaves the page's failed screens to the retry";
    EXPECT_TRUE(controller->lastRefreshFailureForRefreshKey("K"));

    // Another page in view: its own last failure counts, from 15 s.
    locations->setActiveUserLocation(locations->savedLocationWithKey("L"));
    // L failed more than 5 s ago while out of view, but its 15 s run from the moment it becomes
    // the active location, not from that failure.
    ASSERT_TRUE(controller->retryFireTime());
    EXPECT_DOUBLE_EQ(*controller->retryFireTime() - mediaNow(), 15.0);
    const int awayRequests = away->requests;
    plat::NotificationCenter::defaultCenter().post(plat::Application::DidEnterBackgroundNotification);
    EXPECT_FALSE(controller->retryFireTime()) << "nothing in the background";
    // 20 s is past the 15 s that were left, so an unchanged count shows the retry was really
    // dropped.
    advance(20);
    EXPECT_EQ(away->requests, awayRequests);

    // A refresh of the key in which every refreshable answered without a failure ends the series,
    // new data or not.
    locations->setActiveUserLocation(locations->savedLocationWithKey("K"));
    ASSERT_TRUE(controller->retryFireTime());
    controller->initiateRefreshForRefreshKey("K");
    card->answer(2);
    other->answer(2);
    // The third of three answers completes the refresh. The series ends here because all of them
    // came without a failure, not because this one brought new data.
    overlay->answer(1);
    EXPECT_FALSE(controller->retryFireTime());
    EXPECT_FALSE(controller->lastRefreshFailureForRefreshKey("K"));
}

// What failed, per key: the service's answer, unless anything failed for want of an answer. The
// delegate reads it when it hears the end.
TEST_F(NBRefreshControllerTest, WhatMadeARefreshFailIsKeptPerKeyAndNoAnswerOutweighsTheServicesAnswer)
{
    auto a = NBRefreshTestRefreshable::withKey("K");
    auto b = NBRefreshTestRefreshable::withKey("K");
    offer(a, b);
    using F = NBRefreshFailure;
    struct Case {
        const char* name;
        std::function<void()> answerA, answerB;
        std::optional<F> expected;
    };
    const std::vector<Case> cases = {
        { "the service's answer", [&] { a->fail(F::ServiceAnswer); }, [&] { b->answer(1); }, F::ServiceAnswer },
        { "both kinds", [&] { a->fail(F::ServiceAnswer); }, [&] { b->fail(F::NoAnswer); }, F::NoAnswer },
        { "both kinds, the other order", [&] { a->fail(F::NoAnswer); }, [&] { b->fail(F::ServiceAnswer); }, F::NoAnswer },
        { "a plain status 0", [&] { a->answer(0); }, [&] { b->fail(F::ServiceAnswer); }, F::NoAnswer },
        { "success", [&] { a->answer(1); }, [&] { b->answer(2); }, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<F> heard;
        // Reads the failure from inside the finish call, so it must be recorded before the
        // delegate is told.
        delegate->onFinish = [&](NBRefreshController& coordinator, const std::string& key) { heard = coordinator.lastRefreshFailureForRefreshKey(key); };
        // Makes both refreshables due again. In the first case `b` answers 1 and is dated now; at
        // the same instant the second case would not ask it, and K would finish on the answer of
        // `a` alone.
        advance(1);
        controller->initiateRefreshForRefreshKey("K");
        c.answerA();
        c.answerB();
        EXPECT_EQ(heard, c.expected);
        EXPECT_EQ(controller->lastRefreshFailureForRefreshKey("K"), c.expected);
    }
}
