#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBDailyAlarm.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBAlarmService.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Net/HTTPTransport.h"
#include "tests/EndToEnd/EndToEndSupport.h"

using namespace veldrin::test;

namespace {

// Places of the stand-in's gazetteer (and `MumbaiKey`); on the day the stand-in speaks of, Mumbai
// has alerts and alarms, and Boulder lies where the minute forecast is offered.
const NBCoordinate Boulder { 40.015, -105.27 };
const NBCoordinate Mumbai { 19.07, 72.88 };
// Its expected name holds a non-ASCII letter, so the lookup also checks that UTF-8 text comes
// through unchanged.
const NBCoordinate Tromso { 69.65, 18.96 };

// A missing text and an empty one both count as failures. The check is not fatal, so one run
// reports all the incomplete fields of an object.
void expectText(const std::optional<std::string>& text, const std::string& what)
{
    EXPECT_TRUE(text && !text->empty()) << what << " is empty";
}

// Only the presence of the value is tested, so a reading of 0 passes. The unit is checked as well,
// since a number without one could not be shown.
void expectMeasurement(const NBMeasurement& measurement, const std::string& what)
{
    EXPECT_TRUE(measurement.value()) << what << " has no value";
    expectText(measurement.unit(), what + " unit");
}

// For answers that carry both unit systems at once, such as current conditions; the hourly test
// checks single measurements instead, because its answers depend on the chosen units.
void expectBothSides(const NBWeatherMeasurements& measurements, const std::string& what)
{
    expectMeasurement(measurements.metric(), what + " (metric)");
    expectMeasurement(measurements.imperial(), what + " (imperial)");
}

// Both ends are allowed: 1 and 44 pass, while 0 and 45 fail. An icon left at 0 is therefore
// caught.
void expectIcon(int icon, const std::string& what)
{
    EXPECT_GE(icon, 1) << what;
    EXPECT_LE(icon, 44) << what;
}

void expectPercent(int value, const std::string& what)
{
    EXPECT_GE(value, 0) << what;
    EXPECT_LE(value, 100) << what;
}

// With `withPlace` false the check ends after the admin area, which is what autocomplete answers
// are held to. The fatal assertions leave only this helper, so the calling test goes on to its
// next check.
void expectCompleteLocation(const NBLocation& location, bool withPlace)
{
    SCOPED_TRACE(location.description());
    expectText(location.key(), "key");
    expectText(location.localizedName(), "localized name");
    ASSERT_TRUE(location.country());
    ASSERT_TRUE(location.adminArea());
    expectText(location.adminArea()->localizedName(), "admin area");
    if (!withPlace)
        return;
    expectText(location.englishName(), "English name");
    ASSERT_TRUE(location.timeZone());
    expectText(location.timeZone()->name(), "time zone name");
    expectText(location.timeZone()->timeZoneCode(), "time zone code");
    EXPECT_TRUE(location.timeZone()->gmtOffset());
    ASSERT_TRUE(location.geoPosition());
    EXPECT_TRUE(location.geoPosition()->latitude());
    EXPECT_TRUE(location.geoPosition()->longitude());
}

void expectCompleteConditions(const NBCurrentConditions& conditions)
{
    EXPECT_TRUE(conditions.dateTime());
    EXPECT_TRUE(conditions.timeZone());
    EXPECT_TRUE(conditions.epochTime());
    expectText(conditions.localObservationDateTime(), "observation time");
    expectText(conditions.weatherText(), "weather text");
    expectIcon(conditions.weatherIcon(), "weather icon");
    expectBothSides(conditions.temperature(), "temperature");
    expectBothSides(conditions.thermaraTemperature(), "felt temperature");
    expectBothSides(conditions.dewPoint(), "dew point");
    expectBothSides(conditions.visibility(), "visibility");
    expectBothSides(conditions.pressure(), "pressure");
    expectBothSides(conditions.wind().speed(), "wind speed");
    expectText(conditions.wind().direction().localizedText(), "wind direction");
    expectText(conditions.uvIndexText(), "UV index text");
    expectPercent(conditions.relativeHumidity(), "humidity");
    expectPercent(conditions.cloudCover(), "cloud cover");
    expectText(conditions.mobileLink(), "mobile link");
}

}

/// The data layer against the stand-in, one service of the catalogue at a time: what comes back
/// is complete enough for the cards, is stored, and the next ask is answered from the store.
class WeatherServicesEndToEndTest : public EndToEndTest {
public:
    std::string keyAt(NBCoordinate coordinate)
    {
        auto service = NBLocationService::serviceWithLocationCoordinate(coordinate);
        Outcome outcome = fetch(service, [](auto& s, auto h) { s.retrieveLocationWithCompletionHandler(h); });
        auto location = outcome.result().as<NBLocation>();
        return location && location->key() ? *location->key() : std::string("<none>");
    }
};

TEST_F(WeatherServicesEndToEndTest, LocationSearchFindsPlacesByNameAndStoresThem)
{
    // `queryType` selects the kind of search and also how much of each location is checked: only
    // type 1 is expected to bring the time zone and position.
    struct Case {
        int queryType;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "Troms", "Tromsø" }, // autocomplete
        { 1, "Mumbai", "Mumbai" }, // full search, with details
        { 1, "Boulder", "Boulder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // `c` is captured by reference, which is sound because both lambdas are used only within
        // this pass of the loop.
        auto start = [&c](NBLocationSearchService& s, NBNetworkService::CompletionHandler h) { s.retrieveLocationsMatchingName(c.text, h); };
        // The name is set here because expectStoredAndCacheHit() calls cachedResult() on a service
        // that was never started, and the store lookup needs to know which name is meant. The
        // first fetch below needs no such step, as `start` passes the name along.
        auto make = [&c] {
            auto service = NBLocationSearchService::serviceWithQueryType(c.queryType);
            service->setLocationName(c.text);
            return service;
        };
        Outcome outcome = fetch(NBLocationSearchService::serviceWithQueryType(c.queryType), start);
        // The streamed message is evaluated only when the assertion fails, which is exactly when
        // an error exists, so the dereference never meets an empty optional.
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto locations = outcome.result().as<std::vector<NBLocation>>();
        ASSERT_TRUE(locations);
        ASSERT_FALSE(locations->empty());
        // The order of the results matters: the expected place has to be the first, not merely one
        // of the list.
        EXPECT_EQ(locations->front().localizedName(), c.expected);
        for (const auto& location : *locations)
            expectCompleteLocation(location, c.queryType == 1);
        expectStoredAndCacheHit(make, start, outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, LocationByPositionAndByKeyAreCompleteAndStored)
{
    auto start = [](NBLocationService& s, NBNetworkService::CompletionHandler h) { s.retrieveLocationWithCompletionHandler(h); };
    // The factories are lambdas of different types, so std::function gives them one type to sit in
    // the same array. The same factory then serves the first fetch and the checks of the store.
    struct Case {
        const char* expected;
        std::function<std::shared_ptr<NBLocationService>()> make;
    };
    const Case cases[] = {
        { "Boulder", [] { return NBLocationService::serviceWithLocationCoordinate(Boulder); } },
        { "Tromsø", [] { return NBLocationService::serviceWithLocationCoordinate(Tromso); } },
        { "Mumbai", [] { return NBLocationService::serviceWithLocationKey(MumbaiKey); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto service = c.make();
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto location = service->location();
        ASSERT_TRUE(location);
        EXPECT_EQ(location->localizedName(), c.expected);
        expectCompleteLocation(*location, true);
        expectStoredAndCacheHit(c.make, start, outcome.result());
    }
    // A place found by position is the same place when asked for by its key.
    auto byKey = NBLocationService::serviceWithLocationKey(keyAt(Mumbai));
    // The outcome is not kept, because the assertion on location() below already fails when the
    // fetch brought nothing.
    fetch(byKey, start);
    ASSERT_TRUE(byKey->location());
    EXPECT_EQ(byKey->location()->key(), MumbaiKey);
}

TEST_F(WeatherServicesEndToEndTest, CurrentAndHistoricalConditionsAreCompleteAndStored)
{
    const std::string key = keyAt(Boulder);
    auto start = [](NBCurrentConditionsService& s, NBNetworkService::CompletionHandler h) { s.retrieveCurrentConditionsWithCompletionHandler(h); };
    for (bool historical : { false, true }) {
        SCOPED_TRACE(historical ? "historical" : "current");
        // Captures `historical` by reference, so each pass builds services of its own kind, both
        // for the fetch and for the store checks.
        auto make = [&] { return NBCurrentConditionsService::serviceWithLocationKey(key, historical); };
        auto service = make();
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto conditions = service->currentConditions();
        ASSERT_TRUE(conditions);
        ASSERT_FALSE(conditions->empty());
        if (historical) {
            // More than one entry is required so that the order check below has at least one pair
            // to compare.
            EXPECT_GT(conditions->size(), 1u);
            for (std::size_t i = 1; i < conditions->size(); ++i)
                EXPECT_LT(*(*conditions)[i - 1].epochTime(), *(*conditions)[i].epochTime()) << "oldest first, at " << i;
        }
        for (const auto& c : *conditions)
            expectCompleteConditions(c);
        expectStoredAndCacheHit(make, start, outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, HourlyForecastHasEachHourInTheChosenUnits)
{
    const std::string key = keyAt(Boulder);
    auto start = [](NBHourlyForecastService& s, NBNetworkService::CompletionHandler h) { s.retrieveHourlyForecastWithCompletionHandler(h); };
    // The request is for 24 hours, and the size assertion below holds the answer to exactly that
    // number.
    auto make = [&] { return NBHourlyForecastService::serviceWithLocationKey(key, 24); };
    struct Case {
        int unitSystem;
        const char* temperatureUnit;
    };
    for (auto c : { Case { 1, "C" }, Case { 0, "F" } }) {
        SCOPED_TRACE(c.temperatureUnit);
        // The unit system is shared state and has to be set before make(), since both the store
        // lookup and the request depend on it. In the second pass the Celsius answer is already
        // stored, so the check on cachedResult() shows that the two are kept apart.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(c.unitSystem);
        auto service = make();
        // The other unit system's stored answer is not this one's.
        EXPECT_FALSE(service->cachedResult());
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto hours = service->hourlyForecasts();
        ASSERT_TRUE(hours);
        ASSERT_EQ(hours->size(), 24u);
        for (std::size_t i = 0; i < hours->size(); ++i) {
            SCOPED_TRACE(i);
            const auto& hour = (*hours)[i];
            ASSERT_TRUE(hour.dateTime());
            EXPECT_TRUE(hour.timeZone());
            if (i > 0) {
                // Epoch times are in seconds, so neighbouring hours differ by 3600. The 24 entries
                // give 23 such gaps, and a skipped or repeated hour would show up as 7200 or 0.
                EXPECT_DOUBLE_EQ(*hour.epochDateTime() - *(*hours)[i - 1].epochDateTime(), 3600.0);
            }
            expectText(hour.iconPhrase(), "icon phrase");
            expectIcon(hour.weatherIcon(), "icon");
            expectMeasurement(hour.temperature(), "temperature");
            // A present unit is not enough here: it has to be that of the chosen system, so an
            // answer in the wrong units fails even when its numbers look plausible.
            EXPECT_EQ(hour.temperature().unit(), c.temperatureUnit);
            expectMeasurement(hour.thermaraTemperature(), "felt temperature");
            expectMeasurement(hour.dewPoint(), "dew point");
            expectText(hour.wind().direction().localizedText(), "wind direction");
            // The speed comes in the chosen system only, so either side may be missing, but not
            // both.
            EXPECT_TRUE(hour.wind().speed().metric().value() || hour.wind().speed().imperial().value()) << "wind speed";
            expectPercent(hour.precipitationProbability(), "precipitation probability");
            expectPercent(hour.relativeHumidity(), "humidity");
            expectText(hour.uvIndexText(), "UV index text");
        }
        expectStoredAndCacheHit(make, start, outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, DailyForecastHasSunMoonTemperaturesAndPhrasesForEachDay)
{
    auto start = [](NBDailyForecastService& s, NBNetworkService::CompletionHandler h) { s.retrieveDailyForecastWithCompletionHandler(h); };
    for (int days : { 5, 15 }) {
        SCOPED_TRACE(days);
        auto make = [&] { return NBDailyForecastService::serviceWithLocationKey(MumbaiKey, days); };
        auto service = make();
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto summary = service->forecastSummary();
        ASSERT_TRUE(summary);
        expectText(summary->text(), "headline");
        ASSERT_EQ(summary->dailyForecasts().size(), static_cast<std::size_t>(days));
        // Counted over the whole forecast because a single day may lack a moonrise or moonset. The
        // limits below allow two misses: at least 3 of 5 days, or 13 of 15.
        int moonrises = 0, moonsets = 0;
        for (std::size_t i = 0; i < summary->dailyForecasts().size(); ++i) {
            SCOPED_TRACE(i);
            const auto& day = summary->dailyForecasts()[i];
            ASSERT_TRUE(day.date());
            EXPECT_TRUE(day.timeZone());
            if (i > 0) {
                // A day is exactly 86400 seconds here because Mumbai keeps the offset +05:30 all
                // year. In a place with daylight saving, the day of a change would last 23 or 25
                // hours and break this check.
                EXPECT_DOUBLE_EQ(*day.epochDate() - *summary->dailyForecasts()[i - 1].epochDate(), 86400.0);
            }
            ASSERT_TRUE(day.sun().rise());
            ASSERT_TRUE(day.sun().set());
            EXPECT_LT(*day.sun().rise(), *day.sun().set());
            expectText(day.moon().phaseCode(), "moon phase");
            moonrises += day.moon().rise() ? 1 : 0;
            moonsets += day.moon().set() ? 1 : 0;
            expectMeasurement(day.temperature().minimum(), "minimum");
            expectMeasurement(day.temperature().maximum(), "maximum");
            // Equal values are accepted, so a day with a flat temperature passes.
            EXPECT_LE(*day.temperature().minimum().value(), *day.temperature().maximum().value());
            expectMeasurement(day.thermaraTemperature().maximum(), "felt maximum");
            // Both halves go through the same checks by pointer, without copying them. The address
            // also tells which half it is for the trace.
            for (const auto* half : { &day.day(), &day.night() }) {
                SCOPED_TRACE(half == &day.day() ? "day" : "night");
                expectIcon(half->weatherIcon(), "icon");
                expectText(half->iconPhrase(), "icon phrase");
                expectText(half->shortPhrase(), "short phrase");
                expectText(half->longPhrase(), "long phrase");
                expectPercent(half->precipitationProbability(), "precipitation probability");
                expectText(half->wind().direction().localizedText(), "wind direction");
            }
        }
        // The moon misses a rise or a set now and then, never all of them.
        EXPECT_GE(moonrises, days - 2);
        EXPECT_GE(moonsets, days - 2);
        expectStoredAndCacheHit(make, start, outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, AlertsAndAlarmsAreCompleteAndStored)
{
    {
        auto start = [](NBAlertService& s, NBNetworkService::CompletionHandler h) { s.retrieveAlertsWithCompletionHandler(h); };
        auto make = [] { return NBAlertService::serviceWithLocationKey(MumbaiKey); };
        auto service = make();
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto alerts = service->alerts();
        ASSERT_TRUE(alerts);
        ASSERT_FALSE(alerts->empty());
        for (const auto& alert : *alerts) {
            // The description is optional, so the label falls back to a fixed text; the missing
            // description itself is reported by the check below.
            SCOPED_TRACE(alert.preferredDescription().value_or("<no description>"));
            EXPECT_TRUE(alert.alertId());
            expectText(alert.preferredDescription(), "description");
            expectText(alert.type(), "type");
            expectText(alert.source(), "source");
            expectText(alert.countryCode(), "country code");
            expectText(alert.mobileLink(), "mobile link");
            EXPECT_FALSE(alert.affectedAreas().empty());
        }
        expectStoredAndCacheHit(make, start, outcome.result());
    }
    {
        auto start = [](NBAlarmService& s, NBNetworkService::CompletionHandler h) { s.retrieveAlarmsWithCompletionHandler(h); };
        auto make = [] { return NBAlarmService::serviceWithLocationKey(MumbaiKey, 5); };
        auto service = make();
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto days = service->dailyAlarms();
        ASSERT_TRUE(days);
        // Days without alarms are allowed, and the inner loop would then check nothing. The count
        // makes sure that at least one alarm was examined over all the days.
        int alarms = 0;
        for (const auto& day : *days) {
            EXPECT_TRUE(day.date());
            for (const auto& alarm : day.alarms()) {
                ++alarms;
                SCOPED_TRACE(alarm.description());
                EXPECT_GT(alarm.alarmType(), 0);
                expectBothSides(alarm.value(), "value");
            }
        }
        EXPECT_GT(alarms, 0);
        expectStoredAndCacheHit(make, start, outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, MinuteForecastIsCompleteAndStored)
{
    // Despite its name, this service's retrieve method brings the minute forecast, which
    // precipioForecast() returns once the fetch has completed.
    auto start = [](NBPrecipioForecastService& s, NBNetworkService::CompletionHandler h) { s.retrieveLocationWithCompletionHandler(h); };
    auto make = [] { return NBPrecipioForecastService::serviceWithLocationCoordinate(Boulder); };
    auto service = make();
    Outcome outcome = fetch(service, start);
    ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
    auto forecast = service->precipioForecast();
    ASSERT_TRUE(forecast);
    expectText(forecast->phrase(), "phrase");
    // At least an hour of minutes is needed; more are accepted and go through the same checks.
    ASSERT_GE(forecast->intervals().size(), 60u);
    for (std::size_t i = 0; i < forecast->intervals().size(); ++i) {
        SCOPED_TRACE(i);
        const auto& minute = forecast->intervals()[i];
        // The minute number has to equal the index, so the series starts at 0 and has no gaps or
        // repeats: entry 59 is minute 59.
        EXPECT_EQ(minute.minute(), static_cast<int>(i));
        EXPECT_TRUE(minute.dateTime());
        EXPECT_TRUE(minute.timeZone());
        EXPECT_TRUE(minute.color());
        expectText(minute.shortPhrase(), "short phrase");
    }
    EXPECT_FALSE(forecast->summaries().empty());
    expectStoredAndCacheHit(make, start, outcome.result());
}

namespace {

/// The libcurl transport with every transfer's time limit cut short, so a slow answer times out
/// without the test waiting the app's full limit.
class ShortTimeoutTransport : public plat::HTTPTransport {
public:
    // `inner` must not be null, since start() and cancel() call it without a check.
    explicit ShortTimeoutTransport(std::shared_ptr<plat::HTTPTransport> inner)
        : m_inner(std::move(inner))
    {
    }
    // Replaces whatever limit the request carried. The completion is handed on untouched, so the
    // caller gets the inner transport's own timeout error and not one made up here.
    TransferId start(plat::HTTPRequest request, Completion completion) override
    {
        request.timeout = 0.5;
        return m_inner->start(std::move(request), std::move(completion));
    }
    // start() returns the inner transport's id, so it can be passed back as it is.
    void cancel(TransferId id) override { m_inner->cancel(id); }

private:
    std::shared_ptr<plat::HTTPTransport> m_inner;
};

}

TEST_F(WeatherServicesEndToEndTest, EachFailureOfTheServiceIsReportedWithItsCodeAndNothingIsStored)
{
    const std::string key = keyAt(Boulder);
    // An empty `rule` marks the case where no failure is injected and a wrong API key is set
    // instead.
    struct Case {
        const char* name;
        std::string rule;
        bool daily; // the dictionary-rooted daily forecast, else the array-rooted current conditions
        int code;
    };
    const Case cases[] = {
        { "server error", R"({"path":"/currentconditions/","status":500})", false, NBNetworkService::OtherFailure },
        { "bad request", R"({"path":"/currentconditions/","status":400})", false, NBNetworkService::OtherFailure },
        { "not found", R"({"path":"/forecasts/v1/daily/","status":404})", true, NBNetworkService::OtherFailure },
        // A body that is no JSON at all fails in the transfer's decoding, before any parser.
        { "malformed body", R"({"path":"/currentconditions/","body":"malformed"})", false, NBNetworkService::OtherFailure },
        { "empty body", R"({"path":"/forecasts/v1/daily/","body":"empty"})", true, NBNetworkService::OtherFailure },
        // JSON of the wrong root kind reaches the service and is refused there.
        { "object for a list", R"({"path":"/currentconditions/","body":"wrong-kind"})", false, NBNetworkService::InvalidResponse },
        { "list for an object", R"({"path":"/forecasts/v1/daily/","body":"wrong-kind"})", true, NBNetworkService::InvalidResponse },
        { "dropped connection", R"({"path":"/currentconditions/","drop":true})", false, NBNetworkService::OtherFailure },
        { "wrong service key", "", false, NBNetworkService::OtherFailure },
    };
    // Each call builds a new service, so the cachedResult() checks below look into the store and
    // not at what an earlier object remembers.
    auto current = [&] { return NBCurrentConditionsService::serviceWithLocationKey(key, false); };
    auto daily = [&] { return NBDailyForecastService::serviceWithLocationKey(key, 5); };
    auto fetchCase = [&](bool isDaily) {
        if (isDaily)
            return fetch(daily(), [](auto& s, auto h) { s.retrieveDailyForecastWithCompletionHandler(h); });
        return fetch(current(), [](auto& s, auto h) { s.retrieveCurrentConditionsWithCompletionHandler(h); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rule.empty())
            NBServiceSettings::setAPIKey("not-the-key");
        else
            ASSERT_TRUE(server().injectFailure(c.rule));
        Outcome outcome = fetchCase(c.daily);
        ASSERT_TRUE(outcome.error());
        EXPECT_EQ(outcome.error()->domain, NBNetworkService::ErrorDomain);
        EXPECT_EQ(outcome.error()->code, c.code) << outcome.error()->localizedDescription();
        EXPECT_FALSE(outcome.result());
        // Both services are checked in every case, whichever was asked. An answer stored by
        // mistake would also spoil later cases, which could then succeed without reaching the
        // server.
        EXPECT_FALSE(current()->cachedResult());
        EXPECT_FALSE(daily()->cachedResult());
        // The rule and the key are both undone here, so the next case meets only its own failure.
        // If a fatal assertion ends the test earlier, TearDown does the same.
        ASSERT_TRUE(server().clearFailures());
        NBServiceSettings::setAPIKey(std::nullopt);
    }
    // Once the service is well again, the same asks succeed.
    for (bool isDaily : { false, true }) {
        // The checks above found nothing stored for either service, so these answers have to come
        // from the server.
        Outcome outcome = fetchCase(isDaily);
        EXPECT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        EXPECT_TRUE(outcome.result());
    }
}

TEST_F(WeatherServicesEndToEndTest, AnAnswerSlowerThanTheTimeLimitIsATimeout)
{
    // The key is looked up before the short limit and the delay are in place, so that only the
    // fetch under test can time out.
    const std::string key = keyAt(Boulder);
    // Wraps the transport in use rather than replacing it, so the transfer itself still runs as
    // usual. TearDown removes the wrapper, which keeps the short limit out of other tests.
    plat::HTTPTransport::setShared(std::make_shared<ShortTimeoutTransport>(plat::HTTPTransport::shared()));
    // The delay of 3000 ms is far above the limit of 0.5 set by the wrapper, so the outcome does
    // not hang on small differences in speed.
    ASSERT_TRUE(server().injectFailure(R"({"path":"/currentconditions/","delayMs":3000,"times":1})"));
    auto service = NBCurrentConditionsService::serviceWithLocationKey(key, false);
    Outcome outcome = fetch(service, [](auto& s, auto h) { s.retrieveCurrentConditionsWithCompletionHandler(h); });
    ASSERT_TRUE(outcome.error());
    EXPECT_EQ(outcome.error()->domain, NBNetworkService::ErrorDomain);
    // A timeout has its own code, unlike the dropped connection in the test above, which is
    // reported as OtherFailure.
    EXPECT_EQ(outcome.error()->code, NBNetworkService::TimedOut) << outcome.error()->localizedDescription();
    EXPECT_FALSE(service->cachedResult());
}
