#include "Animations/NBSkyBrightness.h"

#include "Animations/NBCurrentConditionsNode.h"
#include "Platform/Foundation/Resources.h"

#include <gtest/gtest.h>

namespace {

class NBSkyBrightnessTest : public testing::Test {
protected:
    // Later suites read the shipped table.
    void TearDown() override { NBSkyBrightness::unloadTable(); }
};

}

// The table reads back as it is written, comments and all; a table that is not one is refused
// whole, so no weather reads a half-read row.
TEST_F(NBSkyBrightnessTest, TheTableReadsBackAsWrittenAndRefusesWhatIsNotOne)
{
    const NBSkyBrightness::Table table { { 0.382, 0.382 }, { 0.044, 0.183 }, { 0.278, 0.958 } };
    EXPECT_EQ(NBSkyBrightness::tableFromText(NBSkyBrightness::text(table)), table);
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        { "empty", "# only a comment\n" },
        { "an icon left out", "0\t0.3\t0.4\n2\t0.3\t0.4\n" },
        { "icons out of order", "1\t0.3\t0.4\n0\t0.3\t0.4\n" },
        { "an icon twice", "0\t0.3\t0.4\n0\t0.3\t0.4\n" },
        { "a luminance past white", "0\t0.3\t1.2\n" },
        { "a negative luminance", "0\t-0.1\t0.4\n" },
        { "darker at its brightest", "0\t0.5\t0.4\n" },
        { "a field missing", "0\t0.3\n" },
        { "a field too many", "0\t0.3\t0.4\t0.5\n" },
        { "not a number", "0\tdark\t0.4\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NBSkyBrightness::tableFromText(c.text), std::nullopt);
    }
    EXPECT_EQ(NBSkyBrightness::readTable("/nonexistent/SkyBrightness.txt"), std::nullopt);
}

// A page's texts meet the weather's ground and, as the cards scroll up and the scene fades its
// weather out, the plain day field: the day sky of an icon spans both. An icon the table lacks
// reads as the clear day.
TEST_F(NBSkyBrightnessTest, AnIconsDaySkyJoinsItsWeatherToThePlainField)
{
    const double field = NBSky::Day.darkest();
    NBSkyBrightness::setTable({ { field, field }, { 0.278, 0.958 }, { 0.044, 0.183 } });
    EXPECT_EQ(NBSkyBrightness::daySky(0), NBSky::day(field, field)) << "the plain sky";
    EXPECT_EQ(NBSkyBrightness::daySky(1), NBSky::day(0.278, 0.958)) << "fog: darker and brighter than the field";
    EXPECT_EQ(NBSkyBrightness::daySky(2), NBSky::day(0.044, field)) << "a storm: the field is its brightest";
    for (int icon : { -1, 3, 99 }) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(NBSkyBrightness::daySky(icon), NBSky::Day);
    }
}

// The shipped table is read at the first use: a row for every weather of the icon table.
TEST_F(NBSkyBrightnessTest, TheShippedTableHasARowForEveryWeather)
{
    NBSkyBrightness::unloadTable();
    const auto path = plat::resources::pathForResource("SkyBrightness", "txt");
    ASSERT_TRUE(path);
    const auto shipped = NBSkyBrightness::readTable(*path);
    ASSERT_TRUE(shipped);
    NBCurrentConditionsNode::loadIconArray();
    EXPECT_EQ(shipped->size(), NBCurrentConditionsNode::iconArray().size());
    EXPECT_EQ(NBSkyBrightness::table(), *shipped);
}
