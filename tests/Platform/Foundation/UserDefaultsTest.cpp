/*
 * Checks a settings store kept in a property list file: typed reads and writes, registered
 * fallbacks, when a save really writes, and recovery from a damaged file. Stores are shared within
 * the process, one per file, so the tests close them all before they reopen a file to see what was
 * saved. Values go from a setter into the store's memory and reach the file at synchronize() or
 * when the store goes away. Where the file itself matters, the tests read or overwrite it
 * directly, around the store.
 */
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>

using namespace plat;

class UserDefaultsTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so stores with unsaved values are
    // closed while the temporary folder still exists.
    void TearDown() override { UserDefaults::closeAll(); }

    // What the next process would see: the stores let go and the file read again.
    std::shared_ptr<UserDefaults> reloaded()
    {
        // Without this, open() could hand back the live store for the same file, and the test
        // would see values from memory instead of the file.
        UserDefaults::closeAll();
        return UserDefaults::open(file);
    }

    // The file's contents as written, without the store in between.
    PropertyList::Dictionary written()
    {
        // A missing or unreadable file and one whose root is no dictionary all give an empty
        // dictionary, so a test that must tell these apart has to check the file itself. The
        // dictionary is copied out because the list that holds it is local.
        auto stored = PropertyList::readFile(file);
        return stored && stored->asDictionary() ? *stored->asDictionary() : PropertyList::Dictionary {};
    }

    // Must stay above the file member: members are initialized in order of declaration, and the
    // file's path is built from the folder's.
    veldrin::test::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "Library" / "Preferences" / "veldrin.plist";
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesAReloadAfterSynchronize)
{
    auto defaults = UserDefaults::open(file);
    defaults->setBool("com.nimbrix.firstlaunch.seen", true);
    defaults->setInteger("com.nimbrix.launchtolocation.mode", 2);
    // The fractions used here, .5, .25 and .75, are exact in binary, so the reloaded numbers can
    // be compared with plain equality.
    defaults->setDouble("kPlauditorFirstUseDate", 1416492900.5);
    defaults->setFloat("com.nimbrix.map.overlay.opacity", 0.75f);
    defaults->setString("com.nimbrix.lastViewedLocationIdentifier", "349727");
    defaults->setDate("com.nimbrix.userpreferences.first.launch.date", Date::fromTimeIntervalSince1970(1416492900.25));
    defaults->setData("com.nimbrix.lastViewedGpsLocationKey", Data { 1, 2, 3 });
    defaults->setArray("com.nimbrix.default.weatherbubbles.types", { 0, 1, 8 });
    // Puts a date inside a dictionary, to show that nested values keep their type as well.
    defaults->setDictionary("com.nimbrix.Refresh.LastUpdateDates", { { "NBLocationIndependentRefreshKey", Date::fromTimeIntervalSince1970(5) } });
    ASSERT_TRUE(defaults->synchronize());
    // Drops the test's own handle, so that it can't keep the old store alive past the reload.
    defaults.reset();

    auto again = reloaded();
    EXPECT_TRUE(again->boolForKey("com.nimbrix.firstlaunch.seen"));
    EXPECT_EQ(again->integerForKey("com.nimbrix.launchtolocation.mode"), 2);
    EXPECT_EQ(again->doubleForKey("kPlauditorFirstUseDate"), 1416492900.5);
    EXPECT_EQ(again->floatForKey("com.nimbrix.map.overlay.opacity"), 0.75f);
    EXPECT_EQ(again->stringForKey("com.nimbrix.lastViewedLocationIdentifier"), "349727");
    EXPECT_EQ(again->dateForKey("com.nimbrix.userpreferences.first.launch.date"), Date::fromTimeIntervalSince1970(1416492900.25));
    EXPECT_EQ(again->dataForKey("com.nimbrix.lastViewedGpsLocationKey"), (Data { 1, 2, 3 }));
    EXPECT_EQ(again->arrayForKey("com.nimbrix.default.weatherbubbles.types"), (PropertyList::Array { 0, 1, 8 }));
    auto dates = again->dictionaryForKey("com.nimbrix.Refresh.LastUpdateDates");
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->at("NBLocationIndependentRefreshKey"), PropertyList(Date::fromTimeIntervalSince1970(5)));

    // The store holds the last GPS fix: only its owner may read the file.
    struct stat info { };
    // The mask leaves just the permission bits of the mode: 0600 is read and write for the owner
    // and nothing for group or others.
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerReadsButAreNeverWritten)
{
    auto defaults = UserDefaults::open(file);
    // Reads look at the stored values first and at these second. Hence the stored 10 hides the 5
    // below, and hasValueForKey() is true for a key that was only registered.
    defaults->registerDefaults({ { "com.nimbrix.default.dailyforecast.daycount", 5 },
                                 { "com.nimbrix.alerts.view.expanded", true },
                                 { "com.nimbrix.map.overlay.opacity", 0.75 } });
    defaults->setInteger("com.nimbrix.default.dailyforecast.daycount", 10);
    EXPECT_EQ(defaults->integerForKey("com.nimbrix.default.dailyforecast.daycount"), 10);
    EXPECT_TRUE(defaults->boolForKey("com.nimbrix.alerts.view.expanded"));
    EXPECT_TRUE(defaults->hasValueForKey("com.nimbrix.map.overlay.opacity"));

    // Removing a stored value uncovers the registered one.
    defaults->removeObjectForKey("com.nimbrix.default.dailyforecast.daycount");
    EXPECT_EQ(defaults->integerForKey("com.nimbrix.default.dailyforecast.daycount"), 5);
    defaults->setInteger("com.nimbrix.default.dailyforecast.daycount", 7);
    ASSERT_TRUE(defaults->synchronize());

    // The file holds the one stored key with its last value, 7. Neither the registered values nor
    // the 10 that was removed are in it.
    EXPECT_EQ(written(), (PropertyList::Dictionary { { "com.nimbrix.default.dailyforecast.daycount", 7 } }));
    auto again = reloaded();
    // Registered values belong to the running store, not to the file, so they have to be
    // registered again after each reopening.
    EXPECT_FALSE(again->hasValueForKey("com.nimbrix.alerts.view.expanded"));
    EXPECT_FALSE(again->boolForKey("com.nimbrix.alerts.view.expanded"));
    EXPECT_EQ(again->integerForKey("com.nimbrix.default.dailyforecast.daycount"), 7);
}

TEST_F(UserDefaultsTest, AbsentKeysAndOtherKindsReadAsNoOrZero)
{
    auto defaults = UserDefaults::open(file);
    // The word YES reads as true. The text " 42.5 " loses its spaces and, read as an integer, its
    // fraction, which gives 42.
    defaults->setString("text", "YES");
    defaults->setString("number text", " 42.5 ");
    defaults->setArray("array", { 1 });
    defaults->setInteger("integer", 3);

    EXPECT_FALSE(defaults->hasValueForKey("absent"));
    EXPECT_FALSE(defaults->boolForKey("absent"));
    EXPECT_EQ(defaults->integerForKey("absent"), 0);
    EXPECT_EQ(defaults->doubleForKey("absent"), 0);
    EXPECT_EQ(defaults->floatForKey("absent"), 0);
    EXPECT_FALSE(defaults->stringForKey("absent"));
    EXPECT_FALSE(defaults->dateForKey("absent"));
    EXPECT_FALSE(defaults->dataForKey("absent"));
    EXPECT_FALSE(defaults->arrayForKey("absent"));
    EXPECT_FALSE(defaults->dictionaryForKey("absent"));
    EXPECT_FALSE(defaults->objectForKey("absent"));

    // The phone's store converts numbers and numeric text; other kinds read as nothing.
    EXPECT_TRUE(defaults->boolForKey("text"));
    EXPECT_EQ(defaults->integerForKey("number text"), 42);
    EXPECT_EQ(defaults->doubleForKey("integer"), 3);
    EXPECT_TRUE(defaults->boolForKey("integer"));
    EXPECT_FALSE(defaults->boolForKey("array"));
    EXPECT_EQ(defaults->integerForKey("array"), 0);
    // Conversion goes one way: text can be read as a number, but a number is not turned into text.
    EXPECT_FALSE(defaults->stringForKey("integer"));
    EXPECT_FALSE(defaults->dictionaryForKey("array"));

    // Setting null removes, as setting nil does.
    defaults->setObject("integer", PropertyList());
    EXPECT_FALSE(defaults->hasValueForKey("integer"));
}

TEST_F(UserDefaultsTest, UnsavedValuesAreWrittenWhenTheStoreGoesAway)
{
    auto defaults = UserDefaults::open(file);
    defaults->setBool("com.nimbrix.isLocationListVisible", true);
    EXPECT_FALSE(std::filesystem::exists(file)); // not before synchronize or exit
    defaults.reset();
    // No synchronize() was called, so the value got into the file when the handle was dropped or,
    // at the latest, when reloaded() closed the stores.
    EXPECT_TRUE(reloaded()->boolForKey("com.nimbrix.isLocationListVisible"));

    // A home removed meanwhile is not brought back by that last save.
    auto removedHome = folder.path() / "removed" / "Preferences" / "veldrin.plist";
    // The handle is a temporary that ends with this statement. The save may happen then or wait
    // for closeAll(), and remove_all() does nothing if the folder isn't there, so the check below
    // covers both.
    UserDefaults::open(removedHome)->setBool("com.nimbrix.isLocationListVisible", true);
    std::filesystem::remove_all(folder.path() / "removed");
    UserDefaults::closeAll();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "removed"));
}

TEST_F(UserDefaultsTest, OneStorePerFileAndPerContainer)
{
    // This compares pointers: two spellings of one path must lead to the same object. Two stores
    // on one file would overwrite each other's values at their saves.
    EXPECT_EQ(UserDefaults::open(file), UserDefaults::open(folder.path() / "Library" / "." / "Preferences" / "veldrin.plist"));

    // The container must be set before standard() is asked, since it decides both the home folder
    // and, through its name, the name of the file.
    Container::setCurrent(folder.path() / "home", "nimbrix-widget");
    auto standard = UserDefaults::standard();
    EXPECT_EQ(standard, UserDefaults::standard());
    EXPECT_EQ(standard->file(), folder.path() / "home" / "Library" / "Preferences" / "nimbrix-widget.plist");
}

TEST_F(UserDefaultsTest, AnUnreadableFileStartsAnEmptyStoreThatCanBeSaved)
{
    // The folders are made by hand because no store has saved yet and a stream does not create
    // them.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed before the store opens the file.
    std::ofstream(file) << "not a property list";
    auto defaults = UserDefaults::open(file);
    EXPECT_FALSE(defaults->hasValueForKey("anything"));
    defaults->setInteger("kPlauditorUseCount", 1);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(reloaded()->integerForKey("kPlauditorUseCount"), 1);
}

// Each write keeps the file it replaces as the backup; a damaged file is read from it, with one
// warning, and nothing of the settings but the last write's changes is lost. The damaged file
// never becomes the backup.
TEST_F(UserDefaultsTest, ADamagedFileIsReadFromTheCopyKeptAtTheLastWrite)
{
    // The suffix is added to the whole name, giving veldrin.plist.bak; the extension is not
    // replaced.
    const auto backup = std::filesystem::path(file.string() + ".bak");
    auto defaults = UserDefaults::open(file);
    defaults->setBool("com.nimbrix.firstlaunch.seen", true);
    defaults->setInteger("com.nimbrix.UnitPreference.Temperature", 1);
    defaults->setArray("com.nimbrix.default.weatherbubbles.types", { 3, 1, 4 });
    defaults->setInteger("kPlauditorUseCount", 1);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_FALSE(std::filesystem::exists(backup)) << "nothing to keep at the first write";
    // This second write turns the file with count 1 into the backup and puts count 2 in the file.
    // The count thus tells below which of the two a store was read from.
    defaults->setInteger("kPlauditorUseCount", 2);
    ASSERT_TRUE(defaults->synchronize());
    defaults.reset();
    ASSERT_TRUE(std::filesystem::exists(backup));
    struct stat info { };
    ASSERT_EQ(stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the backup holds the last GPS fix too";
    // The undamaged bytes are kept here; the damaged versions are made from them, and they serve
    // once more as a good backup at the end.
    const Data good = *files::read(file);
    // Guarantees that flipping five bytes from the start or from size - 5 stays in range and that
    // the two places don't overlap.
    ASSERT_GT(good.size(), 64u);

    auto flipped = [&](std::size_t from) {
        Data bytes = good;
        // XOR with 0xff inverts all eight bits, so each of the five bytes is sure to change,
        // whatever it was.
        for (std::size_t i = from; i < from + 5; ++i)
            bytes[i] ^= 0xff;
        return bytes;
    };
    struct Damage {
        const char* what;
        Data bytes;
    };
    const std::string garbage = "not a property list at all";
    const Damage damages[] = {
        { "truncated to half", Data(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)) },
        { "truncated to nothing", Data {} },
        { "its last byte cut", Data(good.begin(), good.end() - 1) },
        { "garbled", Data(garbage.begin(), garbage.end()) },
        { "five bytes flipped in its header", flipped(0) },
        { "five bytes flipped in its trailer", flipped(good.size() - 5) },
    };
    std::mutex mutex;
    std::vector<std::string> warnings;
    // The lock is there because a message may arrive on another thread than the test's. Filtering
    // by the file's name keeps unrelated warnings out of the count; the backup's name contains it
    // too.
    log::setListener([&](log::Level level, const std::string& message) {
        std::lock_guard lock(mutex);
        if (level == log::Level::Warning && message.find("veldrin.plist") != std::string::npos)
            warnings.push_back(message);
    });
    // Flushing comes first so that messages still queued reach the listener, and it happens before
    // locking because the listener takes the same mutex. The exchange empties the list, so each
    // call returns just the warnings since the last one.
    auto takeWarnings = [&] {
        log::flush();
        std::lock_guard lock(mutex);
        return std::exchange(warnings, {});
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_TRUE(files::writeAtomically(file, damage.bytes));
        // Throws away whatever was logged up to here, so that the next count covers the reload
        // alone.
        takeWarnings();
        auto again = reloaded();
        EXPECT_EQ(takeWarnings().size(), 1u);
        EXPECT_TRUE(again->boolForKey("com.nimbrix.firstlaunch.seen"));
        EXPECT_EQ(again->integerForKey("com.nimbrix.UnitPreference.Temperature"), 1);
        EXPECT_EQ(again->arrayForKey("com.nimbrix.default.weatherbubbles.types"), (PropertyList::Array { 3, 1, 4 }));
        EXPECT_EQ(again->integerForKey("kPlauditorUseCount"), 1) << "the copy from before the last write";

        // Written whole again, and the good copy stays the backup.
        ASSERT_TRUE(again->synchronize());
        // No value was set after the load, yet the file is whole on the next reading. A store read
        // from its backup therefore counts as changed and is written by synchronize().
        again.reset();
        EXPECT_EQ(reloaded()->integerForKey("com.nimbrix.UnitPreference.Temperature"), 1);
        EXPECT_TRUE(takeWarnings().empty());
        // Had the damaged file been moved to the backup by that save, this read would fail, and
        // the next round would have nothing to recover from.
        auto kept = PropertyList::readFile(backup);
        ASSERT_TRUE(kept && kept->asDictionary());
        EXPECT_EQ(kept->asDictionary()->count("com.nimbrix.firstlaunch.seen"), 1u);
    }

    // With the copy damaged too, the store starts empty, and says so once.
    ASSERT_TRUE(files::writeAtomically(file, Data {}));
    ASSERT_TRUE(files::writeAtomically(backup, Data { 1, 2, 3 }));
    // Both files are unreadable now, yet there must be one warning, not one for each.
    EXPECT_FALSE(reloaded()->hasValueForKey("com.nimbrix.firstlaunch.seen"));
    EXPECT_EQ(takeWarnings().size(), 1u);

    // A file that is not there is a fresh start, whatever copy lies beside it.
    UserDefaults::closeAll();
    // A good copy is put in place, so an empty store can only mean that the copy was not
    // consulted. The stores were closed beforehand, so none of them can write the file again after
    // it is removed.
    ASSERT_TRUE(files::writeAtomically(backup, good));
    std::filesystem::remove(file);
    EXPECT_FALSE(reloaded()->hasValueForKey("com.nimbrix.firstlaunch.seen"));
    EXPECT_TRUE(takeWarnings().empty());
    // Removes the listener while the mutex and the list it captured by reference still exist.
    log::setListener({});
}

TEST_F(UserDefaultsTest, SafeFromManyThreadsAtOnce)
{
    auto defaults = UserDefaults::open(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The store's handle and the thread number are captured by value: the handle keeps the
        // store alive for each thread, and t changes as the loop goes on.
        threads.emplace_back([defaults, t] {
            for (int i = 0; i < 100; ++i) {
                std::string key = "thread" + std::to_string(t) + "." + std::to_string(i);
                defaults->setInteger(key, i);
                // All threads write this one key, each with the number it has just read back from
                // a key of its own. Each thread's last write is 99, so the final value is 99
                // whichever thread ends last.
                defaults->setInteger("kPlauditorUseCount", defaults->integerForKey(key));
                // Saves at 0, 25, 50 and 75 overlap the other threads' writes. Values set after a
                // thread's last save rely on the synchronize() that follows the joins.
                if (i % 25 == 0)
                    defaults->synchronize();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(defaults->synchronize());
    auto again = reloaded();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(again->integerForKey("thread" + std::to_string(t) + ".99"), 99);
    EXPECT_EQ(again->integerForKey("kPlauditorUseCount"), 99);
}

TEST_F(UserDefaultsTest, ASaveWritesOnlyWhenTheStoredValuesChanged)
{
    // The file is overwritten behind the store's back after each save, so a save that writes
    // shows as the store's values back in the file, and one that doesn't as the marker left.
    struct Case {
        const char* what;
        // Receives the one store that all cases share.
        std::function<void(UserDefaults&)> change;
        bool writes;
    };
    // The order matters, as each case starts from what the one before left: the count goes from 3
    // to 4 and then to 4 as a double, and kRated is removed after it was added. A value of another
    // kind counts as a change even if the number is equal. Changing a value and changing it back
    // still writes, so the store notes that a change happened and does not compare with the last
    // save.
    const std::vector<Case> cases {
        { "nothing set", [](UserDefaults&) {}, false },
        { "the same integer again", [](UserDefaults& d) { d.setInteger("kLaunchCount", 3); }, false },
        { "the same string again", [](UserDefaults& d) { d.setString("kPlace", "Boulder"); }, false },
        { "an absent key removed", [](UserDefaults& d) { d.removeObjectForKey("kNeverSet"); }, false },
        { "a registered default", [](UserDefaults& d) { d.registerDefaults({ { "kUnits", PropertyList(std::string("metric")) } }); }, false },
        { "a new integer", [](UserDefaults& d) { d.setInteger("kLaunchCount", 4); }, true },
        { "the same number as another kind", [](UserDefaults& d) { d.setDouble("kLaunchCount", 4); }, true },
        { "a new key", [](UserDefaults& d) { d.setBool("kRated", true); }, true },
        { "a stored key removed", [](UserDefaults& d) { d.removeObjectForKey("kRated"); }, true },
        { "changed and changed back", [](UserDefaults& d) { d.setString("kPlace", "Denver"); d.setString("kPlace", "Boulder"); }, true },
    };
    auto defaults = UserDefaults::open(file);
    defaults->setInteger("kLaunchCount", 3);
    defaults->setString("kPlace", "Boulder");
    // Saves the starting values, so that the first case begins with nothing left to write.
    ASSERT_TRUE(defaults->synchronize());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files::writeAtomically(file, PropertyList(PropertyList::Dictionary { { "marker", PropertyList(true) } }).toBinary()));
        c.change(*defaults);
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(written().count("marker"), c.writes ? 0u : 1u);
    }
    // A store read from its file saves nothing until something changes.
    ASSERT_TRUE(files::writeAtomically(file, PropertyList(PropertyList::Dictionary { { "kLaunchCount", PropertyList(std::int64_t(7)) } }).toBinary()));
    auto read = reloaded();
    // With the file gone, a save that writes would bring it back, so its absence after
    // synchronize() shows that nothing was written. The call still reports success.
    std::filesystem::remove(file);
    ASSERT_TRUE(read->synchronize());
    EXPECT_FALSE(std::filesystem::exists(file));
    read->setInteger("kLaunchCount", 8);
    ASSERT_TRUE(read->synchronize());
    EXPECT_EQ(reloaded()->integerForKey("kLaunchCount"), 8);
}
