/*
 * Checks two things about the footer: how a list of daily forecasts is reduced to precipitation
 * totals and highest readings, and how those figures appear in its labels. Small builders turn
 * plain numbers into forecast models, so a test names just the readings it needs. The reduction
 * tests call the static functions with no view. The last test creates a footer, reads its
 * unconfigured state first, then configures it and reads the text and colour of the labels line by
 * line.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSTotalsMaximumsFooter.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Label.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

namespace {

// The unit number of the precipitation readings built here. The tests compare it with the total's
// `unitType()`, so the builder and the expectations have to share it.
constexpr int Millimetres = 3;
constexpr int KilometresPerHour = 7;

NBMeasurement mm(double value) { return NBMeasurement::measurementWithValue(value, Millimetres, std::string("mm")); }

// Fills both unit systems from one km/h figure, dividing by 1.609 for miles: 16.09 km/h becomes 10
// mi/h. The maxima expected below are the km/h numbers.
NBWind windSpeed(double kmh)
{
    NBWeatherMeasurements speed;
    speed.setMetric(NBMeasurement::measurementWithValue(kmh, KilometresPerHour, std::string("km/h")));
    speed.setImperial(NBMeasurement::measurementWithValue(kmh / 1.609, 9, std::string("mi/h")));
    NBWind result;
    result.setSpeed(speed);
    return result;
}

// Precipitation is optional so that a missing reading stays distinct from a reading of 0.
// Designated initializers must follow the declaration order: rain, snow, ice, cloud, wind, gust.
struct Half {
    std::optional<double> rain, snow, ice;
    int cloud { 0 };
    double wind { 0 }, gust { 0 };
};

// Only precipitation can be absent. Cloud and wind are set even from an empty `Half {}`, which
// therefore stands for a half with zero cloud and wind and no precipitation readings.
NBHalfDayForecast half(const Half& h)
{
    NBHalfDayForecast result;
    if (h.rain)
        result.setRain(mm(*h.rain));
    if (h.snow)
        result.setSnow(mm(*h.snow));
    if (h.ice)
        result.setIce(mm(*h.ice));
    result.setCloudCover(h.cloud);
    result.setWind(windSpeed(h.wind));
    result.setWindGust(windSpeed(h.gust));
    return result;
}

/// A day with both halves, or only a day half when `night` is none.
NBDailyForecast day(const Half& d, std::optional<Half> night = std::nullopt, std::vector<int> uv = {})
{
    NBDailyForecast result;
    result.setDay(half(d));
    if (night)
        result.setNight(half(*night));
    // Each figure becomes its own entry under the same name, so `{ -1, 3 }` gives one day two UV
    // entries to choose between.
    std::vector<NBAirQuality> entries;
    for (int value : uv) {
        NBAirQuality entry;
        entry.setName("UVIndex");
        entry.setAirQualityValue(value);
        entries.push_back(entry);
    }
    // A non-UV entry closes the list of each day. Its 40 is above every UV figure used in these
    // tests, so a maximum taken without looking at the name would show up as 40.
    NBAirQuality grass;
    grass.setName("Grass");
    grass.setAirQualityValue(40);
    entries.push_back(grass);
    result.setAirAndPollen(entries);
    return result;
}

/// Whether the line `index` of `text` is drawn faded (white at alpha 0.5).
bool fadedLine(const plat::AttributedString& text, std::size_t index)
{
    // Steps past `index` newlines to the first character of the wanted line: in "Rain\nSnow\nIce",
    // index 2 moves the start from 0 to 5 to 10. The text must have at least `index` + 1 lines.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = text.string().find('\n', start) + 1;
    // The first character's colour stands for the whole line. A line without a foreground colour
    // counts as not faded.
    auto color = text.attributesAt(start).foregroundColor;
    return color && color->alpha < 0.9;
}

class NBLFSTotalsMaximumsFooterTest : public AppShellTest { };

TEST_F(NBLFSTotalsMaximumsFooterTest, SumsBothHalvesAndTakesTheHighestOfEach)
{
    struct Case {
        const char* name;
        std::vector<NBDailyForecast> days;
        double rain, snow;
        int uv, cloud;
        float wind, gust;
    };
    // In the first case rain is 2.5 + 0.5 + 1.0 = 4.0 and snow 1 + 2 = 3. Cloud 90 and wind 20
    // come from the first night, gust 41 from the second day half. The last case shows that
    // negative UV entries leave the maximum at 0; its explicit rain of 0 is what makes a rain
    // total exist.
    const Case cases[] = {
        { "two days", { day({ .rain = 2.5, .cloud = 40, .wind = 12, .gust = 30 }, Half { .rain = 0.5, .snow = 1, .cloud = 90, .wind = 20, .gust = 25 }, { -1, 3 }),
                          day({ .rain = 1.0, .snow = 2, .cloud = 10, .wind = 8, .gust = 41 }, Half {}, { 2 }) },
            4.0, 3.0, 3, 90, 20, 41 },
        { "a day without its night half", { day({ .rain = 1.5, .cloud = 20, .wind = 5, .gust = 9 }) }, 1.5, 0, 0, 20, 5, 9 },
        { "only negative UV entries", { day({ .rain = 0 }, Half {}, { -1, -2 }) }, 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto summary = NBLFSTotalsMaximumsFooter::summarize(c.days);
        ASSERT_TRUE(summary.rainTotal);
        EXPECT_DOUBLE_EQ(*summary.rainTotal->value(), c.rain);
        EXPECT_EQ(summary.rainTotal->unitType(), Millimetres);
        // Cases without a snow reading may have no snow total at all, so an absent total is
        // compared as 0.
        EXPECT_DOUBLE_EQ(summary.snowTotal ? summary.snowTotal->value().value_or(0) : 0, c.snow);
        EXPECT_EQ(summary.highestUVIndex, c.uv);
        EXPECT_EQ(summary.highestCloudCover, c.cloud);
        EXPECT_FLOAT_EQ(summary.highestWindSpeed, c.wind);
        EXPECT_FLOAT_EQ(summary.highestGust, c.gust);
    }
}

TEST_F(NBLFSTotalsMaximumsFooterTest, TheUnitComesFromTheFirstDayThatHasADayHalfReading)
{
    // The last day has no day-half rain at all: its missing reading neither breaks the footer
    // nor takes the unit away.
    auto summary = NBLFSTotalsMaximumsFooter::summarize({ day({ .rain = 2 }), day({}, Half { .rain = 1 }) });
    ASSERT_TRUE(summary.rainTotal);
    EXPECT_EQ(summary.rainTotal->unitType(), Millimetres);
    // 2 from the first day's day half plus 1 from the second day's night half: a night reading is
    // added even where its own day half has none.
    EXPECT_DOUBLE_EQ(*summary.rainTotal->value(), 3);
    EXPECT_TRUE(summary.rainUnit);
    // No day half with a reading anywhere: no total, no unit.
    auto none = NBLFSTotalsMaximumsFooter::summarize({ day({}, Half { .rain = 1 }) });
    EXPECT_FALSE(none.rainTotal);
    EXPECT_FALSE(none.rainUnit);
}

TEST_F(NBLFSTotalsMaximumsFooterTest, NegligibleBoundaryAndTitleSizes)
{
    struct Case {
        float value;
        bool negligible;
    };
    // The limit is on the magnitude: below 0.05 either way is negligible, 0.05 itself is not.
    const Case cases[] = { { 0, true }, { 0.04f, true }, { -0.04f, true }, { 0.05f, false }, { -0.05f, false }, { 0.3f, false }, { 12, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NBLFSTotalsMaximumsFooter::valueIsNegligible(c.value), c.negligible);
    }
    // Size 14 holds up to 11 characters and drops to 13 at 12. The last title has two letters of
    // two bytes each, so counting bytes instead of characters would wrongly shrink it.
    EXPECT_EQ(NBLFSTotalsMaximumsFooter::itemTitleSize("Wind Gusts 1"), 13) << "12 characters";
    EXPECT_EQ(NBLFSTotalsMaximumsFooter::itemTitleSize("Wind Gusts."), 14) << "11 characters";
    EXPECT_EQ(NBLFSTotalsMaximumsFooter::itemTitleSize("Böenstärken"), 14) << "11 characters, 13 bytes";
}

TEST_F(NBLFSTotalsMaximumsFooterTest, TitlesFadeWhereTheValueIsMissingOrNegligible)
{
    // Not configured yet. The right column's two newlines still make three rows, one for each
    // title on the left.
    auto footer = NBLFSTotalsMaximumsFooter::create({ 0, 0, 320, NBLFSTotalsMaximumsFooter::Height });
    // Empty: no totals, every title faded; zero maxima.
    EXPECT_EQ(footer->totalsRightLabel()->attributedText()->string(), "\n\n");
    for (std::size_t line = 0; line < 3; ++line)
        EXPECT_TRUE(fadedLine(*footer->totalsLeftLabel()->attributedText(), line)) << line;
    for (std::size_t line = 0; line < 4; ++line)
        EXPECT_TRUE(fadedLine(*footer->maximumsLeftLabel()->attributedText(), line)) << line;
    EXPECT_EQ(footer->totalsTitleLabel()->attributedText()->string(), "Precip Totals");
    EXPECT_EQ(footer->maximumsTitleLabel()->attributedText()->string(), "Maximums");

    // Rain but no snow or ice; UV and wind but a negligible gust and no cloud.
    std::vector<NBDailyForecast> days { day({ .rain = 4, .snow = 0, .ice = 0.04, .cloud = 0, .wind = 10, .gust = 0.04 }, std::nullopt, { 5 }) };
    footer->configureForForecastSummary(nullptr, &days);
    auto totals = *footer->totalsLeftLabel()->attributedText();
    EXPECT_EQ(totals.string(), "Rain\nSnow\nIce");
    EXPECT_FALSE(fadedLine(totals, 0));
    EXPECT_TRUE(fadedLine(totals, 1));
    // The same 0.04 has two outcomes in this test: as an ice total it keeps its title bright, as a
    // gust it falls under the 0.05 limit and fades the title.
    EXPECT_FALSE(fadedLine(totals, 2)) << "0.04 mm shows as 0.04";
    auto maxima = *footer->maximumsLeftLabel()->attributedText();
    EXPECT_EQ(maxima.string(), "UV Index\nWind Speed\nWind Gusts\nCloud Cover");
    EXPECT_FALSE(fadedLine(maxima, 0));
    EXPECT_FALSE(fadedLine(maxima, 1));
    EXPECT_TRUE(fadedLine(maxima, 2));
    EXPECT_TRUE(fadedLine(maxima, 3));
    auto values = footer->maximumsRightLabel()->attributedText()->string();
    // Only the first row is compared, which is the UV figure beside "UV Index".
    EXPECT_EQ(values.substr(0, values.find('\n')), "5");
    EXPECT_NE(footer->totalsRightLabel()->attributedText()->string().find("4.0"), std::string::npos);
}

}
