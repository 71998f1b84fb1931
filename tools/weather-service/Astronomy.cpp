#include "tools/weather-service/Astronomy.h"

#include <libnova/julian_day.h>
#include <libnova/lunar.h>
#include <libnova/rise_set.h>
#include <libnova/sidereal_time.h>
#include <libnova/solar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace weather::astronomy {

namespace {

constexpr double unixEpochJD = 2440587.5;
constexpr double synodicMonth = 29.530588853;
constexpr double radians = std::numbers::pi / 180.0;

double toJD(UnixTime t) { return unixEpochJD + static_cast<double>(t) / 86400.0; }
UnixTime toUnix(double jd) { return static_cast<UnixTime>(std::llround((jd - unixEpochJD) * 86400.0)); }

// libnova keeps the last nutation it computed in statics that every thread shares, unguarded:
// calls into libnova that use nutation (positions, sidereal time inside rise and set) take turns.
std::recursive_mutex& libnovaMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The body positions libnova needs for rise and set are the same for every place on Earth, and
// the lunar series is expensive (milliseconds a call): keep what was computed. Nothing is computed
// ahead: an answer computes the few it needs, since the dates and the grid points round a place's
// noon that answers reach vary with what is asked.
class PositionMemo {
public:
    template<typename Compute>
    ln_equ_posn get(double jd, Compute compute)
    {
        auto key = static_cast<long long>(std::llround(jd * 100000.0));
        // Each thread remembers the last few it looked up: an answer asks for the same two grid
        // points hundreds of times, and the threads answering at once would queue for the lock.
        struct Recent {
            const PositionMemo* memo { nullptr };
            long long key { 0 };
            ln_equ_posn position {};
        };
        thread_local std::array<Recent, 8> recent;
        thread_local std::size_t nextRecent = 0;
        for (const auto& r : recent)
            if (r.memo == this && r.key == key)
                return r.position;
        auto remember = [&](const ln_equ_posn& position) {
            recent[nextRecent++ % recent.size()] = Recent { this, key, position };
            return position;
        };
        if (auto known = find(key))
            return remember(*known);
        // Each position is computed once: whoever misses it computes it in libnova's turn, and a
        // thread that waited for that turn finds it made.
        std::lock_guard nova(libnovaMutex());
        if (auto known = find(key))
            return remember(*known);
        ln_equ_posn position {};
        compute(jd, &position);
        std::lock_guard lock(m_mutex);
        if (m_positions.size() > 200000)
            m_positions.clear();   // a long-running service asked about many dates; start over
        m_positions.emplace(key, position);
        return remember(position);
    }

private:
    std::optional<ln_equ_posn> find(long long key)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_positions.find(key); it != m_positions.end())
            return it->second;
        return std::nullopt;
    }

    std::mutex m_mutex;
    std::unordered_map<long long, ln_equ_posn> m_positions;
};

PositionMemo& sunMemo()
{
    static PositionMemo memo;
    return memo;
}
PositionMemo& moonMemo()
{
    static PositionMemo memo;
    return memo;
}

// Positions are kept on a six-hour grid and interpolated in between: the moon moves about three
// degrees in six hours and its rate changes slowly, so the error stays far below what rise and
// set times notice, and libnova, which asks at instants that differ from place to place, is
// served from the grid.
constexpr double gridDays = 0.25;

ln_equ_posn interpolated(PositionMemo& memo, void (*compute)(double, ln_equ_posn*), double jd)
{
    double step = std::floor(jd / gridDays);
    double fraction = jd / gridDays - step;
    ln_equ_posn a = memo.get(step * gridDays, compute);
    // On a grid point the next one weighs nothing: it is not computed (for the moon that is
    // milliseconds), and the sums below give `a` as they would with it.
    ln_equ_posn b = fraction == 0.0 ? a : memo.get((step + 1) * gridDays, compute);
    double dRa = b.ra - a.ra;
    if (dRa > 180)
        dRa -= 360;
    else if (dRa < -180)
        dRa += 360;
    ln_equ_posn result;
    result.ra = std::fmod(a.ra + dRa * fraction + 360.0, 360.0);
    result.dec = a.dec + (b.dec - a.dec) * fraction;
    return result;
}

void sunPosition(double jd, ln_equ_posn* position) { *position = interpolated(sunMemo(), ln_get_solar_equ_coords, jd); }
void moonPosition(double jd, ln_equ_posn* position) { *position = interpolated(moonMemo(), ln_get_lunar_equ_coords, jd); }

struct Events {
    std::optional<UnixTime> rise;
    std::optional<UnixTime> set;
    int circumpolar { 0 };   // 1 always above the horizon, -1 always below
};

// libnova answers for the date around the Julian day it is given, which near the date line is
// not the local day: look at the neighbouring dates too and keep the events inside the local day.
Events eventsInDay(double latitude, double longitude, UnixTime dayStart,
    void (*position)(double, ln_equ_posn*), double horizon)
{
    ln_lnlat_posn observer { longitude, latitude };
    Events events;
    double noon = toJD(dayStart + 43200);
    int circumpolarAtNoon = 0;
    for (double shift : { 0.0, -1.0, 1.0 }) {
        ln_rst_time rst {};
        int result;
        {
            std::lock_guard nova(libnovaMutex());
            result = ln_get_body_rst_horizon(noon + shift, &observer, position, horizon, &rst);
        }
        if (shift == 0.0)
            circumpolarAtNoon = result;
        if (result != 0)
            continue;
        UnixTime rise = toUnix(rst.rise), set = toUnix(rst.set);
        if (!events.rise && rise >= dayStart && rise < dayStart + 86400)
            events.rise = rise;
        if (!events.set && set >= dayStart && set < dayStart + 86400)
            events.set = set;
        if (events.rise && events.set)
            break;
    }
    if (!events.rise && !events.set)
        events.circumpolar = circumpolarAtNoon;
    return events;
}

struct Phase {
    std::string code;
    int age;
};

Phase moonPhaseAt(UnixTime at)
{
    // One phase per UTC day serves every place; the ecliptic longitudes give the elongation.
    struct Memo {
        std::mutex mutex;
        std::unordered_map<long long, Phase> phases;
    };
    static Memo memo;
    long long day = at >= 0 ? at / 86400 : (at - 86399) / 86400;
    auto known = [&]() -> std::optional<Phase> {
        std::lock_guard lock(memo.mutex);
        if (auto it = memo.phases.find(day); it != memo.phases.end())
            return it->second;
        return std::nullopt;
    };
    if (auto phase = known())
        return *phase;
    // Computed once, as the positions are: in libnova's turn, after looking again.
    std::lock_guard nova(libnovaMutex());
    if (auto phase = known())
        return *phase;
    double jd = toJD(day * 86400 + 43200);
    ln_lnlat_posn moon {}, sun {};
    ln_get_lunar_ecl_coords(jd, &moon, 0);
    ln_get_solar_ecl_coords(jd, &sun);
    double elongation = std::fmod(moon.lng - sun.lng + 720.0, 360.0);
    double age = elongation / 360.0 * synodicMonth;

    // A named quarter lasts about a day around its instant, as calendars print them.
    constexpr double quarter = synodicMonth / 4;
    const char* code;
    if (age < 1.0 || age >= synodicMonth - 1.0)
        code = "New";
    else if (std::fabs(age - quarter) < 1.0)
        code = "First";
    else if (std::fabs(age - 2 * quarter) < 1.0)
        code = "Full";
    else if (std::fabs(age - 3 * quarter) < 1.0)
        code = "Last";
    else if (age < quarter)
        code = "WaxingCrescent";
    else if (age < 2 * quarter)
        code = "WaxingGibbous";
    else if (age < 3 * quarter)
        code = "WaningGibbous";
    else
        code = "WaningCrescent";
    Phase phase { code, static_cast<int>(age) };
    std::lock_guard lock(memo.mutex);
    if (memo.phases.size() > 100000)
        memo.phases.clear();
    memo.phases.emplace(day, phase);
    return phase;
}

}

namespace {

DayAstronomy computeDay(double latitude, double longitude, UnixTime dayStart)
{
    DayAstronomy day;
    Events sun = eventsInDay(latitude, longitude, dayStart, sunPosition, LN_SOLAR_STANDART_HORIZON);
    day.sunrise = sun.rise;
    day.sunset = sun.set;
    day.sunAlwaysUp = sun.circumpolar == 1;
    Events moon = eventsInDay(latitude, longitude, dayStart, moonPosition, LN_LUNAR_STANDART_HORIZON);
    day.moonrise = moon.rise;
    day.moonset = moon.set;
    Phase phase = moonPhaseAt(dayStart + 43200);
    day.moonPhase = phase.code;
    day.moonAge = phase.age;
    return day;
}

}

DayAstronomy forDay(double latitude, double longitude, UnixTime dayStart)
{
    // A place's forecast asks for the same days again at every refresh: the days asked lately
    // are kept, by place and day.
    struct Key {
        double latitude;
        double longitude;
        UnixTime dayStart;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::size_t h = std::hash<double> {}(k.latitude);
            h = h * 1000003u ^ std::hash<double> {}(k.longitude);
            return h * 1000003u ^ std::hash<UnixTime> {}(k.dayStart);
        }
    };
    struct Memo {
        std::mutex mutex;
        std::unordered_map<Key, DayAstronomy, KeyHash> days;
    };
    static Memo memo;
    Key key { latitude, longitude, dayStart };
    {
        std::lock_guard lock(memo.mutex);
        if (auto it = memo.days.find(key); it != memo.days.end())
            return it->second;
    }
    DayAstronomy day = computeDay(latitude, longitude, dayStart);
    std::lock_guard lock(memo.mutex);
    if (memo.days.size() >= 100000)
        memo.days.clear();   // some 10 MB: a service asked about very many places starts over
    memo.days.emplace(key, day);
    return day;
}

double solarAltitude(double latitude, double longitude, UnixTime at)
{
    double jd = toJD(at);
    ln_equ_posn sun {};
    sunPosition(jd, &sun);
    double siderealDegrees = ln_get_mean_sidereal_time(jd) * 15.0;
    double hourAngle = (siderealDegrees + longitude - sun.ra) * radians;
    double sinAltitude = std::sin(latitude * radians) * std::sin(sun.dec * radians)
        + std::cos(latitude * radians) * std::cos(sun.dec * radians) * std::cos(hourAngle);
    return std::asin(std::clamp(sinAltitude, -1.0, 1.0)) / radians;
}

}
