/*
 * Checks that records survive archiving to bytes and back, and that their stored layout stays
 * fixed. Each record type names its class and supplies encode and decode, which the templates
 * archivedData, unarchiveObject and unarchiveArray call; nested records go through the same pair.
 * The class name is stored with the fields and compared on reading, so data of another class is
 * not decoded. Missing or unsuitable values decode to an empty optional, zero, false or an empty
 * array.
 */
#include "Platform/Foundation/KeyedArchive.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records shaped like the data layer's: a location with a nested position, arrays of sub-records
// (by value and shared), plain arrays and optional fields of every kind.
struct TestPosition {
    // Stored under "$class" and compared on decoding, so changing it makes existing archives
    // unreadable as this type.
    static constexpr const char* ClassName = "TestPosition";
    double latitude { 0 };
    double longitude { 0 };
    std::optional<double> elevation;

    // The key strings are the stored format. They must match those in decode: a key changed on one
    // side does not fail, it just reads as absent.
    void encode(KeyedArchiver& archiver) const
    {
        archiver.encodeDouble("latitude", latitude);
        archiver.encodeDouble("longitude", longitude);
        // An empty optional writes no key, whereas the two plain doubles are written even when
        // they are 0.
        archiver.encodeNumber("elevation", elevation);
    }
    static TestPosition decode(const KeyedUnarchiver& unarchiver)
    {
        // Fills the members in the order they are declared. Swapping latitude and longitude in the
        // struct would still compile and would exchange the values.
        return { unarchiver.decodeDouble("latitude"), unarchiver.decodeDouble("longitude"), unarchiver.decodeNumber("elevation") };
    }
    bool operator==(const TestPosition&) const = default;
};

struct TestArea {
    static constexpr const char* ClassName = "TestArea";
    std::optional<std::string> areaId;
    std::optional<std::string> localizedName;

    void encode(KeyedArchiver& archiver) const
    {
        archiver.encodeString("areaId", areaId);
        archiver.encodeString("localizedName", localizedName);
    }
    static TestArea decode(const KeyedUnarchiver& unarchiver)
    {
        // Depends on declaration order too; both members have the same type, so the compiler would
        // not notice a swap.
        return { unarchiver.decodeString("areaId"), unarchiver.decodeString("localizedName") };
    }
    bool operator==(const TestArea&) const = default;
};

struct TestLocation {
    static constexpr const char* ClassName = "TestLocation";
    std::optional<std::string> key;
    std::optional<TestPosition> position;
    std::vector<TestArea> areas;
    // Archived as plain records just like areas. Decoding builds new objects, so pointers never
    // match after a round trip.
    std::vector<std::shared_ptr<const TestArea>> sharedAreas;
    std::vector<std::string> dataSets;
    // vector<bool> hands out proxies instead of real bool references, which makes it a case of its
    // own for the array templates.
    std::vector<bool> flags;
    std::int64_t rank { 0 };
    bool isFavourite { false };
    std::optional<Date> updated;
    std::optional<Data> blob;
    // A free-form value stored as it is. Left at its default it writes no key, as the layout test
    // shows.
    PropertyList extra;

    void encode(KeyedArchiver& archiver) const
    {
        archiver.encodeString("key", key);
        archiver.encodeObject("position", position);
        archiver.encodeArray("areas", areas);
        archiver.encodeArray("sharedAreas", sharedAreas);
        archiver.encodeArray("dataSets", dataSets);
        archiver.encodeArray("flags", flags);
        archiver.encodeInteger("rank", rank);
        archiver.encodeBool("isFavourite", isFavourite);
        archiver.encodeDate("updated", updated);
        archiver.encodeData("blob", blob);
        archiver.encodeValue("extra", extra);
    }
    static TestLocation decode(const KeyedUnarchiver& unarchiver)
    {
        TestLocation location;
        location.key = unarchiver.decodeString("key");
        location.position = unarchiver.decodeObject<TestPosition>("position");
        location.areas = unarchiver.decodeArray<TestArea>("areas");
        location.sharedAreas = unarchiver.decodeArray<std::shared_ptr<const TestArea>>("sharedAreas");
        location.dataSets = unarchiver.decodeArray<std::string>("dataSets");
        location.flags = unarchiver.decodeArray<bool>("flags");
        location.rank = unarchiver.decodeInteger("rank");
        location.isFavourite = unarchiver.decodeBool("isFavourite");
        location.updated = unarchiver.decodeDate("updated");
        location.blob = unarchiver.decodeData("blob");
        // Null when the key is missing, in which case extra keeps its default. Otherwise the value
        // is copied into the record.
        if (auto* extra = unarchiver.decodeValue("extra"))
            location.extra = *extra;
        return location;
    }
    // Written by hand because a defaulted comparison would compare the shared pointers by address
    // and fail for equal contents.
    bool operator==(const TestLocation& other) const
    {
        auto sameShared = [](auto& a, auto& b) {
            // Passing both end iterators makes arrays of different length unequal instead of
            // reading past the shorter one. Each element is dereferenced, so null pointers are not
            // allowed here.
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](auto& x, auto& y) { return *x == *y; });
        };
        return key == other.key && position == other.position && areas == other.areas
            && sameShared(sharedAreas, other.sharedAreas) && dataSets == other.dataSets && flags == other.flags && rank == other.rank
            && isFavourite == other.isFavourite && updated == other.updated && blob == other.blob && extra == other.extra;
    }
};

// Fills every field of the location but leaves some nested optionals empty, so present and absent
// values occur side by side.
TestLocation fullLocation()
{
    TestLocation location;
    location.key = "349727";
    location.position = TestPosition { 40.71, -74.01, std::nullopt };
    location.areas = { TestArea { "NY", "New York" }, TestArea { "US", std::nullopt } };
    location.sharedAreas = { std::make_shared<const TestArea>(TestArea { "501", std::nullopt }) };
    location.dataSets = { "Alerts", "Precipio" };
    location.flags = { true, false };
    location.rank = -15;
    location.isFavourite = true;
    // The fraction .125 is one eighth, which a double holds exactly, so the date can be compared
    // for equality after the round trip.
    location.updated = Date::fromTimeIntervalSince1970(1416492900.125);
    // Contains a zero byte and the highest byte value, which would expose handling as text.
    location.blob = Data { 0, 255, 7 };
    // Mixes a real and an integer in one array to check that their kinds survive as well.
    location.extra = PropertyList::Dictionary { { "offsets", PropertyList::Array { -5.0, 1 } } };
    return location;
}

}

TEST(KeyedArchiveTest, NestedRecordRoundTripsWithArraysAndAbsentFields)
{
    // The default record covers the other extreme: empty optionals, empty arrays and zeros must
    // come back unchanged.
    for (const TestLocation& original : { fullLocation(), TestLocation {} }) {
        Data bytes = archivedData(original);
        EXPECT_EQ(archivedClassName(bytes), "TestLocation");
        auto decoded = unarchiveObject<TestLocation>(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, original);
    }
}

TEST(KeyedArchiveTest, StoredLayoutIsAClassTaggedDictionaryOfPropertyNames)
{
    // Result caches and user defaults keep these bytes across builds: the layout must not drift.
    TestLocation location;
    location.key = "1";
    location.position = TestPosition { 1.5, 2, std::nullopt };
    location.areas = { TestArea { "A", std::nullopt } };
    // Reads the bytes as a plain property list, without KeyedUnarchiver. A mistake made alike in
    // encoding and decoding would pass the round trip but shows up here.
    auto root = PropertyList::fromBytes(archivedData(location));
    ASSERT_TRUE(root);
    // Empty optionals leave no key: elevation, localizedName, updated, blob and extra are missing.
    // Empty arrays, a zero rank and a false flag are written all the same. The longitude given as
    // 2 is stored as the real 2.0, since the member is a double.
    const PropertyList expected = PropertyList::Dictionary {
        { "$class", "TestLocation" },
        { "key", "1" },
        { "position", PropertyList::Dictionary { { "$class", "TestPosition" }, { "latitude", 1.5 }, { "longitude", 2.0 } } },
        { "areas", PropertyList::Array { PropertyList::Dictionary { { "$class", "TestArea" }, { "areaId", "A" } } } },
        { "sharedAreas", PropertyList::Array {} },
        { "dataSets", PropertyList::Array {} },
        { "flags", PropertyList::Array {} },
        { "rank", 0 },
        { "isFavourite", false },
    };
    EXPECT_EQ(*root, expected);
}

TEST(KeyedArchiveTest, MissingKeysAndOtherKindsDecodeAsAbsentZeroOrNo)
{
    // Built by hand, since no record type would write such a mixture. Each key holds a kind of
    // value that some decode call below does not expect.
    const PropertyList::Dictionary fields {
        { "$class", "TestLocation" },
        { "integerStored", 3 },
        { "realStored", 2.75 },
        { "boolStored", true },
        { "string", "text" },
        { "hugeReal", 1e300 },
        { "otherClass", PropertyList::Dictionary { { "$class", "TestArea" } } },
        { "mixed", PropertyList::Array { PropertyList::Dictionary { { "$class", "TestArea" }, { "areaId", "kept" } },
                                         PropertyList::Dictionary { { "$class", "TestPosition" } }, "not a record", 5 } },
    };
    KeyedUnarchiver unarchiver(fields);
    EXPECT_EQ(unarchiver.className(), "TestLocation");
    EXPECT_FALSE(unarchiver.containsValueForKey("missing"));
    // The class tag is bookkeeping and is hidden from key lookups, though className() still
    // answers it.
    EXPECT_FALSE(unarchiver.containsValueForKey("$class"));
    EXPECT_TRUE(unarchiver.containsValueForKey("string"));

    EXPECT_EQ(unarchiver.decodeInteger("missing"), 0);
    EXPECT_FALSE(unarchiver.decodeBool("missing"));
    EXPECT_EQ(unarchiver.decodeDouble("missing"), 0);
    EXPECT_FALSE(unarchiver.decodeString("missing"));
    EXPECT_FALSE(unarchiver.decodeNumber("missing"));
    EXPECT_FALSE(unarchiver.decodeDate("missing"));
    EXPECT_FALSE(unarchiver.decodeData("missing"));
    EXPECT_FALSE(unarchiver.decodeObject<TestArea>("missing"));
    EXPECT_TRUE(unarchiver.decodeArray<TestArea>("missing").empty());

    // Numbers convert between kinds; other kinds read as nothing.
    EXPECT_EQ(unarchiver.decodeDouble("integerStored"), 3);
    // Cut towards zero, not rounded: 2.75 gives 2.
    EXPECT_EQ(unarchiver.decodeInteger("realStored"), 2);
    EXPECT_EQ(unarchiver.decodeNumber("realStored"), 2.75);
    EXPECT_EQ(unarchiver.decodeInteger("boolStored"), 1);
    EXPECT_TRUE(unarchiver.decodeBool("integerStored"));
    EXPECT_EQ(unarchiver.decodeInteger("string"), 0);
    EXPECT_FALSE(unarchiver.decodeBool("string"));
    EXPECT_FALSE(unarchiver.decodeNumber("string"));
    EXPECT_FALSE(unarchiver.decodeDate("string"));
    // Conversion does not extend to text: the number 3 is not turned into "3".
    EXPECT_FALSE(unarchiver.decodeString("integerStored"));
    // 1e300 is far beyond the 64-bit range, about 9.2e18, and casting it directly would be
    // undefined behaviour. It reads as 0 instead.
    EXPECT_EQ(unarchiver.decodeInteger("hugeReal"), 0);

    // Records of another class are not taken for the one asked for.
    EXPECT_FALSE(unarchiver.decodeObject<TestPosition>("otherClass"));
    // The class tag alone is enough: this record has no fields and still decodes, with both
    // optionals empty.
    EXPECT_TRUE(unarchiver.decodeObject<TestArea>("otherClass"));
    // The array holds four kinds of element. Those that do not fit the requested type are skipped
    // without leaving a gap, so one array gives one area here, and one string and one int below.
    auto areas = unarchiver.decodeArray<TestArea>("mixed");
    // Must stop the test on a wrong size, because areas[0] is read next.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].areaId, "kept");
    EXPECT_EQ(unarchiver.decodeArray<std::string>("mixed"), std::vector<std::string> { "not a record" });
    EXPECT_EQ(unarchiver.decodeArray<int>("mixed"), std::vector<int> { 5 });
}

TEST(KeyedArchiveTest, ArchivesOfOneRecordAndOfSeveralAreToldApart)
{
    Data single = archivedData(fullLocation());
    Data several = archivedData(std::vector<TestLocation> { fullLocation(), TestLocation {} });
    Data garbage = { 'n', 'o', 'p', 'e' };

    EXPECT_EQ(archivedClassName(single), "TestLocation");
    // "Array" stands in for a class name, so a caller can pick unarchiveArray or unarchiveObject
    // before decoding anything.
    EXPECT_EQ(archivedClassName(several), "Array");
    EXPECT_FALSE(archivedClassName(garbage));
    // A readable property list, but its root is a bare string without a class tag, so there is no
    // name to answer.
    EXPECT_FALSE(archivedClassName(PropertyList("untagged").toBinary()));

    auto all = unarchiveArray<TestLocation>(several);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<TestLocation> { fullLocation(), TestLocation {} }));

    // Reading one kind as the other, or as another class, gives nothing rather than a wrong value.
    EXPECT_FALSE(unarchiveObject<TestLocation>(several));
    EXPECT_FALSE(unarchiveArray<TestLocation>(single));
    EXPECT_FALSE(unarchiveObject<TestArea>(single));
    EXPECT_FALSE(unarchiveObject<TestLocation>(garbage));
    // Unlike the cases above, this answers an empty vector and not an empty optional: the archive
    // really is an array, and its two locations are skipped as elements of another class.
    EXPECT_EQ(unarchiveArray<TestArea>(several), std::vector<TestArea> {});
}
