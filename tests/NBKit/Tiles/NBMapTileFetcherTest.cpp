/*
 * Tests the two halves of tile loading: the fetcher, which joins requests for one URL, passes
 * tiles to its delegate and reports batches, and the overlay cache, which keeps tiles in memory
 * and in files. The fetcher tests hold requests on a loopback server so that several callers are
 * certain to meet one running transfer. Its completions arrive on another queue, so results are
 * collected under a lock and the tests wait on an atomic counter. The cache tests swap the
 * process-wide container for a temporary folder and restore it afterwards.
 */
#include "NBKit/Tiles/NBMapTileFetcher.h"
#include "NBKit/Tiles/NBMapTileFetcherDelegate.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Net/URLSession.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <atomic>
#include <filesystem>
#include <mutex>

using veldrin::test::LoopbackServer;

namespace {

using Data = std::vector<std::uint8_t>;

// Turns a text into the byte form in which tiles are passed, one element per character.
Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

class RecordingDelegate final : public NBMapTileFetcherDelegate {
public:
    // May be called off the test's thread, so the list is written under the lock and snapshot()
    // hands out a copy instead of a reference.
    void cacheTile(const Data& tile, const std::string& cacheKey) override
    {
        std::lock_guard lock(mutex);
        cached.emplace_back(cacheKey, tile);
    }
    std::vector<std::pair<std::string, Data>> snapshot()
    {
        std::lock_guard lock(mutex);
        return cached;
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, Data>> cached;
};

// What one caller was told: a tile on success or an error on failure.
struct TileOutcome {
    std::optional<Data> tile;
    std::optional<plat::Error> error;
};

class NBMapTileFetcherTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        server.setDefaultHandler([](const LoopbackServer::Request& request) {
            LoopbackServer::Response response;
            // Any path containing "missing" gets a 404 with a body, which shows that a body alone
            // does not make a tile; other paths are answered with their own name, so tiles of
            // different URLs differ.
            if (request.path.find("missing") != std::string::npos) {
                response.status = 404;
                response.body = "no such tile";
            } else {
                response.body = "PNG:" + request.path;
            }
            response.contentType = "image/png";
            // Without this the server's shutdown waits out the client's kept-alive connection.
            response.headers.emplace_back("Connection", "close");
            return response;
        });
        fetcher = NBMapTileFetcher::create();
        // Each test starts without answers kept by an earlier one.
        fetcher->URLSession()->configuration().urlCache->removeAllCachedResponses();
        fetcher->setDelegate(delegate);
    }

    std::string url(const std::string& path) const { return server.baseURL() + path; }

    // Completions arrive on the session's queue; collect them under a lock.
    std::function<void(const std::optional<Data>&, const std::optional<plat::Error>&)> recorder()
    {
        // The counter is raised after the outcome is stored. Once a test sees the expected count,
        // that many outcomes are complete and can be read without the lock. The closure captures
        // the fixture, so a test has to wait for its completions before it ends.
        return [this](const std::optional<Data>& tile, const std::optional<plat::Error>& error) {
            std::lock_guard lock(mutex);
            outcomes.push_back({ tile, error });
            ++completed;
        };
    }

    LoopbackServer server;
    // Declared before the fetcher and therefore destroyed after it.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<NBMapTileFetcher> fetcher;
    std::mutex mutex;
    std::vector<TileOutcome> outcomes;
    std::atomic<int> completed { 0 };
};

TEST_F(NBMapTileFetcherTest, ThreeCallersOfOneURLShareOneTransfer)
{
    EXPECT_EQ(fetcher->URLSession()->sessionDescription(), "Tile Fetcher Session");
    server.setHoldsRequests(true);
    fetcher->fetchTileAtURL(url("/tiles/l2radar/1230/5/9_12.png"), "0.9.12.5.1230", recorder());
    // The first transfer is now known to be open, so the next two calls must join it; without the
    // wait they might come before it or after it.
    ASSERT_TRUE(server.waitForHeld(1));
    fetcher->fetchTileAtURL(url("/tiles/l2radar/1230/5/9_12.png"), "second-key", recorder());
    fetcher->fetchTileAtURL(url("/tiles/l2radar/1230/5/9_12.png"), "third-key", recorder());
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return completed == 3; }));

    // Three callers and one request on the server: the later two were attached to the running
    // transfer.
    EXPECT_EQ(server.requestCount("/tiles/l2radar/1230/5/9_12.png"), 1);
    auto expected = bytes("PNG:/tiles/l2radar/1230/5/9_12.png");
    for (auto& outcome : outcomes) {
        EXPECT_EQ(outcome.tile, expected);
        EXPECT_FALSE(outcome.error);
    }
    auto cached = delegate->snapshot();
    // The delegate gets the tile once, under the key of the caller that started the transfer; the
    // keys of the callers that joined are not used.
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].first, "0.9.12.5.1230");
    EXPECT_EQ(cached[0].second, expected);

    // Once arrived, the tile comes from the HTTP layer's cache.
    completed = 0;
    fetcher->fetchTileAtURL(url("/tiles/l2radar/1230/5/9_12.png"), "0.9.12.5.1230", recorder());
    ASSERT_TRUE(runUntil([&] { return completed == 1; }));
    // The count is still 1, so the fourth call got its tile without another request.
    EXPECT_EQ(server.requestCount("/tiles/l2radar/1230/5/9_12.png"), 1);
}

TEST_F(NBMapTileFetcherTest, FailuresReachEveryWaitingCallerAndAreNotCached)
{
    // Failures of two kinds: an answer with an error status, reported in the fetcher's own domain,
    // and a connection that fails, reported in the domain of the URL layer. reachesServer tells
    // whether there is a request to hold and wait for.
    struct Case {
        const char* name;
        std::function<std::string()> url;
        std::string domain;
        bool reachesServer;
    };
    const Case cases[] = {
        { "error status", [&] { return url("/tiles/l2radar/1230/5/missing.png"); }, NBMapTileFetcher::ErrorDomain, true },
        { "no server", [] { return std::string("http://127.0.0.1:1/tile.png"); }, plat::URLError::Domain, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both callers of the previous case have reported by now, so nothing writes to the list
        // while it is cleared.
        outcomes.clear();
        completed = 0;
        server.setHoldsRequests(c.reachesServer);
        fetcher->fetchTileAtURL(c.url(), "a", recorder());
        if (c.reachesServer) {
            // Makes sure that caller "b" meets the transfer started by "a". In the other case no
            // request would arrive, and the wait would fail.
            ASSERT_TRUE(server.waitForHeld(1));
        }
        fetcher->fetchTileAtURL(c.url(), "b", recorder());
        server.setHoldsRequests(false);
        server.releaseAll();
        ASSERT_TRUE(runUntil([&] { return completed == 2; }));
        for (auto& outcome : outcomes) {
            EXPECT_FALSE(outcome.tile);
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, c.domain);
        }
        // Neither failure may hand anything to the delegate, or an error body could later be shown
        // as a tile.
        EXPECT_TRUE(delegate->snapshot().empty());
    }
    // The 404 was not kept by the HTTP layer either: asking again goes to the server.
    completed = 0;
    fetcher->fetchTileAtURL(url("/tiles/l2radar/1230/5/missing.png"), "a", recorder());
    ASSERT_TRUE(runUntil([&] { return completed == 1; }));
    // The two callers above shared the first request and this call made the second.
    EXPECT_EQ(server.requestCount("/tiles/l2radar/1230/5/missing.png"), 2);
}

TEST_F(NBMapTileFetcherTest, BatchesCompleteOnceAfterTheirLastPosition)
{
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool fails;
    };
    // One failure makes the batch report an error even though three tiles arrive. An empty batch
    // still has to call back, or its caller would wait for good. With a URL named twice, both
    // positions must be counted off although they can share a transfer, or the batch would not
    // finish.
    const Case cases[] = {
        { "one of four fails", { "/t/1.png", "/t/missing.png", "/t/3.png", "/t/4.png" }, true },
        { "empty", {}, false },
        { "a URL named twice", { "/t/5.png", "/t/5.png", "/t/6.png" }, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> urls, keys;
        for (auto& path : c.paths) {
            urls.push_back(url(path));
            // Keys match the URLs by position, so both lists need the same length.
            keys.push_back("key" + path);
        }
        std::atomic<int> calls { 0 };
        std::optional<plat::Error> reported;
        fetcher->fetchTilesAtURLs(urls, keys, [&](const std::optional<plat::Error>& error) {
            // The error is stored before the counter is raised, so the test can read it as soon as
            // it sees the count. Both are locals of this loop, which is why the queue is drained
            // before they go out of scope.
            reported = error;
            ++calls;
        });
        ASSERT_TRUE(runUntil([&] { return calls > 0; }));
        // Anything still queued on the session would show up as a second call.
        std::atomic<bool> drained { false };
        // This block is queued behind the work already waiting there; when it has run, a second
        // completion queued earlier would have been counted.
        fetcher->URLSession()->delegateQueue()->async([&] { drained = true; });
        ASSERT_TRUE(runUntil([&] { return drained.load(); }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported.has_value(), c.fails);
        if (reported) {
            // The reported error is the one of the failing tile, with the fetcher's code for a
            // status it does not accept.
            EXPECT_EQ(reported->code, NBMapTileFetcher::UnexpectedStatus);
        }
    }
}

// Each test gets a container of its own, so the caches folder is a temporary one.
class NBTileOverlayCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The container is process-wide, so its folder and name are saved here and put back in
        // TearDown for the tests that follow.
        savedHome = plat::Container::current().home();
        savedName = plat::Container::current().name();
        plat::Container::setCurrent(home.path(), "NBKitTests");
    }
    void TearDown() override { plat::Container::setCurrent(savedHome, savedName); }

    veldrin::test::TemporaryDirectory home;
    std::filesystem::path savedHome;
    std::string savedName;
};

TEST_F(NBTileOverlayCacheTest, KeysNameTypePositionAndFrame)
{
    // The order is type, x, y, z, frame: 0, 9, 12, 5, 1230. The scale factor of 2.0 leaves no
    // trace, so tiles that differ just in scale share a key.
    EXPECT_EQ(NBTileOverlayCache::cacheKeyForOverlayType(0, { .x = 9, .y = 12, .z = 5, .contentScaleFactor = 2.0 }, "1230"), "0.9.12.5.1230");
}

TEST_F(NBTileOverlayCacheTest, SurvivesAMemoryWarningThroughItsFileAndRemovesItsFolder)
{
    // Declared outside the inner block so that the path is still known after the cache has been
    // destroyed.
    std::filesystem::path folder;
    {
        auto cache = NBTileOverlayCache::create();
        folder = cache->baseDirectory();
        ASSERT_FALSE(folder.empty());
        // The cache makes a folder of its own directly inside the caches folder, and it exists as
        // soon as the cache is created.
        EXPECT_EQ(folder.parent_path(), plat::Container::current().caches());
        EXPECT_TRUE(std::filesystem::is_directory(folder));

        cache->cacheTile(bytes("tile"), "0.9.12.5.1230");
        EXPECT_EQ(cache->filePathForCacheKey("0.9.12.5.1230"), folder / "0.9.12.5.1230.png");
        // The file is there as soon as cacheTile returns; nothing has to be awaited.
        EXPECT_TRUE(std::filesystem::exists(folder / "0.9.12.5.1230.png"));
        EXPECT_EQ(cache->memoryTierCount(), 1u);

        // The cache listens for this notification by itself. It empties the memory and leaves the
        // file, from which the next lookup restores the tile.
        plat::NotificationCenter::defaultCenter().post(plat::ApplicationDidReceiveMemoryWarningNotification);
        EXPECT_EQ(cache->memoryTierCount(), 0u);
        auto tile = cache->cachedTileForCacheKey("0.9.12.5.1230");
        ASSERT_TRUE(tile);
        EXPECT_EQ(*tile, bytes("tile"));
        // Reading from the file puts the tile back into memory, so the next lookup can do without
        // the file.
        EXPECT_EQ(cache->memoryTierCount(), 1u);

        // A direct call has the same effect as the notification.
        cache->didReceiveMemoryWarning();
        EXPECT_EQ(cache->memoryTierCount(), 0u);
        // A key that was not stored in either place gives an empty result.
        EXPECT_FALSE(cache->cachedTileForCacheKey("0.1.1.1.0000"));
    }
    // The folder goes away with the cache object, so tiles do not carry over to a later cache.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(NBTileOverlayCacheTest, KeepsTheLatestTilesWithinItsBytesAndReadsOlderOnesFromTheirFiles)
{
    auto cache = NBTileOverlayCache::create();
    // Half a MiB per tile: 40 tiles make 20 MiB, far more than the memory limit, and 8 MiB divided
    // by 512 KiB gives the 16 that remain.
    const NBTileOverlayCache::Data tile(512 * 1024, 7);
    for (int frame = 0; frame < 40; ++frame)
        cache->cacheTile(tile, "0.9.12.5." + std::to_string(1000 + frame));
    EXPECT_EQ(cache->memoryTierCount(), 16u) << "8 MiB of 512 KiB tiles";
    // The first of the 40 tiles is the oldest, so it comes from its file.
    auto first = cache->cachedTileForCacheKey("0.9.12.5.1000");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, tile);
    // Bringing the old tile back pushes another one out; the count stays at the limit and does not
    // grow to 17.
    EXPECT_EQ(cache->memoryTierCount(), 16u);
}

TEST_F(NBTileOverlayCacheTest, KeysThatCouldNameAnotherPlaceStayInMemory)
{
    auto cache = NBTileOverlayCache::create();
    // Keys with a slash, a leading dot or no characters get no file path, since the key becomes a
    // file name. They are still cached, but a memory warning would lose them for good.
    for (std::string key : { "../escape", "a/b", "..", "", ".hidden" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(cache->filePathForCacheKey(key), std::nullopt);
        cache->cacheTile(bytes("x"), key);
        ASSERT_TRUE(cache->cachedTileForCacheKey(key));
    }
    // Joined to the folder, "../escape" with the .png ending would land beside it in the caches
    // folder, so that is where the test looks.
    EXPECT_FALSE(std::filesystem::exists(cache->baseDirectory().parent_path() / "escape.png"));
}

}
