// How fast the weather-service stand-in answers: a mix of the app's requests from several
// concurrent clients over loopback HTTP (answers per second, median and 99th-percentile latency),
// and the time to make each kind of answer from scratch, without the answer cache. The reference
// is the round trip of an empty answer (the ad request) in the same run.

#include "tools/weather-service/WeatherService.h"

#include "Platform/Location/Gazetteer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr weather::UnixTime benchNow = 1765620000;   // 2025-12-13 10:00 UTC
const std::string key = weather::ServiceOptions::defaultApiKey;

struct Fixture {
    std::unique_ptr<weather::WeatherService> service;
    std::vector<std::string> locationKeys;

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
        service = weather::WeatherService::create(options, plat::Gazetteer::shared());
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

// The median round trip of the empty answer, measured first in the same run.
double referenceMedianMs = 0;

void reportLatencies(benchmark::State& state, std::vector<double>& latencies, bool isReference = false)
{
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    double median = latencies[latencies.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    if (isReference)
        referenceMedianMs = median;
    else if (referenceMedianMs > 0)
        state.counters["median_x_reference"] = median / referenceMedianMs;
}

// Each benchmark thread is one client with its own keep-alive connection.
void runClients(benchmark::State& state, const std::vector<std::string>& paths, bool isReference = false)
{
    auto& fixture = Fixture::shared();
    httplib::Client client("127.0.0.1", fixture.service->port());
    client.set_keep_alive(true);
    std::vector<double> latencies;
    std::size_t next = static_cast<std::size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        const std::string& path = paths[next++ % paths.size()];
        auto start = std::chrono::steady_clock::now();
        auto result = client.Get(path);
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!result || (result->status != 200 && result->status != 204)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    static std::mutex mutex;
    static std::vector<double> all;
    {
        std::lock_guard lock(mutex);
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    if (state.thread_index() == 0) {
        // Thread 0 reports once every client has run its share (the framework joins them first
        // only at the end, so it reports what it has: its own and the finished ones).
        std::lock_guard lock(mutex);
        reportLatencies(state, all, isReference);
        all.clear();
    }
}

void BM_ReferenceEmptyAnswer(benchmark::State& state) { runClients(state, { "/upsteed/wap/adrequest" }, true); }
BENCHMARK(BM_ReferenceEmptyAnswer)->Threads(4)->UseRealTime();

void BM_MixOfPaths(benchmark::State& state)
{
    static const auto paths = mixOfPaths(Fixture::shared());
    runClients(state, paths);
}
BENCHMARK(BM_MixOfPaths)->Threads(4)->UseRealTime();

// Each answer made from scratch: the clock moves a minute per iteration, so the answer cache
// never hits.
void answerFromScratch(benchmark::State& state, const std::string& pathTemplate, const std::multimap<std::string, std::string>& extra)
{
    auto& fixture = Fixture::shared();
    std::vector<double> latencies;
    // Never the same minute twice in a process, also across the framework's repeated runs.
    static weather::UnixTime now = benchNow;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& locationKey = fixture.locationKeys[next++ % fixture.locationKeys.size()];
        weather::ServiceRequest request;
        request.path = pathTemplate;
        if (auto at = request.path.find("{key}"); at != std::string::npos)
            request.path.replace(at, 5, locationKey);
        request.parameters = extra;
        request.parameters.emplace("apikey", key);
        fixture.service->setNow(now += 60);
        auto start = std::chrono::steady_clock::now();
        auto response = fixture.service->respond(request);
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(response.body.data());
        if (response.status != 200) {
            state.SkipWithError("answer failed");
            break;
        }
    }
    fixture.service->setNow(benchNow);
    reportLatencies(state, latencies);
}

void BM_CurrentConditions(benchmark::State& state) { answerFromScratch(state, "/currentconditions/v1/{key}", { { "details", "true" } }); }
void BM_HistoricalConditions(benchmark::State& state) { answerFromScratch(state, "/currentconditions/v1/{key}/historical", { { "details", "true" } }); }
void BM_Hourly72(benchmark::State& state) { answerFromScratch(state, "/forecasts/v1/hourly/72hour/{key}", { { "metric", "true" } }); }
void BM_Daily25(benchmark::State& state) { answerFromScratch(state, "/forecasts/v1/daily/25day/{key}", { { "metric", "true" } }); }
void BM_Alerts(benchmark::State& state) { answerFromScratch(state, "/alerts/v1/{key}", {}); }
void BM_MinuteForecast(benchmark::State& state) { answerFromScratch(state, "/forecasts/v1/minute/1minute", { { "q", "40.0194,-105.2928" } }); }
void BM_Search(benchmark::State& state) { answerFromScratch(state, "/locations/v1/cities/search", { { "q", "San" }, { "details", "true" } }); }
void BM_RadarTile(benchmark::State& state) { answerFromScratch(state, "/tiles/l2radar/0950/5/6_12.png", {}); }
void BM_SatelliteTile(benchmark::State& state) { answerFromScratch(state, "/tiles/worldsat/0950/3/1_3.png", {}); }
BENCHMARK(BM_CurrentConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoricalConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hourly72)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Daily25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alerts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteForecast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadarTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatelliteTile)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
