/*
 * Checks the map overlay metadata: which radar and satellite product belongs to a location, how
 * the metadata request is built, how an answer becomes frame times, and which tile addresses are
 * accepted. The parser tests feed JSON straight to the parser, while the service tests go through
 * parseJSONResponse, which adds the overlay type and the check of the tile host. Nothing here uses
 * the network. Tests that change the base address, time zone or locale put them back at their end,
 * since these are process-wide.
 */
#include "NBKit/Model/NBAdminArea.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataParser.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileServiceSettings.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Service = NBMapOverlayMetadataService;

// Midnight UTC of 2 March 2015.
constexpr double march2Midnight = 1425254400.0;

// Takes an offset in seconds, which may be negative: -50 * 60 is 23:10 on 1 March.
plat::Date utc(double secondsAfterMarch2Midnight)
{
    return plat::Date::fromTimeIntervalSince1970(march2Midnight + secondsAfterMarch2Midnight);
}

// The country must not be null, since a std::string is built from it; a null admin area leaves
// that id unset.
NBLocation locationIn(const char* country, const char* adminArea = nullptr)
{
    NBAdminArea area;
    area.setCountryId(std::string(country));
    if (adminArea)
        area.setAdminAreaId(std::string(adminArea));
    NBLocation location;
    location.setAdminArea(area);
    return location;
}

TEST(NBMapOverlayMetadataServiceTest, ChoosesRadarAndSatelliteProductsByCountryAndState)
{
    struct Case {
        const char* country;
        const char* adminArea;
        std::int32_t radar;
        std::int32_t satellite;
    };
    // A radar value of -1 means that no radar product covers the place. Among these rows the state
    // matters just for the US: Colorado gets satellite type 3, and Alaska gets 2 like the other
    // countries.
    const Case cases[] = {
        { "US", "CO", 0, 3 },
        { "US", "AK", -1, 2 }, // Alaska lies outside the contiguous states
        { "CA", "ON", 1, 2 },
        { "JP", nullptr, 7, 2 },
        { "ES", nullptr, 8, 2 },
        { "GB", nullptr, 6, 2 },
        { "SE", nullptr, 5, 2 },
        { "BR", nullptr, -1, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + "/" + (c.adminArea ? c.adminArea : ""));
        auto location = locationIn(c.country, c.adminArea);
        EXPECT_EQ(Service::radarOverlayTypeForLocation(location), c.radar);
        EXPECT_EQ(Service::satelliteOverlayTypeForLocation(location), c.satellite);
    }
    // A location without any admin area is treated like an uncovered country and not as an error.
    EXPECT_EQ(Service::radarOverlayTypeForLocation(NBLocation()), -1);
    EXPECT_EQ(Service::productCodeForMapOverlayType(1), "canrad");
    // Both neighbours of the valid range, -1 and 9, give no code, so the -1 of an uncovered
    // location can be passed on without a check.
    EXPECT_EQ(Service::productCodeForMapOverlayType(-1), std::nullopt);
    EXPECT_EQ(Service::productCodeForMapOverlayType(9), std::nullopt);
    EXPECT_EQ(Service::mapOverlayTypeForProductCode("spainrad"), 8);
    // An unknown code falls back to type 0, which is also the radar type of the contiguous states;
    // the result alone does not tell the two apart.
    EXPECT_EQ(Service::mapOverlayTypeForProductCode("unknown"), 0);
    // Each code has to lead back to its own type, so a code entered twice in the mapping would
    // fail here.
    for (auto& [type, code] : Service::mapOverlayTypeMapping())
        EXPECT_EQ(Service::mapOverlayTypeForProductCode(code), type);
}

TEST(NBMapOverlayMetadataServiceTest, AttributionOnlyForSpanishAndCanadianRadar)
{
    EXPECT_EQ(Service::attributionTextForMapOverlayType(8), "Source: AEMET");
    EXPECT_EQ(Service::attributionTextForMapOverlayType(1), "Canada radar data\nby Environment Canada");
    // Type 0 is a valid radar product but carries no attribution, so callers have to expect
    // nullopt for valid types too.
    EXPECT_EQ(Service::attributionTextForMapOverlayType(0), std::nullopt);
}

TEST(NBMapOverlayMetadataServiceTest, CacheBustRepeatsTwelveHoursLaterAndFillsTheRequest)
{
    // A fixed offset keeps the expected text independent of the machine; one hour east of UTC also
    // shows that local time is used.
    plat::TimeZone::setDevice(plat::TimeZone::fixedOffset(3600));
    plat::Locale::setCurrent(plat::Locale::named("en_US"));
    // 13:05 and 01:05 local time (UTC+1) on 2 March.
    auto afternoon = Service::datedCacheBustForDate(utc(12 * 3600 + 5 * 60));
    auto night = Service::datedCacheBustForDate(utc(5 * 60));
    // The text is the date followed by the hour on a twelve-hour clock and the minute, without a
    // mark for morning or afternoon: 12:05 UTC is 13:05 local and gives 01 and 05, and 00:05 UTC
    // is 01:05 local and gives the same.
    EXPECT_EQ(afternoon, "201503020105");
    EXPECT_EQ(night, afternoon);

    NBTileServiceSettings::setBaseURL("http://tiles.example.net/");
    auto url = Service::serviceWithOverlayType(5)->requestURLString();
    // The value of cbt depends on the current time, so the address is compared before and after
    // it. The trailing slash of the base does not appear twice.
    EXPECT_TRUE(url.starts_with("http://tiles.example.net/tiles/client/nimbwxios7tiles/?cbt=")) << url;
    EXPECT_TRUE(url.ends_with("&p=nordicrad&r=json")) << url;
    EXPECT_EQ(Service::serviceWithOverlayType(5)->cacheId(), "5");
    // Nothing has been fetched for this type, so the cache lookup yields a null entity.
    EXPECT_TRUE(Service::serviceWithOverlayType(5)->cachedResult().isNull());
    NBTileServiceSettings::setBaseURL(std::nullopt);
    plat::TimeZone::resetDevice();
    plat::Locale::resetConfiguration();
}

TEST(NBMapOverlayMetadataTest, FrameTimesAcrossMidnight)
{
    NBMapOverlayMetadataParser parser;
    // Frame names carry no date. With a valid time of 00:14 on 2 March, "0000" and "0010" fall on
    // that day, while "2310" to "2330" would lie after it and therefore belong to 1 March.
    auto answer = nlohmann::json::parse(R"({"validTime": "03/02/2015 00:14", "url": "http://h/tiles/x", "maxLevels": 9,
        "frames": ["2310", "2320", "2330", "0000", "0010"]})");
    auto metadata = parser.parseFromDictionary(&answer);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->timestamp(), utc(14 * 60));
    EXPECT_EQ(metadata->baseUrl(), "http://h/tiles/x");
    EXPECT_EQ(metadata->numberOfZoomLevels(), 9);
    // "2310" is 50 minutes before midnight, hence the negative offsets; the order of the frames is
    // kept.
    std::vector<plat::Date> expected { utc(-50 * 60), utc(-40 * 60), utc(-30 * 60), utc(0), utc(10 * 60) };
    EXPECT_EQ(metadata->frameTimes(), expected);
}

TEST(NBMapOverlayMetadataTest, DropsFrameNamesThatAreNoFourDigitTime)
{
    NBMapOverlayMetadataParser parser;
    // Only "1200" and "1210" are frames: the rest are too short, too long, not ASCII digits,
    // not a time of day, or not texts at all.
    auto answer = nlohmann::json::parse(R"({"validTime": "03/02/2015 12:14", "url": 7,
        "frames": ["120", "1200", "12000", "../x", "12a0", "\uff11\uff12", "\u00b2\u00b3", "2460", 1205, "1210"]})");
    auto metadata = parser.parseFromDictionary(&answer);
    ASSERT_TRUE(metadata);
    // "2460" has four digits but no valid hour or minute, and 1205 is a number and not a text; the
    // rest of the list survives both.
    EXPECT_EQ(metadata->frameTimeStrings(), (std::vector<std::string> { "1200", "1210" }));
    EXPECT_EQ(metadata->frameTimes(), (std::vector<plat::Date> { utc(12 * 3600), utc(12 * 3600 + 600) }));
    // A url of the wrong type is left out and does not make the whole answer fail.
    EXPECT_EQ(metadata->baseUrl(), std::nullopt);

    // Without a valid time there is no day to attach the names to: the names are kept, but no
    // times are derived. Code that pairs the two lists must allow for their different lengths.
    auto noValidTime = nlohmann::json::parse(R"({"frames": ["1200"]})");
    auto undated = parser.parseFromDictionary(&noValidTime);
    ASSERT_TRUE(undated);
    EXPECT_EQ(undated->frameTimeStrings().size(), 1u);
    EXPECT_TRUE(undated->frameTimes().empty());
}

TEST(NBMapOverlayMetadataTest, TileURLsFollowTheTemplate)
{
    NBMapOverlayMetadata metadata;
    // Without a base address there is no template, so callers get nullopt and not a relative path.
    EXPECT_EQ(metadata.templateURL(), std::nullopt);
    metadata.setBaseUrl("http://h/tiles/l2radar");
    EXPECT_EQ(metadata.templateURL(), "http://h/tiles/l2radar/{t}/{z}/{x}_{y}.png");
    // The arguments fill the template as z 5, x 9 and y 12.
    EXPECT_EQ(metadata.tileURLForFrameTimeString("1230", 5, 9, 12), "http://h/tiles/l2radar/1230/5/9_12.png");
    // "../1" is four characters long, so a check of the length alone would let it into the path;
    // the characters must be digits as well.
    EXPECT_EQ(metadata.tileURLForFrameTimeString("../1", 5, 9, 12), std::nullopt);
}

TEST(NBMapOverlayMetadataServiceTest, ParsingSetsTheTypeAndRefusesTileAddressesOffTheTileHost)
{
    // Capitals and a port are used on purpose: the accepted rows differ in both, so the comparison
    // concerns the host name without regard to case or port.
    NBTileServiceSettings::setBaseURL("http://Tiles.Example.net:8080");
    struct Case {
        const char* url;
        bool accepted;
    };
    // The host must equal the tile host or end in a dot followed by it, with http or https as
    // scheme. "eviltiles.example.net" merely ends in the same letters,
    // "tiles.example.net.evil.com" merely begins with them, and in the row with "@" the part
    // before it is user information and evil.com is the host.
    const Case cases[] = {
        { "http://tiles.example.net:9000/tiles/canrad", true },
        { "https://eu.tiles.example.net/tiles/canrad", true },
        { "ftp://tiles.example.net/tiles", false },
        { "file:///etc/passwd", false },
        { "http://eviltiles.example.net/tiles", false },
        { "http://tiles.example.net.evil.com/tiles", false },
        { "http://tiles.example.net@evil.com/tiles", false },
        { "not a url", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto service = Service::serviceWithOverlayType(1);
        nlohmann::json answer { { "validTime", "03/02/2015 00:14" }, { "url", c.url }, { "maxLevels", 7 }, { "frames", { "0010" } } };
        std::optional<plat::Error> error;
        auto entity = service->parseJSONResponse(answer, &error);
        if (c.accepted) {
            auto metadata = entity.as<NBMapOverlayMetadata>();
            ASSERT_TRUE(metadata);
            // The answer itself holds no type; it is filled in from the type the service was
            // created with.
            EXPECT_EQ(metadata->type(), 1);
            EXPECT_FALSE(error);
        } else {
            // A refused address rejects the whole answer as an invalid response, even though its
            // times and zoom levels are well formed.
            EXPECT_TRUE(entity.isNull());
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, NBNetworkService::ErrorDomain);
            EXPECT_EQ(error->code, NBNetworkService::InvalidResponse);
        }
    }
    NBTileServiceSettings::setBaseURL(std::nullopt);
}

}
