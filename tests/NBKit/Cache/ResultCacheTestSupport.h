#pragma once

#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Storage/ObjectCache.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <string>

namespace veldrin::test {

/// A small archivable record standing in for the weather records.
struct TestRecord {
    static constexpr const char* ClassName = "TestRecord";
    std::string text;
    std::int64_t number { 0 };

    void encode(plat::KeyedArchiver& archiver) const
    {
        archiver.encodeString("text", text);
        archiver.encodeInteger("number", number);
    }
    static TestRecord decode(const plat::KeyedUnarchiver& unarchiver)
    {
        return { unarchiver.decodeString("text").value_or(""), unarchiver.decodeInteger("number") };
    }
    bool operator==(const TestRecord&) const = default;
};

/// The process's container (and with it the unit preferences' store) in a temporary folder, and
/// a fresh shared result cache per test, under the manual clock. The API language is "en" and the
/// unit system metric unless a test changes them; both are restored afterwards.
class ResultCacheTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        static TemporaryDirectory container;
        static bool containerSet = [] {
            plat::Container::setCurrent(container.path(), "net-tests");
            return true;
        }();
        (void)containerSet;
        NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        // What failed in another test is asked for again here.
        NBNetworkManager::sharedInstance()->forgetFailedRequests();
        restart();
    }

    void TearDown() override
    {
        ManualClockTest::TearDown();
        nb_setSharedCache(nullptr);
    }

    /// A new shared cache over the same folder, as after a relaunch: nothing in memory.
    void restart() { nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", cacheFolder.path() / "NBSharedCacheDirectory")); }

    TemporaryDirectory cacheFolder;
};

}
