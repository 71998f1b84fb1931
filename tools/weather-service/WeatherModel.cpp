#include "tools/weather-service/WeatherModel.h"

#include "tools/weather-service/Astronomy.h"
#include "tools/weather-service/Mixing.h"
#include "tools/weather-service/PinnedWeather.h"
#include "tools/weather-service/WeatherIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace weather {

namespace {

using std::numbers::pi;
constexpr double radians = pi / 180.0;
constexpr double kmPerDegree = 111.32;

// Precipitation cells live on a grid of this many degrees, one possible cell per grid square and
// epoch; each grid row drifts with the prevailing wind of its latitude.
constexpr double cellDegrees = 4.0;
constexpr int cellColumns = 90;         // 360 / cellDegrees
constexpr UnixTime epochSeconds = 6 * 3600;

std::uint64_t hash(std::uint64_t seed, std::int64_t a, std::int64_t b, std::int64_t c, std::uint64_t salt)
{
    std::uint64_t h = mix(seed ^ salt);
    h = mix(h ^ static_cast<std::uint64_t>(a));
    h = mix(h ^ static_cast<std::uint64_t>(b));
    return mix(h ^ static_cast<std::uint64_t>(c));
}

double unit(std::uint64_t h) { return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0); }

double smooth(double t) { return t * t * (3 - 2 * t); }

double dayOfYear(UnixTime at)
{
    // Days since the northern winter solstice's neighbourhood, good enough for a climate cycle.
    double days = static_cast<double>(at) / 86400.0;
    return std::fmod(std::fmod(days, 365.2425) + 365.2425, 365.2425);
}

// Eastward drift of the weather systems of a latitude band, in km/h (negative: westward).
double bandDriftKmh(double latitude)
{
    double a = std::fabs(latitude);
    if (a < 25)
        return -15;
    if (a < 35)
        return 12;
    if (a < 65)
        return 40;
    return 15;
}

// Chance that a grid square spawns a precipitation cell in an epoch: the tropical rain belt that
// follows the sun (monsoons), the dry subtropics and the stormy mid-latitudes.
double cellChance(double latitude, double doy)
{
    double rainBelt = 12.0 * std::sin(2 * pi * (doy - 100) / 365.2425);
    double tropical = 0.5 * std::exp(-std::pow((latitude - rainBelt) / 10.0, 2));
    double stormTrack = 0.28 * std::exp(-std::pow((std::fabs(latitude) - 52) / 14.0, 2));
    return 0.06 + tropical + stormTrack;
}

double wrapLongitude(double lon) { return std::fmod(std::fmod(lon + 180.0, 360.0) + 360.0, 360.0) - 180.0; }

double climateMeanC(double latitude, double longitude, double doy)
{
    double s = std::sin(latitude * radians);
    double mean = 28.5 - 32.0 * s * s;
    double amplitude = 1.0 + 11.0 * s * s;
    // The North Atlantic keeps western Europe mild; continents' interiors swing harder.
    if (latitude > 35 && latitude < 72 && longitude > -12 && longitude < 30) {
        mean += 3.0;
        amplitude *= 0.7;
    } else if ((latitude > 30 && latitude < 65 && longitude > -125 && longitude < -70)
        || (latitude > 35 && latitude < 70 && longitude > 50 && longitude < 135)) {
        amplitude *= 1.8;
    }
    // Colder aloft: about four and a half degrees a kilometre, as climate means go.
    mean -= 0.0045 * (WeatherModel::terrainElevationMeters(latitude, longitude) - 150.0);
    // Warmest about 20 July in the north, 20 January in the south.
    double season = std::cos(2 * pi * (doy - 201) / 365.2425);
    return mean + amplitude * season * (latitude >= 0 ? 1.0 : -1.0);
}

struct Highland {
    double latMin, latMax, lonMin, lonMax, meters;
};

constexpr Highland highlands[] = {
    { 33.0, 50.0, -115.0, -104.0, 1600.0 },   // Rocky Mountains
    { 18.0, 25.0, -104.0, -97.0, 1900.0 },    // Mexican plateau
    { -35.0, 5.0, -78.0, -66.0, 2500.0 },     // Andes
    { 45.0, 48.0, 6.0, 14.0, 900.0 },         // Alps
    { 6.0, 14.0, 36.0, 41.0, 2000.0 },        // Ethiopian highlands
    { 28.0, 37.0, 50.0, 60.0, 1200.0 },       // Iranian plateau
    { 28.0, 38.0, 78.0, 100.0, 4000.0 },      // Tibetan plateau
};

double relativeHumidity(double t, double dewPoint)
{
    auto saturation = [](double c) { return std::exp(17.625 * c / (243.04 + c)); };
    return std::clamp(100.0 * saturation(dewPoint) / saturation(t), 1.0, 100.0);
}

}

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// How strongly a pin rules at a point of its disc: fully over the inner part, fading to nothing
// over the rim so the synthetic weather around it has no seam.
double pinStrength(const PinnedWeather::Hit& hit) { return 1.0 - smooth(std::clamp((hit.reach - 0.7) / 0.3, 0.0, 1.0)); }

// Core reflectivity of the pinned precipitation at `at`; 0 while nothing falls.
double pinnedPeak(const Pin& pin, UnixTime at)
{
    if (!pin.isWet(at))
        return 0;
    switch (*pin.state) {
    case PinnedState::RainSoon: return 24.0;        // light rain: no rainfall advisory
    case PinnedState::Thunderstorm: return 52.0;    // heavy, with thunder at the place
    case PinnedState::Snow: return 30.0;            // steady snow: a winter storm within hours
    default: return 0;
    }
}

double pinnedCloud(const Pin& pin, UnixTime at, double cover)
{
    switch (*pin.state) {
    case PinnedState::Clear:
    case PinnedState::Heat: return 0.05;
    case PinnedState::Fog:
    case PinnedState::Thunderstorm:
    case PinnedState::Snow: return 1.0;
    case PinnedState::RainSoon: return pin.isWet(at) ? 0.95 : 0.75;   // the clouds gather first
    case PinnedState::Alert: break;
    }
    return cover;
}

// How far a pinned state moves the temperature. A pin names the weather, not the place's climate:
// the day's cycle and the passing systems stay as they are, and where the state needs a warmer or
// colder place the whole curve is shifted, never pressed flat against a limit. `mean` is the
// place's climate for the day, `amplitude` the size of the day's cycle and `cooling` what the
// falling precipitation takes off now.
struct PinnedCurve {
    double mean, amplitude, cooling;
};
constexpr double synopticSpanC = 5.0;        // how far the passing systems move a day (the noise's ±1)
constexpr double snowCeilingC = -3.0;        // cold enough that what falls is snow, never ice or a mix
constexpr double thunderRainFloorC = 2.0;    // warm enough that what falls is rain, not a mix

double pinnedWarming(PinnedState state, double celsius, double solarHour, const PinnedCurve& curve)
{
    switch (state) {
    case PinnedState::Heat: {
        // A heat wave: 31 °C before dawn, 40 °C in the afternoon.
        double afternoon = (std::cos(2 * pi * (solarHour - 15.0) / 24.0) + 1.0) / 2.0;
        return std::max(0.0, 31.0 + 9.0 * afternoon - celsius);
    }
    case PinnedState::Snow: {
        // The warmest the day can get here, lowered under the ceiling: the afternoons stay below
        // freezing and the nights colder, each day as much as its systems make it.
        double warmest = curve.mean + synopticSpanC + curve.amplitude;
        return std::min(0.0, snowCeilingC - warmest);
    }
    case PinnedState::Thunderstorm: {
        // The coldest the day can get here under the storm's rain, raised over the floor.
        double coldest = curve.mean - synopticSpanC - curve.amplitude - curve.cooling;
        return std::max(0.0, thunderRainFloorC - coldest);
    }
    default: return 0;
    }
}

// Where a rain-soon pin rules, what falls is rain whatever the temperature: the pin names the
// precipitation and leaves the day's temperatures as they are (lifting them to a rain-warm floor
// flattened a winter day to one temperature).
bool rainsWhateverTheTemperature(const std::optional<PinnedWeather::Hit>& hit)
{
    return hit && hit->pin->state == PinnedState::RainSoon && pinStrength(*hit) >= 0.5;
}

double pinnedDewPointDepression(PinnedState state, double depression)
{
    switch (state) {
    case PinnedState::Fog: return 0.1;
    case PinnedState::Clear: return std::max(depression, 8.0);
    case PinnedState::Heat: return std::max(depression, 14.0);
    default: return depression;
    }
}

}

double WeatherModel::terrainElevationMeters(double latitude, double longitude)
{
    for (const auto& h : highlands)
        if (latitude >= h.latMin && latitude <= h.latMax && longitude >= h.lonMin && longitude <= h.lonMax)
            return h.meters;
    return 150.0;
}

double WeatherModel::rateFromReflectivity(double dbz)
{
    if (dbz < wetReflectivity)
        return 0;
    // Marshall-Palmer: Z = 200 R^1.6.
    return std::pow(std::pow(10.0, dbz / 10.0) / 200.0, 1.0 / 1.6);
}

int WeatherModel::thresholdFromReflectivity(double dbz)
{
    if (dbz < wetReflectivity)
        return 0;
    if (dbz < 25)
        return 1;
    if (dbz < 32)
        return 2;
    if (dbz < 40)
        return 3;
    return 4;
}

double WeatherModel::noise(double x, double y, double z, std::uint64_t salt) const
{
    // Value noise on a unit lattice, -1..1, smooth in all three directions.
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy), iz = static_cast<std::int64_t>(fz);
    double tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    auto at = [&](int dx, int dy, int dz) { return unit(hash(m_seed, ix + dx, iy + dy, iz + dz, salt)) * 2 - 1; };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double x00 = lerp(at(0, 0, 0), at(1, 0, 0), tx), x10 = lerp(at(0, 1, 0), at(1, 1, 0), tx);
    double x01 = lerp(at(0, 0, 1), at(1, 0, 1), tx), x11 = lerp(at(0, 1, 1), at(1, 1, 1), tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

namespace {

// A cell as it is born: everything but its position and strength at a given instant.
struct CellSeed {
    double latitude;
    double frameLongitude;      // in the frame that drifts with its row
    double driftDegreesPerHour;
    double birth;               // seconds since 1970
    double life;                // seconds
    double radiusKm;
    double peak;                // core reflectivity at maturity
};

}

struct WeatherModel::SeedSet {
    std::vector<CellSeed> seeds;
};

namespace {

constexpr int cellRows = 45;            // 180 / cellDegrees

double rowLatitudeOf(int row) { return -90.0 + (row + 0.5) * cellDegrees; }

double rowDriftDegreesPerHour(double rowLatitude)
{
    return bandDriftKmh(rowLatitude) / (kmPerDegree * std::max(0.2, std::cos(rowLatitude * radians)));
}

// The cells born in one epoch anywhere on Earth. Every answer and tile of that time asks about
// them, so they are drawn once and shared: a row of the grid when an answer first reaches it, as
// a place's answers reach a few of the rows and only the widest tiles all of them.
struct EpochSeeds {
    struct Row {
        std::once_flag drawn;
        std::vector<CellSeed> seeds;
        std::array<std::int16_t, cellColumns> slot;   // index into `seeds` by column; -1: none
    };
    std::uint64_t modelSeed;
    std::int64_t epoch;
    mutable std::array<Row, cellRows> rows;

    // Safe from any thread: the first to ask draws the row, the others wait for it.
    const Row& row(int r) const
    {
        Row& row = rows[static_cast<std::size_t>(r)];
        std::call_once(row.drawn, [&] {
            row.slot.fill(-1);
            double rowLatitude = rowLatitudeOf(r);
            double drift = rowDriftDegreesPerHour(rowLatitude);
            for (int column = 0; column < cellColumns; ++column) {
                std::uint64_t h = hash(modelSeed, r, column, epoch, 0xce11);
                double birth = static_cast<double>(epoch * epochSeconds) + unit(mix(h + 1)) * epochSeconds;
                double doy = dayOfYear(static_cast<UnixTime>(birth));
                if (unit(h) >= cellChance(rowLatitude, doy))
                    continue;
                CellSeed seed;
                seed.latitude = rowLatitude + (unit(mix(h + 3)) - 0.5) * cellDegrees;
                seed.frameLongitude = -180.0 + (column + unit(mix(h + 4))) * cellDegrees;
                seed.driftDegreesPerHour = drift;
                seed.birth = birth;
                seed.life = (6.0 + 6.0 * unit(mix(h + 2))) * 3600.0;
                seed.radiusKm = 40.0 + 160.0 * unit(mix(h + 5));
                double bornAt = wrapLongitude(seed.frameLongitude + drift * birth / 3600.0);
                double warmth = std::clamp((climateMeanC(seed.latitude, bornAt, doy) - 5.0) / 20.0, 0.0, 1.0);
                seed.peak = 24.0 + 20.0 * unit(mix(h + 6)) + 12.0 * warmth * unit(mix(h + 7));
                row.slot[static_cast<std::size_t>(column)] = static_cast<std::int16_t>(row.seeds.size());
                row.seeds.push_back(seed);
            }
        });
        return row;
    }
};

std::shared_ptr<const EpochSeeds> epochSeeds(std::uint64_t modelSeed, std::int64_t e)
{
    struct Memo {
        std::mutex mutex;
        std::map<std::pair<std::uint64_t, std::int64_t>, std::shared_ptr<const EpochSeeds>> epochs;
    };
    static Memo memo;
    std::pair key { modelSeed, e };
    std::lock_guard lock(memo.mutex);
    if (auto it = memo.epochs.find(key); it != memo.epochs.end())
        return it->second;
    // 10 to 80 kB an epoch, as its rows are drawn; a service asked about many epochs starts over.
    if (memo.epochs.size() >= 1024)
        memo.epochs.clear();
    return memo.epochs.emplace(key, std::make_shared<const EpochSeeds>(modelSeed, e)).first->second;
}

}

void WeatherModel::gatherSeeds(SeedSet& set, double latMin, double latMax, double lonMin, double lonMax, UnixTime from, UnixTime to) const
{
    constexpr double maxReachKm = 200.0 * cellReach;
    double reachLat = maxReachKm / kmPerDegree;
    int firstRow = std::max(0, static_cast<int>(std::floor((latMin - reachLat + 90.0) / cellDegrees)));
    int lastRow = std::min(cellRows - 1, static_cast<int>(std::floor((latMax + reachLat + 90.0) / cellDegrees)));
    // A degree of longitude is shortest, so a cell reaches across the most of them, at the
    // poleward edge of the reach: that decides how far east and west to look, also for a box
    // that spans the equator.
    double poleward = std::min(89.0, std::max(std::fabs(latMin), std::fabs(latMax)) + reachLat);
    double reachLon = std::min(180.0, maxReachKm / (kmPerDegree * std::max(0.05, std::cos(poleward * radians))));
    // Cells live up to twelve hours: those born before the window may still be alive in it.
    UnixTime earliest = from - 12 * 3600;
    std::int64_t firstEpoch = earliest >= 0 ? earliest / epochSeconds : (earliest - epochSeconds + 1) / epochSeconds;
    std::int64_t lastEpoch = to >= 0 ? to / epochSeconds : (to - epochSeconds + 1) / epochSeconds;
    double hoursFrom = static_cast<double>(from) / 3600.0, hoursTo = static_cast<double>(to) / 3600.0;
    std::vector<std::shared_ptr<const EpochSeeds>> epochs;
    for (std::int64_t e = firstEpoch; e <= lastEpoch; ++e)
        epochs.push_back(epochSeeds(m_seed, e));

    for (int r = firstRow; r <= lastRow; ++r) {
        double drift = rowDriftDegreesPerHour(rowLatitudeOf(r));
        // The box's longitudes in the frame that drifts with this row, over the whole window.
        double shiftA = drift * hoursFrom, shiftB = drift * hoursTo;
        double frameMin = lonMin - std::max(shiftA, shiftB) - reachLon;
        double span = (lonMax - lonMin) + std::fabs(shiftB - shiftA) + 2 * reachLon;
        int firstColumn = static_cast<int>(std::floor((wrapLongitude(frameMin) + 180.0) / cellDegrees));
        int columns = std::min(cellColumns, static_cast<int>(std::ceil(span / cellDegrees)) + 1);
        for (int k = 0; k < columns; ++k) {
            int column = (firstColumn + k) % cellColumns;
            for (const auto& epoch : epochs) {
                const auto& row = epoch->row(r);
                int slot = row.slot[static_cast<std::size_t>(column)];
                if (slot < 0)
                    continue;
                const CellSeed& seed = row.seeds[static_cast<std::size_t>(slot)];
                if (seed.birth > static_cast<double>(to) || seed.birth + seed.life < static_cast<double>(from))
                    continue;
                set.seeds.push_back(seed);
            }
        }
    }
}

namespace {

bool cellAt(const CellSeed& seed, UnixTime at, PrecipitationCell& cell)
{
    double age = static_cast<double>(at) - seed.birth;
    if (age <= 0 || age >= seed.life)
        return false;
    cell.latitude = seed.latitude;
    cell.longitude = wrapLongitude(seed.frameLongitude + seed.driftDegreesPerHour * static_cast<double>(at) / 3600.0);
    cell.radiusKm = seed.radiusKm;
    cell.envelope = std::sin(pi * age / seed.life);
    cell.peak = seed.peak * cell.envelope;
    return true;
}

}

std::vector<PrecipitationCell> WeatherModel::cellsNear(double latMin, double latMax, double lonMin, double lonMax, UnixTime at) const
{
    thread_local SeedSet set;   // kept: a whole-world tile gathers thousands
    set.seeds.clear();
    gatherSeeds(set, latMin, latMax, lonMin, lonMax, at, at);
    std::vector<PrecipitationCell> cells;
    for (const auto& seed : set.seeds) {
        PrecipitationCell cell;
        if (cellAt(seed, at, cell))
            cells.push_back(cell);
    }
    return cells;
}

const WeatherModel::SeedSet& WeatherModel::seedsAround(double latitude, double longitude, UnixTime at) const
{
    // Answers ask about one place many times over a few days: each thread keeps the cells of the
    // last few two-degree boxes and days it was asked about.
    struct Region {
        std::uint64_t modelSeed { 0 };
        std::int64_t box { 0 };
        std::int64_t day { 0 };
        bool valid { false };
        SeedSet set;
    };
    thread_local std::array<Region, 8> regions;
    thread_local std::size_t nextSlot = 0;
    auto boxLat = static_cast<std::int64_t>(std::floor(latitude / 2.0));
    auto boxLon = static_cast<std::int64_t>(std::floor(longitude / 2.0));
    std::int64_t box = boxLat * 1000 + boxLon;
    std::int64_t day = at >= 0 ? at / 86400 : (at - 86399) / 86400;
    for (auto& region : regions)
        if (region.valid && region.modelSeed == m_seed && region.box == box && region.day == day)
            return region.set;
    Region& region = regions[nextSlot++ % regions.size()];
    region = Region { m_seed, box, day, true, {} };
    gatherSeeds(region.set, boxLat * 2.0, boxLat * 2.0 + 2.0, boxLon * 2.0, boxLon * 2.0 + 2.0, day * 86400, day * 86400 + 86400);
    return region.set;
}

namespace {

double cellDistance2(const PrecipitationCell& cell, double latitude, double longitude)
{
    double dLat = (latitude - cell.latitude) * kmPerDegree;
    double radius2 = cell.radiusKm * cell.radiusKm;
    double north2 = dLat * dLat / radius2;
    if (north2 >= WeatherModel::cellReach * WeatherModel::cellReach)
        return north2;   // out of reach already: spare the trigonometry
    double cosLat = std::max(0.05, std::cos(latitude * radians));
    double dLon = wrapLongitude(longitude - cell.longitude) * cosLat * kmPerDegree;
    return north2 + dLon * dLon / radius2;
}

}

void WeatherModel::applyPins(Field& f, double latitude, double longitude, UnixTime at) const
{
    if (!m_pins)
        return;
    auto hit = m_pins->at(latitude, longitude, at);
    if (!hit || hit->pin->state == PinnedState::Alert)
        return;
    // The pinned precipitation is a cell centred on the place that fills its disc.
    double strength = pinStrength(*hit);
    double d2 = std::pow(hit->reach * cellReach, 2);
    double peak = pinnedPeak(*hit->pin, at);
    f.reflectivity = lerp(f.reflectivity, peak * std::exp(-d2), strength);
    if (f.reflectivity < wetReflectivity)
        f.reflectivity = 0;
    f.peak = lerp(f.peak, peak * std::exp(-d2 / 2.0), strength);
    f.cloudShield = lerp(f.cloudShield, peak > 0 ? std::exp(-d2 / 5.0) : 0.0, strength);
}

bool WeatherModel::isPinnedRain(double latitude, double longitude, UnixTime at) const
{
    return m_pins && rainsWhateverTheTemperature(m_pins->at(latitude, longitude, at));
}

double WeatherModel::pinnedReflectivity(double latitude, double longitude, UnixTime at, double synthetic) const
{
    Field f;
    f.reflectivity = synthetic < wetReflectivity ? 0.0 : synthetic;
    applyPins(f, latitude, longitude, at);
    return f.reflectivity;
}

double WeatherModel::cellReflectivity(const PrecipitationCell& cell, double latitude, double longitude)
{
    double d2 = cellDistance2(cell, latitude, longitude);
    return d2 >= cellReach * cellReach ? 0.0 : cell.peak * std::exp(-d2);
}

double WeatherModel::texture(double latitude, double longitude, UnixTime at) const
{
    double hours = static_cast<double>(at) / 3600.0;
    double drift = bandDriftKmh(latitude) * hours / (kmPerDegree * std::max(0.2, std::cos(latitude * radians)));
    return 1.0 + 0.18 * noise(latitude * 3.0, (longitude - drift) * 3.0, hours / 1.5, 0x7e47);
}

void WeatherModel::addCell(Field& result, const PrecipitationCell& cell, double latitude, double longitude)
{
    constexpr double reach2 = cellReach * cellReach;
    static const double edge = std::exp(-reach2 / 5.0);
    double d2 = cellDistance2(cell, latitude, longitude);
    if (d2 >= reach2)
        return;
    result.reflectivity = std::max(result.reflectivity, cell.peak * std::exp(-d2));
    // The cloud deck fades to nothing at the cell's reach, so the field has no seams.
    result.cloudShield = std::max(result.cloudShield, cell.envelope * (std::exp(-d2 / 5.0) - edge) / (1.0 - edge));
    result.peak = std::max(result.peak, cell.peak * std::exp(-d2 / 2.0));
}

int WeatherModel::cloudCover(const std::vector<PrecipitationCell>& cells, double latitude, double longitude, UnixTime at) const
{
    Field result;
    for (const auto& cell : cells)
        addCell(result, cell, latitude, longitude);
    if (result.reflectivity > 0)
        result.reflectivity *= texture(latitude, longitude, at);
    if (result.reflectivity < wetReflectivity)
        result.reflectivity = 0;
    applyPins(result, latitude, longitude, at);
    return cloudCoverFrom(result, latitude, longitude, at);
}

std::vector<int> WeatherModel::cloudCoverGrid(const std::vector<double>& latitudes, const std::vector<double>& longitudes, UnixTime at) const
{
    const std::size_t columns = longitudes.size();
    std::vector<int> cover(latitudes.size() * columns, 0);
    if (cover.empty())
        return cover;
    auto [latLow, latHigh] = std::minmax_element(latitudes.begin(), latitudes.end());
    auto cells = cellsNear(*latLow, *latHigh, longitudes.front(), longitudes.back(), at);

    std::vector<Field> fields(cover.size());
    for (const auto& cell : cells) {
        // The box of the cell's reach, a little wider than exact: addCell decides at the edge.
        double reachKm = cell.radiusKm * cellReach * 1.0001;
        double reachLat = reachKm / kmPerDegree;
        double farthest = std::min(90.0, std::fabs(cell.latitude) + reachLat);
        double reachLon = reachKm / (kmPerDegree * std::max(0.05, std::cos(farthest * radians)));
        for (std::size_t j = 0; j < latitudes.size(); ++j) {
            if (std::fabs(latitudes[j] - cell.latitude) > reachLat)
                continue;
            Field* row = fields.data() + j * columns;
            if (reachLon >= 180.0) {
                for (std::size_t i = 0; i < columns; ++i)
                    addCell(row[i], cell, latitudes[j], longitudes[i]);
                continue;
            }
            // A cell near the antimeridian reaches the other edge of the map too.
            for (double shift : { -360.0, 0.0, 360.0 }) {
                double west = cell.longitude + shift - reachLon, east = cell.longitude + shift + reachLon;
                auto first = std::lower_bound(longitudes.begin(), longitudes.end(), west);
                auto last = std::upper_bound(first, longitudes.end(), east);
                for (auto it = first; it != last; ++it) {
                    auto i = static_cast<std::size_t>(it - longitudes.begin());
                    addCell(row[i], cell, latitudes[j], longitudes[i]);
                }
            }
        }
    }
    for (std::size_t j = 0; j < latitudes.size(); ++j)
        for (std::size_t i = 0; i < columns; ++i) {
            Field& f = fields[j * columns + i];
            if (f.reflectivity > 0)
                f.reflectivity *= texture(latitudes[j], longitudes[i], at);
            if (f.reflectivity < wetReflectivity)
                f.reflectivity = 0;
            applyPins(f, latitudes[j], longitudes[i], at);
            cover[j * columns + i] = cloudCoverFrom(f, latitudes[j], longitudes[i], at);
        }
    return cover;
}

WeatherModel::Field WeatherModel::field(double latitude, double longitude, UnixTime at) const
{
    Field result;
    for (const auto& seed : seedsAround(latitude, longitude, at).seeds) {
        // A cell keeps its latitude all its life: one out of reach to the north or south is
        // passed over before its position and strength are worked out (addCell would pass it
        // over by the same test).
        double dLat = (latitude - seed.latitude) * kmPerDegree;
        if (dLat * dLat / (seed.radiusKm * seed.radiusKm) >= cellReach * cellReach)
            continue;
        PrecipitationCell cell;
        if (cellAt(seed, at, cell))
            addCell(result, cell, latitude, longitude);
    }
    if (result.reflectivity > 0)
        result.reflectivity *= texture(latitude, longitude, at);
    if (result.reflectivity < wetReflectivity)
        result.reflectivity = 0;
    applyPins(result, latitude, longitude, at);
    return result;
}

double WeatherModel::reflectivity(double latitude, double longitude, UnixTime at) const
{
    return field(latitude, longitude, at).reflectivity;
}

int WeatherModel::cloudCover(double latitude, double longitude, UnixTime at) const
{
    return cloudCoverFrom(field(latitude, longitude, at), latitude, longitude, at);
}

int WeatherModel::cloudCoverFrom(const Field& f, double latitude, double longitude, UnixTime at) const
{
    return cloudCoverFrom(f, latitude, longitude, at, cellChance(latitude, dayOfYear(at)));
}

int WeatherModel::cloudCoverFrom(const Field& f, double latitude, double longitude, UnixTime at, double chance) const
{
    double hours = static_cast<double>(at) / 3600.0;
    double background = 0.35 + 0.35 * noise(latitude / 6.0, longitude / 6.0, hours / 18.0, 0xc10d)
        + 0.12 * noise(latitude / 1.5, longitude / 1.5, hours / 4.0, 0xc10e);
    // Deserts stay clearer than the storm tracks.
    background += (chance - 0.2) * 0.6;
    double cover = std::max(background, f.cloudShield * 1.1);
    if (f.reflectivity > 0)
        cover = std::max(cover, 0.75);
    if (m_pins)
        if (auto hit = m_pins->at(latitude, longitude, at))
            cover = lerp(cover, pinnedCloud(*hit->pin, at, cover), pinStrength(*hit));
    return static_cast<int>(std::lround(std::clamp(cover, 0.0, 1.0) * 100.0));
}

WeatherSample WeatherModel::sample(double latitude, double longitude, UnixTime at) const
{
    WeatherSample s;
    Field f = field(latitude, longitude, at);
    // The pinned state that rules here, and how strongly (0: the synthetic weather alone).
    auto hit = m_pins ? m_pins->at(latitude, longitude, at) : std::nullopt;
    double pinned = hit ? pinStrength(*hit) : 0.0;
    PinnedState state = hit ? *hit->pin->state : PinnedState::Alert;
    double hours = static_cast<double>(at) / 3600.0;
    double doy = dayOfYear(at);
    double chance = cellChance(latitude, doy);   // how stormy the climate is here
    s.cloudCover = cloudCoverFrom(f, latitude, longitude, at, chance);
    double cloud = s.cloudCover / 100.0;

    // Temperature: climate, weather systems, the day's cycle (peak mid-afternoon solar time,
    // damped by cloud) and the cooling of falling precipitation.
    double solarHour = std::fmod(std::fmod(hours + longitude / 15.0, 24.0) + 24.0, 24.0);
    // How high the sun climbs today decides how much the day warms: little in polar night.
    double declination = 23.44 * std::sin(2 * pi * (doy - 80.0) / 365.2425);
    double noonAltitude = 90.0 - std::fabs(latitude - declination);
    double sunStrength = std::clamp((noonAltitude + 5.0) / 45.0, 0.1, 1.0);
    double dryAir = std::clamp(1.0 - chance * 2.5, 0.0, 1.0);
    double diurnal = (5.0 + 3.0 * dryAir - 3.5 * cloud) * sunStrength * std::cos(2 * pi * (solarHour - 15.0) / 24.0);
    double synoptic = 5.0 * noise(latitude / 12.0, longitude / 12.0, hours / 72.0, 0x7e3f);
    double mean = climateMeanC(latitude, longitude, doy);
    double cooling = 0.08 * std::max(0.0, f.reflectivity - 10.0);
    s.temperatureC = mean + synoptic + diurnal - cooling;
    if (pinned > 0) {
        double amplitude = std::fabs(5.0 + 3.0 * dryAir - 3.5 * cloud) * sunStrength;
        s.temperatureC += pinned * pinnedWarming(state, s.temperatureC, solarHour, { mean, amplitude, cooling });
    }

    double depression = 2.0 + 9.0 * dryAir + 2.5 * noise(latitude / 8.0, longitude / 8.0, hours / 30.0, 0xde3) - 3.0 * cloud;
    if (f.reflectivity > 0)
        depression = 0.5 + 0.03 * (45.0 - std::min(45.0, f.reflectivity));
    // Nights near dew point make fog where the air is still.
    depression = std::max(0.2, depression + 0.6 * diurnal * 0.3);
    if (pinned > 0)
        depression = lerp(depression, pinnedDewPointDepression(state, depression), pinned);
    s.dewPointC = s.temperatureC - depression;
    s.relativeHumidity = static_cast<int>(std::lround(relativeHumidity(s.temperatureC, s.dewPointC)));

    double prevailing = bandDriftKmh(latitude) >= 0 ? 270.0 : 90.0;
    s.windDegrees = static_cast<int>(std::lround(std::fmod(
        prevailing + 100.0 * noise(latitude / 5.0, longitude / 5.0, hours / 20.0, 0x3d1) + 720.0, 360.0)));
    s.windKmh = std::max(0.0, 12.0 + 10.0 * noise(latitude / 4.0, longitude / 4.0, hours / 10.0, 0x3d2)
        + 6.0 * std::exp(-std::pow((std::fabs(latitude) - 50) / 15.0, 2)) + 18.0 * f.cloudShield * f.cloudShield);
    if (pinned > 0 && state == PinnedState::Fog)
        s.windKmh = lerp(s.windKmh, std::min(s.windKmh, 4.0), pinned);   // fog lies in still air
    s.gustKmh = s.windKmh * 1.35 + 4.0 + (f.peak > 40 ? 25.0 : 0.0);
    s.pressureMb = 1013.0 + 12.0 * noise(latitude / 15.0, longitude / 15.0, hours / 96.0, 0x9e5) - 14.0 * f.cloudShield;

    s.reflectivity = f.reflectivity;
    s.rateMmPerHour = rateFromReflectivity(f.reflectivity);
    s.threshold = thresholdFromReflectivity(f.reflectivity);
    if (f.reflectivity > 0) {
        if (rainsWhateverTheTemperature(hit))
            s.type = PrecipitationType::Rain;
        else if (s.temperatureC <= 0.0)
            s.type = (s.temperatureC > -2.0 && noise(latitude, longitude, hours / 6.0, 0x1ce) > 0.55)
                ? PrecipitationType::Ice
                : PrecipitationType::Snow;
        else if (s.temperatureC <= 1.5)
            s.type = PrecipitationType::Mix;
        else
            s.type = PrecipitationType::Rain;
        // A pinned thunderstorm thunders in any season; elsewhere thunder needs a warm day.
        bool pinnedThunder = pinned >= 0.5 && state == PinnedState::Thunderstorm;
        s.thunder = s.type == PrecipitationType::Rain && f.peak >= 44.0 && (s.temperatureC >= 14.0 || pinnedThunder);
    }

    s.visibilityKm = 16.1;
    if (s.type == PrecipitationType::Snow)
        s.visibilityKm = std::max(0.4, 10.0 - 0.25 * f.reflectivity);
    else if (f.reflectivity > 0)
        s.visibilityKm = std::max(1.5, 16.0 - 0.3 * f.reflectivity);
    else if (s.relativeHumidity >= 97 && s.windKmh < 10)
        s.visibilityKm = 0.4;
    else if (s.relativeHumidity >= 90)
        s.visibilityKm = 8.0;
    s.ceilingM = s.cloudCover < 50 ? 12000.0 : std::max(150.0, 3000.0 * (1.05 - cloud) + 200.0 - 20.0 * f.reflectivity);
    if (pinned > 0 && state == PinnedState::Fog) {
        s.visibilityKm = lerp(s.visibilityKm, 0.2, pinned);
        s.ceilingM = lerp(s.ceilingM, 30.0, pinned);
    }

    double altitude = astronomy::solarAltitude(latitude, longitude, at);
    s.isDaylight = altitude > -0.8333;
    if (altitude > 0) {
        double strength = std::pow(std::sin(altitude * radians), 2.5) * 12.5 * (1.0 - 0.7 * cloud);
        s.uvIndex = static_cast<int>(std::lround(std::max(0.0, strength)));
    }

    s.icon = iconFor({ .cloudCover = s.cloudCover,
        .type = s.type,
        .threshold = s.threshold,
        .thunder = s.thunder,
        .isDaylight = s.isDaylight,
        .visibilityKm = s.visibilityKm,
        .temperatureC = s.temperatureC,
        .windKmh = s.windKmh });
    return s;
}

HourSummary WeatherModel::hour(double latitude, double longitude, UnixTime hourStart) const
{
    HourSummary summary;
    summary.sample = sample(latitude, longitude, hourStart + 1800);

    // What falls during the hour, sampled every twenty minutes.
    constexpr int perHour = 3;
    int wetSamples = 0;
    bool snowy = false, icy = false;
    for (int i = 0; i < perHour; ++i) {
        UnixTime t = hourStart + 600 + 1200 * i;
        double dbz = reflectivity(latitude, longitude, t);
        if (dbz <= 0)
            continue;
        ++wetSamples;
        double mm = rateFromReflectivity(dbz) / perHour;
        summary.liquidMm += mm;
        switch (summary.sample.type) {
        case PrecipitationType::Snow:
            summary.snowCm += mm;   // about ten times the water, in centimetres
            snowy = true;
            break;
        case PrecipitationType::Ice:
            summary.iceMm += mm;
            icy = true;
            break;
        case PrecipitationType::Mix:
            summary.rainMm += mm / 2;
            summary.snowCm += mm / 2;
            snowy = true;
            break;
        default:
            summary.rainMm += mm;
            break;
        }
    }

    // The chance of precipitation: certain where the cells are, likely next to them, small under
    // plain clouds.
    double nearby = 0;
    for (auto [dLat, dLon] : { std::pair { 0.3, 0.0 }, { -0.3, 0.0 }, { 0.0, 0.4 }, { 0.0, -0.4 } })
        nearby = std::max(nearby, reflectivity(latitude + dLat, longitude + dLon, hourStart + 1800));
    int probability;
    if (wetSamples > 0)
        probability = 55 + 14 * wetSamples + static_cast<int>(std::min(8.0, summary.liquidMm * 2));
    else if (nearby > 0)
        probability = 25 + static_cast<int>(std::min(20.0, nearby / 2));
    else
        probability = std::max(0, (summary.sample.cloudCover - 40) / 4);
    summary.precipitationProbability = std::clamp(probability, 0, 100);
    double t = summary.sample.temperatureC;
    int snowShare = isPinnedRain(latitude, longitude, hourStart + 1800) ? 0 : t <= 0 ? 100 : (t <= 2 ? 50 : 0);
    if (snowy)
        snowShare = std::max(snowShare, 50);
    summary.snowProbability = summary.precipitationProbability * snowShare / 100;
    summary.iceProbability = icy ? summary.precipitationProbability / 2 : 0;
    summary.rainProbability = std::max(0, summary.precipitationProbability - summary.snowProbability - summary.iceProbability);
    summary.thunderstormProbability = summary.sample.thunder ? std::min(100, summary.precipitationProbability)
        : (t > 18 && nearby > 35 ? 20 : 0);
    return summary;
}

}
