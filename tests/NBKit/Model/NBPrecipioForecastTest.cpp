/*
 * Runs a minute-by-minute precipitation forecast from JSON through its parser, then checks the
 * records and the answers derived from them: whether all is dry and which interval is the first
 * wet one. One shared fixture feeds the parsing and archive tests, while forecasts built by hand
 * cover shapes it lacks. Color forms are also checked alone. Equality skips some display texts, so
 * tests that care about those read them separately.
 */
#include "NBKit/Model/NBColorParser.h"
#include "NBKit/Model/NBPrecipioParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;

namespace {

// The input is irregular on purpose: CountMinute comes once as text and once as a number, both
// arrays end in an element that is not an object, the words vary in case, and the first Hex
// disagrees with the components beside it.
const char* const ForecastJson = R"({
  "Summary": {"Phrase": "Rain starting in 12 min"},
  "Summaries": [{"StartMinute": 0, "EndMinute": 11, "CountMinute": "12", "MinuteText": "min", "MinutesText": "Dry for {0} min"},
                {"StartMinute": 12, "EndMinute": 119, "CountMinute": 108}, 3],
  "Intervals": [
    {"StartDateTime": "2014-11-20T09:15:00+05:45", "StartEpochDateTime": 1416454200, "Minute": 0, "Dbz": 0.0,
     "ShortPhrase": "Dry", "PrecipitationType": "None", "Threshold": null,
     "Color": {"Hex": "#FF8000", "Red": 1, "Green": 2, "Blue": 3}, "SimplifiedColor": {"Red": 10, "Green": 20, "Blue": 30}},
    {"Minute": 1, "PrecipitationType": "RAIN", "Threshold": "Light-Moderate", "Dbz": 25.5},
    {"Minute": 2, "PrecipitationType": "Mix", "Threshold": "HEAVY"},
    {"Minute": 3, "PrecipitationType": "sleet", "Threshold": "extreme"}, "x"]
})";

NBPrecipioForecast forecast()
{
    NBPrecipioParser parser;
    auto json = fixture(ForecastJson);
    return parser.parseRecord(&json);
}

TEST(NBPrecipioParser, ReadsSummariesAndIntervals)
{
    auto precipio = forecast();
    EXPECT_EQ(precipio.phrase(), "Rain starting in 12 min");
    // The stray 3 is dropped here and the stray "x" below, leaving two summaries and four
    // intervals. Both sizes are asserted because indexing follows.
    ASSERT_EQ(precipio.summaries().size(), 2u);
    EXPECT_EQ(precipio.summaries()[0].countMinute(), 12);
    ASSERT_EQ(precipio.intervals().size(), 4u);
    const auto& first = precipio.intervals()[0];
    EXPECT_EQ(first.dateTime(), plat::Date::fromTimeIntervalSince1970(1416454200));
    // The offset +05:45 is 5 * 3600 + 45 * 60 = 20700 seconds, so 09:15 local time is 03:30 UTC,
    // the instant checked above.
    EXPECT_EQ(first.timeZone()->secondsFromGMT(plat::Date()), 20700);
    EXPECT_EQ(first.epochDateTime(), 1416454200);
    // Hex wins over the components 1, 2 and 3: FF, 80 and 00 give 1, 128/255 and 0. The simplified
    // color has no Hex, so its components are each divided by 255.
    EXPECT_EQ(first.color(), plat::Color::fromRGB(1, 128 / 255.0f, 0));
    EXPECT_EQ(first.simplifiedColor(), plat::Color::fromRGB(10 / 255.0f, 20 / 255.0f, 30 / 255.0f));
    struct Expected {
        int type;
        int threshold;
        const char* word;
    };
    // One row per interval. "RAIN" and "HEAVY" match whatever their case, while the unknown words
    // "sleet" and "extreme" fall back to 0 and read as dry.
    const Expected expected[] = { { 0, 0, "Dry" }, { 1, 2, "Rain" }, { 4, 4, "Wintry Mix" }, { 0, 0, "Dry" } };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(precipio.intervals()[i].precipitationType(), expected[i].type) << i;
        EXPECT_EQ(precipio.intervals()[i].threshold(), expected[i].threshold) << i;
        EXPECT_EQ(precipio.intervals()[i].localizedPrecipitation(), expected[i].word) << i;
    }
    // An interval without a color has none, rather than black.
    EXPECT_FALSE(precipio.intervals()[1].color());
}

TEST(NBPrecipioForecast, AllDryAndFirstWetInterval)
{
    auto precipio = forecast();
    EXPECT_FALSE(precipio.isAllDry());
    EXPECT_EQ(precipio.firstNonDryPrecipitationType()->minute(), 1);

    // Builds a forecast from type codes alone and numbers the minutes from 0, so the minute of a
    // returned interval is its index in the list.
    auto withTypes = [](std::vector<int> types) {
        std::vector<NBPrecipioMinute> intervals;
        for (std::size_t i = 0; i < types.size(); ++i) {
            NBPrecipioMinute minute;
            minute.setMinute(static_cast<int>(i));
            minute.setPrecipitationType(types[i]);
            intervals.push_back(minute);
        }
        NBPrecipioForecast result;
        result.setIntervals(intervals);
        return result;
    };
    EXPECT_EQ(withTypes({ 0, 0, 2, 1 }).firstNonDryPrecipitationType()->minute(), 2);
    // Without a wet interval the first one comes back, so a result alone does not prove rain. An
    // empty list gives no result.
    EXPECT_EQ(withTypes({ 0, 0 }).firstNonDryPrecipitationType()->minute(), 0);
    EXPECT_FALSE(withTypes({}).firstNonDryPrecipitationType());

    auto oneSummary = withTypes({ 0, 3 });
    oneSummary.setSummaries({ NBPrecipioSummary {} });
    oneSummary.setPhrase("Ice later");
    // A single summary counts as all dry even though the second interval has type 3 and there is a
    // phrase: the interval types do not decide here.
    EXPECT_TRUE(oneSummary.isAllDry());
    auto twoSummaries = oneSummary;
    twoSummaries.setSummaries({ NBPrecipioSummary {}, NBPrecipioSummary {} });
    EXPECT_FALSE(twoSummaries.isAllDry());
    // Two summaries mean wet only together with a phrase; once it is removed, the same forecast is
    // all dry.
    twoSummaries.setPhrase(std::nullopt);
    EXPECT_TRUE(twoSummaries.isAllDry());
}

TEST(NBColorParser, HexAndComponentForms)
{
    NBColorParser parser;
    struct Case {
        const char* json;
        std::optional<plat::Color> color;
    };
    // Three-digit forms double each digit: f80 becomes FF8800, and 136/255 is 8/15. Unreadable hex
    // falls back to the components when they are there, and one component given as text voids the
    // whole color.
    const Case cases[] = {
        { R"({"Hex": "#FF8000"})", plat::Color::fromRGB(1, 128 / 255.0f, 0) },
        { R"({"Hex": "0x0f0"})", plat::Color::fromRGB(0, 1, 0) },
        { R"({"Hex": "#f80"})", plat::Color::fromRGB(1, 8 / 15.0f, 0) },
        { R"({"Hex": "zz0000", "Red": 10, "Green": 20, "Blue": 30})", plat::Color::fromRGB(10 / 255.0f, 20 / 255.0f, 30 / 255.0f) },
        { R"({"Hex": "zz0000"})", std::nullopt },
        { R"({"Hex": "#ff"})", std::nullopt },
        { R"({"Red": 10, "Green": "20", "Blue": 30})", std::nullopt },
        { R"({})", std::nullopt },
    };
    for (const auto& c : cases) {
        auto json = fixture(c.json);
        EXPECT_EQ(parser.parseFromDictionary(&json), c.color) << c.json;
    }
    EXPECT_FALSE(parser.parseFromDictionary(nullptr));
}

TEST(NBPrecipioForecast, FieldsLeftOutOfComparison)
{
    NBPrecipioMinute a;
    // The short phrase takes no part in equality, so the hash must leave it out too, or equal
    // minutes would hash apart.
    a.setShortPhrase("Dry");
    NBPrecipioMinute b;
    b.setShortPhrase("Light rain");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    b.setDbz(1);
    EXPECT_NE(a, b);

    NBPrecipioSummary s;
    // The end minute and the minute text are skipped as well, while the minutes text set on t
    // below does count.
    s.setEndMinute(10);
    s.setMinuteText("min");
    NBPrecipioSummary t;
    EXPECT_EQ(s, t);
    EXPECT_EQ(s.hash(), t.hash());
    t.setMinutesText("x");
    EXPECT_NE(s, t);
}

TEST(NBPrecipioForecast, ArchiveRoundTrip)
{
    auto precipio = forecast();
    auto back = plat::unarchiveObject<NBPrecipioForecast>(plat::archivedData(precipio));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, precipio);
    EXPECT_EQ(back->hash(), precipio.hash());
    EXPECT_EQ(back->intervals()[0].color(), precipio.intervals()[0].color());
    // The short phrase and the minute text are not compared by ==, so losing them in the archive
    // would go unnoticed without these two reads.
    EXPECT_EQ(back->intervals()[0].shortPhrase(), "Dry");
    EXPECT_EQ(back->summaries()[0].minuteText(), "min");
}

}
