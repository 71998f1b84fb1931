/*
 * Builds the JSON for two weather queries about a place: the alerts in force or expected, and the
 * daily alarms for up to 45 days. Both turn a location key into a place, returning the failure
 * answer if there is none, and then measure the weather model against fixed thresholds. Alerts
 * come from pinned entries or, failing those, from a 48-hour scan that turns matching hours into
 * hazards, which are sorted and written out. Alarms summarize a day half and a night half per
 * local date and keep the dates on which a threshold is passed. Nothing is stored between calls.
 */
#include "tools/weather-service/AnswerSupport.h"
#include "tools/weather-service/PinnedWeather.h"

#include "Platform/Location/Gazetteer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace weather::answers {

using namespace detail;

namespace {

// In seconds. Both answers expire this long after context.now.
constexpr UnixTime hazardLifetime = 30 * 60;

// The match is exact and case-sensitive. An unlisted code gets the generic name at the end, so the
// result is never null.
const char* sourceFor(const std::string& country)
{
    if (country == "US")
        return "U.S. National Weather Service";
    if (country == "CA")
        return "Environment Canada";
    if (country == "GB")
        return "Met Office";
    if (country == "IE")
        return "Met Eireann";
    if (country == "JP")
        return "Japan Meteorological Agency";
    if (country == "NO")
        return "Norwegian Meteorological Institute";
    if (country == "IN")
        return "India Meteorological Department";
    return "National Meteorological Service";
}

// One alert before it becomes JSON. Everything but the times comes from a template; start and end
// stay 0 until the pinned branch or scan sets them.
struct Hazard {
    const char* type;
    const char* title;
    const char* level;
    // A lower number sorts earlier in the answer.
    int priority;
    std::string text;
    UnixTime start { 0 };
    UnixTime end { 0 };
};

// Copies the template for a type. The pointer is used at once, so the type must be one that
// alertKind has an entry for.
Hazard hazardOf(std::string_view type)
{
    const AlertKind* kind = alertKind(type);
    return { kind->type, kind->title, kind->level, kind->priority, kind->text };
}

// When an alert ends, as the place's own warnings write it: "5:00 PM" today, "5:00 PM Monday" on
// a later day (of the place's calendar; a reader elsewhere must not take tomorrow's end for one
// that has passed), and with the date beyond the coming week, where a weekday alone would mislead.
std::string endOfAlert(UnixTime end, UnixTime now, const plat::GazetteerPlace& place)
{
    // The offset is taken at the end time, not at now, so a change of clocks in between still
    // gives the right local hour.
    int offset = localtime::offsetAt(place.timeZone, end);
    std::string text = localtime::formatClockTime(end, offset, place.countryCode);
    UnixTime today = localtime::startOfLocalDay(place.timeZone, now);
    UnixTime endDay = localtime::startOfLocalDay(place.timeZone, end);
    // An end earlier than today also takes this path and shows only its clock time.
    if (endDay <= today)
        return text;
    text += std::string(" ") + localtime::weekdayName(end, offset);
    // Without the hour's allowance, a week with a 23-hour day (601200 seconds from midnight to
    // midnight) would show only the weekday, the same one as today.
    if (endDay - today >= 7 * 86400 - 3600) {   // a change of clocks may shorten the week by an hour
        static const char* const months[] = { "January", "February", "March", "April", "May", "June", "July",
            "August", "September", "October", "November", "December" };
        std::string date = localtime::formatLocal(end, offset);   // "2014-11-20T09:15:00-05:00"
        // For the sample above, "11" picks index 10, November, and "20" gives ", November 20".
        // Going through stoi also drops a leading zero, so "05" becomes 5.
        text += std::string(", ") + months[std::stoi(date.substr(5, 2)) - 1] + " " + std::to_string(std::stoi(date.substr(8, 2)));
    }
    return text;
}

}

Answer alerts(const AnswerContext& context, std::string_view key)
{
    Answer failure;
    auto sp = placeForKey(context, key, failure, "/alerts/v1/" + std::string(key));
    if (!sp)
        return failure;
    const auto& place = *sp->place;
    // Rounds down to a whole hour of epoch time: 7300 becomes 7200. The forecast hours and the
    // default pinned times count from here.
    UnixTime first = context.now / 3600 * 3600;
    std::vector<Hazard> hazards;

    // Pinned alerts are the ones in force, in place of what the weather would raise.
    const Pin* pin = pinFor(context, *sp);
    if (pin && pin->state == PinnedState::Alert) {
        for (const auto& type : pin->alerts) {
            Hazard hazard = hazardOf(type);
            hazard.start = pin->from ? *pin->from : first;
            // The default end counts from the current hour, not from the pinned start.
            hazard.end = pin->until ? *pin->until : first + 24 * 3600;
            hazards.push_back(std::move(hazard));
        }
    }

    // The next two days, hour by hour.
    std::vector<WeatherSample> hours;
    // With pinned hazards, hours stays empty, so the scans below find nothing to add. Each sample
    // is taken at the middle of its hour, hence the 1800.
    if (hazards.empty())
        for (int i = 0; i < 48; ++i)
            hours.push_back(context.model.sample(place.latitude, place.longitude, first + i * 3600 + 1800));

    // Adds at most one hazard per call, stretching from the first matching hour to the last, with
    // any gaps between them included. The end is the close of the last matching hour plus three
    // hours: matches at hours 5 and 9 give a start of first + 5 h and an end of first + 13 h.
    auto scan = [&](Hazard hazard, const std::function<bool(std::size_t)>& holds) {
        std::optional<std::size_t> from, to;
        for (std::size_t i = 0; i < hours.size(); ++i)
            if (holds(i)) {
                if (!from)
                    from = i;
                to = i;
            }
        if (!from)
            return;
        hazard.start = first + static_cast<UnixTime>(*from) * 3600;
        hazard.end = first + static_cast<UnixTime>(*to + 1) * 3600 + 3 * 3600;
        hazards.push_back(std::move(hazard));
    };
    // Sums forward from hour i, itself included. The window is cut off at the end of the samples,
    // so the last hours add up fewer values.
    auto rolling = [&](std::size_t i, int span, const std::function<double(const WeatherSample&)>& amount) {
        double total = 0;
        for (std::size_t j = i; j < std::min(hours.size(), i + static_cast<std::size_t>(span)); ++j)
            total += amount(hours[j]);
        return total;
    };

    scan(hazardOf("Thunderstorm"), [&](std::size_t i) { return hours[i].thunder; });
    // Samples are an hour apart, so summed hourly rates give millimetres. Six hours at 5 mm/h make
    // 30 and qualify; at 4 mm/h they make 24 and do not.
    scan(hazardOf("Flood"), [&](std::size_t i) {
        return rolling(i, 6, [](const WeatherSample& s) { return s.type == PrecipitationType::Rain ? s.rateMmPerHour : 0.0; }) > 25.0;
    });
    scan(hazardOf("WinterStorm"), [&](std::size_t i) {
        return rolling(i, 12, [](const WeatherSample& s) { return s.type == PrecipitationType::Snow ? s.rateMmPerHour : 0.0; }) > 10.0;
    });
    scan(hazardOf("IceStorm"), [&](std::size_t i) { return hours[i].type == PrecipitationType::Ice; });
    scan(hazardOf("Wind"), [&](std::size_t i) { return hours[i].gustKmh > 80.0; });
    scan(hazardOf("Heat"), [&](std::size_t i) { return hours[i].temperatureC > 38.0; });
    scan(hazardOf("Cold"), [&](std::size_t i) { return windChill(hours[i].temperatureC, hours[i].windKmh) < -30.0; });

    // Advisories for weather that is a nuisance rather than a danger, when nothing worse is out.
    if (hazards.empty()) {
        scan(hazardOf("Rain"), [&](std::size_t i) {
            return rolling(i, 6, [](const WeatherSample& s) { return s.type == PrecipitationType::Rain ? s.rateMmPerHour : 0.0; }) > 8.0;
        });
        scan(hazardOf("Snow"), [&](std::size_t i) {
            // Counts every type but Rain. An hour of Ice cannot occur here, because it would
            // already have raised IceStorm.
            return rolling(i, 12, [](const WeatherSample& s) { return s.type != PrecipitationType::Rain ? s.rateMmPerHour : 0.0; }) > 3.0;
        });
        // Shares the type "Wind" with the stronger alert but carries its own title, level and
        // priority, and starts above 60 km/h instead of 80.
        scan({ "Wind", "Wind Advisory", "Advisory", 4, "Gusty winds may blow around unsecured objects." },
            [&](std::size_t i) { return hours[i].gustKmh > 60.0; });
    }

    // Stable, so pinned alerts of the same standing keep the order they were given in.
    std::stable_sort(hazards.begin(), hazards.end(), [](const Hazard& a, const Hazard& b) {
        // Equal priorities are ordered by the earlier start.
        return a.priority != b.priority ? a.priority < b.priority : a.start < b.start;
    });
    json list = json::array();
    for (const auto& hazard : hazards) {
        int offset = localtime::offsetAt(place.timeZone, hazard.start);
        // Built from place, type and start, so within one run the same alert keeps its number
        // while its start is unchanged. The remainder plus 10000000 below keeps it to eight
        // digits, 10000000 to 99999999.
        std::uint64_t id = std::hash<std::string> {}(sp->key + hazard.type + std::to_string(hazard.start));
        json area {
            { "Name", sp->adminName.empty() ? place.name : place.name + ", " + sp->adminName },
            { "StartTime", localtime::formatLocal(hazard.start, offset) },
            { "EpochStartTime", hazard.start },
            { "EndTime", localtime::formatLocal(hazard.end, localtime::offsetAt(place.timeZone, hazard.end)) },
            { "EpochEndTime", hazard.end },
            { "LastAction", json { { "Localized", "New" }, { "English", "New" } } },
            { "Text", std::string(hazard.title) + " for " + place.name + ". " + hazard.text },
            { "Summary", std::string(hazard.title) + " in effect until " + endOfAlert(hazard.end, context.now, place) },
        };
        list.push_back(json {
            { "CountryCode", place.countryCode },
            { "AlertID", 10000000 + static_cast<long long>(id % 90000000) },
            { "Description", json { { "Localized", hazard.title }, { "English", hazard.title } } },
            { "Category", hazard.type },
            { "Priority", hazard.priority },
            { "Type", hazard.type },
            { "Level", hazard.level },
            { "Source", sourceFor(place.countryCode) },
            { "SourceId", 1 },
            { "Area", json::array({ area }) },
            { "MobileLink", link(context, *sp, "weather-warnings", true) },
            { "Link", link(context, *sp, "weather-warnings", false) },
        });
    }
    // A place with no hazards gets an empty array, not an error.
    return jsonAnswer(list, context.now + hazardLifetime);
}

Answer alarms(const AnswerContext& context, int days, std::string_view key)
{
    std::string reference = "/alarms/v1/" + std::to_string(days) + "day/" + std::string(key);
    // Checked before the place is looked up, so a bad period is reported even when the key is bad
    // too.
    if (days < 1 || days > 45)
        return error(400, "400", "The alarm period must be between 1 and 45 days", reference);
    Answer failure;
    auto sp = placeForKey(context, key, failure, reference);
    if (!sp)
        return failure;
    const auto& place = *sp->place;

    json list = json::array();
    UnixTime midnight = localtime::startOfLocalDay(place.timeZone, context.now);
    for (int i = 0; i < days; ++i) {
        // Seven elapsed hours after local midnight, so the clock may read 6 or 8 on a day when it
        // changes early in the morning.
        UnixTime morning = midnight + 7 * 3600;
        int step = i < 3 ? 1 : 2;
        HalfDay day = summarizeHalf(context.model, place.latitude, place.longitude, morning, true, step);
        // The night half starts twelve hours after the morning and is filed under the same date.
        HalfDay night = summarizeHalf(context.model, place.latitude, place.longitude, morning + 12 * 3600, false, step);
        json dayAlarms = json::array();
        // The caller supplies the total because it differs by kind: rain, snow and ice add the two
        // halves, while wind, gusts and thunderstorms take the larger one. The pair function turns
        // each number into its metric and imperial JSON.
        auto add = [&](const char* type, double dayValue, double nightValue, double total, const std::function<json(double)>& pair) {
            dayAlarms.push_back(json { { "AlarmType", type }, { "Value", pair(total) }, { "Day", pair(dayValue) }, { "Night", pair(nightValue) } });
        };
        // Celsius only serves to build the object; both unit fields are then overwritten. A
        // percentage reads the same in either system, so one object fills both.
        auto percent = [](double value) {
            json m = measurement(value, Unit::Celsius, 0);
            m["Unit"] = "%";
            m["UnitType"] = 20;
            return json { { "Metric", m }, { "Imperial", m } };
        };
        if (day.rainMm + night.rainMm > 20.0)
            add("Rain", day.rainMm, night.rainMm, day.rainMm + night.rainMm, [](double mm) { return precipitationPair(mm); });
        if (day.snowCm + night.snowCm > 5.0)
            add("Snow", day.snowCm, night.snowCm, day.snowCm + night.snowCm, [](double cm) {
                return json { { "Metric", measurement(cm, Unit::Centimeters, 1) }, { "Imperial", measurement(cm / 2.54, Unit::Inches, 1) } };
            });
        if (day.iceMm + night.iceMm > 0.5)
            add("Ice", day.iceMm, night.iceMm, day.iceMm + night.iceMm, [](double mm) { return precipitationPair(mm); });
        if (std::max(day.windKmh, night.windKmh) > 45.0)
            add("Wind", day.windKmh, night.windKmh, std::max(day.windKmh, night.windKmh), [](double kmh) { return speedPair(kmh); });
        if (std::max(day.gustKmh, night.gustKmh) > 75.0)
            add("WindGusts", day.gustKmh, night.gustKmh, std::max(day.gustKmh, night.gustKmh), [](double kmh) { return speedPair(kmh); });
        if (day.thunderHours + night.thunderHours > 0) {
            // One thunder hour gives 50, three give 70, and six or more stop at 100. A half
            // without thunder gives 0, not the base of 40.
            auto chance = [](const HalfDay& h) { return h.thunderHours > 0 ? std::min(100, 40 + 10 * h.thunderHours) : 0; };
            add("Thunderstorm", chance(day), chance(night), std::max(chance(day), chance(night)), percent);
        }
        // Dates without alarms are left out, so the list may hold fewer entries than days, or
        // none.
        if (!dayAlarms.empty()) {
            int offset = localtime::offsetAt(place.timeZone, morning);
            list.push_back(json {
                { "Date", localtime::formatLocal(morning, offset) },
                { "EpochDate", morning },
                { "Alarms", dayAlarms },
                { "MobileLink", link(context, *sp, "weather-alarms", true) },
                { "Link", link(context, *sp, "weather-alarms", false) },
            });
        }
        // Local days last 23 to 25 hours where clocks shift by an hour, so 26 hours always lands
        // early in the next day, and startOfLocalDay brings that back to its midnight. Adding 24
        // hours would stay within a 25-hour day and repeat its date.
        midnight = localtime::startOfLocalDay(place.timeZone, midnight + 26 * 3600);
    }
    return jsonAnswer(list, context.now + hazardLifetime);
}

}
