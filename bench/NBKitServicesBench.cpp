// The service layer's costs, each against a reference measured in the same run:
// - a fresh result-cache hit from memory (also while other answers are being stored), and from
//   disk after a restart, against a plain read of the same bytes from a file;
// - 200 services over 40 distinct URLs through the request manager against the same 40 transfers
//   made directly with libcurl (the same requests), at most 5 at a time, both against a loopback
//   server of each manner below. The result cache writes its disk tier behind the completions;
//   the time those writes go on afterwards is reported as drain_ms, outside the timing.

#include "NBKit/Cache/NBEntityReference.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Storage/ObjectCache.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// An hour of a forecast: about the size of what the stores keep.
struct BenchHour {
    static constexpr const char* ClassName = "BenchHour";
    std::string text;
    double temperature { 0 };
    std::int64_t icon { 0 };
    void encode(plat::KeyedArchiver& archiver) const
    {
        archiver.encodeString("text", text);
        archiver.encodeDouble("temperature", temperature);
        archiver.encodeInteger("icon", icon);
    }
    static BenchHour decode(const plat::KeyedUnarchiver& unarchiver)
    {
        return { unarchiver.decodeString("text").value_or(""), unarchiver.decodeDouble("temperature"), unarchiver.decodeInteger("icon") };
    }
    bool operator==(const BenchHour&) const = default;
};

class BenchHourParser : public NBJsonParser<BenchHour> {
public:
    std::optional<BenchHour> parseFromDictionary(const nlohmann::json* dictionary) override
    {
        if (!dictionary || !dictionary->is_object())
            return std::nullopt;
        return BenchHour { dictionary->value("text", ""), dictionary->value("temperature", 0.0), dictionary->value("icon", 0) };
    }
};

class BenchDAO : public NBGenericArchiveDAO {
public:
    std::string generateKeyForId(const std::string& id) const override { return "com.veldrin.Bench." + id; }
};

class BenchService : public NBNetworkService {
public:
    static std::shared_ptr<BenchService> create(std::string path)
    {
        auto service = std::shared_ptr<BenchService>(new BenchService(std::move(path)));
        return service;
    }
    std::string cacheId() const override { return m_path; }
    std::string requestURLString() const override
    {
        return URLStringWithBaseURLString(NBServiceSettings::baseURL() + m_path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, { { "details", "true" } });
    }

private:
    explicit BenchService(std::string path)
        : m_path(std::move(path))
    {
        setExpectedJSONResponseClass(NBJSONRootKind::Array);
        setParser(std::make_shared<BenchHourParser>());
        setDao(std::make_shared<BenchDAO>());
    }
    std::string m_path;
};

std::filesystem::path benchFolder()
{
    static std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("veldrin-services-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        plat::Container::setCurrent(path / "home", "bench");
        return path;
    }();
    return folder;
}

std::shared_ptr<plat::ObjectCache> openCache()
{
    return plat::ObjectCache::create("NBSharedCacheName", benchFolder() / "cache");
}

NBEntity seventyTwoHours()
{
    std::vector<BenchHour> hours;
    for (int i = 0; i < 72; ++i)
        hours.push_back({ "Partly sunny with a shower " + std::to_string(i), 10.5 + i * 0.1, i % 44 });
    return NBEntity::make(std::move(hours));
}

void prepareStore()
{
    benchFolder();
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    nb_setSharedCache(openCache());
    BenchDAO().create(seventyTwoHours(), "12345.72", std::nullopt);
}

void BM_PlainFileRead(benchmark::State& state)
{
    prepareStore();
    auto file = benchFolder() / "plain";
    auto bytes = NBEntityReference("en", 1, seventyTwoHours()).archivedData();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (auto _ : state) {
        std::ifstream stream(file, std::ios::binary);
        std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(contents.data());
    }
}
BENCHMARK(BM_PlainFileRead);

// Looks the stored record up once per iteration.
void timeHits(benchmark::State& state)
{
    BenchDAO dao;
    for (auto _ : state) {
        auto found = dao.findById("12345.72");
        if (!found)
            state.SkipWithError("no hit");
        benchmark::DoNotOptimize(found);
    }
}

void BM_MemoryHit(benchmark::State& state)
{
    prepareStore();
    timeHits(state);
}
BENCHMARK(BM_MemoryHit);

// A memory hit on the main thread while answers of other kinds are being stored on other threads,
// as during a refresh: the hit must not wait for their disk writes.
void BM_MemoryHitWhileStoring(benchmark::State& state)
{
    prepareStore();
    std::atomic<bool> stop { false };
    std::thread writer([&stop] {
        BenchDAO dao;
        auto entity = seventyTwoHours();
        for (int i = 0; !stop; ++i)
            dao.create(entity, "other." + std::to_string(i % 8), std::nullopt);
    });
    timeHits(state);
    stop = true;
    writer.join();
}
BENCHMARK(BM_MemoryHitWhileStoring)->UseRealTime();

void BM_DiskHitAfterRestart(benchmark::State& state)
{
    prepareStore();
    NBEntity::registerClass<BenchHour>();
    for (auto _ : state) {
        state.PauseTiming();
        nb_setSharedCache(openCache());
        BenchDAO dao;
        state.ResumeTiming();
        auto found = dao.findById("12345.72");
        if (!found)
            state.SkipWithError("no hit");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_DiskHitAfterRestart);

constexpr int Services = 200;
constexpr int URLs = 40;

// The loopback server both sides fetch from, in two manners:
// - stock: cpp-httplib as it comes. It sends the header block and the body of an answer in two
//   writes, so on a kept-alive connection the body waits for the client's delayed ACK (about
//   40 ms): most transfers then cost about a network round trip, as they would on a real network.
// - prompt: the same with TCP_NODELAY, so an answer costs well under a millisecond and whatever
//   the service layer adds (parsing, the store write, the hand-offs between threads) shows in
//   full.
enum ServerManner : int {
    Stock = 0,
    Prompt = 1,
};

class BenchServer {
public:
    explicit BenchServer(ServerManner manner)
    {
        std::string body = "[";
        for (int i = 0; i < 72; ++i)
            body += std::string(i ? "," : "") + R"({"text":"Partly sunny","temperature":12.5,"icon":3})";
        body += "]";
        m_server.set_tcp_nodelay(manner == Prompt);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Get(".*", [body](const httplib::Request&, httplib::Response& response) { response.set_content(body, "application/json"); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~BenchServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port { 0 };
};

BenchServer& server(std::int64_t manner)
{
    static BenchServer stock(Stock);
    static BenchServer prompt(Prompt);
    return manner == Prompt ? prompt : stock;
}

void BM_ServicesThroughTheManager(benchmark::State& state)
{
    prepareStore();
    NBServiceSettings::setBaseURL(server(state.range(0)).baseURL());
    double drained = 0;
    for (auto _ : state) {
        int done = 0;
        std::vector<std::shared_ptr<BenchService>> services;
        services.reserve(Services);
        for (int i = 0; i < Services; ++i) {
            auto service = BenchService::create("/hourly/" + std::to_string(i % URLs));
            service->setShouldBypassCache(true);
            service->setCompletionHandler([&done](const NBEntity&, const std::optional<plat::Error>&) { ++done; });
            services.push_back(service);
        }
        for (auto& service : services)
            service->startService();
        if (!plat::RunLoop::main().runUntil([&] { return done == Services; }, 60))
            state.SkipWithError("services did not finish");
        // The stores are written to disk behind the completions. Drain them outside the timing, so
        // that each round (and the direct transfers after this benchmark) starts with an idle
        // disk writer, and report how long the writes went on after the last completion.
        state.PauseTiming();
        auto drainStart = std::chrono::steady_clock::now();
        nb_sharedCache()->flush();
        drained += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drainStart).count();
        state.ResumeTiming();
    }
    state.counters["transfers"] = URLs;
    state.counters["drain_ms"] = benchmark::Counter(drained / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ServicesThroughTheManager)->ArgName("prompt")->Arg(Stock)->Arg(Prompt)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t discard(char*, size_t size, size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(size * count, ' ');
    return size * count;
}

void BM_DirectCurlFiveAtATime(benchmark::State& state)
{
    std::string base = server(state.range(0)).baseURL();
    std::string key = NBServiceSettings::apiKey();
    CURLM* multi = curl_multi_init();
    for (auto _ : state) {
        std::vector<std::string> bodies(URLs);
        int next = 0, running = 0, finished = 0;
        auto add = [&] {
            CURL* easy = curl_easy_init();
            auto url = base + "/hourly/" + std::to_string(next) + "?apikey=" + key + "&language=en&details=true";
            // The same request the HTTP transport makes, compression offer included: the server
            // answers both sides alike.
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[next]);
            curl_multi_add_handle(multi, easy);
            ++next;
            ++running;
        };
        while (next < URLs && running < 5)
            add();
        while (finished < URLs) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = message->easy_handle;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                --running;
                ++finished;
                if (next < URLs)
                    add();
            }
            if (finished < URLs)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        benchmark::DoNotOptimize(bodies.data());
    }
    curl_multi_cleanup(multi);
    state.counters["transfers"] = URLs;
}
BENCHMARK(BM_DirectCurlFiveAtATime)->ArgName("prompt")->Arg(Stock)->Arg(Prompt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as the console does, then the figures the goals are judged on: the service
// layer against the direct transfers on each server (the goal, under 1.2, holds against the stock
// server; the prompt one shows the layer's own cost with no network wait to hide it) and the
// memory hit (goal: under 10 µs). Medians are used when the runs are repeated.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    GoalReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            if (run.error_occurred)
                continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            auto seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& slot = m_seconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)];
            if (median || !slot.fromMedian)
                slot = { seconds, median };
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << std::fixed << std::setprecision(2);
        struct Comparison {
            const char* arg;
            const char* server;
            const char* meaning;
        };
        for (auto [arg, server, meaning] : { Comparison { "0", "stock", "goal: under 1.2" }, Comparison { "1", "prompt", "the layer's own cost" } }) {
            auto services = find(std::string("BM_ServicesThroughTheManager/prompt:") + arg);
            auto direct = find(std::string("BM_DirectCurlFiveAtATime/prompt:") + arg);
            if (services && direct)
                out << "services / direct transfers, " << server << " server: " << *services / *direct << " (" << meaning << ")\n";
        }
        if (auto hit = find("BM_MemoryHit"))
            out << "memory hit: " << *hit * 1e6 << " us (goal: under 10 us)\n";
    }

private:
    struct Figure {
        double seconds { 0 };
        bool fromMedian { false };
    };

    std::optional<double> find(const std::string& name) const
    {
        auto it = m_seconds.find(name);
        return it == m_seconds.end() ? std::nullopt : std::optional(it->second.seconds);
    }

    std::map<std::string, Figure> m_seconds;
};

}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    return 0;
}
