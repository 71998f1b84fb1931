/*
 * Checks a key-value store that several instances share through one file in a folder. Two
 * instances opened on the same folder play two devices: each holds its own changes until
 * synchronize() or the next poll merges them into the file, and learns there what the other wrote.
 * What it learns is announced through the notification center from the run loop, so tests pump or
 * advance the clock before they look at the collected changes. One test forks to check the merge
 * between real processes.
 */
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace plat;
using Store = UbiquitousKeyValueStore;

namespace {

// One notification as the tests compare it. The store is kept as a bare address, enough to tell
// which instance reported the change.
struct Change {
    const void* store;
    std::int64_t reason;
    std::vector<std::string> keys;
    bool operator==(const Change&) const = default;
};

class UbiquitousKeyValueStoreTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Listens to all stores and not to a single one, so a change reported by the wrong
        // instance is caught as well.
        token = NotificationCenter::defaultCenter().addObserver(Store::DidChangeExternallyNotification, [this](const Notification& n) {
            auto* reason = n.value<std::int64_t>(Store::ChangeReasonKey);
            auto* keys = n.value<std::vector<std::string>>(Store::ChangedKeysKey);
            // The reason and the key list must both be there with these exact types; the next line
            // reads through both pointers.
            ASSERT_TRUE(reason && keys);
            changes.push_back({ n.object, *reason, *keys });
        });
    }

    void pump() { RunLoop::main().runUntilIdle(); }

    veldrin::test::TemporaryDirectory folder;
    std::vector<Change> changes;
    ObserverToken token;
};

PropertyList::Array locations(std::initializer_list<const char*> keys)
{
    PropertyList::Array array;
    for (auto* key : keys)
        array.push_back(PropertyList::Dictionary { { "key", key }, { "latitude", 47.1 } });
    return array;
}

}

TEST_F(UbiquitousKeyValueStoreTest, AnotherInstancesChangeArrivesAsAServerChangeWithItsKeys)
{
    auto phone = Store::open(folder.path());
    auto tablet = Store::open(folder.path());

    phone->setArray("NBLocations", locations({ "12345", "678" }));
    phone->setDictionary("NBUnitSettings", { { "NBUnitSystemSetting", 1 } });
    EXPECT_TRUE(phone->synchronize());
    pump();
    EXPECT_TRUE(changes.empty()) << "a store's own writes are not external changes";

    // The tablet never calls synchronize() here; its poll alone has to notice the phone's write.
    advance(Store::PollInterval);
    ASSERT_EQ(changes, (std::vector<Change> { { tablet.get(), Store::ServerChange, { "NBLocations", "NBUnitSettings" } } }));
    EXPECT_EQ(tablet->arrayForKey("NBLocations"), locations({ "12345", "678" }));

    // A removal is a change too, and a file that did not change reports nothing.
    changes.clear();
    tablet->removeObjectForKey("NBUnitSettings");
    tablet->synchronize();
    // Three polls pass but one change is expected: after the first has taken in the removal, the
    // file stays as it is.
    advance(Store::PollInterval * 3);
    EXPECT_EQ(changes, (std::vector<Change> { { phone.get(), Store::ServerChange, { "NBUnitSettings" } } }));
    EXPECT_FALSE(phone->dictionaryForKey("NBUnitSettings"));
}

TEST_F(UbiquitousKeyValueStoreTest, SynchronizeMergesKeysAndLocalUnsyncedChangesWin)
{
    auto phone = Store::open(folder.path());
    auto tablet = Store::open(folder.path());
    phone->setString("a", "phone");
    phone->setString("shared", "phone");
    phone->synchronize();

    tablet->setString("b", "tablet");
    tablet->setString("shared", "tablet");
    // The phone's file has "a" and "shared"; the tablet has "b" and "shared" pending. The merge
    // keeps "a", adds "b" and lets the pending "shared" win over the file's.
    tablet->synchronize();
    pump();
    // The tablet learnt of "a" but kept its own "shared".
    ASSERT_EQ(changes, (std::vector<Change> { { tablet.get(), Store::ServerChange, { "a" } } }));
    EXPECT_EQ(tablet->stringForKey("a"), "phone");
    EXPECT_EQ(tablet->stringForKey("shared"), "tablet");

    changes.clear();
    phone->synchronize();
    pump();
    // The phone's own "shared" went out with its first synchronize() and is no longer pending, so
    // this time the file's value replaces it and is reported.
    EXPECT_EQ(changes, (std::vector<Change> { { phone.get(), Store::ServerChange, { "b", "shared" } } }));
    EXPECT_EQ(phone->stringForKey("b"), "tablet");
    EXPECT_EQ(phone->stringForKey("shared"), "tablet");

    // The file holds the merge and a fresh instance reads it.
    auto later = Store::open(folder.path());
    // The three keys are "a", "b" and "shared".
    EXPECT_EQ(later->dictionaryRepresentation().size(), 3u);
}

TEST_F(UbiquitousKeyValueStoreTest, TypedReadsAnswerNoneForAnotherKind)
{
    auto store = Store::open(folder.path());
    store->setArray("list", locations({ "1" }));
    store->setDictionary("dict", { { "x", 1 } });
    store->setLongLong("number", 42);
    store->setBool("flag", true);

    EXPECT_FALSE(store->dictionaryForKey("list"));
    EXPECT_FALSE(store->arrayForKey("dict"));
    // A number isn't turned into text: a read of another kind answers as if the key were missing.
    EXPECT_FALSE(store->stringForKey("number"));
    EXPECT_FALSE(store->arrayForKey("missing"));
    EXPECT_TRUE(store->arrayForKey("list"));
    EXPECT_TRUE(store->dictionaryForKey("dict"));
    EXPECT_EQ(store->longLongForKey("number"), 42);
    EXPECT_TRUE(store->boolForKey("flag"));
    // A missing number reads as 0, so this call can't tell it from a stored 0.
    EXPECT_EQ(store->longLongForKey("missing"), 0);

    // Setting an empty value makes the key read as missing, whatever it held before.
    store->setObject("list", PropertyList());
    EXPECT_FALSE(store->objectForKey("list"));
}

TEST_F(UbiquitousKeyValueStoreTest, UnsyncedChangesGoOutWithThePollAndSurviveARestart)
{
    {
        // The inner scope lets the store go before the file is opened again, and synchronize() is
        // never called, so the value gets to disk without an explicit request.
        auto store = Store::open(folder.path());
        store->setLongLong("n", 7);
        advance(Store::PollInterval);
    }
    EXPECT_EQ(Store::open(folder.path())->longLongForKey("n"), 7);
}

TEST_F(UbiquitousKeyValueStoreTest, ADamagedFileReadsAsEmptyAndIsRepaired)
{
    ASSERT_TRUE(files::writeAtomically(folder.path() / Store::FileName, std::string_view("not a property list")));
    auto store = Store::open(folder.path());
    // Unreadable content neither fails the opening nor blocks the write below, which replaces it
    // with a valid file.
    EXPECT_TRUE(store->dictionaryRepresentation().empty());
    store->setString("k", "v");
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(Store::open(folder.path())->stringForKey("k"), "v");
    auto mode = std::filesystem::status(store->file()).permissions();
    // The mask keeps the one bit that lets other users read the file, and it must be off.
    EXPECT_EQ(mode & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST_F(UbiquitousKeyValueStoreTest, InjectedChangesCarryTheirReasonAndArriveLater)
{
    auto store = Store::open(folder.path());
    struct Case {
        Store::ChangeReason reason;
        std::vector<std::string> keys;
    } cases[] = {
        { Store::InitialSyncChange, { "NBLocations", "NBUnitSettings" } },
        { Store::QuotaViolationChange, { "NBLocations" } },
        { Store::AccountChange, {} },
    };
    for (auto& c : cases) {
        changes.clear();
        store->simulateExternalChange(c.reason, c.keys);
        // The change waits for the run loop; the caller isn't notified from inside its own call.
        EXPECT_TRUE(changes.empty());
        pump();
        EXPECT_EQ(changes, (std::vector<Change> { { store.get(), c.reason, c.keys } }));
    }
}

TEST_F(UbiquitousKeyValueStoreTest, DefaultStoreLivesInTheConfiguredSharedRoot)
{
    Store::setSharedRoot(folder.path() / "shared");
    // An existing default store would keep its old folder, so it is dropped after the root is set
    // and the next call opens one there.
    Store::resetDefaultStore();
    auto store = Store::defaultStore();
    EXPECT_EQ(store, Store::defaultStore());
    EXPECT_EQ(store->file(), folder.path() / "shared" / Store::FileName);
    Store::resetDefaultStore();
}

TEST_F(UbiquitousKeyValueStoreTest, TwoProcessesSynchronizingAtOnceLoseNoKeys)
{
    constexpr int KeysEach = 40;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    auto writeKeys = [&](const char* prefix) {
        // Opened after the fork, so parent and child each have their own store and share nothing
        // but the file.
        auto store = Store::open(folder.path());
        for (int i = 0; i < KeysEach; ++i) {
            store->setLongLong(prefix + std::to_string(i), i);
            // Synchronizing after each key gives the two processes up to 80 chances to collide. If
            // reading, merging and writing weren't one step towards the other process, a write
            // could drop a key that the other had just added.
            store->synchronize();
        }
    };
    if (child == 0) {
        writeKeys("child-");
        // Leaves at once, without destructors or exit handlers, so the child neither tears down
        // the fixture nor goes on with the remaining tests.
        _exit(0);
    }
    writeKeys("parent-");
    int status = 0;
    // The child's last write has to be in the file before it is counted, and a child that crashed
    // or failed is ruled out below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto store = Store::open(folder.path());
    // The prefixes keep the keys apart, so 40 from each process make 80; a smaller count means
    // that a merge lost some.
    EXPECT_EQ(store->dictionaryRepresentation().size(), 2u * KeysEach);
}
