/*
 * Checks how a strip's card ties its location, its view and its refreshes together. Each test
 * makes a card whose fetches go to a fake service factory and whose answers go to a recording
 * delegate or to a real refresh coordinator. Binding a location sets the refresh key, and
 * placement or a load request then shows stored data and fetches once for that binding. Fetches
 * finish on the main run loop, so tests wait with runUntil before reading the recorded passes and
 * answers.
 */
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/View.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/AppShell/Strips/NBTestCard.h"

using namespace veldrin::test;

class NBStripViewCellViewControllerTest : public AppShellTest {
protected:
    std::shared_ptr<NBTestCard> makeCard(std::shared_ptr<NBUserLocation> userLocation)
    {
        // The card is given the address of the fixture's factory, so it depends on the fixture
        // staying alive. The factory is set right after creation, before anything can fetch.
        auto card = NBStripViewCellViewController::create<NBTestCard>(nullptr, nullptr, recorder, std::move(userLocation));
        card->serviceFactory = &services;
        return card;
    }

    NBRefreshFakeServiceFactory services;
    std::shared_ptr<NBRefreshRecordingDelegate> recorder = std::make_shared<NBRefreshRecordingDelegate>();
};

TEST_F(NBStripViewCellViewControllerTest, ACardIsBoundToItsLocationAndFollowsItsKey)
{
    auto zurich = makeTestUserLocation("K1");
    auto card = makeCard(zurich);
    EXPECT_EQ(card->userLocation(), zurich);
    EXPECT_TRUE(card->hasRefreshKey());
    EXPECT_EQ(card->refreshKey(), "K1");
    EXPECT_EQ(card->percentOnScreen(), 0);
    EXPECT_EQ(card->refreshDelegate(), recorder);
    auto helper = card->refreshableHelper();
    ASSERT_TRUE(helper);
    // The helper reports to the card, and through its refresh delegate to whoever listens to the
    // card.
    EXPECT_EQ(helper->delegate(), card);
    EXPECT_EQ(helper->refreshDelegate(), recorder) << "the card's own";
    EXPECT_FALSE(card->isViewLoaded());
    EXPECT_EQ(services.totalStarts(), 0) << "nothing fetched";
    EXPECT_TRUE(card->isReorderable());
    EXPECT_EQ(card->reorderHandle(), nullptr) << "no handle: the card cannot be dragged";

    card->setUserLocation(makeTestUserLocation("K2"));
    EXPECT_EQ(card->refreshKey(), "K2");
    EXPECT_EQ(card->refreshableHelper(), helper) << "kept across bindings";
    card->setUserLocation(std::make_shared<NBUserLocation>());
    // Having a key and its value are separate questions: a location without a key still answers
    // true here, while the key itself is empty.
    EXPECT_TRUE(card->hasRefreshKey());
    EXPECT_EQ(card->refreshKey(), std::nullopt) << "a location without a key";
}

TEST_F(NBStripViewCellViewControllerTest, ARefreshWithoutALoadedViewAnswersNothingNewAtOnce)
{
    auto card = makeCard(makeTestUserLocation("K"));
    // With no view loaded there is nothing to show, so the answer, status 2, arrives inside the
    // call and no service starts. Once the view is loaded, the same call fetches and answers later
    // with status 1.
    card->refreshImmediately();
    ASSERT_EQ(recorder->answers.size(), 1u) << "before returning";
    EXPECT_EQ(recorder->answers[0].status, 2);
    EXPECT_EQ(recorder->answers[0].refreshable, static_cast<NBRefreshable*>(card.get()));
    EXPECT_FALSE(card->isViewLoaded());
    // Running the loop dry shows that the early answer left no fetch queued behind it.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(services.totalStarts(), 0);
    EXPECT_TRUE(card->passes.empty());

    card->view();
    card->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return recorder->answers.size() == 2; }));
    EXPECT_EQ(recorder->answers[1].status, 1) << "a loaded card fetches";
}

TEST_F(NBStripViewCellViewControllerTest, PlacementAndLoadDataShowStoredThenFetchedOncePerBinding)
{
    // Only the conditions are answered from the cache. The first pass therefore shows stored
    // conditions and nothing for the forecast, and the second adds the fetched forecast.
    services.setAnswer("conditions", NBRefreshFakeAnswer::FromCache);
    auto location = makeTestUserLocation("K");
    auto card = makeCard(location);
    card->view();

    // The stored pass is shown before this call returns, as no run loop turns before the next
    // check.
    card->stripViewCellWillBePlacedInStrip();
    ASSERT_EQ(card->passes.size(), 1u);
    EXPECT_EQ(card->passes[0].shown, (std::vector<std::string> { "stored K/conditions", "nothing" }));
    ASSERT_TRUE(runUntil([&] { return card->passes.size() == 2; }));
    EXPECT_EQ(card->passes[1].shown, (std::vector<std::string> { "stored K/conditions", "fetched K/forecast" }));

    // Both entry points are tried through member pointers, because either could start a second
    // fetch for the same binding.
    for (auto hook : { &NBStripViewCellViewController::stripViewCellWillBePlacedInStrip, &NBStripViewCellViewController::loadData })
        (card.get()->*hook)();
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(services.totalStarts(), 2) << "placed again, same binding: no fetch";

    // Binding counts as new even for the same object, so the starts go from 2 to 4: conditions and
    // forecast once more.
    card->setUserLocation(location);
    card->loadData();
    ASSERT_TRUE(runUntil([&] { return card->passes.size() == 4; }));
    EXPECT_EQ(services.totalStarts(), 4) << "rebound to the same object: a fetch again";
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 1, 1 }));
}

TEST_F(NBStripViewCellViewControllerTest, ARefreshOfTheCoordinatorWaitingOnACardThatIsReboundEndsUnderTheOldKey)
{
    auto defaults = plat::UserDefaults::standard();
    auto coordinator = NBRefreshController::create(defaults);
    auto delegate = std::make_shared<NBRefreshRecordingControllerDelegate>();
    coordinator->setDelegate(delegate);
    // Holding the forecast back for 10 seconds keeps the refresh of K1 open while the card is
    // rebound.
    services.setAnswer("forecast", NBRefreshFakeAnswer::FromNetwork, 10);
    auto card = makeCard(makeTestUserLocation("K1"));
    // Takes the recorder's place, so the card's answers now reach the coordinator.
    card->setRefreshDelegate(coordinator);
    card->view();
    delegate->refreshables = { card };

    coordinator->initiateRefreshForRefreshKey("K1");
    ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 2; }));
    EXPECT_TRUE(coordinator->isRefreshing("K1"));

    // Rebinding closes the running refresh before it returns, and under K1, the key it was started
    // with. Otherwise the coordinator would go on waiting for K1 from a card that now answers for
    // K2.
    card->setUserLocation(makeTestUserLocation("K2"));
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "initiate K1", "finish K1 ok" }));
    EXPECT_FALSE(coordinator->isRefreshing("K1"));
    EXPECT_FALSE(card->refreshableHelper()->isRefreshing());

    // The previous location's late results never reach the card, nor the coordinator.
    advance(10);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(card->passes.empty());
    EXPECT_TRUE(delegate->events.empty());

    card->stripViewCellWillBePlacedInStrip();
    ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 4; }));
    advance(10);
    ASSERT_TRUE(runUntil([&] { return card->passes.size() == 2; }));
    EXPECT_EQ(card->passes[1].shown, (std::vector<std::string> { "fetched K2/conditions", "fetched K2/forecast" }));
    // There is no "initiate K2", since the card started this fetch itself. The coordinator still
    // reports the finish and records the update date for the key.
    EXPECT_EQ(delegate->takeEvents(), (std::vector<std::string> { "finish K2 ok" })) << "the card's own fetch";
    EXPECT_EQ(coordinator->lastUpdateDateForRefreshKey("K2"), plat::Date::now());
}

TEST_F(NBStripViewCellViewControllerTest, TheViewComesFromTheNibNamedAfterTheCard)
{
    auto fromNib = plat::View::create(plat::Rect(0, 0, 320, 250));
    // The registration is shared beyond this test and its function refers to a local view, so it
    // is cleared below before that view goes away.
    plat::NibRegistry::registerNib(NBTestCard::ClassName, [&](plat::Nib& nib) { nib.addTopLevelObject(fromNib); });
    auto card = makeCard(makeTestUserLocation("K"));
    EXPECT_EQ(card->view(), fromNib);
    EXPECT_EQ(fromNib->accessibilityIdentifier(), NBTestCard::ClassName) << "scripts find a card by its kind";
    plat::NibRegistry::registerNib(NBTestCard::ClassName, nullptr);

    // Nothing is registered under the base class's own name, so this card takes the fallback path.
    auto plain = NBStripViewCellViewController::createWithUserLocation(makeTestUserLocation("K"));
    EXPECT_TRUE(plain->view()) << "no nib: a plain view";
    EXPECT_EQ(plain->view()->accessibilityIdentifier(), NBStripViewCellViewController::ClassName);
    EXPECT_EQ(plain->refreshKey(), "K");
}
