/*
 * Tests the caching DAOs end to end against a shared result cache that the fixture rebuilds for
 * each test, then the id list they keep, on its own. The DAO tests write through create(), move
 * the manual clock or change a preference, and read back through findById(), entityIds() or the
 * raw cache keys. Entries live in the shared cache, so separate DAO objects of one kind see the
 * same data, and restart() drops what is in memory while the folder stays. The NBEntityIdList
 * tests compare its bytes with those of the general property-list writer.
 */
#include "NBKit/Cache/NBCacheController.h"
#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Cache/NBEntityIdList.h"
#include "NBKit/Cache/NBEntityReference.h"
#include "NBKit/Cache/NBHourlyForecastDAO.h"
#include "NBKit/Cache/NBAlertDAO.h"
#include "NBKit/Cache/NBLocationDAO.h"
#include "NBKit/Cache/NBPrecipioForecastDAO.h"
#include "tests/NBKit/Cache/ResultCacheTestSupport.h"

#include <thread>

using namespace veldrin::test;

namespace {

// The number defaults to 1 because most tests tell records apart by their text alone.
NBEntity record(std::string text, std::int64_t number = 1) { return NBEntity::make(TestRecord { std::move(text), number }); }

// Expiry dates have to come from the clock that advance() moves, or the ages below would not line
// up with them.
plat::Date now() { return plat::Date::now(); }

}

class NBGenericArchiveDAOTest : public ResultCacheTest {
protected:
    std::string text(const NBEntity& entity)
    {
        auto value = entity.as<TestRecord>();
        return value ? value->text : "<none>";
    }
    // Looks in the shared cache directly, past the DAO's freshness rules, so it also reveals side
    // keys left behind by a delete.
    bool hasKey(const std::string& key) { return nb_sharedCache()->objectForKey(key) != nullptr; }
};

TEST_F(NBGenericArchiveDAOTest, AgeAndExpiryDateDecideFreshness)
{
    struct Case {
        const char* name;
        std::optional<plat::TimeInterval> expiresIn; // from the time of writing
        plat::TimeInterval age;
        bool fresh;
    };
    // Two limits apply together. The age limit is inclusive, so 1800 s is fresh and 1801 s is not,
    // while an expiry date is exclusive: with 60 s to live, the entry is already stale at 60 s. In
    // the last case the date is still 5399 s ahead, yet the age of 1801 s alone makes it stale.
    const std::vector<Case> cases = {
        { "1799 s old", std::nullopt, 1799, true },
        { "exactly 1800 s old", std::nullopt, 1800, true },
        { "1801 s old", std::nullopt, 1801, false },
        { "expiry date passed", 59, 60, false },
        { "expiry date reached", 60, 60, false },
        { "expiry date ahead", 3600, 60, true },
        { "expiry ahead, too old", 7200, 1801, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same id, so each also relies on create() replacing the record and
        // dates of the case before.
        NBCurrentConditionsDAO dao;
        std::optional<plat::Date> expiry;
        if (c.expiresIn)
            expiry = now().addingTimeInterval(*c.expiresIn);
        // The expiry date is fixed before the clock moves, so expiresIn and age both count from
        // the moment of writing.
        dao.create(record(c.name), "12345", expiry);
        advance(c.age);
        EXPECT_EQ(bool(dao.findById("12345")), c.fresh);
        // The age rule only hides an entry: bypassing it still finds the record.
        EXPECT_EQ(text(dao.findById("12345", true)), c.name);
        // A DAO made just now finds the record too, so it does not depend on the object that wrote
        // it.
        EXPECT_EQ(text(NBCurrentConditionsDAO().findById("12345", true)), c.name);
    }
}

TEST_F(NBGenericArchiveDAOTest, RewriteWithoutExpiryDateDropsTheOldDate)
{
    NBHourlyForecastDAO dao;
    dao.create(record("first"), "12345.72", now().addingTimeInterval(60));
    // 120 s is past the 60 s date but far below the age limit, so only the date can hide the
    // record.
    advance(120);
    EXPECT_FALSE(dao.findById("12345.72"));
    // If the old date stayed, it would lie 60 s in the past and hide the new record at once.
    dao.create(record("second"), "12345.72", std::nullopt);
    EXPECT_EQ(text(dao.findById("12345.72")), "second");
    // The policy is asked by the full entry key, prefix included, not by the bare id.
    EXPECT_FALSE(dao.cachingPolicy().expiryTime("com.nimbrix.HourlyForecast.12345.72"));
}

TEST_F(NBGenericArchiveDAOTest, KeysFollowThePrefixScheme)
{
    NBCurrentConditionsDAO dao;
    // An expiry date is passed so that there is one to store under the ".Expiry" key.
    dao.create(record("x"), "12345", now().addingTimeInterval(600));
    for (auto* key : { "com.nimbrix.CurrentConditions.12345", "com.nimbrix.CurrentConditions.12345.Caching.Policy",
             "com.nimbrix.CurrentConditions.12345.Caching.Policy.Expiry", "com.nimbrix.CurrentConditions.all.keys" })
        EXPECT_TRUE(hasKey(key)) << key;
}

TEST_F(NBGenericArchiveDAOTest, AnotherLanguageOrUnitSystemRefusesAndDeletesTheEntry)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        // Passed to findById(): skipping the age rule must not skip the language and unit check.
        bool bypass;
    };
    const std::vector<Case> cases = {
        { "language fr", [] { NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("fr"); }, false },
        { "imperial", [] { NBUnitPreferences::sharedPreferences()->setUnitSystem(0); }, false },
        { "imperial, bypassing age", [] { NBUnitPreferences::sharedPreferences()->setUnitSystem(0); }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences are process-wide and the previous case changed one, so both are put back
        // before writing.
        NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        NBAlertDAO dao;
        dao.create(record("alert"), "12345", now().addingTimeInterval(600));
        c.change();
        // The refused lookup is what deletes the entry, so it has to run before the count and key
        // checks. The clock has not moved, so age cannot be the cause.
        EXPECT_FALSE(dao.findById("12345", c.bypass));
        EXPECT_EQ(dao.count(), 0u);
        EXPECT_FALSE(hasKey("com.nimbrix.Alert.12345"));
        EXPECT_FALSE(hasKey("com.nimbrix.Alert.12345.Caching.Policy"));
        EXPECT_FALSE(hasKey("com.nimbrix.Alert.12345.Caching.Policy.Expiry"));
    }
}

TEST_F(NBGenericArchiveDAOTest, IdListKeepsOneIdPerEntryAndDeleteRemovesEverything)
{
    NBLocationDAO dao;
    dao.create(record("a"), "12345");
    // Writing an id again replaces its record and adds no second list entry: three writes leave
    // two ids, with "b" in the place "a" had.
    dao.create(record("b"), "12345");
    dao.create(record("c"), "san jose.0");
    EXPECT_EQ(dao.count(), 2u);
    EXPECT_EQ(dao.entityIds(), (std::vector<std::string> { "12345", "san jose.0" }));
    // A fatal check, because the next line indexes the first element.
    ASSERT_EQ(dao.findAll().size(), 2u);
    EXPECT_EQ(text(dao.findAll()[0]), "b");

    dao.deleteEntityById("12345");
    EXPECT_EQ(dao.entityIds(), std::vector<std::string> { "san jose.0" });
    EXPECT_FALSE(hasKey("com.nimbrix.Location.12345"));
    EXPECT_FALSE(hasKey("com.nimbrix.Location.12345.Caching.Policy"));
    dao.deleteAllEntities();
    EXPECT_EQ(dao.count(), 0u);
    EXPECT_FALSE(hasKey("com.nimbrix.Location.san jose.0"));
}

TEST_F(NBGenericArchiveDAOTest, EntriesSurviveARestartWithTheirTypesAndDates)
{
    // Registered so that entries read back from the folder can become TestRecord objects again.
    NBEntity::registerClass<TestRecord>();
    {
        NBLocationDAO dao;
        dao.create(record("single", 7), "12345");
        dao.create(NBEntity::make(std::vector<TestRecord> { { "a", 1 }, { "b", 2 } }), "san.0");
        // An empty array has to come back as an empty array, distinct from a missing entry.
        dao.create(NBEntity::make(std::vector<TestRecord> {}), "nothing.1");
    }
    // From here on nothing is in memory, so the reads below must decode what was stored.
    restart();
    NBLocationDAO dao;
    auto single = dao.findById("12345");
    ASSERT_TRUE(single.as<TestRecord>());
    EXPECT_EQ(*single.as<TestRecord>(), (TestRecord { "single", 7 }));
    auto array = dao.findById("san.0").as<std::vector<TestRecord>>();
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, (std::vector<TestRecord> { { "a", 1 }, { "b", 2 } }));
    auto empty = dao.findById("nothing.1").as<std::vector<TestRecord>>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The decoded object is kept: a second read hands back the same one.
    EXPECT_TRUE(dao.findById("12345").isSameObject(single));
    EXPECT_EQ(dao.count(), 3u);
    // The time of writing survived as well: 1801 s later the entry is one second past the age
    // limit.
    advance(1801);
    EXPECT_FALSE(dao.findById("12345"));
}

TEST_F(NBGenericArchiveDAOTest, InvalidateAllCacheExpiresEntriesButKeepsTheirRecords)
{
    NBCurrentConditionsDAO conditions;
    NBPrecipioForecastDAO minutes;
    conditions.create(record("now"), "12345");
    minutes.create(record("rain"), "47.6062,-122.3321");
    // Leaves "12345" stale by age before the call, while "54321", written next, is still fresh.
    advance(1801);
    conditions.create(record("again"), "54321");
    NBCacheController().invalidateAllCache();
    // This entry has an age of zero, so only the invalidation can hide it.
    EXPECT_FALSE(conditions.findById("54321"));
    EXPECT_FALSE(conditions.findById("12345"));
    EXPECT_EQ(text(conditions.findById("54321", true)), "again");
    EXPECT_EQ(text(conditions.findById("12345", true)), "now");
    EXPECT_EQ(text(minutes.findById("47.6062,-122.3321", true)), "rain");
}

TEST_F(NBGenericArchiveDAOTest, DeleteByLocationKeyMatchesWholeKeys)
{
    NBCurrentConditionsDAO conditions;
    NBHourlyForecastDAO hourly;
    NBPrecipioForecastDAO minutes;
    // "12345" starts with the key and "91234" ends with it; neither may be taken for "1234". The
    // "_historical" form of the key does belong to it.
    for (auto* id : { "1234", "1234_historical", "12345", "12345_historical", "91234" })
        conditions.create(record(id), id);
    for (auto* id : { "1234.72", "12345.72" })
        hourly.create(record(id), id);
    // A coordinate id that contains the digits 1234 but is no location key, so it must stay.
    minutes.create(record("rain"), "12.3400,1234.0000");

    NBCacheController().deleteCacheByLocationKey("1234");
    EXPECT_EQ(conditions.entityIds(), (std::vector<std::string> { "12345", "12345_historical", "91234" }));
    EXPECT_EQ(hourly.entityIds(), std::vector<std::string> { "12345.72" });
    EXPECT_EQ(minutes.count(), 1u);

    NBCacheController().deleteAllCache();
    // The counts are unsigned, so a zero sum means that each store is empty.
    EXPECT_EQ(conditions.count() + hourly.count() + minutes.count(), 0u);
}

TEST_F(NBGenericArchiveDAOTest, ConcurrentWritersOfOneStoreLoseNoId)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has its own DAO, so the shared id list is what they compete for. The ids t *
        // 100 + i never overlap (0 to 24, 100 to 124 and so on), which makes 4 * 25 = 100 the
        // exact count; a lost list update would lower it.
        threads.emplace_back([t] {
            NBAlertDAO dao;
            for (int i = 0; i < 25; ++i)
                dao.create(NBEntity::make(TestRecord { "x", i }), std::to_string(t * 100 + i));
        });
    }
    // All writers must finish before the count is read.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(NBAlertDAO().count(), 100u);
}

TEST_F(NBGenericArchiveDAOTest, IdListKeepsItsOrderWithoutDuplicatesAcrossRestarts)
{
    std::vector<std::string> expected;
    {
        NBLocationDAO dao;
        // Repeated ids keep their first place, giving c, a, b. Deleting "a" and writing it again
        // moves it to the end: c, b, a.
        for (auto* id : { "c", "a", "b", "a", "c" })
            dao.create(record(id), id);
        dao.deleteEntityById("a");
        dao.create(record("a"), "a");
        expected = { "c", "b", "a" };
        // Enough ids and removals that the list reorganizes itself.
        for (int i = 0; i < 200; ++i)
            dao.create(record("n"), "n" + std::to_string(i * 7919 % 200));
        // 7919 shares no factor with 200, so i * 7919 % 200 visits each number from 0 to 199 once,
        // in scattered order. Every third one is removed, 67 in all, which leaves 133 behind the
        // first three.
        for (int i = 0; i < 200; ++i) {
            auto id = "n" + std::to_string(i * 7919 % 200);
            if (i % 3 == 0)
                dao.deleteEntityById(id);
            else
                expected.push_back(id);
        }
        // This is n119, the id from i = 1, which was kept. Writing it again must not move it or
        // add it twice.
        dao.create(record("n"), "n" + std::to_string(7919 % 200));
        EXPECT_EQ(dao.entityIds(), expected);
    }
    restart();
    NBLocationDAO dao;
    EXPECT_EQ(dao.entityIds(), expected);
    EXPECT_EQ(dao.count(), expected.size());
    // "b" came back from the stored list and keeps its place; only the new "d" goes to the end.
    dao.create(record("b"), "b");
    dao.create(record("d"), "d");
    expected.push_back("d");
    restart();
    EXPECT_EQ(NBLocationDAO().entityIds(), expected);
    EXPECT_EQ(NBLocationDAO().count(), expected.size());
}

// The id list is stored as it always was, a plain array of ids: a list written by earlier versions
// (even one holding an id twice) reads, and what is written reads as such an array.
TEST_F(NBGenericArchiveDAOTest, IdListStoredByEarlierVersionsReadsAndStaysAPlainArray)
{
    NBEntity::registerClass<TestRecord>();
    const std::string listKey = "com.nimbrix.Location.all.keys";
    {
        NBLocationDAO dao;
        for (auto* id : { "x", "y" })
            dao.create(record(id), id);
    }
    plat::PropertyList::Array earlier { plat::PropertyList("x"), plat::PropertyList("y"), plat::PropertyList("x") };
    // Overwrites the list the DAO has just stored, while the records for "x" and "y" stay in
    // place.
    nb_sharedCache()->setObject(std::make_shared<const NBCacheValue>(plat::PropertyList(earlier)), listKey);
    // Makes the next DAO read the planted array and not a list still held in memory.
    restart();
    NBLocationDAO dao;
    // The second "x" is dropped on reading and the first one keeps its position.
    EXPECT_EQ(dao.entityIds(), (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(text(dao.findById("y")), "y");
    // A new id makes the list be written again, this time without the duplicate.
    dao.create(record("z"), "z");
    restart();
    auto stored = nb_cachedPropertyList(*nb_sharedCache(), listKey);
    ASSERT_TRUE(stored && stored->asArray());
    EXPECT_EQ(*stored->asArray(), (plat::PropertyList::Array { plat::PropertyList("x"), plat::PropertyList("y"), plat::PropertyList("z") }));
    EXPECT_EQ(NBLocationDAO().entityIds(), (std::vector<std::string> { "x", "y", "z" }));
}

namespace {

// Builds the plain array form that the expected bytes and read-back values are compared with.
plat::PropertyList::Array storedIdArray(const std::vector<std::string>& ids)
{
    plat::PropertyList::Array array;
    for (auto& id : ids)
        array.emplace_back(id);
    return array;
}

std::vector<std::string> numberedStoreIds(std::size_t count, const std::string& prefix = "")
{
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(prefix + std::to_string(i));
    return ids;
}

}

// The id list writes its file itself: byte for byte what the property-list writer makes of the
// same array, across each of the format's size steps, so every reader of the old files reads it.
TEST(NBEntityIdListTest, WritesTheBytesOfThePropertyListWriter)
{
    struct Case {
        const char* name;
        std::vector<std::string> ids;
    };
    // The sizes sit on the format's steps. The array is an object too, so 254, 255 and 256 ids
    // make 255, 256 and 257 objects, around the end of one-byte references. Thirty ids of about 35
    // bytes pass 255 bytes of offset, and two of 40000 pass 65535. The id with an embedded zero
    // needs its explicit length of 3, or it would end at "x".
    std::vector<Case> cases {
        { "empty", {} },
        { "order kept", { "c", "a", "b" } },
        { "fourteen and fifteen characters", { "12345678901234", "123456789012345", "" } },
        { "non-ASCII as UTF-16", { "Zürich", "\xF0\x9F\x98\x80x", "ÅÄÖ.42" } },
        { "ids whose repaired texts are equal", { "a\xFF", "a\xEF\xBF\xBD", std::string("x\0y", 3), "x", "b" } },
        { "254 ids", numberedStoreIds(254) },
        { "255 ids", numberedStoreIds(255) },
        { "256 ids", numberedStoreIds(256) },
        { "offsets past one byte", numberedStoreIds(30, "a-longer-prefix-for-a-longer-file.") },
        { "offsets past two bytes", { std::string(40000, 'a'), std::string(40000, 'b'), "c" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto array = storedIdArray(c.ids);
        NBEntityIdList list(&array);
        // The expected side is built from list.ids(), not from the case's input, so both sides
        // describe what the list really holds.
        EXPECT_EQ(list.archivedData(), plat::PropertyList(storedIdArray(list.ids())).toBinary());
    }
}

TEST(NBEntityIdListTest, WritesWhatItHoldsAfterRemovalsAndReadsBack)
{
    NBEntityIdList list;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i)
        list.add("id" + std::to_string(i));
    // Enough removals that the list compacts itself, then ids added again at the end.
    for (int i = 0; i < 300; ++i) {
        // Only multiples of 4 stay: 225 of the 300 ids go and 75 remain, in their old order.
        if (i % 4 != 0)
            EXPECT_TRUE(list.remove("id" + std::to_string(i)));
        else
            expected.push_back("id" + std::to_string(i));
    }
    // "id1" is already gone, so remove() reports false; "id0" is still held, so add() does. Adding
    // "id1" again succeeds and puts it last.
    EXPECT_FALSE(list.remove("id1"));
    EXPECT_FALSE(list.add("id0"));
    EXPECT_TRUE(list.add("id1"));
    expected.push_back("id1");
    EXPECT_EQ(list.ids(), expected);
    auto bytes = list.archivedData();
    EXPECT_EQ(bytes, plat::PropertyList(storedIdArray(expected)).toBinary());
    auto read = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes));
    ASSERT_TRUE(read && read->asArray());
    EXPECT_EQ(*read->asArray(), storedIdArray(expected));
}

// More than 65 535 objects take three-byte references; the list reads back through the reader the
// stores use.
TEST(NBEntityIdListTest, ManyIdsTakeWiderReferencesAndReadBack)
{
    constexpr int Count = 70000;
    NBEntityIdList list;
    for (int i = 0; i < Count; ++i)
        list.add(std::to_string(i));
    auto bytes = list.archivedData();
    // Guards the index below, which counts back into the last 32 bytes.
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(bytes[bytes.size() - 32 + 7], 3); // reference size
    auto read = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes));
    ASSERT_TRUE(read && read->asArray());
    auto& ids = *read->asArray();
    ASSERT_EQ(ids.size(), std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        auto* id = ids[i].asString();
        // A fatal check with the null test first, so the loop stops at the first wrong id and
        // never reads through a null string.
        ASSERT_TRUE(id && *id == std::to_string(i)) << "at " << i;
    }
}
