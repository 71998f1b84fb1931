/*
 * Checks that places are read from a gweather XML file, found by key, name and position, and that
 * a damaged or foreign file gives no gazetteer at all. The fixture writes the small sample to a
 * temporary directory and loads it afresh for each of its tests, so expected names, zones and
 * orders can be read off the sample. The tests without the fixture load files of their own, except
 * the last, which needs the real gazetteer at its default path.
 */
#include "Platform/Location/Gazetteer.h"

#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using plat::Gazetteer;

namespace {

// A small file in the shape of the real one: cities directly under a country and under a state,
// a weather station (not a place), and time-zone hints at each level.
constexpr const char* sampleXml = R"(<?xml version="1.0" encoding="utf-8"?>
<gweather format="1.0">
  <named-timezone><_name>UTC</_name><timezones><timezone id="UTC" /></timezones><tz-hint>UTC</tz-hint><code>@UTC</code></named-timezone>
  <region>
    <_name>Europe</_name>
    <country>
      <_name>Norway</_name>
      <iso-code>NO</iso-code>
      <fips-code>NO</fips-code>
      <timezones><timezone id="Europe/Oslo" /></timezones>
      <location><name>Tromso Airport</name><code>ENTC</code><coordinates>69.68 18.91</coordinates></location>
      <city><_name>Tromsø</_name><coordinates>69.666667 18.916667</coordinates></city>
      <city><_name>Oslo</_name><coordinates>59.91 10.75</coordinates></city>
      <city><_name>Nowhere</_name></city>
    </country>
  </region>
  <region>
    <_name>North America</_name>
    <country>
      <_name>United States</_name>
      <iso-code>US</iso-code>
      <fips-code>US</fips-code>
      <timezones><timezone id="America/New_York" /><timezone id="America/Denver" /></timezones>
      <tz-hint>America/New_York</tz-hint>
      <state>
        <_name>Colorado</_name>
        <fips-code>US08</fips-code>
        <tz-hint>America/Denver</tz-hint>
        <city><_name msgctxt="City in Colorado, United States">Boulder</_name><coordinates>40.019444 -105.292778</coordinates></city>
        <city><_name>Boulder City Junction</_name><coordinates>39.5 -105.5</coordinates></city>
        <city><_name>Old Boulderton</_name><coordinates>39.0 -104.0</coordinates><tz-hint>America/Phoenix</tz-hint></city>
      </state>
      <city><_name>Washington</_name><coordinates>38.9 -77.03</coordinates></city>
    </country>
  </region>
</gweather>
)";

class GazetteerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto file = directory.path() / "Locations.xml";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so load sees all of it.
        std::ofstream(file) << sampleXml;
        gazetteer = Gazetteer::load(file);
        // A fatal failure in SetUp keeps the test's body from running, so the tests may use the
        // pointer unchecked.
        ASSERT_NE(gazetteer, nullptr);
    }

    // Gives a reference into the gazetteer's own list, valid as long as the fixture holds it. For
    // an unknown name it records a failure and returns the first place, since a reference has to
    // refer to something; the list must not be empty.
    const plat::GazetteerPlace& named(const std::string& name)
    {
        for (auto& place : gazetteer->places())
            if (place.name == name)
                return place;
        ADD_FAILURE() << name;
        return gazetteer->places().front();
    }

    // Kept for the whole test, because one of the tests loads the same file a second time.
    veldrin::test::TemporaryDirectory directory;
    std::shared_ptr<const Gazetteer> gazetteer;
};

}

// The six are Tromsø, Oslo, Washington and Colorado's three; the airport station and "Nowhere",
// which has no coordinates, are left out.
TEST_F(GazetteerTest, ReadsCitiesWithCountryStateAndTimeZone)
{
    // Stations and cities without coordinates are not places.
    ASSERT_EQ(gazetteer->places().size(), 6u);

    auto& tromso = named("Tromsø");
    EXPECT_EQ(tromso.regionName, "Europe");
    EXPECT_EQ(tromso.countryName, "Norway");
    EXPECT_EQ(tromso.countryCode, "NO");
    EXPECT_EQ(tromso.adminName, "");
    EXPECT_DOUBLE_EQ(tromso.latitude, 69.666667);
    EXPECT_DOUBLE_EQ(tromso.longitude, 18.916667);
    EXPECT_EQ(tromso.timeZone, "Europe/Oslo");   // the country's only zone

    auto& boulder = named("Boulder");
    EXPECT_EQ(boulder.countryCode, "US");
    EXPECT_EQ(boulder.adminName, "Colorado");
    EXPECT_EQ(boulder.adminCode, "US08");
    EXPECT_EQ(boulder.timeZone, "America/Denver");                  // the state's hint
    EXPECT_EQ(named("Old Boulderton").timeZone, "America/Phoenix");  // the city's own hint
    // A city after a state is back at country level.
    EXPECT_EQ(named("Washington").adminName, "");
    // The country lists two zones, so its hint decides. Colorado's hint, read just before, must
    // not carry over to this city.
    EXPECT_EQ(named("Washington").timeZone, "America/New_York");
}

TEST_F(GazetteerTest, KeysAreUniqueStableAndFindable)
{
    std::set<std::uint32_t> keys;
    for (auto& place : gazetteer->places()) {
        EXPECT_GE(place.key, 100000u);
        keys.insert(place.key);
        // Compares addresses: the lookup has to return the very element of the list, not an equal
        // copy.
        ASSERT_EQ(gazetteer->findByKey(place.key), &place);
    }
    // A set drops duplicates, so equal sizes mean that no two places share a key.
    EXPECT_EQ(keys.size(), gazetteer->places().size());
    EXPECT_EQ(gazetteer->findByKey(1), nullptr);

    // Loading again gives every place the same key.
    auto again = Gazetteer::load(directory.path() / "Locations.xml");
    for (std::size_t i = 0; i < again->places().size(); ++i)
        EXPECT_EQ(again->places()[i].key, gazetteer->places()[i].key);
}

TEST_F(GazetteerTest, SearchFoldsCaseAndAccentsAndRanksWholeNamesFirst)
{
    struct Case {
        std::string query;
        std::vector<std::string> names;
    };
    // For "boulder" the whole name comes first, then the name that begins with it, then the one
    // where a later word does. "city" shows that a word inside a name is enough. Spaces before a
    // query are ignored, and a blank query finds nothing instead of everything.
    const Case cases[] = {
        { "tromso", { "Tromsø" } },
        { "TROMSØ", { "Tromsø" } },
        { "  trom", { "Tromsø" } },
        { "boulder", { "Boulder", "Boulder City Junction", "Old Boulderton" } },
        { "bould", { "Boulder", "Boulder City Junction", "Old Boulderton" } },
        { "city", { "Boulder City Junction" } },
        { "zzz", {} },
        { "", {} },
        { "   ", {} },
    };
    for (auto& c : cases) {
        std::vector<std::string> names;
        for (auto* place : gazetteer->search(c.query))
            names.push_back(place->name);
        EXPECT_EQ(names, c.names) << "query '" << c.query << "'";
    }
    EXPECT_EQ(gazetteer->search("boulder", 1).size(), 1u);
}

TEST_F(GazetteerTest, NearestPlace)
{
    // Boulder is about 2 km from this point; Boulder City Junction, half a degree further south,
    // is over 50 km away.
    EXPECT_EQ(gazetteer->nearest(40.0, -105.3)->name, "Boulder");
    EXPECT_EQ(gazetteer->nearest(69.7, 19.0)->name, "Tromsø");
    EXPECT_EQ(gazetteer->nearest(38.0, -60.0)->name, "Washington");   // far out at sea, still the closest
    // One degree along the equator: 2 * pi * 6371 km / 360 = 111.19 km.
    EXPECT_NEAR(Gazetteer::distanceKm(0, 0, 0, 1), 111.19, 0.1);
}

TEST(GazetteerFileTest, MissingOrForeignFilesAreRefused)
{
    veldrin::test::TemporaryDirectory directory;
    EXPECT_EQ(Gazetteer::load(directory.path() / "absent.xml"), nullptr);
    std::ofstream(directory.path() / "broken.xml") << "<gweather><region>";
    EXPECT_EQ(Gazetteer::load(directory.path() / "broken.xml"), nullptr);
    // Well-formed XML, so only its root element tells that it is no gazetteer.
    std::ofstream(directory.path() / "other.xml") << "<html><body/></html>";
    EXPECT_EQ(Gazetteer::load(directory.path() / "other.xml"), nullptr);
    // Cut off well past the first of the blocks it is read in (a comment fills the first ones).
    std::string whole = sampleXml;
    whole.insert(whole.find("<region>"), "<!--" + std::string(200000, '.') + "-->");
    // Cutting at the last closing region tag leaves all of Europe intact. Places have been read by
    // the time the end turns out to be missing, and the load must still give nothing rather than
    // half a list.
    std::ofstream(directory.path() / "cut.xml") << whole.substr(0, whole.rfind("</region>"));
    EXPECT_EQ(Gazetteer::load(directory.path() / "cut.xml"), nullptr);
}

TEST(GazetteerFileTest, RealGazetteerHasTheWellKnownPlaces)
{
    auto gazetteer = Gazetteer::shared();
    ASSERT_NE(gazetteer, nullptr) << Gazetteer::defaultPath();
    EXPECT_GT(gazetteer->places().size(), 3000u);
    for (auto [query, country, zone] : { std::tuple { "Boulder", "US", "America/Denver" },
                                         std::tuple { "Mumbai", "IN", "Asia/Kolkata" },
                                         std::tuple { "Tromso", "NO", "Europe/Oslo" },
                                         // Several Londons and Parises: the one a zone is named after first.
                                         std::tuple { "London", "GB", "Europe/London" },
                                         std::tuple { "Paris", "FR", "Europe/Paris" } }) {
        // With a limit of 1 only the best match comes back, so this tests the ranking among places
        // of the same name as well as the lookup.
        auto found = gazetteer->search(query, 1);
        ASSERT_EQ(found.size(), 1u) << query;
        EXPECT_EQ(found[0]->countryCode, country) << query;
        EXPECT_EQ(found[0]->timeZone, zone) << query;
    }
}
