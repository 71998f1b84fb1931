/*
 * Checks a cache with two tiers: memory, which hands back the very object that was set, and a
 * folder, which a writer on another thread fills with archivedData() bytes. A test sets, removes
 * or clears keys, then reads through the same cache, a second one on the folder or one opened
 * afterwards, to see what each tier answers. The tests rely on flush(), or on letting go of the
 * cache, to bring queued changes to disk. Tests that must look while changes are still queued park
 * the writer in a gate object first.
 */
#include "Platform/Storage/ObjectCache.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

using namespace plat;

namespace {

// Archives to its plain characters, so bytesOf() gives the same string for the live object and for
// the bytes read back from disk.
class Text final : public CacheableObject {
public:
    explicit Text(std::string text)
        : value(std::move(text))
    {
    }
    std::vector<std::uint8_t> archivedData() const override { return { value.begin(), value.end() }; }
    std::string value;
};

std::shared_ptr<const Text> text(std::string value) { return std::make_shared<const Text>(std::move(value)); }

// Counts how often the disk writer archived it.
class CountedText final : public CacheableObject {
public:
    explicit CountedText(std::string text)
        : value(std::move(text))
    {
    }
    std::vector<std::uint8_t> archivedData() const override
    {
        // Anything that calls archivedData() counts, bytesOf() included, so tests read the counter
        // before or without passing the object to bytesOf().
        ++archived;
        return { value.begin(), value.end() };
    }
    std::string value;
    // Mutable because archivedData() is const, atomic because the writer's thread raises it while
    // the test's thread reads it.
    mutable std::atomic<int> archived { 0 };
};

// Holds the disk writer inside its archiving until released, so that what a test queues behind
// it is still queued while the test looks.
class WriterGate final : public CacheableObject {
public:
    // The first call reports that it has entered, then waits for open(). m_open never goes back to
    // false, so a later call returns at once and a gate can hold the writer for one stretch only.
    std::vector<std::uint8_t> archivedData() const override
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        // One condition variable serves both directions, entered and opened; each waiter tests its
        // own flag, so being woken by the other's signal does no harm.
        m_changed.notify_all();
        // Bounded, so a broken test fails instead of hanging.
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
        return { 'g' };
    }
    // Returns as soon as the writer is inside archivedData(), or after twenty seconds if it never
    // gets there.
    void waitUntilEntered() const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_entered; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    // The lock, the condition and m_entered change inside const methods, hence mutable; m_open is
    // written by the non-const open() alone.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_entered { false };
    bool m_open { false };
};

// A miss becomes a string too, so a test can compare a hit with a miss without touching a null
// pointer, and two misses compare equal.
std::string bytesOf(const std::shared_ptr<const CacheableObject>& object)
{
    if (!object)
        return "(none)";
    auto bytes = object->archivedData();
    return { bytes.begin(), bytes.end() };
}

}

class ObjectCacheTest : public ::testing::Test {
protected:
    // Each call makes a cache with a memory tier of its own on the same folder. Opening one while
    // another lives gives two users of the folder; opening one after the last has gone plays a
    // relaunch.
    std::shared_ptr<ObjectCache> open() { return ObjectCache::create("NBSharedCacheName", folder.path() / "NBSharedCacheDirectory"); }
    veldrin::test::TemporaryDirectory folder;
};

TEST_F(ObjectCacheTest, MemoryHitReturnsTheSameObjectAndNullLeavesTheKey)
{
    auto cache = open();
    auto first = text("first");
    cache->setObject(first, "com.nimbrix.Alert.1234");
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), first);
    // Setting null is not a removal: the earlier value has to stay. In apply(), by contrast, a
    // null object does remove its key.
    cache->setObject(nullptr, "com.nimbrix.Alert.1234");
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), first);
    // One character longer than the stored key: keys match whole, not by prefix.
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.12345"), nullptr);
    cache->removeObjectForKey("com.nimbrix.Alert.1234");
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), nullptr);
}

TEST_F(ObjectCacheTest, ValuesSurviveARestartAsArchivedBytesUnderHashedFileNames)
{
    // Keys that would be trouble as file names: a space, path separators with "..", a comma, and
    // 600 characters, more than common file systems allow in one name.
    const std::vector<std::string> keys = { "com.nimbrix.Location.san jose.0", "com.nimbrix.Location.../../etc/passwd.1",
        "com.nimbrix.PrecipioForecast.47.6062,-122.3321", std::string(600, 'k') };
    {
        // There is no flush here. The end of the block lets go of the cache, and the listing below
        // counts on the queued writes and the removal being finished by then.
        auto cache = open();
        for (auto& key : keys)
            cache->setObject(text("value of " + key), key);
        cache->setObject(text("gone"), "removed");
        cache->removeObjectForKey("removed");
    }
    auto root = folder.path() / "NBSharedCacheDirectory";
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(root)) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().size(), 32u);
    }
    // Four keys, four files: the removed key left none, and nothing else was put beside the
    // values.
    EXPECT_EQ(files, static_cast<int>(keys.size()));

    auto reopened = open();
    for (auto& key : keys) {
        auto object = reopened->objectForKey(key);
        ASSERT_NE(object, nullptr) << key;
        // The cache does not know the original type, so a value from disk comes back as raw bytes;
        // the caller decodes it and may hand the result to promote().
        ASSERT_NE(dynamic_cast<const ArchivedBytes*>(object.get()), nullptr);
        EXPECT_EQ(bytesOf(object), "value of " + key);
    }
    EXPECT_EQ(reopened->objectForKey("removed"), nullptr);
}

TEST_F(ObjectCacheTest, PromoteReplacesOnlyTheBytesItWasGiven)
{
    // The temporary cache is gone at the end of this statement, so the next one starts with an
    // empty memory tier and must get the value from disk as bytes.
    open()->setObject(text("stored"), "k");
    auto cache = open();
    auto bytes = cache->objectForKey("k");
    auto decoded = text("decoded");
    // Replaces the bytes by their decoded form, given that the key still holds that same object.
    cache->promote("k", bytes, decoded);
    EXPECT_EQ(cache->objectForKey("k"), decoded);

    auto newer = text("newer");
    cache->setObject(newer, "k");
    // The key now holds `newer`, not `bytes`, so this late decoding must be dropped; otherwise a
    // slow decoder could undo a set made in the meantime.
    cache->promote("k", bytes, text("stale"));
    EXPECT_EQ(cache->objectForKey("k"), newer);
}

TEST_F(ObjectCacheTest, DamagedOrForeignFilesReadAsMisses)
{
    auto cache = open();
    cache->setObject(text("value"), "key");
    // The file has to exist before it is damaged; a write still queued would later replace the
    // damaged file with a whole one.
    cache->flush();
    auto file = cache->fileForKey("key");
    // The first cache would answer from memory, so the read goes through a second one, which has
    // to open the file.
    auto other = open();
    {
        // The stream is a temporary, closed at the end of the statement, so the short content is
        // in the file before the read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "VOC";
    }
    EXPECT_EQ(other->objectForKey("key"), nullptr);
    // A file holding another key (as after a hash collision) is not that key's value.
    cache->setObject(text("value"), "other");
    cache->flush();
    std::filesystem::copy_file(cache->fileForKey("other"), file, std::filesystem::copy_options::overwrite_existing);
    // Opened anew because `other` has already missed on this key and could answer from that
    // instead of reading the copied file.
    EXPECT_EQ(open()->objectForKey("key"), nullptr);
}

TEST_F(ObjectCacheTest, ConcurrentWritersAndReadersLeaveEveryKeyWhole)
{
    auto cache = open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                auto key = "key" + std::to_string(i % 10);
                // Threads 1, 3 and 5 write and 0, 2 and 4 read. Sixty rounds over ten keys let
                // each writer set each key six times, so every key has a value at the end.
                if (t % 2)
                    cache->setObject(text(key + "-" + std::to_string(t)), key);
                else if (auto object = cache->objectForKey(key)) {
                    // rfind with position 0 matches only at the start, so this asks whether the
                    // value begins with its own key. Which writer's value it is depends on timing.
                    EXPECT_EQ(bytesOf(object).rfind(key + "-", 0), 0u);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    cache->flush();
    auto reopened = open();
    for (int i = 0; i < 10; ++i) {
        auto key = "key" + std::to_string(i);
        // The live cache holds Text and the reopened one ArchivedBytes, so their bytes are
        // compared, not the pointers.
        EXPECT_EQ(bytesOf(reopened->objectForKey(key)), bytesOf(cache->objectForKey(key)));
    }
}

TEST_F(ObjectCacheTest, WritesRacingRemovalsLeaveBothTiersAgreeingAndNoTemporaryFiles)
{
    auto cache = open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 80; ++i) {
                // Adding t shifts the threads against each other: in round 0 thread 0 uses key0
                // and thread 1 key1, while threads 0 and 4 meet on the same key.
                auto key = "key" + std::to_string((i + t) % 4);
                // Thread 5 clears everything twice, in rounds 39 and 79. Threads 2 and 5 remove a
                // key in rounds divisible by three; all other turns are sets.
                if (t == 5 && i % 40 == 39)
                    cache->removeAllObjects();
                else if (t % 3 == 2 && i % 3 == 0)
                    cache->removeObjectForKey(key);
                else
                    cache->setObject(text(key + "-" + std::to_string(t) + "-" + std::to_string(i)), key);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Whatever won, the disk holds what the memory tier holds: a write that a newer write or a
    // removal overtook left nothing behind.
    cache->flush();
    auto reopened = open();
    for (int i = 0; i < 4; ++i) {
        auto key = "key" + std::to_string(i);
        auto inMemory = cache->objectForKey(key);
        auto onDisk = reopened->objectForKey(key);
        // Either outcome of the race is fine as long as both tiers share it. The value is compared
        // only when there is one.
        ASSERT_EQ(inMemory == nullptr, onDisk == nullptr) << key;
        if (inMemory) {
            EXPECT_EQ(bytesOf(onDisk), bytesOf(inMemory)) << key;
        }
    }
    for (auto& entry : std::filesystem::directory_iterator(cache->rootFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

class ObjectCacheWriteBehindTest : public ObjectCacheTest {
protected:
    // Every test closes the gate before it queues, so what it queues waits behind the gate.
    void holdTheWriter(ObjectCache& cache)
    {
        // The order matters: once the wait has seen the writer enter the gate's archiving,
        // whatever the test sets or removes next stays queued until the gate opens.
        cache.setObject(gate, "gate");
        gate->waitUntilEntered();
    }
    // For a test that ended before opening the gate itself. Opening it a second time changes
    // nothing.
    void TearDown() override { gate->open(); }

    // Each test gets a fixture object of its own and so a fresh, closed gate.
    std::shared_ptr<WriterGate> gate = std::make_shared<WriterGate>();
};

TEST_F(ObjectCacheWriteBehindTest, ReadsSeeSetsAndRemovalsBeforeTheDiskDoesAlsoThroughAnotherCacheOnTheFolder)
{
    auto root = folder.path() / "NBSharedCacheDirectory";
    std::filesystem::create_directories(root);
    {
        // Three stored values for three fates: one is overwritten, one removed by key, and one is
        // touched by nothing but removeAllObjects().
        auto before = open();
        before->setObject(text("stored"), "kept");
        before->setObject(text("stored"), "removed");
        before->setObject(text("stored"), "cleared");
    }
    auto cache = open();
    auto relaunched = open();
    holdTheWriter(*cache);

    auto newer = text("newer");
    cache->setObject(newer, "kept");
    cache->removeObjectForKey("removed");
    cache->setObject(text("new"), "added");
    EXPECT_EQ(cache->objectForKey("kept"), newer);
    // The same pointer, not equal bytes: the second cache on the folder is handed the object
    // waiting in the queue, since the file still holds the old value.
    EXPECT_EQ(relaunched->objectForKey("kept"), newer);
    EXPECT_EQ(relaunched->objectForKey("removed"), nullptr);
    EXPECT_EQ(bytesOf(relaunched->objectForKey("added")), "new");
    // Nothing of it reached the disk yet.
    EXPECT_FALSE(std::filesystem::exists(cache->fileForKey("added")));
    // The old file is still there, so the null above can only come from the queued removal.
    EXPECT_TRUE(std::filesystem::exists(cache->fileForKey("removed")));

    // Opened before the clear and not read until after it. The file of "cleared" still exists
    // then, so the miss must come from the queued clear, and "after", set later, must outlive that
    // clear.
    auto third = open();
    cache->removeAllObjects();
    cache->setObject(text("after"), "after");
    EXPECT_EQ(cache->objectForKey("kept"), nullptr);
    EXPECT_EQ(third->objectForKey("cleared"), nullptr);
    EXPECT_EQ(bytesOf(third->objectForKey("after")), "after");

    gate->open();
    cache->flush();
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(root))
        files.push_back(entry.path().filename().string());
    // The gate's own entry is absent too: its write was under way when everything was removed, and
    // it must not leave a file behind.
    EXPECT_EQ(files, std::vector<std::string> { cache->fileForKey("after").filename().string() });
}

// A miss is remembered so that later reads skip the disk; the memory must never hide a value
// set afterwards, through this cache or another one on the folder, queued or already written.
TEST_F(ObjectCacheWriteBehindTest, ARememberedMissNeverHidesALaterSet)
{
    auto cache = open();
    auto other = open();
    EXPECT_EQ(cache->objectForKey("queued"), nullptr);
    EXPECT_EQ(cache->objectForKey("written"), nullptr);
    // A third way to a remembered miss: a key that had a value and was removed, with the removal
    // already carried out by the flush.
    cache->setObject(text("gone"), "removed");
    cache->removeObjectForKey("removed");
    cache->flush();
    EXPECT_EQ(cache->objectForKey("removed"), nullptr);

    // With the writer held, this value can be found in the queue alone, though the reading cache
    // has already missed on the key.
    holdTheWriter(*cache);
    other->setObject(text("queued"), "queued");
    EXPECT_EQ(bytesOf(cache->objectForKey("queued")), "queued");
    gate->open();
    other->setObject(text("written"), "written");
    other->setObject(text("back"), "removed");
    // Now the values are in files and no longer queued, so the remembered misses have to give way
    // to what is on disk.
    other->flush();
    EXPECT_EQ(bytesOf(cache->objectForKey("written")), "written");
    EXPECT_EQ(bytesOf(cache->objectForKey("removed")), "back");
}

// Reads of keys without a file are answered from what the writer knows of the folder, however many
// such keys there are; none of them may hide a value created later, by whichever way it comes.
TEST_F(ObjectCacheTest, KeysFoundAbsentAndThenCreatedAreFound)
{
    constexpr int Keys = 5000; // more than any bounded memory of misses would keep
    auto key = [](int i) { return "com.nimbrix.Search." + std::to_string(i) + ".Caching.Policy.Expiry"; };
    // `create` runs after `reader` has missed on all keys; `other` is a second cache on the same
    // folder.
    struct Case {
        const char* name;
        std::function<void(ObjectCache& reader, ObjectCache& other, const std::string& key)> create;
    };
    const std::vector<Case> cases = {
        { "set through the reader", [](ObjectCache& reader, ObjectCache&, const std::string& k) { reader.setObject(text(k), k); } },
        { "set through another cache, still queued", [](ObjectCache&, ObjectCache& other, const std::string& k) { other.setObject(text(k), k); } },
        { "set through another cache, written", [](ObjectCache&, ObjectCache& other, const std::string& k) {
             other.setObject(text(k), k);
             other.flush();
         } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = open();
        auto other = open();
        // The cases share one folder. Without this, the values of the case before would turn the
        // misses below into hits.
        reader->removeAllObjects();
        for (int i = 0; i < Keys; ++i)
            ASSERT_EQ(reader->objectForKey(key(i)), nullptr);
        // A removal of a key that has no file changes nothing.
        reader->removeObjectForKey(key(0));
        // Creates eleven of the 5000 keys: 0, 499, 998 and so on up to 4990. Key 0 is also the one
        // just removed.
        for (int i = 0; i < Keys; i += 499)
            c.create(*reader, *other, key(i));
        for (int i = 0; i < Keys; ++i)
            EXPECT_EQ(bytesOf(reader->objectForKey(key(i))), i % 499 == 0 ? key(i) : "(none)") << i;
        reader->flush();
    }
    // After a relaunch the listing of the folder finds what the last run wrote.
    auto relaunched = open();
    // 998 is twice 499 and was created; its neighbour 999 was not and must still miss.
    EXPECT_EQ(bytesOf(relaunched->objectForKey(key(998))), key(998));
    EXPECT_EQ(relaunched->objectForKey(key(999)), nullptr);
}

TEST_F(ObjectCacheWriteBehindTest, SetThenRemoveBeforeTheWriterGetsThereWritesNothing)
{
    auto cache = open();
    holdTheWriter(*cache);
    auto removed = std::make_shared<const CountedText>("removed");
    cache->setObject(removed, "key");
    cache->removeObjectForKey("key");
    auto cleared = std::make_shared<const CountedText>("cleared");
    cache->setObject(cleared, "other");
    cache->removeAllObjects();
    gate->open();
    cache->flush();

    // Zero means the writer skipped the value altogether; writing the file and deleting it again
    // would also leave no file but would count one.
    EXPECT_EQ(removed->archived, 0);
    EXPECT_EQ(cleared->archived, 0);
    EXPECT_FALSE(std::filesystem::exists(cache->fileForKey("key")));
    EXPECT_FALSE(std::filesystem::exists(cache->fileForKey("other")));
    EXPECT_EQ(open()->objectForKey("key"), nullptr);
}

TEST_F(ObjectCacheWriteBehindTest, ManyWritesOfOneKeyCoalesceToTheLastValue)
{
    auto cache = open();
    holdTheWriter(*cache);
    std::vector<std::shared_ptr<const CountedText>> values;
    for (int i = 0; i < 50; ++i) {
        values.push_back(std::make_shared<const CountedText>("value " + std::to_string(i)));
        cache->setObject(values.back(), "key");
    }
    gate->open();
    cache->flush();

    int archived = 0;
    for (auto& value : values)
        archived += value->archived;
    EXPECT_EQ(archived, 1);
    // The sum of one and this one together show that the other 49 values were never archived.
    EXPECT_EQ(values.back()->archived, 1);
    // Lets go of the live cache, so that the value can no longer come from its memory tier; the
    // ArchivedBytes check below confirms it was read from disk.
    cache.reset();
    auto reopened = open();
    auto object = reopened->objectForKey("key");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<const ArchivedBytes*>(object.get()), nullptr);
    EXPECT_EQ(bytesOf(object), "value 49");
}

TEST_F(ObjectCacheWriteBehindTest, FlushAndTheTerminateNotificationPutTheNewestValuesOnDisk)
{
    // Reads the file directly, past any cache. A file that cannot be opened gives an empty string,
    // which fails the ends_with checks.
    auto contentsOf = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    // Observed before the caches' own observers (observers are called in the order they were
    // added): the post has begun.
    std::mutex mutex;
    std::condition_variable changed;
    bool posting = false;
    auto token = NotificationCenter::defaultCenter().addObserver(ApplicationWillTerminateNotification, [&](const Notification&) {
        std::lock_guard lock(mutex);
        posting = true;
        changed.notify_all();
    });
    auto cache = open();
    for (int i = 0; i < 20; ++i)
        cache->setObject(text("first"), "key" + std::to_string(i));
    cache->flush();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(contentsOf(cache->fileForKey("key" + std::to_string(i))).ends_with("first")) << i;

    auto terminating = open();
    // The held writer keeps all twenty new values queued when the notification is posted, so the
    // files still end in "first". Together the values come to about 5 MB.
    holdTheWriter(*terminating);
    // Large values, so that writing them all takes the writer a while.
    for (int i = 0; i < 20; ++i)
        terminating->setObject(text(std::string(256 * 1024, 'x') + "last"), "key" + std::to_string(i));

    // What the files hold the moment the post returns, which is as the process would end; the
    // key written last is read first.
    std::vector<int> lastAtExit;
    // Posted from a second thread because the post is expected to block until the writes are done,
    // while this thread has to open the gate.
    std::thread application([&] {
        NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification);
        for (int i = 19; i >= 0; --i)
            lastAtExit.push_back(contentsOf(cache->fileForKey("key" + std::to_string(i))).ends_with("last") ? i : -1);
    });
    {
        // Opening the gate before the post began could let the writer finish early, and the test
        // would pass without the post having waited for anything.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return posting; });
    }
    gate->open();
    // The join also makes lastAtExit readable here without a lock.
    application.join();
    std::vector<int> all;
    for (int i = 19; i >= 0; --i)
        all.push_back(i);
    EXPECT_EQ(lastAtExit, all) << "-1: a key that did not hold its last value";
}

TEST_F(ObjectCacheTest, AFailedDiskWriteIsLoggedAndTheMemoryTierKeepsTheValue)
{
    // The root folder cannot be made: a file stands in its place.
    std::ofstream(folder.path() / "NBSharedCacheDirectory") << "not a folder";
    std::mutex mutex;
    std::vector<std::string> warnings;
    // The listener may run on another thread than the test's, hence the mutex around the list.
    log::setListener([&](log::Level level, const std::string& message) {
        std::lock_guard lock(mutex);
        if (level == log::Level::Warning)
            warnings.push_back(message);
    });
    auto cache = open();
    auto value = text("value");
    cache->setObject(value, "key");
    // First the write has to be tried and fail, then the log has to deliver its message; the other
    // way round the warning could come too late to be counted.
    cache->flush();
    log::flush();
    // The listener refers to locals of this test, so it is taken away before the ASSERT below can
    // end the function.
    log::setListener({});

    EXPECT_EQ(cache->objectForKey("key"), value);
    std::lock_guard lock(mutex);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("could not write"), std::string::npos) << warnings[0];
}

TEST_F(ObjectCacheWriteBehindTest, ApplyMakesItsChangesInOrderInBothTiersAndHandsBackWhatItReplaced)
{
    {
        // Leaves the value in a file but in no memory tier, the case the third change is about.
        auto earlier = open();
        earlier->setObject(text("on disk"), "onDiskOnly");
    }
    auto cache = open();
    holdTheWriter(*cache);
    auto first = std::make_shared<const CountedText>("first");
    // The array is input and output: a null object asks for a removal, and after apply() each slot
    // holds what its change pushed out of memory or the queue, or null.
    ObjectCache::Change changes[] = {
        { "entry", first },
        { "entry.Caching.Policy", text("born") },
        { "onDiskOnly", nullptr },
        { "entry", text("second") },
        { "neverStored", nullptr },
    };
    cache->apply(changes);

    // The second set of the entry replaced the first one's queued write.
    EXPECT_EQ(changes[3].object, first);
    // 0 and 1 found nothing, 4 named an unknown key, and the value behind 2 was on disk only,
    // which is not read just to be handed back.
    for (auto index : { 0, 1, 2, 4 })
        EXPECT_EQ(changes[index].object, nullptr) << index;
    EXPECT_EQ(bytesOf(cache->objectForKey("entry")), "second");
    EXPECT_EQ(bytesOf(cache->objectForKey("entry.Caching.Policy")), "born");
    EXPECT_EQ(cache->objectForKey("onDiskOnly"), nullptr);

    gate->open();
    cache->flush();
    // The replaced value never reached archiving, although both sets came in one call.
    EXPECT_EQ(first->archived, 0);
    auto reopened = open();
    EXPECT_EQ(bytesOf(reopened->objectForKey("entry")), "second");
    EXPECT_EQ(bytesOf(reopened->objectForKey("entry.Caching.Policy")), "born");
    EXPECT_EQ(reopened->objectForKey("onDiskOnly"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(cache->fileForKey("onDiskOnly")));
    EXPECT_FALSE(std::filesystem::exists(cache->fileForKey("neverStored")));
}

// An entry and its date are set together, with rising numbers: a reader that reads the entry
// first and then the date must never find a date older than the entry.
TEST_F(ObjectCacheTest, ReadersFindAllOfAnApplyOrNoneOfIt)
{
    auto cache = open();
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int version = 1; version <= 3000; ++version) {
            // Built anew each round because apply() overwrites the objects in the array.
            ObjectCache::Change changes[] = {
                { "entry", text(std::to_string(version)) },
                { "entry.Caching.Policy", text(std::to_string(version)) },
            };
            cache->apply(changes);
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        auto entry = cache->objectForKey("entry");
        auto date = cache->objectForKey("entry.Caching.Policy");
        // Entry 7 followed by date 9 is fine, as the writer moved on between the two reads. Entry
        // 7 with date 6, or with none, means a reader saw half of an apply.
        if (entry && (!date || std::stoi(bytesOf(date)) < std::stoi(bytesOf(entry))))
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}
