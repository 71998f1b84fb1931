/*
 * Tests lookups from coordinates to places and from address text to places, then the placemark
 * value they yield. The fixture's helpers start a request on one Geocoder, run the main run loop
 * until it is idle and hand back what the completion received, so a test reads an asynchronous
 * lookup like a return value. Tests of overlapping, chained and cancelled requests pump the loop
 * themselves, because what holds between the start and the pump is part of what they check. The
 * expected cities need the system gazetteer, while the placemark tests at the end use neither
 * gazetteer nor run loop.
 */
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Location/Gazetteer.h"
#include "Platform/Location/Geocoder.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/Location/Placemark.h"
#include "tests/Support/ManualClockTest.h"

#include <optional>
#include <string>
#include <vector>

using namespace plat;

namespace {

struct Answer {
    std::vector<Placemark> placemarks;
    std::optional<Error> error;
};

class GeocoderTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Skipping returns from SetUp with geocoder still null. GoogleTest then leaves out the
        // test body but still calls TearDown, which therefore must not use geocoder.
        if (!Gazetteer::shared())
            GTEST_SKIP() << "the system gazetteer is not installed";
        geocoder = Geocoder::create();
    }
    void TearDown() override
    {
        // The simulated failure is set on the class, not on one geocoder, so it would outlast a
        // test that stops at a failed ASSERT before its own reset.
        Geocoder::setSimulatedNetworkError(false);
        ManualClockTest::TearDown();
    }

    // Holds the vector by reference, so it must live until the completion has run. Appending
    // copies of the arguments, instead of assigning, lets the vector's size show how often the
    // completion was called.
    Geocoder::CompletionHandler recordInto(std::vector<Answer>& answers)
    {
        return [&answers](const std::vector<Placemark>& placemarks, const std::optional<Error>& error) {
            answers.push_back({ placemarks, error });
        };
    }

    Answer reverse(double latitude, double longitude)
    {
        std::vector<Answer> answers;
        geocoder->reverseGeocodeLocation(Location(latitude, longitude), recordInto(answers));
        RunLoop::main().runUntilIdle();
        // Fails without returning when the completion ran not at all or twice; the empty Answer
        // below then keeps answers[0] from reading an empty vector.
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Answer {} : answers[0];
    }

    Answer forward(std::string_view address)
    {
        std::vector<Answer> answers;
        geocoder->geocodeAddressString(address, recordInto(answers));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Answer {} : answers[0];
    }

    std::shared_ptr<Geocoder> geocoder;
};

// Gives no value for a successful lookup, so comparing the result with an expected code fails
// cleanly when no error came. A wrong domain is reported as well, but the code is still returned.
std::optional<std::int64_t> codeOf(const Answer& answer)
{
    if (!answer.error)
        return std::nullopt;
    EXPECT_EQ(answer.error->domain, "kCLErrorDomain");
    return answer.error->code;
}

}

TEST_F(GeocoderTest, ReverseGeocodingNamesTheNearestCityWithStateCountryAndTimeZone)
{
    auto answer = reverse(40.02, -105.26); // a little way from Boulder's centre
    ASSERT_FALSE(answer.error) << answer.error->localizedDescription();
    ASSERT_EQ(answer.placemarks.size(), 1u);
    auto& boulder = answer.placemarks[0];
    EXPECT_EQ(boulder.name, "Boulder");
    EXPECT_EQ(boulder.locality, "Boulder");
    EXPECT_EQ(boulder.administrativeArea, "CO");
    EXPECT_EQ(boulder.ISOcountryCode, "US");
    EXPECT_EQ(boulder.country, "United States");
    EXPECT_EQ(boulder.timeZone, "America/Denver");
    EXPECT_FALSE(boulder.thoroughfare);
    EXPECT_FALSE(boulder.postalCode);
    // The placemark sits at the city, so two fixes near it give placemarks at the same point.
    ASSERT_TRUE(boulder.location);
    EXPECT_LT(boulder.location->distanceFromLocation(Location(40.02, -105.26)), 5000);
    auto again = reverse(40.01, -105.28);
    ASSERT_EQ(again.placemarks.size(), 1u);
    EXPECT_EQ(again.placemarks[0].location->distanceFromLocation(*boulder.location), 0.0);
}

TEST_F(GeocoderTest, NothingNearbyOrNothingMatchingIsErrorEight)
{
    EXPECT_EQ(codeOf(reverse(-40.0, -130.0)), locationError::GeocodeFoundNoResult); // the South Pacific
    // A latitude of -180 lies outside the valid range of -90 to 90, yet it is answered through the
    // completion like any other place without a result.
    EXPECT_EQ(codeOf(reverse(-180, -180)), locationError::GeocodeFoundNoResult);
    EXPECT_EQ(codeOf(forward("Qwxzzyville")), locationError::GeocodeFoundNoResult);
    EXPECT_EQ(codeOf(forward("  ,  ")), locationError::GeocodeFoundNoResult);
}

TEST_F(GeocoderTest, ForwardGeocodingPrefersTheStateOrCountryNamed)
{
    // Between them the cases ask that letter case is ignored, that a state matches by code or by
    // full name, that "Zurich" finds "Zürich", and that a city alone is enough.
    struct Case {
        const char* address;
        const char* locality;
        const char* state;
        const char* country;
    } cases[] = {
        { "Boulder, CO", "Boulder", "CO", "US" },
        { "boulder, Colorado, United States", "Boulder", "CO", "US" },
        { "Zurich, Switzerland", "Zürich", nullptr, "CH" },
        { "Honolulu", "Honolulu", "HI", "US" },
    };
    for (auto& c : cases) {
        auto answer = forward(c.address);
        ASSERT_FALSE(answer.placemarks.empty()) << c.address;
        auto& first = answer.placemarks.front();
        EXPECT_EQ(first.locality, std::string(c.locality)) << c.address;
        // A null state, as for Zurich, means the area is not checked; a null pointer is no string
        // to compare with.
        if (c.state) {
            EXPECT_EQ(first.administrativeArea, c.state) << c.address;
        }
        EXPECT_EQ(first.ISOcountryCode, c.country) << c.address;
        EXPECT_LE(answer.placemarks.size(), 10u);
    }
}

TEST_F(GeocoderTest, TextBeforeTheCityBecomesStreetAndHouseNumber)
{
    // The house number may stand before the street or after it: "12 Main Street" and "Hauptstrasse
    // 7" both split into name and number. With several parts before the city the one next to it
    // counts, so "Apt 4, 1942 Pearl Street" gives 1942 and Pearl Street.
    struct Case {
        const char* address;
        const char* thoroughfare;
        std::optional<std::string> number;
    } cases[] = {
        { "12 Main Street, Boulder, CO", "Main Street", "12" },
        { "Hauptstrasse 7, Boulder", "Hauptstrasse", "7" },
        { "Pearl Street Mall, Boulder", "Pearl Street Mall", std::nullopt },
        { "Park, Boulder, CO", "Park", std::nullopt },
        { "Apt 4, 1942 Pearl Street, Boulder", "Pearl Street", "1942" },
    };
    for (auto& c : cases) {
        auto answer = forward(c.address);
        ASSERT_FALSE(answer.placemarks.empty()) << c.address;
        auto& first = answer.placemarks.front();
        EXPECT_EQ(first.thoroughfare, c.thoroughfare) << c.address;
        EXPECT_EQ(first.subThoroughfare, c.number) << c.address;
        EXPECT_EQ(first.locality, "Boulder") << c.address;
    }
}

TEST_F(GeocoderTest, OneRequestAtATimeAndEveryRequestCompletesOnceLater)
{
    std::vector<Answer> first, second;
    geocoder->reverseGeocodeLocation(Location(40.02, -105.26), recordInto(first));
    EXPECT_TRUE(geocoder->isGeocoding());
    // The running request wins and this second one is turned down. Its refusal also waits for the
    // run loop, which is why both vectors are still empty here.
    geocoder->geocodeAddressString("Boulder", recordInto(second));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());

    RunLoop::main().runUntilIdle();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].error);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(codeOf(second[0]), locationError::GeocodeCanceled);
    EXPECT_FALSE(geocoder->isGeocoding());
}

TEST_F(GeocoderTest, ACompletionMayStartTheNextRequest)
{
    std::vector<Answer> answers;
    geocoder->reverseGeocodeLocation(Location(40.02, -105.26), [&](auto& placemarks, auto& error) {
        answers.push_back({ placemarks, error });
        // The geocoder has to be free again before it calls the completion; otherwise the request
        // started on the next line would be answered as cancelled, like the second one in the test
        // above.
        EXPECT_FALSE(geocoder->isGeocoding());
        geocoder->geocodeAddressString("Honolulu", recordInto(answers));
    });
    // One run is enough for both lookups, since the second is started while the loop is still
    // working on the first.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].error);
}

TEST_F(GeocoderTest, CancelAndNetworkFailureReachTheCompletion)
{
    std::vector<Answer> answers;
    geocoder->reverseGeocodeLocation(Location(40.02, -105.26), recordInto(answers));
    geocoder->cancelGeocode();
    // Cancelling frees the geocoder at once, but the completion still hears of it only from the
    // run loop.
    EXPECT_FALSE(geocoder->isGeocoding());
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(codeOf(answers[0]), locationError::GeocodeCanceled);

    // A geocoder that goes away still answers its running request.
    answers.clear();
    auto shortLived = Geocoder::create();
    shortLived->geocodeAddressString("Boulder", recordInto(answers));
    // Drops the test's only reference before the loop has run, so the answer must arrive without
    // the caller keeping the geocoder.
    shortLived.reset();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(codeOf(answers[0]), locationError::GeocodeCanceled);

    Geocoder::setSimulatedNetworkError(true);
    EXPECT_EQ(codeOf(reverse(40.02, -105.26)), locationError::Network);
    EXPECT_EQ(codeOf(forward("Boulder")), locationError::Network);
    Geocoder::setSimulatedNetworkError(false);
    EXPECT_FALSE(forward("Boulder").error);
}

TEST(PlacemarkTest, AddressDictionaryAndOneLineFormWithoutTheCountry)
{
    Placemark placemark;
    placemark.name = "Pearl Street Mall";
    placemark.thoroughfare = "Pearl Street";
    placemark.subThoroughfare = "1942";
    placemark.locality = "Boulder";
    placemark.administrativeArea = "CO";
    placemark.postalCode = "80302";
    placemark.ISOcountryCode = "US";
    placemark.country = "United States";
    // Street is put together from the house number and the thoroughfare, "1942" and "Pearl
    // Street", not taken from the placemark's name.
    auto address = placemark.addressDictionary();
    EXPECT_EQ(address[addressKey::Street], "1942 Pearl Street");
    EXPECT_EQ(address[addressKey::City], "Boulder");
    EXPECT_EQ(address[addressKey::State], "CO");
    EXPECT_EQ(address[addressKey::ZIP], "80302");
    EXPECT_EQ(address[addressKey::CountryCode], "US");
    EXPECT_EQ(address[addressKey::Country], "United States");

    // The layout follows the country: the American line puts the ZIP after the state, the Swiss
    // one before the city. Without a Street entry the line falls back on Thoroughfare and
    // SubThoroughfare, and absent parts leave no stray commas or spaces, down to an empty line for
    // a country alone.
    struct Case {
        AddressDictionary address;
        std::string line;
    } cases[] = {
        { address, "1942 Pearl Street, Boulder, CO 80302" },
        { { { "City", "Boulder" }, { "State", "CO" }, { "Country", "United States" } }, "Boulder, CO" },
        { { { "Street", "Hauptstrasse 7" }, { "City", "Zürich" }, { "ZIP", "8001" }, { "CountryCode", "CH" } }, "Hauptstrasse 7, 8001 Zürich" },
        { { { "Thoroughfare", "Main Street" }, { "SubThoroughfare", "12" } }, "12 Main Street" },
        { { { "Country", "Japan" }, { "CountryCode", "JP" } }, "" },
        { { { "State", "CO" } }, "CO" },
    };
    for (auto& c : cases)
        EXPECT_EQ(formattedAddressLine(c.address), c.line);
}

TEST(PlacemarkTest, ArchivesAsAValueInsideOtherRecords)
{
    Placemark placemark;
    placemark.name = "Boulder";
    placemark.locality = "Boulder";
    placemark.administrativeArea = "CO";
    placemark.ISOcountryCode = "US";
    placemark.location = Location(LocationCoordinate2D { 40.015, -105.27 }, Date::fromTimeIntervalSince1970(1418000000), 65, true);
    placemark.timeZone = "America/Denver";

    auto restored = unarchiveObject<Placemark>(archivedData(placemark));
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, placemark);
    EXPECT_FALSE(restored->thoroughfare);

    // With no field set the archive must still read back as a placemark; a failed read would give
    // an empty result, which does not equal bare.
    Placemark bare;
    EXPECT_EQ(unarchiveObject<Placemark>(archivedData(bare)), bare);
    // Asking for another type gives nothing, even though a Location is stored inside the archived
    // placemark.
    EXPECT_FALSE(unarchiveObject<Location>(archivedData(placemark)));
}
