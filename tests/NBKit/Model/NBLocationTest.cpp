/*
 * Checks a location from the JSON answer through to its stored and exchanged forms. A fixed answer
 * is parsed by berlin(), and the tests follow the result into keyed archives, an entity reference,
 * a cloud dictionary and an address dictionary. One group bounds how deeply the free-form version
 * member may be nested, so that whatever the parser accepts can also be stored and read back. The
 * last tests cover zone offsets and the region checks of administrative areas.
 */
#include "NBKit/Cache/NBEntityReference.h"
#include "NBKit/Model/NBLocationParser.h"
#include "Platform/Foundation/InputLimits.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;

namespace {

// Each of the two lists, the supplemental areas and the sources, carries one element that is no
// object; the size checks expect it to be dropped.
const char* const BerlinJson = R"({
  "Version": 1, "Key": "178087", "Type": "City", "Rank": 10, "LocalizedName": "Berlin",
  "EnglishName": "Berlin", "PrimaryPostalCode": "10178", "IsAlias": false,
  "Region": {"ID": "EUR", "LocalizedName": "Europe", "EnglishName": "Europe"},
  "Country": {"ID": "DE", "LocalizedName": "Germany", "EnglishName": "Germany"},
  "AdministrativeArea": {"ID": "BE", "LocalizedName": "Berlin", "EnglishName": "Berlin", "Level": 1,
                         "LocalizedType": "State", "EnglishType": "State", "CountryID": "DE"},
  "TimeZone": {"Code": "CET", "Name": "Europe/Berlin", "GmtOffset": 1.0, "IsDaylightSaving": false,
               "NextOffsetChange": "2015-03-29T01:00:00Z"},
  "GeoPosition": {"Latitude": 52.517, "Longitude": 13.389,
                  "Elevation": {"Metric": {"Value": 35.0, "Unit": "m", "UnitType": 5},
                                "Imperial": {"Value": 114.0, "Unit": "ft", "UnitType": 0}}},
  "SupplementalAdminAreas": [{"Level": 2, "LocalizedName": "Mitte", "EnglishName": "Mitte"}, "junk"],
  "Details": {"Key": "178087", "CanonicalLocationKey": "178087", "StationCode": "EDDT",
              "Population": 3426354, "DMA": {"ID": "1", "EnglishName": "Berlin DMA"},
              "Sources": [{"DataType": "CurrentConditions", "Source": "Nimbrix"}, 5]}
})";

NBLocation berlin()
{
    NBLocationParser parser;
    auto json = fixture(BerlinJson);
    return parser.parseRecord(&json);
}

TEST(NBLocationParser, ReadsEveryMemberAndNestedRecord)
{
    auto location = berlin();
    EXPECT_EQ(location.key(), "178087");
    EXPECT_EQ(location.type(), "City");
    EXPECT_EQ(location.rank(), 10);
    EXPECT_EQ(location.preferredName(), "Berlin");
    EXPECT_EQ(location.country()->areaId(), "DE");
    EXPECT_EQ(location.adminArea()->level(), 1);
    EXPECT_EQ(location.adminArea()->countryId(), "DE");
    EXPECT_EQ(location.timeZone()->name(), "Europe/Berlin");
    EXPECT_EQ(location.geoPosition()->elevation()->metric().value(), 35.0);
    EXPECT_EQ(location.coordinate(), (NBCoordinate { 52.517, 13.389 }));
    ASSERT_EQ(location.supplementalAdminAreas().size(), 1u);
    EXPECT_EQ(location.supplementalAdminAreas()[0].localizedName(), "Mitte");
    // The canonical key stands only inside "Details" in the answer, yet it can be asked of the
    // location itself.
    EXPECT_EQ(location.canonicalLocationKey(), "178087");
    EXPECT_EQ(location.details()->population(), 3426354);
    EXPECT_EQ(location.details()->dma()->englishName(), "Berlin DMA");
    ASSERT_EQ(location.details()->sources().size(), 1u);
    EXPECT_EQ(location.details()->sources()[0].sourceName(), "Nimbrix");
    // The version is kept as a property-list value because it may be of different kinds, so it is
    // asked for by kind.
    EXPECT_EQ(*location.locationVersion().asInteger(), 1);
}

TEST(NBLocationParser, EmptyObjectGivesEmptyNestedRecords)
{
    NBLocationParser parser;
    auto empty = fixture("{}");
    // An empty object and a null pointer must lead to the same location, so both go through the
    // same checks.
    for (const nlohmann::json* json : std::initializer_list<const nlohmann::json*> { &empty, nullptr }) {
        auto location = parser.parseRecord(json);
        EXPECT_FALSE(location.key());
        EXPECT_FALSE(location.rank());
        EXPECT_TRUE(location.locationVersion().isNull());
        EXPECT_FALSE(location.isAlias());
        // The nested records are there even without input; only their members are empty. Code that
        // reads a parsed location can rely on this, but a location built by hand or from the cloud
        // dictionary may lack them.
        ASSERT_TRUE(location.region() && location.country() && location.adminArea() && location.timeZone()
            && location.geoPosition() && location.details());
        EXPECT_EQ(*location.country(), NBArea {});
        EXPECT_FALSE(location.details()->key());
        EXPECT_TRUE(location.details()->sources().empty());
        EXPECT_TRUE(location.supplementalAdminAreas().empty());
        EXPECT_FALSE(location.preferredName());
        // With no latitude or longitude the coordinate is 0, 0 and not an absent value.
        EXPECT_EQ(location.coordinate(), (NBCoordinate { 0, 0 }));
    }
}

TEST(NBLocationParser, LooseMemberKinds)
{
    NBLocationParser parser;
    // The members differ in strictness: the version keeps a text as it is, the rank refuses the
    // text "10", and the alias flag accepts the number 1.
    auto textVersion = fixture(R"({"Version": "v2", "Rank": "10", "IsAlias": 1})");
    auto location = parser.parseRecord(&textVersion);
    EXPECT_EQ(*location.locationVersion().asString(), "v2");
    EXPECT_FALSE(location.rank());
    EXPECT_TRUE(location.isAlias());

    // The version may also be an object, and the alias flag accepts the text "1" too.
    auto objectVersion = fixture(R"({"Version": {"a": [1, 2]}, "IsAlias": "1"})");
    location = parser.parseRecord(&objectVersion);
    EXPECT_TRUE(location.locationVersion().isDictionary());
    EXPECT_TRUE(location.isAlias());
}

namespace {

// A location answer whose "Version" is `depth` arrays inside one another (`depth` 0: a number).
NBLocation locationWithVersionNested(std::size_t depth)
{
    std::string text = R"({"Key": "178087", "LocalizedName": "Berlin", "Version": )";
    // A depth of 2 gives [[7]] as the version; the last brace closes the answer.
    text += std::string(depth, '[') + "7" + std::string(depth, ']') + "}";
    auto json = plat::json::parse(text);
    // An ASSERT macro cannot be used in a function that returns a value, so a failure is recorded
    // here and an empty location is returned below.
    EXPECT_TRUE(json) << "the answer is well-formed JSON";
    NBLocationParser parser;
    return json ? parser.parseRecord(&*json) : NBLocation {};
}

// Counts the containers on the deepest path by recursion: 7 gives 0, [7] gives 1 and [[7]] gives
// 2. An empty array or dictionary still counts as 1, because the level is added after the loop
// over its members.
std::size_t nestingDepth(const plat::PropertyList& value)
{
    std::size_t deepest = 0;
    if (auto* array = value.asArray()) {
        for (auto& element : *array)
            deepest = std::max(deepest, nestingDepth(element));
        return deepest + 1;
    }
    if (auto* dictionary = value.asDictionary()) {
        for (auto& [key, member] : *dictionary)
            deepest = std::max(deepest, nestingDepth(member));
        return deepest + 1;
    }
    return 0;
}

}

// A version at the limit is kept whole, and one level more makes it null without harming the other
// members. The inputs are built by locationWithVersionNested() and the surviving depth is measured
// with nestingDepth().
TEST(NBLocationParser, VersionNestedDeeperThanTheInputLimitIsMalformed)
{
    const std::size_t limit = plat::MaximumInputNestingDepth;
    const struct {
        std::size_t depth;
        bool kept;
    } cases[] = {
        { 1, true },
        { limit, true },
        { limit + 1, false },
        { 513, false }, // just past what the property-list reader takes back
        { 20000, false }, // 40 kB of brackets, once enough to overflow the stack
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.depth);
        auto location = locationWithVersionNested(c.depth);
        EXPECT_EQ(location.key(), "178087"); // the rest of the answer still reads
        EXPECT_EQ(location.localizedName(), "Berlin");
        EXPECT_EQ(!location.locationVersion().isNull(), c.kept);
        if (c.kept) {
            // An accepted version must have its full depth, so cutting it down to fit would fail
            // here.
            EXPECT_EQ(nestingDepth(location.locationVersion()), c.depth);
        }
    }

    // Objects count as arrays do.
    std::string objects;
    // The loop runs from 0 up to and including the limit, which opens limit + 1 objects; the same
    // number of braces closes them below.
    for (std::size_t i = 0; i <= limit; ++i)
        objects += R"({"a": )";
    objects += "1" + std::string(limit + 1, '}');
    auto json = plat::json::parse(R"({"Key": "1", "Version": )" + objects + "}");
    ASSERT_TRUE(json);
    NBLocationParser parser;
    EXPECT_TRUE(parser.parseRecord(&*json).locationVersion().isNull());
}

TEST(NBLocation, TheDeepestAcceptedVersionIsStoredAndReadsBack)
{
    // What the result cache stores: the record inside an entity reference. Each level of JSON
    // costs one level of property list, and the wrapping around it is a few levels more, far
    // inside what the reader takes back.
    auto location = locationWithVersionNested(plat::MaximumInputNestingDepth);
    // A version dropped by the parser would make the rest of the test pass without storing
    // anything deep.
    ASSERT_FALSE(location.locationVersion().isNull());
    NBEntityReference reference("en-us", 1, NBEntity::make(location));
    auto stored = reference.archivedData();
    // The bytes are first read as a plain property list, which is where a nesting limit of the
    // reader would show, and only then turned back into a reference.
    auto read = plat::PropertyList::fromBytes(stored);
    ASSERT_TRUE(read) << "an accepted answer must read back once stored";
    auto back = NBEntityReference::unarchive(*read);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, reference);

    // The whole depth less the depth of the version is what the reference and the record add
    // around it.
    const std::size_t wrapping = nestingDepth(*read) - plat::MaximumInputNestingDepth;
    const NBEntityReference shallower("en-us", 1, NBEntity::make(locationWithVersionNested(plat::MaximumInputNestingDepth - 1)));
    // One level less in the version must make the whole archive exactly one level shallower. A
    // larger difference would mean that the stored depth grows faster than the input, and a limit
    // on the input would not bound it.
    EXPECT_EQ(nestingDepth(reference.archive()) - nestingDepth(shallower.archive()), 1u);
    EXPECT_LT(wrapping, 10u);
    // The sum is the depth of the deepest value the parser lets through, wrapping included, and it
    // has to fit the limit for stored data. Raising the input limit or adding wrapping can break
    // this.
    EXPECT_LE(plat::MaximumInputNestingDepth + wrapping, plat::MaximumStoredNestingDepth);

    // The location is also archived by itself, without the reference around it.
    auto alone = plat::unarchiveObject<NBLocation>(plat::archivedData(location));
    ASSERT_TRUE(alone);
    EXPECT_EQ(*alone, location);
}

TEST(NBLocation, PreferredNamesFallBackToEnglishWhenLocalizedIsEmpty)
{
    NBLocationParser parser;
    // The localized names are present but empty, which must count as missing at each of the three
    // levels.
    auto json = fixture(R"({"LocalizedName": "", "EnglishName": "Berlin",
        "Country": {"LocalizedName": "", "EnglishName": "Germany"},
        "AdministrativeArea": {"LocalizedName": "", "EnglishName": "Berlin"}})");
    auto location = parser.parseRecord(&json);
    EXPECT_EQ(location.preferredName(), "Berlin");
    EXPECT_EQ(location.title(), "Berlin");
    EXPECT_EQ(location.country()->preferredName(), "Germany");
    EXPECT_EQ(location.adminArea()->preferredName(), "Berlin");
}

TEST(NBLocation, EqualityHashAndArchiveRoundTrip)
{
    auto a = berlin();
    auto b = berlin();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // Changes are made on copies, so a stays the common point of comparison.
    auto alias = b;
    alias.setAlias(true);
    EXPECT_NE(a, alias);
    auto nested = b;
    // The area is a copy as well and has to be set back, or nested would remain equal to a.
    auto area = *nested.adminArea();
    area.setLevel(2);
    nested.setAdminArea(area);
    EXPECT_NE(a, nested);

    auto data = plat::archivedData(a);
    auto back = plat::unarchiveObject<NBLocation>(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
    EXPECT_EQ(back->hash(), a.hash());
    EXPECT_EQ(plat::archivedClassName(data), "NBLocation");
    auto archived = plat::KeyedArchiver::archive(a);
    // These are the names under which the members are stored. Renaming one changes the archive
    // format, and data written under the old name would no longer be found by the new one.
    for (const char* key : { "locationVersion", "key", "alias", "adminArea", "supplementalAdminAreas", "details" })
        EXPECT_NE(archived.find(key), nullptr) << key;
}

// The dictionary holds only part of a location, so the way back restores the key, names, country
// code and position but not the whole record.
TEST(NBLocation, CloudDictionaryRoundTrip)
{
    auto location = berlin();
    auto dictionary = location.nb_dictionaryRepresentationForiCloud();
    EXPECT_EQ(dictionary.size(), 9u);
    EXPECT_EQ(*dictionary["key"].asString(), "178087");
    EXPECT_EQ(*dictionary["countryCode"].asString(), "DE");
    EXPECT_EQ(dictionary["latitude"].numberValue(), 52.517);
    EXPECT_EQ(dictionary["version"].numberValue(), 1);

    auto rebuilt = NBLocation::nb_locationFromiCloudLocationDictionary(dictionary);
    EXPECT_EQ(rebuilt.key(), "178087");
    EXPECT_EQ(rebuilt.englishName(), "Berlin");
    // The country code returns as the country of the administrative area; the country record
    // itself stays absent.
    EXPECT_EQ(rebuilt.adminArea()->countryId(), "DE");
    EXPECT_EQ(rebuilt.coordinate(), (NBCoordinate { 52.517, 13.389 }));
    // The "version" entry of the dictionary is not taken over as the location's version.
    EXPECT_TRUE(rebuilt.locationVersion().isNull());
    EXPECT_FALSE(rebuilt.country());
    EXPECT_FALSE(rebuilt.details());
    EXPECT_NE(rebuilt, location);
}

TEST(NBLocation, CloudDictionaryWithoutPositionOrCountry)
{
    NBLocation partial;
    partial.setKey("1");
    // The area is set but has no country, so the country code has to stay at its default.
    partial.setAdminArea(NBAdminArea {});
    auto dictionary = partial.nb_dictionaryRepresentationForiCloud();
    auto expected = NBLocation::nb_locationDictionaryWithDefaultKeysAndValues();
    expected["key"] = "1";
    EXPECT_EQ(dictionary, expected);
    // 999 lies outside the range of latitudes and stands for a position that is not known.
    EXPECT_EQ(*dictionary["latitude"].numberValue(), 999);
}

TEST(NBLocation, CloudDictionaryPositionsAndMalformedValues)
{
    auto defaults = NBLocation::nb_locationDictionaryWithDefaultKeysAndValues();
    // The default 999 is read back as no position. The default country code is an empty text and
    // comes back as such, not as absent.
    auto noPosition = NBLocation::nb_locationFromiCloudLocationDictionary(defaults);
    EXPECT_FALSE(noPosition.geoPosition());
    EXPECT_EQ(noPosition.adminArea()->countryId(), "");

    auto origin = defaults;
    // 0, 0 is a valid position and must not be taken for a missing one. One value is a
    // floating-point number and the other an integer, and both are accepted.
    origin["latitude"] = 0.0;
    origin["longitude"] = 0;
    ASSERT_TRUE(NBLocation::nb_locationFromiCloudLocationDictionary(origin).geoPosition());

    // Values of the wrong kind (another device or app version wrote them) read as absent.
    plat::PropertyList::Dictionary malformed {
        { "key", 42 }, { "locationEnglishName", plat::PropertyList::Array {} },
        { "countryCode", plat::PropertyList::Dictionary {} }, { "latitude", "52.5" }, { "longitude", 13.4 },
    };
    // The latitude is a text and the longitude a good number; one bad half is enough to leave out
    // the position. The administrative area is still created, only without a country.
    auto rebuilt = NBLocation::nb_locationFromiCloudLocationDictionary(malformed);
    EXPECT_FALSE(rebuilt.key());
    EXPECT_FALSE(rebuilt.englishName());
    EXPECT_FALSE(rebuilt.adminArea()->countryId());
    EXPECT_FALSE(rebuilt.geoPosition());
}

TEST(NBLocation, AddressDictionary)
{
    auto location = berlin();
    // The state is the area's ID "BE" and not its name, and the ZIP entry is the primary postal
    // code.
    EXPECT_EQ(location.addressDictionary(), (std::map<std::string, std::string> {
        { "CountryCode", "DE" }, { "State", "BE" }, { "City", "Berlin" }, { "ZIP", "10178" } }));
    // For a location of this type the name is not entered as a city.
    location.setType("PostalCode");
    EXPECT_FALSE(location.addressDictionary().contains("City"));
    EXPECT_TRUE(NBLocation {}.addressDictionary().empty());
}

TEST(NBTimeZone, FixedZoneKeepsFractionalOffsets)
{
    struct Case {
        std::optional<double> hours;
        int seconds;
    };
    // Offsets are given in hours and may have a fraction: 5.75 * 3600 = 20700. Rounding to whole
    // hours would lose the 45 minutes. An absent offset gives a zone at 0 seconds.
    const Case cases[] = { { -5, -18000 }, { 5.5, 19800 }, { 5.75, 20700 }, { -3.5, -12600 }, { std::nullopt, 0 } };
    for (const auto& c : cases) {
        NBTimeZone zone;
        zone.setGmtOffset(c.hours);
        EXPECT_EQ(zone.nb_makeNSTimeZone().secondsFromGMT(plat::Date()), c.seconds);
    }
}

TEST(NBAdminArea, RegionTests)
{
    // Builds an area from just the two values used here, the country and the area's own ID.
    auto area = [](const char* country, const char* id) {
        NBAdminArea a;
        a.setCountryId(country);
        a.setAdminAreaId(id);
        return a;
    };
    // The country alone does not decide this one: within "US" the IDs "AK" and "HI" are excluded.
    EXPECT_TRUE(area("US", "CO").isInContinentalUnitedStates());
    EXPECT_FALSE(area("US", "AK").isInContinentalUnitedStates());
    EXPECT_FALSE(area("US", "HI").isInContinentalUnitedStates());
    EXPECT_FALSE(area("CA", "ON").isInContinentalUnitedStates());
    // The area ID is a filler in the mosaic checks, which vary the country. Pairs such as "LV" and
    // "LT" mark where the covered region ends.
    EXPECT_TRUE(area("IM", "x").isInNorthwestEuropeMosaic());
    EXPECT_FALSE(area("ES", "x").isInNorthwestEuropeMosaic());
    EXPECT_TRUE(area("LV", "x").isInScandinavianMosaic());
    EXPECT_FALSE(area("LT", "x").isInScandinavianMosaic());
    // An area without a country must answer false and not fail on the absent value.
    EXPECT_FALSE(NBAdminArea {}.isInNorthwestEuropeMosaic());
}

}
