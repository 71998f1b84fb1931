/*
 * Runs a refreshable helper on fake services and checks the two things that come out of it: the
 * passes of services handed to the card for display, and the status handed to the recorder as the
 * card's refresh delegate. A test sets the factory's answers, starts a fetch through the helper,
 * then turns the run loop until the status has arrived. A fetch started by refreshImmediately
 * gives one pass, while contentWillBecomeVisible gives a stored-data pass before the fetched one.
 * Replacing, cancelling or outliving the card must leave no late pass or status behind, so those
 * tests keep the loop running after the outcome is known.
 */
#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/AppShell/Strips/NBTestCard.h"

using namespace veldrin::test;

// The helper as a card uses it: the test card is its delegate and makes its services through a
// fake service factory that answers from the result cache, from the network, or fails.
class NBRefreshableHelperTest : public AppShellTest {
protected:
    // The card keeps only the factory's address, so a factory put in its place must outlive the
    // card's fetches. It has to be set before the first fetch, which makes its services through
    // it.
    std::shared_ptr<NBTestCard> makeCard(const std::string& key)
    {
        auto card = NBStripViewCellViewController::create<NBTestCard>(nullptr, nullptr, recorder, makeTestUserLocation(key));
        card->serviceFactory = &services;
        return card;
    }
    // Counts from the recorder's last clear and accepts more answers than asked for, so a test
    // that must rule out an extra status also checks the exact list. Callers assert the result
    // because they index into the answers next.
    bool waitForAnswers(std::size_t count)
    {
        return runUntil([&] { return recorder->answers.size() >= count; });
    }

    // Starts add up over all fetches of a test: with two services per fetch, the expected total
    // grows by two each time.
    NBRefreshFakeServiceFactory services;
    std::shared_ptr<NBRefreshRecordingDelegate> recorder = std::make_shared<NBRefreshRecordingDelegate>();
};

TEST_F(NBRefreshableHelperTest, OneStatusPerFetchFromHowTheServicesAnswered)
{
    using enum NBRefreshFakeAnswer;
    struct Case {
        NBRefreshFakeAnswer conditions;
        NBRefreshFakeAnswer forecast;
        NBRefreshStatus status;
        std::vector<std::string> shown;
    };
    // A failure outweighs everything: K3 is Failed although its forecast was fetched. Without a
    // failure, one network answer is enough for NewData, as in K1, and only answers that all come
    // from the cache give NothingNew, as in K2.
    const std::vector<Case> cases = {
        { FromNetwork, FromNetwork, NBRefreshStatus::NewData, { "fetched K0/conditions", "fetched K0/forecast" } },
        { FromCache, FromNetwork, NBRefreshStatus::NewData, { "stored K1/conditions", "fetched K1/forecast" } },
        { FromCache, FromCache, NBRefreshStatus::NothingNew, { "stored K2/conditions", "stored K2/forecast" } },
        { Failure, FromNetwork, NBRefreshStatus::Failed, { "error", "fetched K3/forecast" } },
        { FromCache, Failure, NBRefreshStatus::Failed, { "stored K4/conditions", "error" } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        services.setAnswer("conditions", c.conditions);
        services.setAnswer("forecast", c.forecast);
        // Without this, the previous case's answer would satisfy waitForAnswers(1) at once and be
        // checked in place of this one's.
        recorder->answers.clear();
        auto card = makeCard("K" + std::to_string(i));
        auto helper = card->refreshableHelper();

        helper->refreshImmediately();
        EXPECT_TRUE(helper->isRefreshing());
        ASSERT_TRUE(waitForAnswers(1));
        EXPECT_FALSE(helper->isRefreshing());
        EXPECT_EQ(helper->serviceQueue(), nullptr);
        EXPECT_EQ(recorder->answers[0].status, static_cast<int>(c.status));
        EXPECT_EQ(recorder->answers[0].refreshable, static_cast<NBRefreshable*>(card.get())) << "reported as the screen";
        ASSERT_EQ(card->passes.size(), 1u) << "a refresh has no stored-data pass";
        EXPECT_EQ(card->passes[0].shown, c.shown) << "every finished service, failed ones included";
        EXPECT_FALSE(card->passes[0].queueError);
    }

    // The queue's own error, which the service queue never sets, would count as a failure.
    EXPECT_EQ(NBRefreshableHelper::statusForServices({}, plat::Error::make("test", 1)), NBRefreshStatus::Failed);
    // No services means neither a failure nor a network answer, so the status falls through to
    // NothingNew.
    EXPECT_EQ(NBRefreshableHelper::statusForServices({}, std::nullopt), NBRefreshStatus::NothingNew);
}

// A failed fetch says what failed: the service's answer (an HTTP 500) only when no service failed
// for want of an answer, which an offline device meets everywhere.
TEST_F(NBRefreshableHelperTest, AFailedFetchSaysWhetherTheServiceAnsweredWithAnError)
{
    using enum NBRefreshFakeAnswer;
    struct Case {
        NBRefreshFakeAnswer conditions;
        NBRefreshFakeAnswer forecast;
        std::vector<NBRefreshFailure> failures;
    };
    // The third row is the mixed case: one service answered with an error and the other got no
    // answer, so the fetch reports NoAnswer. The last row succeeds and must record no failure at
    // all.
    const std::vector<Case> cases = {
        { ServiceError, FromNetwork, { NBRefreshFailure::ServiceAnswer } },
        { ServiceError, ServiceError, { NBRefreshFailure::ServiceAnswer } },
        { ServiceError, Failure, { NBRefreshFailure::NoAnswer } },
        { Failure, FromCache, { NBRefreshFailure::NoAnswer } },
        { FromNetwork, FromCache, {} },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        services.setAnswer("conditions", c.conditions);
        services.setAnswer("forecast", c.forecast);
        recorder->answers.clear();
        recorder->failures.clear();
        auto card = makeCard("F" + std::to_string(i));
        card->refreshableHelper()->refreshImmediately();
        ASSERT_TRUE(waitForAnswers(1));
        // As numbers, 0 is Failed and 1 is NewData; the succeeding row gives 1 because its
        // conditions come from the network.
        EXPECT_EQ(recorder->statuses(), std::vector<int> { c.failures.empty() ? 1 : 0 });
        EXPECT_EQ(recorder->failures, c.failures);
    }
}

TEST_F(NBRefreshableHelperTest, StoredDataFirstThenOneFetchPerBinding)
{
    // The forecast keeps the factory's default answer, which comes from the network, so the
    // stored-data pass has nothing to show for it.
    services.setAnswer("conditions", NBRefreshFakeAnswer::FromCache);
    auto card = makeCard("K");
    auto helper = card->refreshableHelper();

    helper->contentWillBecomeVisible();
    EXPECT_TRUE(helper->hasRetrievedData());
    ASSERT_EQ(card->passes.size(), 1u) << "the stored data at once";
    EXPECT_EQ(card->passes[0].shown, (std::vector<std::string> { "stored K/conditions", "nothing" }));
    EXPECT_TRUE(recorder->answers.empty()) << "no status for the stored-data pass";

    // The flag set by the first call makes this one neither repeat the stored-data pass nor start
    // a second fetch.
    helper->contentWillBecomeVisible();
    ASSERT_TRUE(waitForAnswers(1));
    // Lets a wrongly started second fetch show itself before the starts are counted.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(services.totalStarts(), 2) << "one fetch of two services";
    ASSERT_EQ(card->passes.size(), 2u);
    EXPECT_EQ(card->passes[1].shown, (std::vector<std::string> { "stored K/conditions", "fetched K/forecast" }));
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 1 }));

    // Clearing the flag allows the whole sequence again: one more stored-data pass and one more
    // fetch, so passes go from 2 to 4 and starts from 2 to 4.
    helper->setHasRetrievedData(false);
    helper->contentWillBecomeVisible();
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_EQ(services.totalStarts(), 4);
    EXPECT_EQ(card->passes.size(), 4u);
}

TEST_F(NBRefreshableHelperTest, WithoutServicesBothPassesComeEmptyAndNothingIsNew)
{
    // Declared before the card, so it is destroyed after the card that points to it.
    NBRefreshFakeServiceFactory none(std::vector<std::string> {});
    auto card = makeCard("K");
    card->serviceFactory = &none;
    card->refreshableHelper()->contentWillBecomeVisible();
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 2 }));
    ASSERT_EQ(card->passes.size(), 2u);
    EXPECT_TRUE(card->passes[0].shown.empty());
    EXPECT_TRUE(card->passes[1].shown.empty());
}

TEST_F(NBRefreshableHelperTest, ANewFetchReplacesTheRunningOneAndOnlyItsResultsArrive)
{
    // The ten-second delay keeps the first fetch unfinished while the second replaces it.
    services.setAnswer("conditions", NBRefreshFakeAnswer::FromNetwork, 10);
    auto card = makeCard("K");
    auto helper = card->refreshableHelper();
    helper->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 2; }));
    auto firstQueue = helper->serviceQueue();

    // Applies to the second fetch only; the running service keeps its delayed network answer. A
    // "stored" conditions text in the final pass therefore proves which fetch it came from.
    services.setAnswer("conditions", NBRefreshFakeAnswer::FromCache);
    helper->refreshImmediately();
    EXPECT_NE(helper->serviceQueue(), firstQueue);
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(runUntil([&] { return services.made()[0]->wasCancelled(); })) << "the first fetch's unfinished service";

    // Reaches the moment the replaced service would have answered, so a late result would be
    // caught below.
    advance(10);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 1 })) << "one status";
    ASSERT_EQ(card->passes.size(), 1u);
    EXPECT_EQ(card->passes[0].shown, (std::vector<std::string> { "stored K/conditions", "fetched K/forecast" }));
}

TEST_F(NBRefreshableHelperTest, ACompletionOfAReplacedQueueIsDropped)
{
    // Answers from the cache finish at once on the queue's own thread, so the first queue's
    // completion may already be on its way to the main queue when the second fetch cancels it:
    // however the threads interleave, the card hears only the second fetch.
    services.setAnswer("conditions", NBRefreshFakeAnswer::FromCache);
    services.setAnswer("forecast", NBRefreshFakeAnswer::FromCache);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        recorder->answers.clear();
        auto card = makeCard("K");
        auto helper = card->refreshableHelper();
        helper->refreshImmediately();
        // Each round starts two fetches of two services, and this waits for the first of them: in
        // round 3 that is 4 * 3 + 2 = 14 starts.
        ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 4 * round + 2; }));
        // On a busy machine the first fetch may even have finished within that wait: it was not
        // replaced then, and the card rightly heard it.
        auto heardBefore = recorder->answers.size();
        // Taken before the second fetch, so the checks expect exactly one more answer and pass
        // whether or not the first fetch was heard.
        auto passesBefore = card->passes.size();
        helper->refreshImmediately();
        ASSERT_TRUE(runUntil([&] { return !helper->isRefreshing(); }));
        plat::RunLoop::main().runUntilIdle();
        EXPECT_EQ(recorder->answers.size(), heardBefore + 1);
        EXPECT_EQ(card->passes.size(), passesBefore + 1);
    }
}

TEST_F(NBRefreshableHelperTest, CancellingReportsNothingNewAtOnceAndDropsTheResults)
{
    services.setAnswer("forecast", NBRefreshFakeAnswer::FromNetwork, 5);
    auto card = makeCard("K");
    auto helper = card->refreshableHelper();
    EXPECT_FALSE(helper->cancelDataRetrieval()) << "nothing running";
    helper->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 2; }));

    // The status, 2 for NothingNew, is reported inside this call, before the run loop turns again.
    EXPECT_TRUE(helper->cancelDataRetrieval());
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 2 }));
    EXPECT_FALSE(helper->isRefreshing());
    advance(5);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->answers.size(), 1u);
    // The conditions had no delay, yet the card is not given a partial pass for them.
    EXPECT_TRUE(card->passes.empty());
}

TEST_F(NBRefreshableHelperTest, AHelperWhoseScreenIsGoneStaysQuiet)
{
    services.setAnswer("forecast", NBRefreshFakeAnswer::FromNetwork, 5);
    auto card = makeCard("K");
    auto helper = card->refreshableHelper();
    helper->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return services.totalStarts() == 2; }));
    // The test still holds the helper, and the fixture holds the recorder, so a status sent after
    // the card is gone would be seen.
    card.reset();
    EXPECT_EQ(helper->refreshDelegate(), nullptr);
    advance(5);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder->answers.empty());
}
