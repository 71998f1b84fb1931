// The service layer's costs, each against a reference measured in the same run:
// - a fresh result-cache hit from memory (also while other answers are being stored), and from
//   disk after a restart, against a plain read of the same bytes from a file;
// - a memory hit on a random one of 100, 10 000 and 100 000 stored entries, and the cost of a
//   store into a store already holding that many, to the thread that stores: neither may grow
//   with the number of entries. The stores into the three sizes take turns, batch by batch, so
//   their ratio compares batches run under the same load. The disk writer's work for the stores
//   (the entries' files and the id list, whose file holds every id) is reported beside it;
// - 10, 200 and 2 000 services (five per URL) through the request manager against the same
//   transfers made directly with libcurl, at most 5 at a time, against a loopback server that
//   answers at once, each count's two sides and the three counts taking turns within an
//   iteration; and 200 against a stock server. The result cache writes its disk tier behind the
//   completions: the services' cost counts those writes in, and the stock case reports how long
//   they went on after the last completion (drain_ms).
//
// Every case runs a fixed number of iterations, repeated; the table at the end gives the median
// of the repetitions and their spread (lowest and highest), so one slow run cannot pass for the
// figure.
//
// The repetitions of all cases are shuffled, so load that comes and goes during a run falls on both
// sides of a comparison alike. The goals are judged on CPU time: other work on a loaded machine
// stretches wall time several times over. The services' cost is the CPU time of the whole process
// (the disk writer, the transfer thread, the pool); a store's is the storing thread's, with the
// disk writer's beside it. The loopback servers run in processes of their own: compressing an
// answer costs the server several times what fetching it costs libcurl, and in this process that
// cost would swamp the client's and swing with whatever else runs beside it. The stock server's
// case is a matter of waiting on round trips, and is judged on wall time.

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
#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <optional>
#include <random>
#include <thread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
    using NBGenericArchiveDAO::cache;
    using NBGenericArchiveDAO::saveAllIds;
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
BENCHMARK(BM_PlainFileRead)->Iterations(2000)->Repetitions(5);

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
BENCHMARK(BM_MemoryHit)->Iterations(20000)->Repetitions(5);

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
BENCHMARK(BM_MemoryHitWhileStoring)->Iterations(20000)->Repetitions(5)->UseRealTime();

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
BENCHMARK(BM_DiskHitAfterRestart)->Iterations(300)->Repetitions(5);

// Random entry ids, the same in every run: keys as search texts and coordinates make them.
std::vector<std::string> randomIds(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(std::to_string(random() % 1000000000) + "." + std::to_string(i));
    return ids;
}

// The CPU time of the whole process so far, every thread's.
double processCPUSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits for the shared cache's queued disk writes outside the timing, adding the wall and CPU time
// they took to the totals.
void drainOutsideTiming(benchmark::State& state, double& drainedMs, double& drainedCPUms)
{
    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    auto cpuStart = processCPUSeconds();
    nb_sharedCache()->flush();
    drainedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    drainedCPUms += (processCPUSeconds() - cpuStart) * 1e3;
    state.ResumeTiming();
}

void reportDrain(benchmark::State& state, double drainedMs, double drainedCPUms)
{
    auto iterations = static_cast<double>(state.iterations());
    state.counters["drain_ms"] = benchmark::Counter(drainedMs / iterations);
    state.counters["drain_cpu_ms"] = benchmark::Counter(drainedCPUms / iterations);
}

NBEntity oneHour()
{
    return NBEntity::make(std::vector<BenchHour> { { "Partly sunny", 12.5, 3 } });
}

// A shared cache of its own in a fresh folder holding `entries` entries of the bench store (the
// records, their dates and the id list, all on disk), made once per size.
void prepareSizedStore(std::int64_t entries, std::vector<std::string>& ids)
{
    static std::map<std::int64_t, std::shared_ptr<plat::ObjectCache>> caches;
    static std::map<std::int64_t, std::vector<std::string>> idsOfSize;
    benchFolder();
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    auto& cache = caches[entries];
    if (!cache) {
        cache = plat::ObjectCache::create("NBSharedCacheName", benchFolder() / ("sized-" + std::to_string(entries)));
        nb_setSharedCache(cache);
        idsOfSize[entries] = randomIds(static_cast<std::size_t>(entries), 7);
        // Entries as a store writes them, but with the id list set once at the end: filling the
        // store is not what is measured.
        BenchDAO dao;
        auto entity = oneHour();
        for (auto& id : idsOfSize[entries]) {
            auto key = dao.generateKeyForId(id);
            cache->setObject(std::make_shared<const NBEntityReference>("en", 1, entity), key);
            dao.cachingPolicy().setTimeOfBirth(plat::Date::now(), key);
            dao.cachingPolicy().setExpiryTime(std::nullopt, key);
        }
        dao.saveAllIds(idsOfSize[entries]);
        cache->flush();
    }
    nb_setSharedCache(cache);
    ids = idsOfSize[entries];
}

// A memory hit on a random entry of a store holding `entries` (the first argument).
void BM_MemoryHitAmong(benchmark::State& state)
{
    std::vector<std::string> ids;
    prepareSizedStore(state.range(0), ids);
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(11));
    BenchDAO dao;
    // Every entry was set in this process, so each is in memory; one pass first, so that the
    // timed reads find them decoded.
    for (auto& id : ids)
        benchmark::DoNotOptimize(dao.findById(id));
    std::size_t next = 0;
    for (auto _ : state) {
        auto found = dao.findById(ids[next]);
        if (!found)
            state.SkipWithError("no hit");
        benchmark::DoNotOptimize(found);
        next = (next + 1) % ids.size();
    }
}
BENCHMARK(BM_MemoryHitAmong)->ArgName("entries")->Arg(100)->Arg(10000)->Arg(100000)->Iterations(20000)->Repetitions(5);

constexpr int StoresPerBatch = 50;
// Batches stored into a size before the one measured, so that each store is measured as warm in
// the caches as its size lets it be: a small store's tables then stay in the caches, as they do
// when it is used alone, and only a large store's cannot.
constexpr int WarmingBatches = 2;

double threadCPUSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What one batch of stores cost.
struct BatchCost {
    double storing { 0 }; // the storing thread's CPU seconds
    double writer { 0 }; // the disk writer's CPU seconds for the batch, all of it
    double drain { 0 }; // the part of `writer` after the batch
};

// Stores a batch of ids the store never had into the store `dao` works on, as new search texts
// and places make them, then deletes it again and waits for the disk, so that every batch starts
// from the same size. (Storing the same ids each time would find their places in the tables
// still warm from deleting them.) The storing thread's CPU time is measured: the disk writer runs
// beside it on its own schedule, and whatever share of its work happened to fall inside the batch
// would swing the figure from batch to batch. The writer's whole work for the batch is counted
// apart: the process's CPU time from the batch's start to the end of its drain, less the storing
// thread's. Only the stores run inside `state`'s timing.
BatchCost storeBatch(benchmark::State& state, BenchDAO& dao, const NBEntity& entity)
{
    static std::uint64_t batches = 0;
    state.PauseTiming();
    auto fresh = randomIds(StoresPerBatch, 1000 + batches++);
    for (auto& id : fresh)
        id = "new." + id;
    BatchCost cost;
    auto processStart = processCPUSeconds();
    auto threadStart = threadCPUSeconds();
    state.ResumeTiming();
    for (auto& id : fresh)
        dao.create(entity, id, std::nullopt);
    state.PauseTiming();
    auto threadEnd = threadCPUSeconds();
    auto drainStart = processCPUSeconds();
    dao.cache().flush();
    auto processEnd = processCPUSeconds();
    cost.storing = threadEnd - threadStart;
    cost.drain = processEnd - drainStart;
    cost.writer = (processEnd - processStart) - (threadCPUSeconds() - threadStart);
    for (auto& id : fresh)
        dao.deleteEntityById(id);
    dao.cache().flush();
    state.ResumeTiming();
    return cost;
}

// Stores into a store of 100, of 10 000 and of 100 000 entries, a batch into each in turn per
// iteration (the order turning from one iteration to the next), and takes the ratio of the
// largest store's cost to the smallest's within the iteration. On a shared host the same work
// costs half as much again for seconds at a time, and back; a ratio of two medians measured at
// different moments swung with it from 1.7 to 3.0 over runs of one tree. The batches of one
// iteration run milliseconds apart, so such a change falls on both sides of their ratio alike.
// The figures are the medians over the iterations: each size's CPU time a store to the storing
// thread and the disk writer's CPU time a batch (and the part of it after the batch), and the
// ratio.
void BM_StoreIntoEachSize(benchmark::State& state)
{
    constexpr std::array<std::int64_t, 3> Sizes { 100, 10000, 100000 };
    std::vector<std::unique_ptr<BenchDAO>> daos;
    for (auto size : Sizes) {
        std::vector<std::string> ids;
        prepareSizedStore(size, ids);
        daos.push_back(std::make_unique<BenchDAO>()); // on the store just prepared
    }
    auto entity = oneHour();
    std::array<std::vector<double>, Sizes.size()> storing, writer, drain;
    std::vector<double> ratios;
    std::size_t turn = 0;
    for (auto _ : state) {
        std::array<double, Sizes.size()> cost {};
        for (std::size_t i = 0; i < Sizes.size(); ++i) {
            auto which = (turn + i) % Sizes.size();
            for (int warming = 0; warming < WarmingBatches; ++warming)
                storeBatch(state, *daos[which], entity);
            auto batch = storeBatch(state, *daos[which], entity);
            cost[which] = batch.storing;
            storing[which].push_back(batch.storing / StoresPerBatch * 1e6);
            writer[which].push_back(batch.writer * 1e3);
            drain[which].push_back(batch.drain * 1e3);
        }
        ++turn;
        ratios.push_back(cost.back() / cost.front());
    }
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        if (daos[i]->count() != static_cast<std::size_t>(Sizes[i]))
            state.SkipWithError("a store did not keep its size");
        auto size = std::to_string(Sizes[i]);
        state.counters["store_us_" + size] = bench::median(storing[i]);
        state.counters["writer_ms_" + size] = bench::median(writer[i]);
        state.counters["drain_ms_" + size] = bench::median(drain[i]);
    }
    state.counters["ratio"] = bench::median(ratios);
}
BENCHMARK(BM_StoreIntoEachSize)->Iterations(60)->Repetitions(5)->UseRealTime();

// Each URL is asked for by five services, as the screens ask for the same answers.
constexpr int ServicesPerURL = 5;

// The loopback server both sides fetch from, in two manners:
// - stock: cpp-httplib as it comes. It sends the header block and the body of an answer in two
//   writes, so on a kept-alive connection the body waits for the client's delayed ACK (about
//   40 ms): most transfers then cost about a network round trip, as they would on a real network.
// - prompt: the same with TCP_NODELAY, so an answer costs well under a millisecond and whatever
//   the service layer adds (parsing, the store write, the hand-offs between threads) shows in
//   full.
// Each runs in a child process, forked before this one starts any thread.
enum ServerManner : int {
    Stock = 0,
    Prompt = 1,
};

class BenchServer {
public:
    explicit BenchServer(ServerManner manner)
    {
        int ports[2];
        if (::pipe(ports) != 0)
            throw std::runtime_error("bench server: no pipe");
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ports[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            serve(manner, ports[1]);
            ::_exit(0);
        }
        ::close(ports[1]);
        if (m_child < 0 || ::read(ports[0], &m_port, sizeof m_port) != sizeof m_port)
            throw std::runtime_error("bench server did not start");
        ::close(ports[0]);
    }
    ~BenchServer()
    {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    [[noreturn]] static void serve(ServerManner manner, int portPipe)
    {
        std::string body = "[";
        for (int i = 0; i < 72; ++i)
            body += std::string(i ? "," : "") + R"({"text":"Partly sunny","temperature":12.5,"icon":3})";
        body += "]";
        httplib::Server server;
        server.set_tcp_nodelay(manner == Prompt);
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server.Get(".*", [body](const httplib::Request&, httplib::Response& response) { response.set_content(body, "application/json"); });
        int port = server.bind_to_any_port("127.0.0.1");
        if (::write(portPipe, &port, sizeof port) != sizeof port)
            ::_exit(1);
        ::close(portPipe);
        server.listen_after_bind();
        ::_exit(0);
    }

    pid_t m_child { -1 };
    int m_port { 0 };
};

BenchServer& server(std::int64_t manner)
{
    static BenchServer stock(Stock);
    static BenchServer prompt(Prompt);
    return manner == Prompt ? prompt : stock;
}

// Starts `count` services (five per URL, bypassing the cache) through the request manager and runs
// the main loop until all have completed. False if they did not within a minute.
bool runServices(int count)
{
    const int URLs = count / ServicesPerURL;
    int done = 0;
    std::vector<std::shared_ptr<BenchService>> services;
    services.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto service = BenchService::create("/hourly/" + std::to_string(i % URLs));
        service->setShouldBypassCache(true);
        service->setCompletionHandler([&done](const NBEntity&, const std::optional<plat::Error>&) { ++done; });
        services.push_back(service);
    }
    for (auto& service : services)
        service->startService();
    return plat::RunLoop::main().runUntil([&] { return done == count; }, 60);
}

void BM_ServicesThroughTheManager(benchmark::State& state)
{
    prepareStore();
    NBServiceSettings::setBaseURL(server(state.range(0)).baseURL());
    const int Services = static_cast<int>(state.range(1));
    double drained = 0, drainedCPU = 0;
    for (auto _ : state) {
        if (!runServices(Services))
            state.SkipWithError("services did not finish");
        // The stores are written to disk behind the completions. Drain them outside the timing, so
        // that each round (and the direct transfers after this benchmark) starts with an idle
        // disk writer, and report how long the writes went on after the last completion.
        drainOutsideTiming(state, drained, drainedCPU);
    }
    state.counters["transfers"] = Services / ServicesPerURL;
    reportDrain(state, drained, drainedCPU);
}

size_t discard(char*, size_t size, size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(size * count, ' ');
    return size * count;
}

// Fetches the URLs `count` services ask for directly with libcurl, five at a time, on `multi`.
void fetchDirectly(CURLM* multi, const std::string& base, int count)
{
    static const std::string key = NBServiceSettings::apiKey();
    const int URLs = count / ServicesPerURL;
    std::vector<std::string> bodies(static_cast<std::size_t>(URLs));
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
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[static_cast<std::size_t>(next)]);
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

void BM_DirectCurlFiveAtATime(benchmark::State& state)
{
    std::string base = server(state.range(0)).baseURL();
    CURLM* multi = curl_multi_init();
    for (auto _ : state)
        fetchDirectly(multi, base, static_cast<int>(state.range(1)));
    curl_multi_cleanup(multi);
    state.counters["transfers"] = state.range(1) / ServicesPerURL;
}

// The stock server's case is a matter of waiting on round trips: the same number of iterations on
// both sides, five repetitions.
void stockCase(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "prompt", "services" })->Args({ Stock, 200 })->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}
BENCHMARK(BM_ServicesThroughTheManager)->Apply(stockCase);
BENCHMARK(BM_DirectCurlFiveAtATime)->Apply(stockCase);

// 10, 200 and 2 000 services against the prompt server, each through the manager and directly, in
// turn within an iteration (the order turning from one iteration to the next); the ratio of each
// count's two costs, and of that ratio to the 10-service one, are taken within the iteration, so
// that a change in the host's speed between moments falls on both sides alike. The services' cost
// is the process's CPU time, the disk writes they leave behind included (with few services nearly
// all of them come after the last completion, with many they overlap the transfers); the direct
// transfers run on this thread alone, and their cost is its CPU time, which the platform's idle
// threads cannot add to. The small counts run several rounds a turn, so that each turn lasts long
// enough to measure.
void BM_ServicesAgainstDirectEachCount(benchmark::State& state)
{
    struct Count {
        int services;
        int rounds;
    };
    constexpr std::array<Count, 3> Counts { { { 10, 100 }, { 200, 5 }, { 2000, 1 } } };
    prepareStore();
    auto base = server(Prompt).baseURL();
    NBServiceSettings::setBaseURL(base);
    CURLM* multi = curl_multi_init();
    std::array<std::vector<double>, Counts.size()> servicesMs, directMs, ratios, toTen;
    std::size_t turn = 0;
    for (auto _ : state) {
        std::array<double, Counts.size()> ratio {};
        for (std::size_t i = 0; i < Counts.size(); ++i) {
            auto which = (turn + i) % Counts.size();
            auto [count, rounds] = Counts[which];
            auto start = processCPUSeconds();
            for (int round = 0; round < rounds; ++round) {
                if (!runServices(count))
                    state.SkipWithError("services did not finish");
                nb_sharedCache()->flush();
            }
            auto throughManager = (processCPUSeconds() - start) / rounds;
            start = threadCPUSeconds();
            for (int round = 0; round < rounds; ++round)
                fetchDirectly(multi, base, count);
            auto direct = (threadCPUSeconds() - start) / rounds;
            servicesMs[which].push_back(throughManager * 1e3);
            directMs[which].push_back(direct * 1e3);
            ratio[which] = throughManager / direct;
            ratios[which].push_back(ratio[which]);
        }
        for (std::size_t i = 0; i < Counts.size(); ++i)
            toTen[i].push_back(ratio[i] / ratio[0]);
        ++turn;
    }
    curl_multi_cleanup(multi);
    for (std::size_t i = 0; i < Counts.size(); ++i) {
        auto count = std::to_string(Counts[i].services);
        state.counters["services_ms_" + count] = bench::median(servicesMs[i]);
        state.counters["direct_ms_" + count] = bench::median(directMs[i]);
        state.counters["ratio_" + count] = bench::median(ratios[i]);
        if (i > 0)
            state.counters["to_ten_" + count] = bench::median(toTen[i]);
    }
}
BENCHMARK(BM_ServicesAgainstDirectEachCount)->Iterations(6)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goals, judged on CPU time, from the medians of the closing table.
class GoalReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        out << "\nGoals, judged on CPU time (wall time beside)\n" << std::fixed << std::setprecision(2);
        for (auto& hit : { "BM_MemoryHit", "BM_MemoryHitAmong/entries:100", "BM_MemoryHitAmong/entries:10000", "BM_MemoryHitAmong/entries:100000" }) {
            if (auto figures = medians(hit))
                out << "memory hit, " << hit << ": " << figures->cpu * 1e6 << " us (wall " << figures->wall * 1e6 << " us; goal: under 10 us)\n";
        }
        if (auto stores = medians("BM_StoreIntoEachSize")) {
            for (auto& size : { "100", "10000", "100000" }) {
                auto [lowest, highest] = stores->counterSpread(std::string("store_us_") + size);
                out << "store into " << size << " entries: " << stores->counter(std::string("store_us_") + size) << " us a store to the storing thread ("
                    << lowest << " - " << highest << "); the disk writer: " << stores->counter(std::string("writer_ms_") + size) << " ms CPU a batch of "
                    << StoresPerBatch << ", " << stores->counter(std::string("drain_ms_") + size) << " ms of it after the batch\n";
            }
            auto [lowest, highest] = stores->counterSpread("ratio");
            out << "store cost, 100 000 / 100 entries, batches paired: " << stores->counter("ratio") << " (" << lowest << " - " << highest
                << "; goal: under 2)\n";
        }
        if (auto stock = medians("BM_ServicesThroughTheManager/prompt:0/services:200")) {
            if (auto direct = medians("BM_DirectCurlFiveAtATime/prompt:0/services:200"))
                out << "services / direct transfers, 200 services, stock server: wall "
                    << (stock->wall + stock->counter("drain_ms") / 1000) / direct->wall << " with the drain (goal: under 1.2)\n";
        }
        if (auto paired = medians("BM_ServicesAgainstDirectEachCount")) {
            for (int count : { 10, 200, 2000 }) {
                auto name = std::to_string(count);
                auto [lowest, highest] = paired->counterSpread("ratio_" + name);
                auto servicesMs = paired->counter("services_ms_" + name);
                out << "services / direct transfers, " << count << " services, prompt server: " << paired->counter("ratio_" + name) << " (" << lowest
                    << " - " << highest << "); " << servicesMs << " ms against " << paired->counter("direct_ms_" + name) << " ms CPU, "
                    << servicesMs / count * 1e3 << " us a service";
                if (count != 10) {
                    auto [low, high] = paired->counterSpread("to_ten_" + name);
                    out << "; " << paired->counter("to_ten_" + name) << " x the 10-service ratio (" << low << " - " << high << "; goal: under 1.2)";
                }
                out << "\n";
            }
        }
    }
};
}

int main(int argc, char** argv)
{
    // Both servers start first, while this process has a single thread to copy into them.
    server(Stock);
    plat::RunLoop::main();
    // The repetitions of all cases run in a shuffled order, so that a change in the machine's
    // load during the run falls on both sides of each comparison alike rather than on whichever
    // side ran last.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* argument) { return std::strstr(argument, "random_interleaving") != nullptr; }))
        arguments.insert(arguments.begin() + 1, interleave.data());
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    return 0;
}
