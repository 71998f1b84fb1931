/*
 * Checks the weather service's answers by asking a service held by the test fixture and reading
 * the JSON, status, headers or image bytes that come back. The requests go to whatever `service`
 * currently holds, so a test changes the clock, seed or pinned weather by assigning or swapping
 * that member before it asks. Expected values rest on the fixture's clock, 2025-12-13 10:00 UTC,
 * unless a test builds a service for another time. Helpers at the top test for nested keys and
 * measurements, and turn a headline's words and its dates into lists of days that can be compared.
 * The last test needs no service and exercises a unit conversion directly.
 */
#include "tests/tools/weather-service/ServiceTestSupport.h"

#include "tools/weather-service/AnswerSupport.h"
#include "tools/weather-service/JsonWriter.h"
#include "tools/weather-service/WeatherIcons.h"

#include <chrono>
#include <regex>
#include <set>
#include <sstream>

using nlohmann::json;
using veldrin::test::WeatherServiceTest;

namespace {

// Every key must be present in the object (nested keys as "A/B").
void expectKeys(const json& object, std::initializer_list<const char*> keys, const std::string& where)
{
    // A fatal assertion in a helper returns from the helper alone; the calling test records the
    // failure and goes on with its next statement.
    ASSERT_TRUE(object.is_object()) << where;
    for (const char* key : keys) {
        // A pointer, because it has to move to a deeper object for each part of the path while
        // `object` stays at the root for the next key.
        const json* at = &object;
        std::string path = key;
        std::size_t start = 0;
        while (true) {
            // For "Sun/Rise" the first pass finds the slash at 3, takes "Sun" and moves `start` to
            // 4; the second finds no slash, takes "Rise" and ends the loop.
            auto slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // The test for the part must come before the lookup below: `at` points to const JSON,
            // where indexing a missing key inserts nothing and is undefined. The message gives the
            // whole path, not just the part that failed.
            ASSERT_TRUE(at->is_object() && at->contains(part)) << where << ": missing " << key;
            at = &(*at)[part];
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
}

// Takes one side of a unit pair, such as the "Metric" object of a temperature. The value may be
// written as an integer or a decimal, but a null or a quoted number fails; the unit type has to be
// an integer.
void expectMeasurement(const json& m, const std::string& where)
{
    ASSERT_TRUE(m.is_object()) << where;
    EXPECT_TRUE(m["Value"].is_number()) << where;
    EXPECT_TRUE(m["Unit"].is_string()) << where;
    EXPECT_TRUE(m["UnitType"].is_number_integer()) << where;
}

// Requires a numeric offset, so a time ending in "Z" does not match. It is used with regex_match,
// which also rules out extra text before or after, such as fractions of a second.
const std::regex localDate(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");

// "Monday": the weekday of the calendar day of a local date text ("2014-11-20T07:00:00-05:00").
std::string weekdayOfLocalDate(const std::string& date)
{
    using namespace std::chrono;
    // Indexed by the C encoding of a weekday, in which Sunday is 0, so the order of the names
    // matters.
    static const char* const names[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    // Reads fixed positions: year at 0, month at 5, day at 8. The time and offset are left unread,
    // because the text already states the place's own calendar day.
    year_month_day day { year(std::stoi(date.substr(0, 4))), month(static_cast<unsigned>(std::stoi(date.substr(5, 2)))),
        std::chrono::day(static_cast<unsigned>(std::stoi(date.substr(8, 2)))) };
    // sys_days serves here only as a count of days, with no time zone applied. 2014-11-20 encodes
    // as 4 and gives "Thursday".
    return names[weekday(sys_days(day)).c_encoding()];
}

// The calendar days (local "YYYY-MM-DD") a headline's text names: "... today" or "... Monday" one
// day, "... through Wednesday" every day from the first of the answer to that one.
std::vector<std::string> daysNamedBy(const std::string& text, const json& days)
{
    // Kept in the order of the answer, so an index found in `days` also picks the right entry
    // here.
    std::vector<std::string> dates;
    for (const auto& day : days)
        dates.push_back(day["Date"].get<std::string>().substr(0, 10));
    // Splits at white space. Only a trailing comma is removed from a word, so a day name followed
    // by other punctuation would not be recognised.
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (!word.empty() && word.back() == ',')
            word.pop_back();
        // Declared inside the loop so that each word starts with no day found.
        std::optional<std::size_t> named;
        if (word == "today")
            named = 0;
        // Skipped when "today" has already set the index to 0. The lowest matching index wins,
        // which settles a weekday that occurs twice in an answer longer than a week.
        for (std::size_t i = 0; i < days.size() && !named; ++i)
            if (weekdayOfLocalDate(days[i]["Date"].get<std::string>()) == word)
                named = i;
        if (!named)
            continue;
        // The first word that names a day decides the result. With " through " in the text and
        // that day at index 2, the first three dates are returned; the +1 makes the named day part
        // of the range.
        if (text.find(" through ") != std::string::npos)
            return { dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(*named) + 1 };
        return { dates[*named] };
    }
    // Records a failure without ending the test; the empty list returned next still goes into the
    // caller's comparison.
    ADD_FAILURE() << "the headline names no day: " << text;
    return {};
}

// The days a reader takes for the headline's: those whose calendar day lies from the effective
// date's to the end date's, both included.
std::vector<std::string> daysWithinHeadline(const json& headline, const json& days)
{
    // The first ten characters are "YYYY-MM-DD". With the fields zero-padded and the largest
    // first, comparing the texts compares the dates.
    std::string from = headline["EffectiveDate"].get<std::string>().substr(0, 10);
    std::string to = headline["EndDate"].get<std::string>().substr(0, 10);
    std::vector<std::string> within;
    for (const auto& day : days) {
        std::string date = day["Date"].get<std::string>().substr(0, 10);
        // Both bounds count and times of day are ignored, so an end shortly after midnight still
        // brings in the whole day it falls on.
        if (date >= from && date <= to)
            within.push_back(date);
    }
    return within;
}

}

// Finds Boulder by search, then uses the key from that answer to check that the lookups by key and
// by position lead to the same place.
TEST_F(WeatherServiceTest, LocationAnswersCarryTheFieldsTheParsersRead)
{
    auto found = getJSON("/locations/v1/cities/search", { { "q", "Boulder" }, { "details", "true" }, { "alias", "always" } });
    // Has to stop the test here, since the next line takes a reference to the first element.
    ASSERT_FALSE(found.empty());
    const json& boulder = found[0];
    expectKeys(boulder, { "Version", "Key", "Type", "Rank", "LocalizedName", "EnglishName", "PrimaryPostalCode", "IsAlias",
                            "Region/ID", "Country/ID", "AdministrativeArea/ID", "AdministrativeArea/CountryID",
                            "AdministrativeArea/Level", "TimeZone/Code", "TimeZone/Name", "TimeZone/GmtOffset",
                            "TimeZone/IsDaylightSaving", "TimeZone/NextOffsetChange", "GeoPosition/Latitude",
                            "GeoPosition/Longitude", "GeoPosition/Elevation/Metric", "SupplementalAdminAreas",
                            "Details/Key", "Details/CanonicalLocationKey", "Details/DMA/ID", "Details/Sources" },
        "search");
    EXPECT_EQ(boulder["LocalizedName"], "Boulder");
    EXPECT_EQ(boulder["Country"]["ID"], "US");
    EXPECT_EQ(boulder["AdministrativeArea"]["ID"], "CO");
    EXPECT_EQ(boulder["TimeZone"]["Name"], "America/Denver");
    // The standard-time offset: the fixture's clock stands in December, when Denver is not on
    // daylight saving time.
    EXPECT_EQ(boulder["TimeZone"]["GmtOffset"], -7.0);
    EXPECT_EQ(boulder["TimeZone"]["Code"], "MST");
    EXPECT_NEAR(boulder["GeoPosition"]["Latitude"].get<double>(), 40.02, 0.01);

    // By key and by position give the same place; autocomplete leaves the details out.
    std::string key = boulder["Key"];
    EXPECT_EQ(getJSON("/locations/v1/" + key, { { "details", "true" } })["LocalizedName"], "Boulder");
    // The position is rounded to two decimals, so the service has to find the nearby place rather
    // than match its stored coordinates exactly.
    EXPECT_EQ(getJSON("/locations/v1/cities/geoposition/search", { { "q", "40.02,-105.29" }, { "details", "true" } })["Key"], key);
    auto short_ = getJSON("/locations/v1/cities/autocomplete", { { "q", "Boul" }, { "details", "true" }, { "alias", "always" } });
    ASSERT_FALSE(short_.empty());
    EXPECT_FALSE(short_[0].contains("Details"));
    EXPECT_TRUE(short_[0].contains("AdministrativeArea"));

    // The accent-free spelling finds Tromsø; a qualifier after a comma narrows by state.
    EXPECT_EQ(getJSON("/locations/v1/cities/search", { { "q", "tromso" } })[0]["LocalizedName"], "Tromsø");
    for (const auto& place : getJSON("/locations/v1/cities/search", { { "q", "Portland, OR" } }))
        EXPECT_EQ(place["AdministrativeArea"]["ID"], "OR");
}

TEST_F(WeatherServiceTest, CurrentConditionsHaveBothUnitSystemsAndLocalTimes)
{
    struct Case {
        const char* place;
        const char* offset;
    };
    // An offset west of UTC, one with a half hour and one of a single hour east, so that the sign,
    // the minutes and the zero padding are all exercised.
    for (auto c : { Case { "Boulder", "-07:00" }, Case { "Mumbai", "+05:30" }, Case { "Tromso", "+01:00" } }) {
        auto list = getJSON("/currentconditions/v1/" + keyOf(c.place), { { "details", "true" } });
        // The answer is a list even for a single report; the length is asserted before the first
        // element is used.
        ASSERT_EQ(list.size(), 1u) << c.place;
        const json& now = list[0];
        expectKeys(now, { "LocalObservationDateTime", "EpochTime", "WeatherText", "WeatherIcon", "IsDayTime", "Temperature",
                            "ThermaraTemperature", "ThermaraTemperatureShade", "RelativeHumidity", "DewPoint",
                            "Wind/Direction/Degrees", "Wind/Direction/Localized", "Wind/Speed/Metric", "WindGust/Speed/Imperial",
                            "UVIndex", "UVIndexText", "Visibility", "ObstructionsToVisibility", "CloudCover", "Ceiling",
                            "Pressure", "PressureTendency/Code", "PressureTendency/LocalizedText",
                            "Past24HourTemperatureDeparture", "ApparentTemperature", "WindChillTemperature", "Precip1hr",
                            "MobileLink", "Link" },
            c.place);
        std::string when = now["LocalObservationDateTime"];
        EXPECT_TRUE(std::regex_match(when, localDate)) << when;
        EXPECT_TRUE(when.ends_with(c.offset)) << c.place << " " << when;
        // An observation may be as late as the service's clock but not later.
        EXPECT_LE(now["EpochTime"].get<long long>(), veldrin::test::serviceNow);
        for (const char* pair : { "Temperature", "DewPoint", "Visibility", "Pressure", "Precip1hr", "Ceiling" }) {
            expectMeasurement(now[pair]["Metric"], std::string(c.place) + " " + pair);
            expectMeasurement(now[pair]["Imperial"], std::string(c.place) + " " + pair);
        }
        // 17 marks Celsius and 18 Fahrenheit in these answers; the conversion checked below
        // confirms which is which.
        EXPECT_EQ(now["Temperature"]["Metric"]["UnitType"], 17);
        EXPECT_EQ(now["Temperature"]["Imperial"]["UnitType"], 18);
        double c_ = now["Temperature"]["Metric"]["Value"], f = now["Temperature"]["Imperial"]["Value"];
        // A reading converts with the offset of 32: 5 degrees Celsius is 41 Fahrenheit. The
        // tolerance leaves room for rounding on both sides.
        EXPECT_NEAR(f, c_ * 9 / 5 + 32, 0.6);
        // A departure is a difference: the scales' offset cancels out.
        double departureC = now["Past24HourTemperatureDeparture"]["Metric"]["Value"];
        // A departure of 5 degrees Celsius has to come out near 9 Fahrenheit; converted like a
        // reading it would be 41.
        double departureF = now["Past24HourTemperatureDeparture"]["Imperial"]["Value"];
        EXPECT_NEAR(departureF, departureC * 9 / 5, 0.15) << c.place;
        int icon = now["WeatherIcon"];
        // The text and the precipitation flag must both agree with the icon, using the service's
        // own icon tables, so a report cannot show rain and call itself dry.
        EXPECT_EQ(now["WeatherText"], weather::iconPhrase(icon));
        EXPECT_EQ(now["HasPrecipitation"].get<bool>(), weather::iconIsWet(icon)) << c.place << " icon " << icon;
    }

    // The history is 24 hourly reports, newest first.
    auto history = getJSON("/currentconditions/v1/" + keyOf("Boulder") + "/historical", { { "details", "true" } });
    // The checks below index up to 23, so the length must be right before they run.
    ASSERT_EQ(history.size(), 24u);
    EXPECT_GT(history[0]["EpochTime"].get<long long>(), history[23]["EpochTime"].get<long long>());
    EXPECT_EQ(history[0]["EpochTime"].get<long long>() - history[1]["EpochTime"].get<long long>(), 3600);
}

TEST_F(WeatherServiceTest, HourlyForecastIsInTheRequestedUnitSystem)
{
    std::string key = keyOf("Boulder");
    // Both requests go to the same service with its clock unchanged, so index i means the same
    // hour in both lists.
    auto metric = getJSON("/forecasts/v1/hourly/72hour/" + key, { { "metric", "true" }, { "details", "true" } });
    auto imperial = getJSON("/forecasts/v1/hourly/72hour/" + key, { { "metric", "false" }, { "details", "true" } });
    ASSERT_EQ(metric.size(), 72u);
    // The loop is bounded by the metric list but also indexes this one, so both lengths are
    // asserted first.
    ASSERT_EQ(imperial.size(), 72u);
    long long previous = 0;
    for (std::size_t i = 0; i < metric.size(); ++i) {
        const json& hour = metric[i];
        expectKeys(hour, { "DateTime", "EpochDateTime", "WeatherIcon", "IconPhrase", "IsDaylight", "Temperature",
                             "ThermaraTemperature", "WetBulbTemperature", "DewPoint", "Wind/Speed/Value", "Wind/Direction/Degrees",
                             "WindGust/Speed/Value", "RelativeHumidity", "Visibility", "Ceiling", "UVIndex", "UVIndexText",
                             "PrecipitationProbability", "RainProbability", "SnowProbability", "IceProbability",
                             "TotalLiquid", "Rain", "Snow", "Ice", "CloudCover", "MobileLink", "Link" },
            "hour " + std::to_string(i));
        long long epoch = hour["EpochDateTime"];
        // The forecast falls on whole hours of epoch time, whatever minute the clock shows.
        EXPECT_EQ(epoch % 3600, 0);
        // The first hour has no predecessor; from the second on, the steps must be exactly one
        // hour, which excludes gaps, repeats and a wrong order.
        if (i > 0) {
            EXPECT_EQ(epoch - previous, 3600);
        }
        previous = epoch;
        EXPECT_EQ(hour["Temperature"]["UnitType"], 17);
        EXPECT_EQ(imperial[i]["Temperature"]["UnitType"], 18);
        // Wind speed has its own pair of unit types, 7 for metric and 9 for imperial, so a switch
        // that reached the temperatures alone would be caught here.
        EXPECT_EQ(hour["Wind"]["Speed"]["UnitType"], 7);
        EXPECT_EQ(imperial[i]["Wind"]["Speed"]["UnitType"], 9);
        EXPECT_GE(hour["WeatherIcon"].get<int>(), 1);
        EXPECT_LE(hour["WeatherIcon"].get<int>(), 44);
        // Something falls exactly when the icon shows it, and then it is likely.
        bool wet = hour["TotalLiquid"]["Value"].get<double>() > 0;
        // The icon and the amount are tested separately: either one showing precipitation is
        // enough to demand a probability of at least 50.
        if (weather::iconIsWet(hour["WeatherIcon"])) {
            EXPECT_GE(hour["PrecipitationProbability"].get<int>(), 50) << i;
        }
        if (wet) {
            EXPECT_GE(hour["PrecipitationProbability"].get<int>(), 50) << i;
        }
    }
    // Strictly after the clock. With the clock at 10:00 and hours on whole steps, the earliest
    // hour accepted is 11:00.
    EXPECT_GT(metric[0]["EpochDateTime"].get<long long>(), veldrin::test::serviceNow);
}

// The fields of all 25 days are checked inside the loop; the sun's clock times are checked for the
// first day alone, whose date is known.
TEST_F(WeatherServiceTest, DailyForecastHasHeadlineDaysSunAndMoon)
{
    auto summary = getJSON("/forecasts/v1/daily/25day/" + keyOf("Boulder"), { { "metric", "true" }, { "details", "true" } });
    expectKeys(summary, { "Headline/EffectiveDate", "Headline/EffectiveEpochDate", "Headline/Severity", "Headline/Text",
                            "Headline/Category", "Headline/EndDate", "Headline/EndEpochDate", "DailyForecasts" },
        "summary");
    EXPECT_FALSE(summary["Headline"]["Text"].get<std::string>().empty());
    const json& days = summary["DailyForecasts"];
    ASSERT_EQ(days.size(), 25u);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const json& day = days[i];
        std::string where = "day " + std::to_string(i);
        expectKeys(day, { "Date", "EpochDate", "Sun/Rise", "Sun/EpochRise", "Sun/Set", "Sun/EpochSet", "Moon/Rise", "Moon/Set",
                            "Moon/Phase", "Moon/Age", "Temperature/Minimum", "Temperature/Maximum",
                            "ThermaraTemperature/Minimum", "ThermaraTemperatureShade/Maximum", "HoursOfSun", "AirAndPollen",
                            "Day/Icon", "Day/IconPhrase", "Day/ShortPhrase", "Day/LongPhrase", "Day/PrecipitationProbability",
                            "Day/ThunderstormProbability", "Day/RainProbability", "Day/SnowProbability", "Day/IceProbability",
                            "Day/Wind/Speed", "Day/WindGust/Speed", "Day/TotalLiquid", "Day/Rain", "Day/Snow", "Day/Ice",
                            "Day/HoursOfPrecipitation", "Day/HoursOfRain", "Day/CloudCover", "Night/Icon", "Night/LongPhrase",
                            "Sources", "MobileLink", "Link" },
            where);
        EXPECT_TRUE(std::regex_match(day["Date"].get<std::string>(), localDate)) << where;
        EXPECT_LE(day["Temperature"]["Minimum"]["Value"].get<double>(), day["Temperature"]["Maximum"]["Value"].get<double>()) << where;
        // Boulder has a sunrise and a sunset every day of the year.
        ASSERT_TRUE(day["Sun"]["EpochRise"].is_number()) << where;
        ASSERT_TRUE(day["Sun"]["EpochSet"].is_number()) << where;
        EXPECT_LT(day["Sun"]["EpochRise"].get<long long>(), day["Sun"]["EpochSet"].get<long long>()) << where;
        int dayIcon = day["Day"]["Icon"], nightIcon = day["Night"]["Icon"];
        // Icons 1 to 6 and 30 to 32 pass for the day half alone, 33 to 44 for the night half
        // alone, and 7 to 29 for both.
        EXPECT_TRUE(dayIcon >= 1 && dayIcon <= 32) << where << " " << dayIcon;
        EXPECT_TRUE((nightIcon >= 7 && nightIcon <= 29) || (nightIcon >= 33 && nightIcon <= 44)) << where << " " << nightIcon;
        bool hasUv = false;
        // Searches by name, so the entry's position in the list is free to change.
        for (const auto& entry : day["AirAndPollen"])
            hasUv = hasUv || entry["Name"] == "UVIndex";
        EXPECT_TRUE(hasUv) << where;
    }
    // A December day in Colorado: the sun rises after seven and sets before five, local time.
    std::string rise = days[0]["Sun"]["Rise"], set = days[0]["Sun"]["Set"];
    // Characters 11 and 12 of the local date text are the hour, so "07" accepts 07:00 to 07:59 and
    // the "16" below 16:00 to 16:59.
    EXPECT_EQ(rise.substr(11, 2), "07") << rise;
    EXPECT_EQ(set.substr(11, 2), "16") << set;
    EXPECT_TRUE(rise.ends_with("-07:00")) << rise;
}

// Compares two readings of the same headline: the days its dates cover and the days its words
// name. It does so over many places and dates and also records the kinds of headline met, so that
// the sampling cannot quietly stop covering one of them.
TEST_F(WeatherServiceTest, TheHeadlinesDatesSpanTheDaysItsTextNames)
{
    // Places and weeks enough for every kind of headline, and pinned states for the stormy ones.
    std::set<std::string> kindsSeen;
    // Captures by reference, so requests made inside use the service installed just before the
    // call and `kindsSeen` builds up over all calls.
    auto check = [&](const std::string& where, const std::string& key) {
        auto summary = getJSON("/forecasts/v1/daily/5day/" + key, { { "metric", "true" } });
        const json& headline = summary["Headline"];
        std::string text = headline["Text"].get<std::string>();
        // Adds the headline and its dates to any failure below, since one `check` serves many
        // places and days.
        SCOPED_TRACE(where + ": " + text + " (" + headline["EffectiveDate"].get<std::string>() + " to "
            + headline["EndDate"].get<std::string>() + ")");
        EXPECT_EQ(daysWithinHeadline(headline, summary["DailyForecasts"]), daysNamedBy(text, summary["DailyForecasts"]));
        EXPECT_LT(headline["EffectiveEpochDate"].get<long long>(), headline["EndEpochDate"].get<long long>());
        std::string category = headline["Category"].get<std::string>();
        // A headline spanning days counts as "through" and not under its category, so each
        // category in the final list has to appear in a headline without that word.
        kindsSeen.insert(text.find(" through ") != std::string::npos ? "through" : category);
    };
    for (const char* place : { "Boulder", "Miami", "Chicago", "Tromso", "Mumbai", "Sydney" }) {
        // The key is taken once and reused with every service built below, so it has to stay the
        // same whatever the clock.
        std::string key = keyOf(place);
        // Runs from 0 to 364 in 29 steps. Since 13 is one less than two weeks, the starting
        // weekday moves back by one at each step and all seven occur.
        for (int day = 0; day < 365; day += 13) {
            service = makeService(1, veldrin::test::serviceNow + day * 86400);
            check(std::string(place) + ", day " + std::to_string(day), key);
        }
    }
    // Drops the last shifted service, whose clock stood 364 days ahead, before any state is
    // pinned.
    service = makeService();
    std::string boulder = keyOf("Boulder");
    for (const char* state : { "thunderstorm", "snow", "heat" }) {
        // An empty optional means the scenario was accepted. The states are pinned one after
        // another for the same place, with no reset between them.
        ASSERT_EQ(service->pinScenario(json { { "location", boulder }, { "state", state } }.dump()), std::nullopt);
        check(std::string("pinned ") + state, boulder);
    }
    // Fails when the samples no longer produce one of these kinds; the places, the step or the
    // pinned states would then need another choice.
    for (const char* kind : { "thunderstorm", "snow", "rain", "warmer", "cooler", "through" })
        EXPECT_TRUE(kindsSeen.count(kind)) << "no headline of the kind " << kind;
}

TEST_F(WeatherServiceTest, SunAndMoonAreThoseOfThePlaceAndDate)
{
    // Polar night in Tromsø in December: no sunrise, no sunset.
    auto tromso = getJSON("/forecasts/v1/daily/5day/" + keyOf("Tromso"), { { "metric", "true" } });
    EXPECT_TRUE(tromso["DailyForecasts"][0]["Sun"]["Rise"].is_null());
    EXPECT_TRUE(tromso["DailyForecasts"][0]["Sun"]["Set"].is_null());
    // Mumbai: sunrise a little after seven, sunset around six.
    auto mumbai = getJSON("/forecasts/v1/daily/5day/" + keyOf("Mumbai"), { { "metric", "true" } });
    EXPECT_EQ(mumbai["DailyForecasts"][0]["Sun"]["Rise"].get<std::string>().substr(11, 2), "07");
    EXPECT_EQ(mumbai["DailyForecasts"][0]["Sun"]["Set"].get<std::string>().substr(11, 2), "18");

    // Moon phases of December 2025: full on the 4th (23:14 UTC), new on the 20th (01:43 UTC).
    struct Case {
        weather::UnixTime noon;
        const char* phase;
    };
    // The first time is 4 December 12:00 UTC, eleven hours before the full moon, and the second 20
    // December, ten hours after the new moon. Both must carry the phase's name, so it belongs to
    // the day and not just to the hours after the event. The third, 8 December, lies between them.
    for (auto c : { Case { 1764849600, "Full" }, Case { 1766232000, "New" }, Case { 1765195200, "WaningGibbous" } }) {
        // Moves the clock so that the wanted date is the first day of the forecast.
        service = makeService(1, c.noon);
        auto days = getJSON("/forecasts/v1/daily/1day/" + keyOf("London"), { { "metric", "true" } })["DailyForecasts"];
        EXPECT_EQ(days[0]["Moon"]["Phase"], c.phase) << c.noon;
    }
}

TEST_F(WeatherServiceTest, AlertsAndAlarmsAreListsOfTheParsedShape)
{
    // Look through places and weeks for a few hazards: every one must have the parsed fields.
    int alertsSeen = 0, alarmsSeen = 0;
    for (const char* place : { "Boulder", "Mumbai", "Miami", "Chicago", "Toronto", "Manila" }) {
        std::string key = keyOf(place);
        // Tries weeks 0, 3 and so on up to 24, and stops once three of both kinds were seen. For
        // later places the condition then fails at once, so they cost no further requests.
        for (int week = 0; week < 26 && (alertsSeen < 3 || alarmsSeen < 3); week += 3) {
            service = makeService(1, veldrin::test::serviceNow + week * 7 * 86400);
            for (const auto& alert : getJSON("/alerts/v1/" + key, { { "details", "true" } })) {
                ++alertsSeen;
                expectKeys(alert, { "CountryCode", "AlertID", "Description/Localized", "Description/English", "Priority",
                                      "Type", "Source", "Area", "MobileLink", "Link" },
                    place);
                // Guards the access to the first area below.
                ASSERT_FALSE(alert["Area"].empty());
                expectKeys(alert["Area"][0], { "Name", "StartTime", "EpochStartTime", "EndTime", "EpochEndTime",
                                                 "LastAction/Localized", "Text", "Summary" },
                    place);
                EXPECT_LT(alert["Area"][0]["EpochStartTime"].get<long long>(), alert["Area"][0]["EpochEndTime"].get<long long>());
            }
            for (const auto& day : getJSON("/alarms/v1/5day/" + key, { { "details", "true" } })) {
                ++alarmsSeen;
                expectKeys(day, { "Date", "EpochDate", "Alarms", "MobileLink", "Link" }, place);
                // A day is listed because it has alarms, so one with an empty list is an error.
                ASSERT_FALSE(day["Alarms"].empty());
                static const std::set<std::string> types { "Ice", "Rain", "Snow", "Wind", "WindGusts", "Thunderstorm" };
                for (const auto& alarm : day["Alarms"]) {
                    EXPECT_TRUE(types.count(alarm["AlarmType"].get<std::string>())) << alarm["AlarmType"];
                    expectKeys(alarm, { "Value/Metric", "Value/Imperial", "Day/Metric", "Night/Imperial" }, place);
                }
            }
        }
    }
    // Without these two checks the test would pass when no hazard turned up, since the loops above
    // would then have checked nothing.
    EXPECT_GE(alertsSeen, 1);
    EXPECT_GE(alarmsSeen, 1);
}

// Pins a wind alert with a chosen end and checks how that end is worded. The day is left out when
// the end falls on the place's current date, the weekday is added for the next day, and the date
// as well a week on. Boulder is given a 12-hour clock, Tromsø and Tokyo a 24-hour one.
TEST_F(WeatherServiceTest, AnAlertsSummaryEndsOnThePlacesClockAndDay)
{
    // 2025-12-13 10:00 UTC: Saturday 03:00 in Boulder, 11:00 in Tromsø, 19:00 in Tokyo.
    struct Case {
        const char* place;
        // UTC seconds. 1765670400 is 14 December 00:00 UTC, which in Boulder, seven hours behind,
        // is 17:00 on the 13th and so still today.
        weather::UnixTime until;
        const char* summary;
    };
    const Case cases[] = {
        // Today in Boulder although tomorrow in UTC.
        { "Boulder", 1765670400, "High Wind Warning in effect until 5:00 PM" },
        { "Boulder", 1765654200, "High Wind Warning in effect until 12:30 PM" },
        { "Boulder", 1765756800, "High Wind Warning in effect until 5:00 PM Sunday" },
        { "Boulder", 1765697400, "High Wind Warning in effect until 12:30 AM Sunday" },
        // A week on, the weekday alone would read as this Saturday.
        { "Boulder", 1766275200, "High Wind Warning in effect until 5:00 PM Saturday, December 20" },
        { "Tromso", 1765728000, "High Wind Warning in effect until 17:00 Sunday" },
        { "Tokyo", 1765636200, "High Wind Warning in effect until 23:30" },
        // Tomorrow in Tokyo although today in UTC.
        { "Tokyo", 1765639800, "High Wind Warning in effect until 00:30 Sunday" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " until " + std::to_string(c.until));
        std::string key = keyOf(c.place);
        // "alerts" is given as a list with one element. Boulder is pinned several times on the
        // same service, so a new pin has to take the place of the old one for the single alert
        // expected below.
        ASSERT_EQ(service->pinScenario(json { { "location", key }, { "state", "alert" }, { "alerts", { "Wind" } }, { "until", c.until } }.dump()),
            std::nullopt);
        auto alerts = getJSON("/alerts/v1/" + key, { { "details", "true" } });
        ASSERT_EQ(alerts.size(), 1u) << alerts.dump();
        EXPECT_EQ(alerts[0]["Area"][0]["Summary"], std::string(c.summary));
        // The wording is for readers; the epoch field has to return the pinned end to the second.
        EXPECT_EQ(alerts[0]["Area"][0]["EpochEndTime"], c.until);
    }
}

TEST_F(WeatherServiceTest, MinuteForecastOnlyWhereOffered)
{
    struct Case {
        const char* position;
        bool offered;
    };
    const Case cases[] = {
        { "40.0194,-105.2928", true },    // Boulder, Colorado
        { "43.6532,-79.3832", true },     // Toronto
        { "35.6762,139.6503", true },     // Tokyo
        { "51.5074,-0.1278", true },      // London
        { "53.3498,-6.2603", true },      // Dublin
        { "61.2181,-149.9003", false },   // Anchorage, Alaska
        { "21.3069,-157.8583", false },   // Honolulu, Hawaii
        { "19.0760,72.8777", false },     // Mumbai
        { "69.6492,18.9553", false },     // Tromsø
        { "0.0,-30.0", false },           // the middle of the Atlantic
    };
    for (const auto& c : cases) {
        auto response = get("/forecasts/v1/minute/1minute", { { "q", c.position }, { "details", "true" } });
        EXPECT_EQ(response.status, c.offered ? 200 : 404) << c.position;
        // A refusal carries no forecast, so the checks below apply to the offered places alone.
        if (!c.offered)
            continue;
        auto answer = json::parse(response.body);
        expectKeys(answer, { "Summary/Phrase", "Summaries", "Intervals" }, c.position);
        // One interval for each minute of two hours; the length is asserted before the first is
        // read.
        ASSERT_EQ(answer["Intervals"].size(), 120u);
        const json& first = answer["Intervals"][0];
        expectKeys(first, { "StartDateTime", "StartEpochDateTime", "Minute", "Dbz", "ShortPhrase", "Threshold", "Color/Hex",
                              "SimplifiedColor/Hex", "PrecipitationType" },
            c.position);
        // The summaries cover the two hours without gaps.
        int next = 0;
        for (const auto& summary : answer["Summaries"]) {
            // Each summary starts at the minute after the previous one ended. If the first runs
            // from 0 to 29, its count is 30 and the next must start at 30.
            EXPECT_EQ(summary["StartMinute"].get<int>(), next);
            next = summary["EndMinute"].get<int>() + 1;
            EXPECT_EQ(summary["CountMinute"].get<int>(), summary["EndMinute"].get<int>() - summary["StartMinute"].get<int>() + 1);
        }
        // The last summary must end at minute 119. An empty list fails too, as `next` would still
        // be 0.
        EXPECT_EQ(next, 120);
    }
}

TEST_F(WeatherServiceTest, MapOverlayMetadataAndTiles)
{
    auto metadata = getJSON("/tiles/client/nimbwxios7tiles/", { { "cbt", "202512131000" }, { "p", "l2radar" }, { "r", "json" } });
    expectKeys(metadata, { "validTime", "url", "maxLevels", "frames" }, "metadata");
    EXPECT_TRUE(std::regex_match(metadata["validTime"].get<std::string>(), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d)")));
    // The newest frame is ten minutes behind the clock's 10:00, and the month comes before the
    // day.
    EXPECT_EQ(metadata["validTime"], "12/13/2025 09:50");
    ASSERT_EQ(metadata["frames"].size(), 8u);
    // Frames run from oldest to newest, and the last one is the time part of `validTime`.
    EXPECT_EQ(metadata["frames"].back(), "0950");
    for (const auto& frame : metadata["frames"])
        EXPECT_EQ(frame.get<std::string>().size(), 4u);
    std::string base = metadata["url"];
    // Only the end of the address is compared, so the host and port in front of it may vary.
    ASSERT_TRUE(base.ends_with("/tiles/l2radar")) << base;

    // Uses a frame named in the metadata. The last argument leaves out the API key, which tiles
    // and their metadata do not require.
    auto tile = get("/tiles/l2radar/0950/5/6_12.png", {}, false);
    EXPECT_EQ(tile.status, 200);
    EXPECT_EQ(tile.contentType, "image/png");
    ASSERT_GT(tile.body.size(), 8u);
    // A PNG file starts with an eight-byte signature whose bytes 1 to 3 are the letters "PNG". The
    // length check above demands more than that signature.
    EXPECT_EQ(tile.body.substr(1, 3), "PNG");

    for (const char* product : { "canrad", "worldsat", "satconus", "eurorad", "nordicrad", "nweurorad", "japanrad", "spainrad" }) {
        EXPECT_EQ(get("/tiles/client/nimbwxios7tiles/", { { "p", product }, { "r", "json" } }, false).status, 200) << product;
    }

    struct Bad {
        const char* path;
        int status;
    };
    // Each path has one bad part: the zoom level, a tile index (level 2 has four tiles a side, 0
    // to 3), the time (24:60 does not exist) or the product.
    for (auto bad : { Bad { "/tiles/l2radar/0950/11/0_0.png", 404 }, Bad { "/tiles/l2radar/0950/2/4_0.png", 404 },
             Bad { "/tiles/l2radar/2460/2/0_0.png", 404 }, Bad { "/tiles/nosuch/0950/2/0_0.png", 404 } })
        EXPECT_EQ(get(bad.path, {}, false).status, bad.status) << bad.path;
    // An unknown product is a bad parameter here, hence 400, while in a tile's path it is a
    // missing resource, hence 404.
    EXPECT_EQ(get("/tiles/client/nimbwxios7tiles/", { { "p", "nosuch" }, { "r", "json" } }, false).status, 400);
}

TEST_F(WeatherServiceTest, RefusesBadRequestsWithErrorObjects)
{
    std::string key = keyOf("Boulder");
    struct Case {
        std::string path;
        std::multimap<std::string, std::string> parameters;
        // When false, the request carries just the parameters given, which lets a case supply a
        // wrong or an empty key of its own.
        bool withKey;
        int status;
    };
    // The status tells the causes apart: 401 for the API key, 400 for input that is malformed or
    // out of range, 404 for a well-formed location key or a path that does not exist. So "12x"
    // gives 400, but "1" gives 404.
    const Case cases[] = {
        { "/currentconditions/v1/" + key, {}, false, 401 },
        { "/currentconditions/v1/" + key, { { "apikey", "wrong" } }, false, 401 },
        { "/forecasts/v1/daily/5day/" + key, { { "apikey", "" } }, false, 401 },
        { "/currentconditions/v1/12x", {}, true, 400 },
        { "/currentconditions/v1/1", {}, true, 404 },
        { "/forecasts/v1/hourly/0hour/" + key, {}, true, 400 },
        { "/forecasts/v1/hourly/999hour/" + key, {}, true, 400 },
        { "/forecasts/v1/daily/99day/" + key, {}, true, 400 },
        { "/locations/v1/cities/geoposition/search", { { "q", "north,pole" } }, true, 400 },
        { "/locations/v1/cities/geoposition/search", { { "q", "91,0" } }, true, 400 },
        { "/locations/v1/cities/search", {}, true, 400 },
        { "/forecasts/v1/minute/1minute", { { "q", "" } }, true, 400 },
        { "/forecasts/v1/weekly/" + key, {}, true, 404 },
        { "/nothing/here", {}, true, 404 },
    };
    for (const auto& c : cases) {
        auto response = get(c.path, c.parameters, c.withKey);
        EXPECT_EQ(response.status, c.status) << c.path;
        // Parsing without exceptions turns invalid JSON into a discarded value, which is not an
        // object, so the next line fails and shows the body instead of throwing.
        auto body = json::parse(response.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.path << ": " << response.body;
        EXPECT_TRUE(body.contains("Code") && body.contains("Message")) << c.path;
    }
    // A search that finds nothing is an empty list, not an error.
    EXPECT_EQ(getJSON("/locations/v1/cities/search", { { "q", "Zzyzzyxville" } }), json::array());
}

TEST_F(WeatherServiceTest, AnswersAreDeterministicForPlaceTimeAndSeed)
{
    std::string key = keyOf("Boulder");
    std::vector<std::pair<std::string, std::multimap<std::string, std::string>>> requests {
        { "/currentconditions/v1/" + key, { { "details", "true" } } },
        { "/forecasts/v1/hourly/72hour/" + key, { { "metric", "true" } } },
        { "/forecasts/v1/daily/25day/" + key, { { "metric", "true" } } },
        { "/forecasts/v1/minute/1minute", { { "q", "40.0194,-105.2928" } } },
    };
    // A separate instance with the same seed, so equal answers cannot come from something the
    // first instance kept from its own request.
    auto again = makeService(1);
    auto otherSeed = makeService(2);
    for (auto& [path, parameters] : requests) {
        auto first = get(path, parameters);
        // Requests go through `service`, so the other instances are swapped into it in turn. The
        // last two swaps undo the first two in reverse order, which leaves all three variables as
        // they were for the next path.
        std::swap(service, again);
        auto second = get(path, parameters);
        std::swap(service, otherSeed);
        auto other = get(path, parameters);
        std::swap(service, otherSeed);
        std::swap(service, again);
        // Bodies are compared as text, so the order of fields and the formatting of numbers must
        // repeat as well.
        EXPECT_EQ(first.body, second.body) << path;
        if (path.find("minute") == std::string::npos) { // a dry two hours may look alike under any seed
            EXPECT_NE(first.body, other.body) << path;
        }
    }
}

TEST_F(WeatherServiceTest, ExpiresHeaderIsAnHTTPDateInTheFuture)
{
    auto response = get("/currentconditions/v1/" + keyOf("Boulder"), { { "details", "true" } });
    // Checked first because indexing a map with a missing name would insert an empty value.
    ASSERT_TRUE(response.headers.count("Expires"));
    // 2025-12-13 10:00 UTC plus ten minutes.
    EXPECT_EQ(response.headers["Expires"], "Sat, 13 Dec 2025 10:10:00 GMT");
}

TEST(WeatherServiceUnitsTest, ATemperatureDifferenceConvertsByTheFactorAlone)
{
    struct Case {
        double celsius;
        double fahrenheit;
    };
    // -1.2 times 9/5 is -2.16, written as -2.2, so the result is rounded to one decimal. -10 has
    // to give -18; the conversion for a reading would give 14.
    for (Case c : { Case { -1.2, -2.2 }, Case { 0, 0 }, Case { 3.5, 6.3 }, Case { -10, -18 } }) {
        SCOPED_TRACE(c.celsius);
        weather::JsonWriter out;
        weather::detail::temperatureDifferencePair(out, c.celsius);
        json pair = json::parse(out.take());
        // The value goes through JSON text and back, so this also checks that the text keeps the
        // Celsius figure as it was given.
        EXPECT_DOUBLE_EQ(pair["Metric"]["Value"].get<double>(), c.celsius);
        EXPECT_DOUBLE_EQ(pair["Imperial"]["Value"].get<double>(), c.fahrenheit);
        EXPECT_EQ(pair["Imperial"]["Unit"], "F");
    }
}
