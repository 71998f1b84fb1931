#include "Platform/Storage/ObjectCache.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace plat;

namespace {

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

std::string bytesOf(const std::shared_ptr<const CacheableObject>& object)
{
    auto bytes = object->archivedData();
    return { bytes.begin(), bytes.end() };
}

}

class ObjectCacheTest : public ::testing::Test {
protected:
    std::shared_ptr<ObjectCache> open() { return ObjectCache::create("NBSharedCacheName", folder.path() / "NBSharedCacheDirectory"); }
    veldrin::test::TemporaryDirectory folder;
};

TEST_F(ObjectCacheTest, MemoryHitReturnsTheSameObjectAndNullLeavesTheKey)
{
    auto cache = open();
    auto first = text("first");
    EXPECT_TRUE(cache->setObject(first, "com.nimbrix.Alert.1234"));
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), first);
    cache->setObject(nullptr, "com.nimbrix.Alert.1234");
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), first);
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.12345"), nullptr);
    cache->removeObjectForKey("com.nimbrix.Alert.1234");
    EXPECT_EQ(cache->objectForKey("com.nimbrix.Alert.1234"), nullptr);
}

TEST_F(ObjectCacheTest, ValuesSurviveARestartAsArchivedBytesUnderHashedFileNames)
{
    const std::vector<std::string> keys = { "com.nimbrix.Location.san jose.0", "com.nimbrix.Location.../../etc/passwd.1",
        "com.nimbrix.PrecipioForecast.47.6062,-122.3321", std::string(600, 'k') };
    {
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
    EXPECT_EQ(files, static_cast<int>(keys.size()));

    auto reopened = open();
    for (auto& key : keys) {
        auto object = reopened->objectForKey(key);
        ASSERT_NE(object, nullptr) << key;
        ASSERT_NE(dynamic_cast<const ArchivedBytes*>(object.get()), nullptr);
        EXPECT_EQ(bytesOf(object), "value of " + key);
    }
    EXPECT_EQ(reopened->objectForKey("removed"), nullptr);
}

TEST_F(ObjectCacheTest, PromoteReplacesOnlyTheBytesItWasGiven)
{
    open()->setObject(text("stored"), "k");
    auto cache = open();
    auto bytes = cache->objectForKey("k");
    auto decoded = text("decoded");
    cache->promote("k", bytes, decoded);
    EXPECT_EQ(cache->objectForKey("k"), decoded);

    auto newer = text("newer");
    cache->setObject(newer, "k");
    cache->promote("k", bytes, text("stale"));
    EXPECT_EQ(cache->objectForKey("k"), newer);
}

TEST_F(ObjectCacheTest, DamagedOrForeignFilesReadAsMisses)
{
    auto cache = open();
    cache->setObject(text("value"), "key");
    auto file = cache->fileForKey("key");
    auto other = open();
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "VOC";
    }
    EXPECT_EQ(other->objectForKey("key"), nullptr);
    // A file holding another key (as after a hash collision) is not that key's value.
    cache->setObject(text("value"), "other");
    std::filesystem::copy_file(cache->fileForKey("other"), file, std::filesystem::copy_options::overwrite_existing);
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
                if (t % 2)
                    cache->setObject(text(key + "-" + std::to_string(t)), key);
                else if (auto object = cache->objectForKey(key))
                    EXPECT_EQ(bytesOf(object).rfind(key + "-", 0), 0u);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    auto reopened = open();
    for (int i = 0; i < 10; ++i) {
        auto key = "key" + std::to_string(i);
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
                auto key = "key" + std::to_string((i + t) % 4);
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
    auto reopened = open();
    for (int i = 0; i < 4; ++i) {
        auto key = "key" + std::to_string(i);
        auto inMemory = cache->objectForKey(key);
        auto onDisk = reopened->objectForKey(key);
        ASSERT_EQ(inMemory == nullptr, onDisk == nullptr) << key;
        if (inMemory)
            EXPECT_EQ(bytesOf(onDisk), bytesOf(inMemory)) << key;
    }
    for (auto& entry : std::filesystem::directory_iterator(cache->rootFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
