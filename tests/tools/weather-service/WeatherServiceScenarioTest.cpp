/*
 * Checks that a weather state pinned through the service's scenario control path shows in every
 * kind of answer for the place: observation, hourly, daily and minute forecasts, alerts and radar
 * tiles. pin() posts a scenario, answers() collects what the service then says, and the tests
 * compare that with the pinned state or with answers fetched before it. Pins stay until they are
 * deleted, so baselines have to be fetched before pinning, and loops over several states clear the
 * pins first. The last test hands the same kind of scenario to the service's executable as a file.
 */
#include "tests/tools/weather-service/PngDecoding.h"
#include "tests/tools/weather-service/ServiceExecutable.h"
#include "tests/tools/weather-service/ServiceTestSupport.h"
#include "tests/Support/TemporaryDirectory.h"

#include "Platform/Location/Gazetteer.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using nlohmann::json;

namespace {

/// Every answer kind of one place, as the app asks for them.
struct Answers {
    json current;       // the latest observation
    json hourly;        // 12 hours, metric
    json daily;         // 5 days, metric
    json alerts;
    json minute;        // at the place's own position, or null when not offered
    // Stays 0 when the request itself failed, which keeps that apart from the 404 of a place
    // without a minute forecast.
    int minuteStatus { 0 };
    // The top byte is the opacity, and 0 there means that nothing falls at the place.
    std::uint32_t radar { 0 };   // premultiplied ARGB of the latest radar frame at the place
};

// Shared by the checks on current, hourly and daily icons, so all of them are held to the same set
// of numbers.
bool isThunderIcon(int icon) { return icon == 15 || icon == 16 || icon == 17 || icon == 41 || icon == 42; }

// A set, because the tests ask whether a type is in force and not how many alerts carry it. An
// alert without a text in Type throws, which fails the test.
std::set<std::string> alertTypes(const json& alerts)
{
    std::set<std::string> types;
    for (const auto& alert : alerts)
        types.insert(alert["Type"].get<std::string>());
    return types;
}

// Pinned weather states over loopback HTTP, at the fixed test time (03:00 in Boulder, 11:00 in Tromsø).
class WeatherServiceScenarioTest : public veldrin::test::WeatherServiceTest {
protected:
    void SetUp() override
    {
        // If the service doesn't start, the ASSERT ends SetUp and GoogleTest skips the test body,
        // so no test meets a null client or an empty key.
        ASSERT_TRUE(service->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        client->set_read_timeout(20, 0);
        boulder = keyOf("Boulder");
        tromso = keyOf("Tromso");
    }

    /// POSTs a scenario; the status and the answer.
    std::pair<int, json> pin(const json& scenario)
    {
        auto result = client->Post("/__control/scenario", scenario.dump(), "application/json");
        // Status 0 matches no HTTP status, so a lost connection fails the caller's comparison
        // instead of being dereferenced here.
        if (!result)
            return { 0, json() };
        // Parsed without exceptions: an answer that isn't JSON becomes a discarded value and the
        // status is still reported.
        return { result->status, json::parse(result->body, nullptr, false) };
    }

    // Fetches a path that is expected to answer 200. GoogleTest's ASSERT macros work only in
    // functions returning void, so failures are recorded with EXPECT and the function goes on: an
    // empty text without a connection, the body as it came for any other status. Paths that may
    // rightly answer 404 are fetched with client directly.
    std::string body(const std::string& path)
    {
        auto result = client->Get(path);
        EXPECT_TRUE(result) << path;
        if (!result)
            return {};
        EXPECT_EQ(result->status, 200) << path << ": " << result->body;
        return result->body;
    }

    json fetch(const std::string& path) { return json::parse(body(path), nullptr, false); }

    // Has no leading ? or &, as it comes first in some queries and last in others; the caller
    // supplies the separator.
    std::string auth() const { return "apikey=" + veldrin::test::serviceKey; }

    // The key must be the decimal key of a place in the gazetteer, as keyOf() supplies: the result
    // of the lookup is dereferenced without a check, and stoul throws on text that doesn't start
    // with a number.
    const plat::GazetteerPlace& placeOf(const std::string& key)
    {
        return *plat::Gazetteer::shared()->findByKey(static_cast<std::uint32_t>(std::stoul(key)));
    }

    Answers answers(const std::string& key)
    {
        Answers a;
        // The observation comes as a list, and its first entry is the latest one.
        a.current = fetch("/currentconditions/v1/" + key + "?details=true&" + auth())[0];
        a.hourly = fetch("/forecasts/v1/hourly/12hour/" + key + "?metric=true&" + auth());
        a.daily = fetch("/forecasts/v1/daily/5day/" + key + "?metric=true&" + auth());
        a.alerts = fetch("/alerts/v1/" + key + "?" + auth());
        const auto& place = placeOf(key);
        char position[64];
        std::snprintf(position, sizeof position, "%.6f,%.6f", place.latitude, place.longitude);
        // Asked for by position instead of by key, and without body(), because a place that has no
        // minute forecast answers 404 and that must not count as a failure here. The minute member
        // then stays null.
        auto minute = client->Get("/forecasts/v1/minute/1minute?q=" + std::string(position) + "&" + auth());
        a.minuteStatus = minute ? minute->status : 0;
        if (minute && minute->status == 200)
            a.minute = json::parse(minute->body);
        a.radar = radarAt(place.latitude, place.longitude);
        return a;
    }

    /// The pixel of the latest radar frame (09:50) at a position, zoom 8.
    std::uint32_t radarAt(double latitude, double longitude)
    {
        // At zoom 8 the world is 256 tiles wide and 256 high, each 256 pixels square.
        constexpr int zoom = 8;
        double scale = 1 << zoom;
        // Web Mercator position counted in tiles from the western edge. Boulder at -105.292778
        // gives 74.707222 / 360 * 256 = 53.125: tile 53, and 0.125 * 256 puts the pixel in column
        // 32.
        double x = (longitude + 180.0) / 360.0 * scale;
        double sinLat = std::sin(latitude * std::numbers::pi / 180.0);
        // Counts downwards from the north: the equator gives 0.5 * 256 = 128 and Boulder about
        // 96.9, so its tile is 53_96. The latitude has to stay clear of the poles, where the
        // quotient becomes zero or infinite.
        double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi)) * scale;
        std::string png = body("/tiles/l2radar/0950/" + std::to_string(zoom) + "/" + std::to_string(static_cast<int>(x)) + "_"
            + std::to_string(static_cast<int>(y)) + ".png");
        cairo_surface_t* surface = veldrin::test::decodePNG(png);
        // A pixel of 0 also means dry weather, so a tile that doesn't decode is reported as a
        // failure of its own instead of passing for a dry one.
        std::uint32_t pixel = 0;
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            // Cairo requires a flush before the pixels of a surface are read directly.
            cairo_surface_flush(surface);
            int px = static_cast<int>((x - std::floor(x)) * 256), py = static_cast<int>((y - std::floor(y)) * 256);
            // The stride is the length of a row in bytes and may exceed 256 * 4, so the row is
            // found by bytes first and the column by whole pixels after that.
            const unsigned char* row = cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
            pixel = reinterpret_cast<const std::uint32_t*>(row)[px];
        } else
            ADD_FAILURE() << "the radar tile does not decode";
        // Reached whether or not the tile decoded; cairo allows a surface in an error state to be
        // destroyed as well.
        cairo_surface_destroy(surface);
        return pixel;
    }

    std::unique_ptr<httplib::Client> client;
    std::string boulder, tromso;
};

}

TEST_F(WeatherServiceScenarioTest, EveryAnswerKindFollowsThePinnedState)
{
    // One row per state. The shared checks in the loop use the fields up to icon, and more holds
    // what is particular to the state. Now and soon are separate because rain-soon is dry at the
    // moment but wet in the coming hours.
    struct Case {
        const char* name;
        json pin;                           // without the location
        const char* precipitation;          // what falls now (current, minute forecast, radar); null: dry
        const char* soon;                   // what falls in the coming hours (hourly, daily); null: dry
        const char* minutePhrase;
        const char* alert;                  // an alert type that must be in force; null: none needed
        std::function<bool(int)> icon;      // the current icon
        std::function<void(const Answers&)> more;
    };
    // Accepts numbers up to 11 and from 30 to 38, as the weather before the rain may have any dry
    // icon: 11 passes, 12 and 29 don't.
    auto dryIcon = [](int icon) { return icon < 12 || (icon > 29 && icon < 39); };
    const Case cases[] = {
        { "clear", { { "state", "clear" } }, nullptr, nullptr, "No precipitation for at least 120 min", nullptr,
            [](int icon) { return icon == 33 || icon == 1; },
            [](const Answers& a) {
                // A clear state has to be clear in the details too, with hardly any cloud, a long
                // view and no chance of rain in any of the hours.
                EXPECT_LE(a.current["CloudCover"].get<int>(), 10);
                EXPECT_GE(a.current["Visibility"]["Metric"]["Value"].get<double>(), 16.0);
                for (const auto& hour : a.hourly)
                    EXPECT_EQ(hour["PrecipitationProbability"], 0);
            } },
        { "rain-soon", { { "state", "rain-soon" }, { "minutes", 12 } }, nullptr, "Rain", "Rain starting in 12 min", nullptr,
            dryIcon,
            [](const Answers& a) {
                // A const json must be an object before it is indexed by name. The ASSERT leaves
                // only this lambda, and the loop goes on to the next state.
                ASSERT_TRUE(a.minute.is_object());
                // Intervals count minutes from now, starting at 0. With minutes set to 12,
                // interval 11 is the last dry one and interval 12 the first with rain.
                EXPECT_TRUE(a.minute["Intervals"][11]["PrecipitationType"].is_null());
                EXPECT_EQ(a.minute["Intervals"][12]["PrecipitationType"], "Rain");
                EXPECT_EQ(a.minute["Summary"]["TypeId"], 1);
            } },
        { "thunderstorm", { { "state", "thunderstorm" } }, "Rain", "Rain", "Rain for at least 120 min", "Thunderstorm",
            isThunderIcon,
            [](const Answers& a) {
                // The storm has to be in full force from the first minute and to appear in the
                // hourly forecast, the day's icon and the headline as well.
                EXPECT_EQ(a.minute["Intervals"][0]["Threshold"], "Heavy");
                EXPECT_GT(a.hourly[0]["ThunderstormProbability"].get<int>(), 0);
                EXPECT_TRUE(isThunderIcon(a.daily["DailyForecasts"][0]["Day"]["Icon"].get<int>()));
                EXPECT_EQ(a.daily["Headline"]["Category"], "thunderstorm");
            } },
        { "snow", { { "state", "snow" } }, "Snow", "Snow", "Snow for at least 120 min", "WinterStorm",
            [](int icon) { return (icon >= 19 && icon <= 23) || icon == 43 || icon == 44; },
            [](const Answers& a) {
                // Snow needs freezing air, so the pin has to bring the temperature down with it,
                // not just change the kind of precipitation.
                EXPECT_LE(a.current["Temperature"]["Metric"]["Value"].get<double>(), 0.0);
                EXPECT_GT(a.hourly[0]["Snow"]["Value"].get<double>(), 0.0);
                EXPECT_GT(a.daily["DailyForecasts"][0]["Day"]["Snow"]["Value"].get<double>(), 0.0);
                // Snow on the radar is blue.
                EXPECT_GT(a.radar & 0xff, (a.radar >> 16) & 0xff);
            } },
        { "fog", { { "state", "fog" } }, nullptr, nullptr, "No precipitation for at least 120 min", nullptr,
            [](int icon) { return icon == 11; },
            [](const Answers& a) {
                // Fog shows in the visibility and the obstruction code, while precipitation stays
                // absent, so the shared checks treat this state as dry.
                EXPECT_LT(a.current["Visibility"]["Metric"]["Value"].get<double>(), 1.0);
                EXPECT_EQ(a.current["ObstructionsToVisibility"], "F");
                EXPECT_EQ(a.hourly[0]["WeatherIcon"], 11);
                EXPECT_EQ(a.daily["DailyForecasts"][0]["Night"]["Icon"], 11);
            } },
        { "heat", { { "state", "heat" } }, nullptr, nullptr, "No precipitation for at least 120 min", "Heat",
            [](int icon) { return icon == 33 || icon == 30 || icon == 1; },
            [](const Answers& a) {
                EXPECT_GE(a.current["Temperature"]["Metric"]["Value"].get<double>(), 30.0);   // even at night
                EXPECT_GE(a.daily["DailyForecasts"][0]["Temperature"]["Maximum"]["Value"].get<double>(), 38.0);
                EXPECT_EQ(a.daily["DailyForecasts"][0]["Day"]["Icon"], 30);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each state starts from the place's own weather; otherwise the pin of the previous row
        // would still be there. Deleting when nothing is pinned answers 200 as well, as the first
        // round shows.
        ASSERT_EQ(client->Delete("/__control/scenario")->status, 200);
        json pinned = c.pin;
        // The location is added to a copy, as the table is const and built without it.
        pinned["location"] = boulder;
        auto [status, answer] = pin(pinned);
        ASSERT_EQ(status, 200) << answer.dump();
        ASSERT_EQ(answer["pins"].size(), 1u);
        EXPECT_EQ(answer["pins"][0]["state"], c.name);

        Answers a = answers(boulder);
        // Now: the observation, the first minute and the radar agree.
        bool wetNow = c.precipitation != nullptr;
        EXPECT_EQ(a.current["HasPrecipitation"], wetNow);
        // In dry weather the member is null. Both branches are made json so that the conditional
        // has a single type and null can be compared with the answer.
        EXPECT_EQ(a.current["PrecipitationType"], wetNow ? json(c.precipitation) : json(nullptr));
        EXPECT_TRUE(c.icon(a.current["WeatherIcon"].get<int>())) << a.current["WeatherIcon"];
        ASSERT_EQ(a.minuteStatus, 200);
        EXPECT_EQ(a.minute["Summary"]["Phrase"], c.minutePhrase);
        EXPECT_EQ(a.minute["Intervals"][0]["PrecipitationType"], wetNow ? json(c.precipitation) : json(nullptr));
        // Any opacity at all means that the radar draws precipitation over the place.
        EXPECT_EQ((a.radar >> 24) != 0, wetNow) << std::hex << a.radar;

        // The coming hours and days.
        bool wetSoon = c.soon != nullptr;
        // Applies to all twelve hours. For rain-soon even the first one is wet, because the rain
        // starts 12 minutes from now and the forecast begins with the next full hour.
        for (const auto& hour : a.hourly) {
            EXPECT_EQ(hour["HasPrecipitation"], wetSoon) << hour["DateTime"];
            if (wetSoon) {
                // The text in soon doubles as the name of the member with the amount, "Rain" or
                // "Snow", so the amount has to be given under the right kind.
                EXPECT_GT(hour[std::string(c.soon)]["Value"].get<double>(), 0.0) << hour["DateTime"];
            }
        }
        for (const char* half : { "Day", "Night" })
            EXPECT_EQ(a.daily["DailyForecasts"][0][half]["HasPrecipitation"], wetSoon) << half;

        auto types = alertTypes(a.alerts);
        // Only the named type is required; alerts of other types may be in force beside it.
        if (c.alert) {
            EXPECT_TRUE(types.count(c.alert)) << a.alerts.dump();
        }
        // Holds for clear, fog and heat. rain-soon is left out because the rain it brings may
        // justify such an alert.
        if (!wetNow && !wetSoon) {
            for (const char* wet : { "Thunderstorm", "Flood", "WinterStorm", "IceStorm", "Rain", "Snow" })
                EXPECT_FALSE(types.count(wet)) << wet;
        }
        c.more(a);
    }
}

TEST_F(WeatherServiceScenarioTest, PinnedAlertsAreTheAlertsInForceAndTheirPushNamesThem)
{
    // The whole text is kept, so the comparison at the end notices a change in any member, not
    // just in those a test would think of.
    std::string before = body("/currentconditions/v1/" + boulder + "?details=true&" + auth());
    auto [status, answer] = pin({ { "location", boulder }, { "state", "alert" }, { "alerts", { "Flood", "Wind" } } });
    ASSERT_EQ(status, 200) << answer.dump();
    // The pin's answer includes a ready push message, whose text has to name both alerts and the
    // place.
    std::string push = answer["pins"][0]["push"]["aps"]["alert"].get<std::string>();
    EXPECT_NE(push.find("Flood Watch"), std::string::npos) << push;
    EXPECT_NE(push.find("High Wind Warning"), std::string::npos) << push;
    EXPECT_NE(push.find("Boulder"), std::string::npos) << push;

    auto alerts = fetch("/alerts/v1/" + boulder + "?" + auth());
    ASSERT_EQ(alerts.size(), 2u) << alerts.dump();
    // The warning before the watch, as the service orders alerts.
    EXPECT_EQ(alerts[0]["Type"], "Wind");
    // Wind was named second in the pin but comes first here, so the order follows the level of the
    // alert and not the order of the request.
    EXPECT_EQ(alerts[0]["Description"]["English"], "High Wind Warning");
    EXPECT_EQ(alerts[1]["Type"], "Flood");
    EXPECT_EQ(alerts[1]["Level"], "Watch");
    // In force means that the alert started no later than the test time and ends after it.
    EXPECT_LE(alerts[0]["Area"][0]["EpochStartTime"].get<long long>(), veldrin::test::serviceNow);
    EXPECT_GT(alerts[0]["Area"][0]["EpochEndTime"].get<long long>(), veldrin::test::serviceNow);
    // The weather itself is left as it was; other places keep their own alerts.
    EXPECT_EQ(body("/currentconditions/v1/" + boulder + "?details=true&" + auth()), before);
    EXPECT_FALSE(alertTypes(fetch("/alerts/v1/" + tromso + "?" + auth())).count("Flood"));
}

TEST_F(WeatherServiceScenarioTest, APartnerIsNamedAsTheSourceOfThePlacesWeather)
{
    std::string before = body("/currentconditions/v1/" + boulder + "?details=true&" + auth());
    // A pin may name a partner without a state; it then changes who is credited and leaves the
    // weather alone.
    ASSERT_EQ(pin({ { "location", boulder }, { "partner", "Orvelle" } }).first, 200);
    auto location = fetch("/locations/v1/" + boulder + "?details=true&" + auth());
    std::map<std::string, std::string> sources;
    // Collected by data type, so the checks below don't depend on the order in which the service
    // lists its sources.
    for (const auto& source : location["Details"]["Sources"])
        sources[source["DataType"].get<std::string>()] = source["Source"].get<std::string>();
    EXPECT_EQ(sources["CurrentConditions"], "Orvelle");
    EXPECT_EQ(sources["DailyForecast"], "Orvelle");
    EXPECT_EQ(sources["Precipio"], "Orvelle");
    EXPECT_EQ(fetch("/forecasts/v1/daily/1day/" + boulder + "?" + auth())["DailyForecasts"][0]["Sources"], json({ "Orvelle" }));
    // Only the source changes; another place keeps ours.
    EXPECT_EQ(body("/currentconditions/v1/" + boulder + "?details=true&" + auth()), before);
    auto other = fetch("/locations/v1/" + tromso + "?details=true&" + auth());
    EXPECT_EQ(other["Details"]["Sources"][2]["Source"], "Veldrin Synthetic Weather");
}

TEST_F(WeatherServiceScenarioTest, EveryPlacePinsGiveWayToAPlacesOwnAndClearingRestoresTheSyntheticWeather)
{
    const std::string paths[] = {
        "/currentconditions/v1/" + tromso + "?details=true&" + auth(),
        "/forecasts/v1/hourly/12hour/" + tromso + "?metric=true&" + auth(),
        "/forecasts/v1/daily/5day/" + boulder + "?" + auth(),
        "/alerts/v1/" + boulder + "?" + auth(),
        "/tiles/l2radar/0950/3/1_2.png",
    };
    // Baselines of several answer kinds and both places, fetched before any pin. The last loop
    // expects exactly these texts again once everything is cleared.
    std::vector<std::string> before;
    for (const auto& path : paths)
        before.push_back(body(path));

    // Both pins apply to Boulder, and its own has to win over the one for every place. Tromsø has
    // none of its own and gets the thunderstorm.
    ASSERT_EQ(pin(json::array({ { { "location", "*" }, { "state", "thunderstorm" } }, { { "location", boulder }, { "state", "clear" } } })).first, 200);
    EXPECT_TRUE(isThunderIcon(fetch(paths[0])[0]["WeatherIcon"].get<int>()));
    EXPECT_EQ(fetch("/currentconditions/v1/" + boulder + "?" + auth())[0]["HasPrecipitation"], false);
    // Tromsø has no minute forecast of its own; a pinned thunderstorm doesn't give it one.
    EXPECT_EQ(client->Get("/forecasts/v1/minute/1minute?q=69.666667,18.916667&" + auth())->status, 404);

    // Forgetting the every-place pin leaves Boulder's.
    auto left = client->Delete("/__control/scenario?location=*");
    ASSERT_EQ(left->status, 200);
    // The answer to the deletion lists the pins that remain, here Boulder's alone.
    EXPECT_EQ(json::parse(left->body)["pins"].size(), 1u);
    EXPECT_EQ(body(paths[0]), before[0]);
    EXPECT_EQ(fetch("/currentconditions/v1/" + boulder + "?" + auth())[0]["CloudCover"].get<int>() <= 10, true);

    // Without a location the deletion removes every pin, whichever place it was for.
    ASSERT_EQ(client->Delete("/__control/scenario")->status, 200);
    EXPECT_TRUE(fetch("/__control/scenario")["pins"].empty());
    for (std::size_t i = 0; i < std::size(paths); ++i)
        EXPECT_EQ(body(paths[i]), before[i]) << paths[i];
}

TEST_F(WeatherServiceScenarioTest, APinRulesOnlyWithinItsWindowAndRainSoonOffersTheMinuteForecast)
{
    // A thunderstorm from 13:00 to 16:00 UTC: the hourly forecast from 11:00 shows it in hours 2 to 4.
    {
        // The test time is 10:00 UTC, so the window opens at 13:00 and closes at 16:00. At the
        // moment itself nothing is pinned yet.
        const weather::UnixTime from = veldrin::test::serviceNow + 3 * 3600, until = from + 3 * 3600;
        ASSERT_EQ(pin({ { "location", boulder }, { "state", "thunderstorm" }, { "from", from }, { "until", until } }).first, 200);
        auto hourly = fetch("/forecasts/v1/hourly/12hour/" + boulder + "?metric=true&" + auth());
        for (const auto& hour : hourly) {
            auto start = hour["EpochDateTime"].get<weather::UnixTime>();
            // The start belongs to the window and the end doesn't: 13:00, 14:00 and 15:00 are
            // stormy, 16:00 is not.
            bool inside = start >= from && start < until;
            EXPECT_EQ(isThunderIcon(hour["WeatherIcon"].get<int>()), inside) << hour["DateTime"];
        }
        EXPECT_FALSE(isThunderIcon(fetch("/currentconditions/v1/" + boulder + "?" + auth())[0]["WeatherIcon"].get<int>()));
    }

    // Tromsø has no minute forecast until rain is pinned to start there.
    const std::string minute = "/forecasts/v1/minute/1minute?q=69.666667,18.916667&" + auth();
    EXPECT_EQ(client->Get(minute)->status, 404);
    // The rain has to bring a minute forecast with it, since the start it promises can't be told
    // in minutes by any other answer.
    ASSERT_EQ(pin({ { "location", tromso }, { "state", "rain-soon" }, { "minutes", 30 } }).first, 200);
    EXPECT_EQ(fetch(minute)["Summary"]["Phrase"], "Rain starting in 30 min");
    ASSERT_EQ(client->Delete("/__control/scenario?location=" + tromso)->status, 200);
    // The forecast goes away together with the pin that brought it.
    EXPECT_EQ(client->Get(minute)->status, 404);
}

TEST_F(WeatherServiceScenarioTest, RainSoonChangesThePrecipitationNotTheTemperatureCurve)
{
    // Cold places and hours, where rain needs the day lifted: the screens' December evening in
    // Boulder, and the test time (03:00 in Boulder, 11:00 in Tromsø).
    struct Case {
        const char* name;
        std::string key;
        weather::UnixTime now;
    };
    const Case cases[] = {
        { "Boulder, evening", boulder, 1418000000 },
        { "Boulder, night", boulder, veldrin::test::serviceNow },
        { "Tromso", tromso, veldrin::test::serviceNow },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before the baselines are fetched and then stands still, so entry i of a
        // pinned forecast describes the same day or hour as entry i without the pin.
        service->setNow(c.now);
        ASSERT_EQ(client->Delete("/__control/scenario")->status, 200);
        const std::string dailyPath = "/forecasts/v1/daily/5day/" + c.key + "?metric=true&" + auth();
        const std::string hourlyPath = "/forecasts/v1/hourly/24hour/" + c.key + "?metric=true&" + auth();
        json daily = fetch(dailyPath)["DailyForecasts"], hourly = fetch(hourlyPath);
        ASSERT_EQ(pin({ { "location", c.key }, { "state", "rain-soon" }, { "minutes", 30 } }).first, 200);
        json pinnedDaily = fetch(dailyPath)["DailyForecasts"], pinnedHourly = fetch(hourlyPath);

        // Every day keeps its high and its low, as the landing card and the daily rows show them,
        // within what the pin's clouds and rain make of them: overcast damps the day's cycle (by up to
        // 3.3 °C under a summer sun) and falling rain cools the air by about a degree.
        constexpr double cloudsAndRain = 4.5;
        // Equal lengths have to be certain before both lists are read with one index.
        ASSERT_EQ(pinnedDaily.size(), daily.size());
        for (std::size_t i = 0; i < pinnedDaily.size(); ++i) {
            const json& range = pinnedDaily[i]["Temperature"];
            SCOPED_TRACE(pinnedDaily[i]["Date"].get<std::string>() + ": " + range.dump() + ", without the pin " + daily[i]["Temperature"].dump());
            for (const char* end : { "Maximum", "Minimum" })
                EXPECT_NEAR(range[end]["Value"].get<double>(), daily[i]["Temperature"][end]["Value"].get<double>(), cloudsAndRain) << end;
            // Being close to the unpinned values isn't enough: with the tolerance above, a high
            // could slip below its low unnoticed.
            EXPECT_GT(range["Maximum"]["Value"].get<double>(), range["Minimum"]["Value"].get<double>());
        }
        // Hour by hour likewise, and what falls is rain.
        ASSERT_EQ(pinnedHourly.size(), hourly.size());
        for (std::size_t i = 0; i < pinnedHourly.size(); ++i) {
            const json& hour = pinnedHourly[i];
            SCOPED_TRACE(hour["DateTime"].get<std::string>());
            EXPECT_NEAR(hour["Temperature"]["Value"].get<double>(), hourly[i]["Temperature"]["Value"].get<double>(), cloudsAndRain);
            // Hours before the rain or after it may be dry. In those with precipitation, all of it
            // has to be rain, however cold the place would otherwise be.
            if (hour["HasPrecipitation"].get<bool>()) {
                EXPECT_GT(hour["Rain"]["Value"].get<double>(), 0.0);
                EXPECT_EQ(hour["Snow"]["Value"].get<double>(), 0.0);
                EXPECT_EQ(hour["SnowProbability"], 0);
            }
        }
    }
}

TEST_F(WeatherServiceScenarioTest, StormsAndSnowShiftThePlacesTemperatureCurveNotFlattenIt)
{
    // December evenings where neither state fits the climate as it is: Boulder and Seattle are
    // too cold for a thunderstorm's rain and too mild for snow all day.
    const std::string seattle = keyOf("Seattle");
    struct Case {
        const char* name;
        std::string key;
        const char* state;
    };
    const Case cases[] = {
        { "Boulder, thunderstorm", boulder, "thunderstorm" },
        { "Seattle, thunderstorm", seattle, "thunderstorm" },
        { "Boulder, snow", boulder, "snow" },
        { "Seattle, snow", seattle, "snow" },
    };
    // Set once for all cases: 00:53 UTC on 8 December 2014, which is late afternoon or evening of
    // the 7th in both cities.
    service->setNow(1418000000);
    auto temperatures = [](const json& hours) {
        std::vector<double> values;
        for (const auto& hour : hours)
            values.push_back(hour["Temperature"]["Value"].get<double>());
        return values;
    };
    // Pearson's coefficient, from -1 to 1, which tells whether two curves rise and fall together.
    // Adding the same amount to every value leaves it unchanged: 1, 2, 3 against 5, 6, 7 gives 2 /
    // sqrt(2 * 2) = 1. Both lists must have the same length, as the size of the first one governs
    // the loops.
    auto correlation = [](const std::vector<double>& a, const std::vector<double>& b) {
        double ma = 0, mb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ma += a[i] / a.size();
            mb += b[i] / b.size();
        }
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ab += (a[i] - ma) * (b[i] - mb);
            aa += (a[i] - ma) * (a[i] - ma);
            bb += (b[i] - mb) * (b[i] - mb);
        }
        // A curve without any variation would divide by zero. It gives 0 instead, which fails the
        // check for more than 0.5, and a flattened curve is just what that check is meant to
        // catch.
        return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(client->Delete("/__control/scenario")->status, 200);
        const std::string dailyPath = "/forecasts/v1/daily/5day/" + c.key + "?metric=true&" + auth();
        const std::string hourlyPath = "/forecasts/v1/hourly/24hour/" + c.key + "?metric=true&" + auth();
        // Fetched after the old pin is gone and before the new one is set, so this is the place's
        // own curve.
        std::vector<double> own = temperatures(fetch(hourlyPath));
        ASSERT_EQ(pin({ { "location", c.key }, { "state", c.state } }).first, 200);
        json daily = fetch(dailyPath)["DailyForecasts"], hourly = fetch(hourlyPath);
        std::vector<double> pinned = temperatures(hourly);
        ASSERT_EQ(pinned.size(), own.size());
        // For an empty list minmax_element returns the end, which must not be dereferenced below.
        ASSERT_FALSE(pinned.empty());

        // The hours rise and fall with the place's own day, not one temperature for all.
        auto [coldest, warmest] = std::minmax_element(pinned.begin(), pinned.end());
        EXPECT_GE(*warmest - *coldest, 1.0) << json(pinned).dump();
        EXPECT_GT(correlation(own, pinned), 0.5) << json(own).dump() << " pinned " << json(pinned).dump();
        // Every day has its own high above its own low, and the days differ.
        std::set<double> highs;
        for (const auto& day : daily) {
            const json& range = day["Temperature"];
            EXPECT_GE(range["Maximum"]["Value"].get<double>() - range["Minimum"]["Value"].get<double>(), 1.0) << range.dump();
            highs.insert(range["Maximum"]["Value"].get<double>());
        }
        // The set keeps equal highs once, so one temperature repeated for all days would leave a
        // single entry.
        EXPECT_GT(highs.size(), 1u) << daily.dump();

        // And the weather stays what the pin names: snow below freezing, a storm's rain above it.
        const bool snow = std::string(c.state) == "snow";
        for (const auto& hour : hourly) {
            SCOPED_TRACE(hour["DateTime"].get<std::string>());
            // Checked before the dry hours are skipped: a snow state has to stay below freezing in
            // every hour, also when nothing falls.
            if (snow) {
                EXPECT_LT(hour["Temperature"]["Value"].get<double>(), 0.0);
            }
            if (!hour["HasPrecipitation"].get<bool>())
                continue;
            EXPECT_GT(hour[snow ? "Snow" : "Rain"]["Value"].get<double>(), 0.0);
            EXPECT_EQ(hour[snow ? "Rain" : "Snow"]["Value"].get<double>(), 0.0);
        }
        // The daily limits are taken from the side nearest to the wrong weather: for snow even the
        // high is below zero, for a storm even the low is above 1.5.
        for (const auto& day : daily) {
            if (snow)
                EXPECT_LT(day["Temperature"]["Maximum"]["Value"].get<double>(), 0.0);
            else
                EXPECT_GT(day["Temperature"]["Minimum"]["Value"].get<double>(), 1.5);
        }
    }
}

TEST_F(WeatherServiceScenarioTest, BadScenariosAnswer400AndChangeNothing)
{
    // A state is pinned first, so that there is something to lose: a bad scenario that cleared or
    // replaced the pins would show in the comparisons at the end.
    ASSERT_EQ(pin({ { "location", boulder }, { "state", "fog" } }).first, 200);
    const std::string pinsBefore = body("/__control/scenario");
    const std::string currentBefore = body("/currentconditions/v1/" + boulder + "?" + auth());

    struct Bad {
        const char* what;
        std::string text;
    };
    // Completes a case with Boulder's key unless it brings a location of its own, so that each
    // text has just the fault it is named after.
    auto with = [&](json pin) {
        if (!pin.contains("location"))
            pin["location"] = boulder;
        return pin.dump();
    };
    // Several cases sit right at a limit. A window from 2000 until 2000 contains no second, as its
    // end is excluded. 120 minutes is the first value beyond the forecast. The key 4000000000
    // still fits into 32 bits, so it is refused for having no place and not for its size. The
    // member "minute" differs from the valid "minutes" by one letter.
    const Bad cases[] = {
        { "not JSON", "{\"location\":" },
        { "no pins", "[]" },
        { "unknown state", with({ { "state", "drizzle" } }) },
        { "no state nor partner", with(json::object()) },
        { "no location", json { { "state", "clear" } }.dump() },
        { "key not a number", with({ { "location", "Boulder" }, { "state", "clear" } }) },
        { "key of no place", with({ { "location", "4000000000" }, { "state", "clear" } }) },
        { "empty window", with({ { "state", "clear" }, { "from", 2000 }, { "until", 2000 } }) },
        { "window backwards", with({ { "state", "clear" }, { "from", 3000 }, { "until", 2000 } }) },
        { "window not seconds", with({ { "state", "clear" }, { "until", "tomorrow" } }) },
        { "rain-soon without minutes", with({ { "state", "rain-soon" } }) },
        { "minutes beyond the minute forecast", with({ { "state", "rain-soon" }, { "minutes", 120 } }) },
        { "minutes for another state", with({ { "state", "snow" }, { "minutes", 5 } }) },
        { "alert without kinds", with({ { "state", "alert" } }) },
        { "unknown alert kind", with({ { "state", "alert" }, { "alerts", { "Tornado" } } }) },
        { "kinds for another state", with({ { "state", "heat" }, { "alerts", { "Heat" } } }) },
        { "empty partner", with({ { "partner", "" } }) },
        { "unknown member", with({ { "state", "clear" }, { "minute", 5 } }) },
        // One bad pin spoils the whole list: the good one before it is not taken either.
        { "a bad pin in a list", json::array({ json::parse(with({ { "state", "snow" } })), json::parse(with({ { "state", "hail" } })) }).dump() },
    };
    // All texts go to the same running service, so a pin wrongly taken from any one of them would
    // still be there after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = client->Post("/__control/scenario", c.text, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        auto answer = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(answer.is_object());
        // The sender has to be told something about the fault, not just that there was one.
        EXPECT_FALSE(answer["Message"].get<std::string>().empty());
    }
    EXPECT_EQ(body("/__control/scenario"), pinsBefore);
    EXPECT_EQ(body("/currentconditions/v1/" + boulder + "?" + auth()), currentBefore);
}

TEST_F(WeatherServiceScenarioTest, AScenarioFileIsPinnedAtStartUp)
{
    veldrin::test::TemporaryDirectory folder;
    std::string file = (folder.path() / "scenario.json").string();
    {
        // The block closes the stream, so the whole text is in the file before the process starts.
        std::ofstream out(file);
        out << json::array({ { { "location", boulder }, { "state", "rain-soon" }, { "minutes", 12 }, { "partner", "Orvelle" } },
                               { { "location", "*" }, { "state", "alert" }, { "alerts", { "Heat" } } } })
                   .dump();
    }
    // The process gets the fixture's test time, so times and phrases can be compared with the same
    // constants. Its port is chosen by the system and read from the first line.
    veldrin::test::ServiceExecutable process({ "--port", "0", "--time", std::to_string(veldrin::test::serviceNow), "--scenario", file });
    ASSERT_TRUE(process.firstLine.starts_with("http://127.0.0.1:")) << process.firstLine;
    httplib::Client own("127.0.0.1", std::atoi(process.firstLine.c_str() + std::strlen("http://127.0.0.1:")));
    own.set_read_timeout(20, 0);

    auto pins = json::parse(own.Get("/__control/scenario")->body)["pins"];
    ASSERT_EQ(pins.size(), 2u) << pins.dump();
    // The pin was given in minutes from now; the service has turned it into a fixed moment, 12 *
    // 60 = 720 seconds after the time it was started with.
    EXPECT_EQ(pins[0]["rainStarts"], veldrin::test::serviceNow + 12 * 60);
    auto minute = json::parse(own.Get("/forecasts/v1/minute/1minute?q=40.019444,-105.292778&" + auth())->body);
    EXPECT_EQ(minute["Summary"]["Phrase"], "Rain starting in 12 min");
    // Tromsø has no pin of its own in the file, so its alerts come from the pin for every place
    // and consist of that one type.
    auto alerts = json::parse(own.Get("/alerts/v1/" + tromso + "?" + auth())->body);
    EXPECT_EQ(alertTypes(alerts), std::set<std::string> { "Heat" });
    // The first process has to be finished before the file is overwritten for the second.
    EXPECT_EQ(process.finish(), 0);

    // A faulty file stops the service before it listens, saying why.
    {
        std::ofstream out(file);
        out << R"({"location": "*", "state": "blizzard"})";
    }
    veldrin::test::ServiceExecutable refused({ "--port", "0", "--scenario", file });
    // The message has to quote the unknown state, which points straight to the faulty entry.
    EXPECT_NE(refused.firstLine.find("blizzard"), std::string::npos) << refused.firstLine;
    EXPECT_EQ(refused.finish(), 2);
}
