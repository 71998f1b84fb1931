/*
 * Runs the geocoding queue against the simulated geocoder and checks the order, number and content
 * of its answers. Requests go in through the queue methods and come back through handlers that
 * append to one shared list, so a position in that list is the order of answering. Answers arrive
 * while the main run loop turns, so the tests wait with runUntil before they look. One separate
 * table test covers nb_preferredName, which picks a display name from a placemark and uses neither
 * the queue nor the fixture.
 */
#include "Locations/NBGeocodingQueue.h"
#include "Locations/PlacemarkAdditions.h"
#include "Platform/Location/Geocoder.h"
#include "Platform/Location/LocationErrors.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

namespace {

struct Answer {
    std::string tag;
    std::optional<plat::Placemark> placemark;
    std::optional<plat::Error> error;
};

}

class NBGeocodingQueueTest : public LocationsTest {
protected:
    // The handler captures this and writes into the fixture's list, so it must not run after the
    // fixture is gone. The tag is copied into it, which lets an answer be matched to its request
    // even when the placemark is empty.
    NBGeocodingQueue::CompletionHandler record(std::string tag)
    {
        return [this, tag](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& error) {
            answers.push_back({ tag, placemark, error });
        };
    }
    std::vector<Answer> answers;
};

TEST_F(NBGeocodingQueueTest, RequestsRunOneAtATimeInQueueOrder)
{
    auto queue = NBGeocodingQueue::create();
    queue->queueReverseGeocodeForCoordinate({ 47.37, 8.54 }, record("zurich"));
    queue->queueReverseGeocodeForCoordinate({ 40.015, -105.27 }, record("boulder"));
    queue->queueReverseGeocodeForLocation(plat::Location(51.51, -0.13), record("london"));
    // Nothing answers inside the call.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(queue->count(), 3u);

    // Waiting for the third answer is enough to judge order, because each handler appends exactly
    // one entry. The size assertion that follows guards the indexing below.
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].tag, "zurich");
    EXPECT_EQ(answers[1].tag, "boulder");
    EXPECT_EQ(answers[2].tag, "london");
    // Two requests at once would have cancelled one at the geocoder.
    for (auto& answer : answers) {
        SCOPED_TRACE(answer.tag);
        EXPECT_FALSE(answer.error);
        ASSERT_TRUE(answer.placemark);
        EXPECT_TRUE(answer.placemark->locality);
    }
    // The count falls from 3 to 0 once the last answer is in. Draining the loop afterwards would
    // bring out a handler that is called twice, as a fourth entry.
    EXPECT_EQ(queue->count(), 0u);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(NBGeocodingQueueTest, AFailureAnswersOnlyItsOwnRequest)
{
    auto queue = NBGeocodingQueue::create();
    // The middle of the Atlantic: no city within reach.
    queue->queueReverseGeocodeForCoordinate({ 0, -30 }, record("ocean"));
    // Queued before the ocean request has answered, so it shows that an error does not stop the
    // queue or spill over into the next answer.
    queue->queueReverseGeocodeForCoordinate({ 47.37, 8.54 }, record("zurich"));
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].tag, "ocean");
    EXPECT_FALSE(answers[0].placemark);
    ASSERT_TRUE(answers[0].error);
    EXPECT_EQ(answers[0].error->domain, plat::locationError::Domain);
    EXPECT_EQ(answers[0].error->code, plat::locationError::GeocodeFoundNoResult);
    EXPECT_TRUE(answers[1].placemark);

    // The switch is static and therefore shared by every geocoder. It goes off again as soon as
    // the answer is in, ahead of the assertions, so a failing assertion cannot leave it on for
    // later tests.
    plat::Geocoder::setSimulatedNetworkError(true);
    queue->queueReverseGeocodeForCoordinate({ 47.37, 8.54 }, record("offline"));
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    plat::Geocoder::setSimulatedNetworkError(false);
    ASSERT_TRUE(answers[2].error);
    EXPECT_EQ(answers[2].error->code, plat::locationError::Network);
}

TEST_F(NBGeocodingQueueTest, ARequestQueuedFromABlockRunsAfterTheCurrentOne)
{
    auto queue = NBGeocodingQueue::create();
    queue->queueReverseGeocodeForCoordinate({ 47.37, 8.54 }, [&](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& error) {
        answers.push_back({ "first", placemark, error });
        // This runs while the first request is being answered and "second" is already waiting. The
        // new request has to join the end, which gives first, second, from inside, and the queue
        // must cope with being changed from within a handler.
        queue->queueReverseGeocodeForCoordinate({ 40.015, -105.27 }, record("from inside"));
    });
    queue->queueReverseGeocodeForCoordinate({ 51.51, -0.13 }, record("second"));
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[0].tag, "first");
    EXPECT_EQ(answers[1].tag, "second");
    EXPECT_EQ(answers[2].tag, "from inside");
    for (auto& answer : answers)
        EXPECT_FALSE(answer.error) << answer.tag;
}

TEST(PlacemarkAdditionsTest, PreferredName)
{
    struct Case {
        const char* name;
        plat::Placemark placemark;
        std::optional<std::string> expected;
    };
    // Starts each case from an empty placemark, so a field the case does not mention stays unset.
    // The parameter is generic because every case passes a lambda of its own type.
    auto make = [](auto fill) {
        plat::Placemark p;
        fill(p);
        return p;
    };
    const std::vector<Case> cases = {
        { "name", make([](auto& p) { p.name = "Main Street Station"; p.thoroughfare = "Main Street"; p.locality = "Boulder"; }), "Main Street Station" },
        { "street with number", make([](auto& p) { p.thoroughfare = "Main Street"; p.subThoroughfare = "12"; p.locality = "Boulder"; }), "12 Main Street" },
        { "street with empty number", make([](auto& p) { p.name = ""; p.thoroughfare = "Main Street"; p.subThoroughfare = ""; }), "Main Street" },
        { "sub-locality before locality", make([](auto& p) { p.subLocality = "Old Town"; p.locality = "Boulder"; }), "Old Town" },
        { "locality only", make([](auto& p) { p.locality = "Boulder"; }), "Boulder" },
        { "address line", make([](auto& p) { p.administrativeArea = "CO"; p.postalCode = "80302"; p.ISOcountryCode = "US"; p.country = "United States"; }), "CO 80302" },
        { "nothing", plat::Placemark {}, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected value is optional: an empty placemark must give no name at all, not an
        // empty string. A field set to "" has to be skipped like an unset one, as the case with
        // the empty number shows.
        EXPECT_EQ(nb_preferredName(c.placemark), c.expected);
    }
}

TEST_F(NBGeocodingQueueTest, AQueueThatGoesAwayAnswersNothing)
{
    auto queue = NBGeocodingQueue::create();
    queue->queueReverseGeocodeForCoordinate({ 47.37, 8.54 }, record("running"));
    queue->queueReverseGeocodeForCoordinate({ 51.51, -0.13 }, record("waiting"));
    // Drops the test's reference with one request started and one waiting. Neither may answer
    // afterwards, not even with an error, since either would add an entry to the list.
    queue.reset();
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(answers.empty());
}
