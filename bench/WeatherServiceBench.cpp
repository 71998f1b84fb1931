// How fast the weather-service stand-in answers. Every answer is to be made in under 5 ms.
//
// - The app's mix of requests from several concurrent clients over loopback HTTP: answers per
//   second, median and 99th-percentile latency. Once with the answer cache at work, and once
//   with every request made anew (a parameter the service ignores makes each request new to
//   its cache).
// - Each expensive kind of answer alone, made from scratch: a new place and a new minute every
//   iteration, so neither the answer cache nor the per-place caches (the weather model's cells
//   near a place, a place's sunrise and sunset) help.
//   Latency median and 99th percentile in wall time, and the median in CPU time of the answering
//   thread, which a loaded machine disturbs less.
//
// The reference is an empty answer (the ad request) in the same run, measured like the case: its
// HTTP round trip for the cases over HTTP, its `respond()` in-process for the per-answer cases.
// Every case is repeated (five times unless --benchmark_repetitions says otherwise) and the table
// at the end gives the medians of the repetitions with their spread. Run pinned to a core, e.g.
//   taskset -c 2 WeatherServiceBench

#include "tools/weather-service/LocalTime.h"
#include "tools/weather-service/WeatherService.h"

#include "Platform/Location/Gazetteer.h"

#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr weather::UnixTime benchNow = 1765620000;   // 2025-12-13 10:00 UTC
const std::string key = weather::ServiceOptions::defaultApiKey;

struct Fixture {
    std::unique_ptr<weather::WeatherService> service;
    std::vector<std::string> locationKeys;      // eight well-known cities, for the mix
    std::vector<std::string> freshKeys;         // every place of the gazetteer
    std::vector<std::string> minuteQueries;     // coordinates where the minute forecast is offered

    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture()
    {
        weather::ServiceOptions options;
        options.fixedNow = benchNow;
        auto gazetteer = plat::Gazetteer::shared();
        service = weather::WeatherService::create(options, gazetteer);
        service->start();
        for (const char* name : { "Boulder", "Mumbai", "Tromso", "Toronto", "London", "Tokyo", "Sydney", "Madrid" }) {
            weather::ServiceRequest request;
            request.path = "/locations/v1/cities/search";
            request.parameters = { { "apikey", key }, { "q", name } };
            auto response = service->respond(request);
            auto at = response.body.find("\"Key\":\"");
            if (at != std::string::npos)
                locationKeys.push_back(response.body.substr(at + 7, response.body.find('"', at + 7) - at - 7));
        }
        const auto& places = gazetteer->places();
        for (std::size_t i = 0; i < places.size(); ++i) {
            freshKeys.push_back(std::to_string(places[i].key));
            if (i % 11 != 0)
                continue;
            // Places where the minute forecast is offered.
            weather::ServiceRequest request;
            request.path = "/forecasts/v1/minute/1minute";
            std::string query = std::to_string(places[i].latitude) + "," + std::to_string(places[i].longitude);
            request.parameters = { { "apikey", key }, { "q", query } };
            if (service->respond(request).status == 200)
                minuteQueries.push_back(query);
        }
    }
};

std::vector<std::string> mixOfPaths(const Fixture& fixture)
{
    std::vector<std::string> paths;
    for (const auto& k : fixture.locationKeys) {
        std::string auth = "?apikey=" + key + "&language=en-us";
        paths.push_back("/currentconditions/v1/" + k + auth + "&details=true");
        paths.push_back("/forecasts/v1/hourly/72hour/" + k + auth + "&metric=true&details=true");
        paths.push_back("/forecasts/v1/daily/25day/" + k + auth + "&metric=true&details=true");
        paths.push_back("/alerts/v1/" + k + auth + "&details=true");
        paths.push_back("/locations/v1/" + k + auth + "&details=true");
    }
    paths.push_back("/locations/v1/cities/autocomplete?apikey=" + key + "&language=en-us&q=Bou&details=true&alias=always");
    paths.push_back("/forecasts/v1/minute/1minute?apikey=" + key + "&language=en-us&q=40.0194,-105.2928&details=true");
    paths.push_back("/tiles/client/nimbwxios7tiles/?cbt=202512131000&p=l2radar&r=json");
    paths.push_back("/tiles/l2radar/0950/5/6_12.png");
    return paths;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double>& values, int percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(percent) / 100)];
}

// The medians of the empty answer, measured first in the same run: its HTTP round trip, the
// reference of the cases over HTTP, and its `respond()` in-process, the reference of the cases
// that call `respond()` themselves. Each case is compared with the one measured like it.
enum class Reference {
    OverHTTP,
    InProcess,
};
double referenceMedianMs[2] = { 0, 0 };

void reportLatencies(benchmark::State& state, std::vector<double>& latencies, Reference reference, bool isReference = false)
{
    if (latencies.empty())
        return;
    double median = percentile(latencies, 50);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = percentile(latencies, 99);
    state.counters["max_ms"] = latencies.back();
    auto& referenceMedian = referenceMedianMs[static_cast<int>(reference)];
    if (isReference)
        referenceMedian = median;
    else if (referenceMedian > 0)
        state.counters["median_x_reference"] = median / referenceMedian;
}

// Each benchmark thread is one client with its own keep-alive connection. `fresh` adds a
// parameter the service ignores but its answer cache keys on, so every answer is made anew.
void runClients(benchmark::State& state, const std::vector<std::string>& paths, bool isReference = false, bool fresh = false)
{
    static std::atomic<long long> requestNumber { 0 };
    auto& fixture = Fixture::shared();
    httplib::Client client("127.0.0.1", fixture.service->port());
    client.set_keep_alive(true);
    std::vector<double> latencies;
    std::size_t next = static_cast<std::size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        std::string path = paths[next++ % paths.size()];
        if (fresh)
            path += (path.find('?') == std::string::npos ? "?" : "&") + std::string("request=") + std::to_string(++requestNumber);
        auto start = std::chrono::steady_clock::now();
        auto result = client.Get(path);
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!result || (result->status != 200 && result->status != 204)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The run's sample: every client of this run adds its latencies, and the last one to do so
    // reports them all (the counters of the clients are summed, so only it sets any). The next
    // run starts only once every client of this one has returned, so runs never mix.
    static std::mutex mutex;
    static std::vector<double> run;
    static int clientsIn = 0;
    std::vector<double> complete;
    {
        std::lock_guard lock(mutex);
        run.insert(run.end(), latencies.begin(), latencies.end());
        if (++clientsIn == state.threads()) {
            complete.swap(run);
            clientsIn = 0;
        }
    }
    if (!complete.empty())
        reportLatencies(state, complete, Reference::OverHTTP, isReference);
}

void BM_ReferenceEmptyAnswer(benchmark::State& state) { runClients(state, { "/upsteed/wap/adrequest" }, true); }
BENCHMARK(BM_ReferenceEmptyAnswer)->Threads(4)->UseRealTime();

// The empty answer made by `respond()` in-process: the reference of the per-answer cases below.
void BM_ReferenceEmptyAnswerInProcess(benchmark::State& state)
{
    auto& fixture = Fixture::shared();
    std::vector<double> latencies;
    for (auto _ : state) {
        weather::ServiceRequest request;
        request.path = "/upsteed/wap/adrequest";
        request.parameters.emplace("apikey", key);
        auto start = std::chrono::steady_clock::now();
        auto response = fixture.service->respond(request);
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(response.body.data());
    }
    reportLatencies(state, latencies, Reference::InProcess, true);
}

void BM_MixOfPaths(benchmark::State& state)
{
    static const auto paths = mixOfPaths(Fixture::shared());
    runClients(state, paths);
}
BENCHMARK(BM_MixOfPaths)->Threads(4)->UseRealTime();

void BM_MixOfPathsEachMadeAnew(benchmark::State& state)
{
    static const auto paths = mixOfPaths(Fixture::shared());
    runClients(state, paths, false, true);
}
BENCHMARK(BM_MixOfPathsEachMadeAnew)->Threads(4)->UseRealTime();

// One request of a kind: the path and parameters for the iteration's place, minute and number.
struct Request {
    std::string path;
    std::multimap<std::string, std::string> parameters;
};
using MakeRequest = Request (*)(const Fixture&, std::size_t iteration, weather::UnixTime now);

// Each answer made from scratch: the place changes every iteration and the clock moves on by
// seven minutes, and a parameter the service ignores numbers the requests, so the answer cache
// never hits. The clock stays within two weeks of the start: forecasts reach 45 days ahead, and
// the run is to measure answers, not the first computation of sun and moon for new dates.
void answerFromScratch(benchmark::State& state, MakeRequest make)
{
    auto& fixture = Fixture::shared();
    // Each thread sets up its time zones once, on first use (ICU builds them): done here, before
    // the clock runs, so the answers are measured and not that.
    thread_local bool zonesReady = false;
    if (!zonesReady) {
        std::set<std::string> zones;
        for (const auto& place : plat::Gazetteer::shared()->places())
            zones.insert(place.timeZone);
        for (const auto& zone : zones)
            benchmark::DoNotOptimize(weather::localtime::offsetAt(zone, benchNow));
        zonesReady = true;
    }
    std::vector<double> latencies, cpu;
    static std::size_t iteration = 0;
    for (auto _ : state) {
        ++iteration;
        weather::UnixTime now = benchNow + static_cast<weather::UnixTime>(iteration * 7 * 60 % (14 * 86400));
        Request made = make(fixture, iteration, now);
        weather::ServiceRequest request;
        request.path = std::move(made.path);
        request.parameters = std::move(made.parameters);
        request.parameters.emplace("apikey", key);
        request.parameters.emplace("request", std::to_string(iteration));
        fixture.service->setNow(now);
        double cpuStart = threadCpuMs();
        auto start = std::chrono::steady_clock::now();
        auto response = fixture.service->respond(request);
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(threadCpuMs() - cpuStart);
        benchmark::DoNotOptimize(response.body.data());
        if (response.status != 200) {
            state.SkipWithError(("answer failed: " + request.path + " " + response.body.substr(0, 200)).c_str());
            break;
        }
    }
    fixture.service->setNow(benchNow);
    reportLatencies(state, latencies, Reference::InProcess);
    if (!cpu.empty())
        state.counters["cpu_median_ms"] = percentile(cpu, 50);
}

const std::string& freshKey(const Fixture& fixture, std::size_t i) { return fixture.freshKeys[(i * 37) % fixture.freshKeys.size()]; }

// A tile of zoom z near a point, moving around it from one iteration to the next, of the frame
// ten to twenty minutes before now.
Request tile(const char* product, int z, double lat, double lon, std::size_t i, weather::UnixTime now)
{
    double n = std::ldexp(1.0, z);
    double latRad = lat * std::numbers::pi / 180.0;
    int x = static_cast<int>((lon + 180.0) / 360.0 * n);
    int y = static_cast<int>((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / std::numbers::pi) / 2.0 * n);
    int max = static_cast<int>(n) - 1;
    x = std::clamp(x + static_cast<int>(i % 3) - 1, 0, max);
    y = std::clamp(y + static_cast<int>(i / 3 % 3) - 1, 0, max);
    weather::UnixTime frame = (now - 600) / 600 * 600;
    char name[8];
    std::snprintf(name, sizeof name, "%02d%02d", static_cast<int>(frame / 3600 % 24), static_cast<int>(frame / 60 % 60));
    return { "/tiles/" + std::string(product) + "/" + name + "/" + std::to_string(z) + "/" + std::to_string(x) + "_"
            + std::to_string(y) + ".png",
        {} };
}

void BM_CurrentConditions(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/currentconditions/v1/" + freshKey(f, i), { { "details", "true" } } };
    });
}
void BM_HistoricalConditions(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/currentconditions/v1/" + freshKey(f, i) + "/historical", { { "details", "true" } } };
    });
}
void BM_Hourly72(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/forecasts/v1/hourly/72hour/" + freshKey(f, i), { { "metric", "true" } } };
    });
}
void BM_Daily25(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/forecasts/v1/daily/25day/" + freshKey(f, i), { { "metric", "true" }, { "details", "true" } } };
    });
}
void BM_Alerts(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) { return Request { "/alerts/v1/" + freshKey(f, i), {} }; });
}
void BM_Alarms5(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) { return Request { "/alarms/v1/5day/" + freshKey(f, i), {} }; });
}
void BM_LocationByKey(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/locations/v1/" + freshKey(f, i), { { "details", "true" } } };
    });
}
void BM_MinuteForecast(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture& f, std::size_t i, weather::UnixTime) {
        return Request { "/forecasts/v1/minute/1minute", { { "q", f.minuteQueries[(i * 13) % f.minuteQueries.size()] } } };
    });
}
// Searches over the whole gazetteer: a common prefix, a single letter (the most matches), a
// name narrowed by country (many candidates filtered), and the short autocomplete.
void BM_Search(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture&, std::size_t i, weather::UnixTime) {
        static const char* const queries[] = { "San", "b", "Paris, France", "New", "Springfield, IL", "tromso" };
        return Request { "/locations/v1/cities/search", { { "q", queries[i % 6] }, { "details", "true" } } };
    });
}
void BM_Autocomplete(benchmark::State& state)
{
    answerFromScratch(state, [](const Fixture&, std::size_t i, weather::UnixTime) {
        static const char* const queries[] = { "Bou", "s", "Mu", "To", "a", "Lon" };
        return Request { "/locations/v1/cities/autocomplete", { { "q", queries[i % 6] } } };
    });
}
void BM_RadarTile(benchmark::State& state)
{
    static int z;
    z = static_cast<int>(state.range(0));
    // Over the middle of the United States, where the radar product is.
    answerFromScratch(state, [](const Fixture&, std::size_t i, weather::UnixTime now) { return tile("l2radar", z, 38.5, -97.0, i, now); });
}
void BM_SatelliteTile(benchmark::State& state)
{
    static int z;
    z = static_cast<int>(state.range(0));
    answerFromScratch(state, [](const Fixture&, std::size_t i, weather::UnixTime now) { return tile("worldsat", z, 30.0, 10.0, i, now); });
}
// The same tiles with a thunderstorm pinned everywhere: every sample of them is wet (the screen
// scripts' radar), with the pin's storm structure drawn over it.
template<void (*Tile)(benchmark::State&)>
void underThunderstormPin(benchmark::State& state)
{
    auto& service = *Fixture::shared().service;
    if (auto error = service.pinScenario(R"({"location": "*", "state": "thunderstorm"})")) {
        state.SkipWithError(error->c_str());
        return;
    }
    Tile(state);
    service.clearPins();
}
void BM_RadarTileThunderstorm(benchmark::State& state) { underThunderstormPin<BM_RadarTile>(state); }
void BM_SatelliteTileThunderstorm(benchmark::State& state) { underThunderstormPin<BM_SatelliteTile>(state); }
BENCHMARK(BM_ReferenceEmptyAnswerInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurrentConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoricalConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hourly72)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Daily25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alerts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alarms5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteForecast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autocomplete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadarTile)->Arg(2)->Arg(4)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatelliteTile)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadarTileThunderstorm)->Arg(4)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatelliteTileThunderstorm)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return bench::runWithMedianTable(argc, argv);
}
