/*
 * Exercises reading and writing of property lists, in XML and binary, from round trips to input
 * that must be refused. Helpers assemble binary lists byte by byte: header, objects, a table of
 * object offsets, then a 32-byte trailer saying where that table is. Tests that expect refusals
 * from these builders first read one good list made the same way, so that a refusal points at the
 * object under test and not at a broken builder. Other tests fix the exact bytes written, because
 * stored files are compared with newly written ones.
 */
#include "Platform/Foundation/InputLimits.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

using namespace plat;

namespace {

// Every kind, nested, with the values that tend to break a format: negative and 64-bit integers,
// dates before 1970 with fractions, dates outside 32-bit seconds, empty and non-ASCII strings,
// bytes that are not text.
// A binary property list of one hand-made object followed by the trailer that points at it.
Data handMadeBinary(Data object)
{
    // The eight header bytes put the object at offset 8, the single entry pushed into the offset
    // table below. For the object 0x09 the table starts at 9 and the whole list takes 8 + 1 + 1 +
    // 32 = 42 bytes.
    Data bytes = { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    bytes.insert(bytes.end(), object.begin(), object.end());
    // The table position is kept in one byte, so the object may be at most 247 bytes long.
    auto offsetTable = std::uint8_t(bytes.size());
    bytes.push_back(8);
    // Trailer numbers are big-endian, so a small value goes in the last byte of its field: 15 for
    // the object count, 31 for the table position. Bytes 16 to 23, the index of the top object,
    // stay zero and select object 0.
    Data trailer(32, 0);
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = 1; // one object
    trailer[31] = offsetTable;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

// Shared by the round-trip, refusal and rewrite tests, so a value added here must survive binary
// exactly. Dates with fractions also need a whole-second replacement in the XML comparison. The
// date fractions are .25 and .5, which a double holds exactly, so equality needs no tolerance.
PropertyList everyKind()
{
    return PropertyList(PropertyList::Dictionary {
        { "bool", true },
        { "false", false },
        { "integer", 42 },
        { "negative", -7 },
        { "huge", std::int64_t(9'000'000'000'000'000'000) },
        { "smallest", std::numeric_limits<std::int64_t>::min() },
        { "real", 2.5 },
        { "string", "Zürich — 東京" },
        { "empty", "" },
        { "date", Date::fromTimeIntervalSince1970(1416492900.25) },
        { "before1970", Date::fromTimeIntervalSince1970(-0.5) },
        { "epochPlusOne", Date::fromTimeIntervalSince1970(1) },
        { "distantPast", Date::distantPast() },
        { "distantFuture", Date::distantFuture() },
        { "data", Data { 0, 1, 0xfe, 0xff } },
        { "array", PropertyList::Array { 1, "two", PropertyList::Array {}, PropertyList::Dictionary {} } },
        { "nested", PropertyList::Dictionary { { "inner", PropertyList::Dictionary { { "leaf", 3.0 } } } } },
        { "uid", PropertyList::Uid { 12 } },
    });
}

}

TEST(PropertyListTest, BinaryAndXMLRoundTripEveryKindExactly)
{
    PropertyList original = everyKind();

    Data binary = original.toBinary();
    // Guards the slice of eight bytes below, which would run past the end of a shorter result.
    ASSERT_GE(binary.size(), 8u);
    EXPECT_EQ(std::string(binary.begin(), binary.begin() + 8), "bplist00");
    auto fromBinary = PropertyList::fromBytes(binary);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, original);

    // XML dates carry whole seconds only, so compare the XML round trip without fractions.
    PropertyList wholeDates = original;
    // The reference points into wholeDates, a copy, so these edits leave the original alone. Only
    // the two dates with fractions need replacing; the others already fall on whole seconds.
    auto& members = *wholeDates.asDictionary();
    members["date"] = Date::fromTimeIntervalSince1970(1416492900);
    members["before1970"] = Date::fromTimeIntervalSince1970(-1);
    std::string xml = wholeDates.toXML();
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    auto fromXML = PropertyList::fromBytes(xml);
    ASSERT_TRUE(fromXML);
    EXPECT_EQ(*fromXML, wholeDates);
}

TEST(PropertyListTest, ReadsAHandWrittenXMLResourceFile)
{
    veldrin::test::TemporaryDirectory folder;
    auto file = folder.path() / "MenuData.plist";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before readFile opens the file.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>MenuSections</key>
    <array>
        <dict>
            <key>ID</key><integer>3</integer>
            <key>HasShading</key><true/>
            <key>HeaderHeight</key><real>22.5</real>
            <key>TextLabel</key><string>Units &amp; more</string>
            <key>Since</key><date>2014-11-20T14:15:00Z</date>
        </dict>
    </array>
</dict>
</plist>
)";
    auto plist = PropertyList::readFile(file);
    ASSERT_TRUE(plist);
    auto* sections = plist->find("MenuSections");
    // Both the lookup and the kind must hold before the array is dereferenced; the size check
    // after it does the same for front().
    ASSERT_TRUE(sections && sections->asArray());
    ASSERT_EQ(sections->asArray()->size(), 1u);
    auto& section = sections->asArray()->front();
    EXPECT_EQ(*section.find("ID")->asInteger(), 3);
    EXPECT_TRUE(*section.find("HasShading")->asBool());
    EXPECT_EQ(section.find("HeaderHeight")->numberValue(), 22.5);
    EXPECT_EQ(*section.find("TextLabel")->asString(), "Units & more");
    // 2014-11-20T14:15:00Z is 1416492900 seconds after 1970, so the trailing Z has to be read as
    // UTC and not as local time.
    EXPECT_EQ(section.find("Since")->asDate()->timeIntervalSince1970(), 1416492900);
    EXPECT_EQ(section.find("FooterHeight"), nullptr);
    // The lookup covers the direct members of one dictionary. ID sits two levels down, inside an
    // array, so the top level does not find it.
    EXPECT_EQ(plist->find("ID"), nullptr);
    EXPECT_EQ(sections->find("ID"), nullptr); // an array has no members
}

TEST(PropertyListTest, RefusesWhatIsNotAPropertyList)
{
    Data binary = everyKind().toBinary();
    // The header is intact, but the last 32 bytes are now whatever stood in the middle, not a
    // trailer.
    Data truncated(binary.begin(), binary.begin() + binary.size() / 2);
    Data corruptTrailer = binary;
    // The trailer ends with the big-endian table position, so flipping its last byte moves the
    // table by up to 255 bytes while everything else stays intact.
    corruptTrailer[corruptTrailer.size() - 1] ^= 0xff; // offset table position

    // In the hand-made arrays the high half of the first byte, 0xA, is the kind and the low half
    // the count. 0xA1 0x00 holds one element, reference 0, which is the array itself. A low half
    // of 0xF means that the count follows as an integer: 0x12 introduces four bytes, here
    // 2147483647, with one byte of references behind it. The reader must not reserve memory on the
    // strength of such a count.
    const std::vector<std::pair<std::string, Data>> cases = {
        { "empty", {} },
        { "plain text", Data { 'h', 'e', 'l', 'l', 'o' } },
        { "truncated binary", truncated },
        { "corrupt trailer", corruptTrailer },
        { "bare header", Data { 'b', 'p', 'l', 'i', 's', 't', '0', '0' } },
        { "array that contains itself", handMadeBinary({ 0xA1, 0x00 }) },
        { "array claiming 2^31 elements", handMadeBinary({ 0xAF, 0x12, 0x7f, 0xff, 0xff, 0xff, 0x00 }) },
    };
    ASSERT_EQ(PropertyList::fromBytes(handMadeBinary({ 0x09 })), PropertyList(true)); // the fixture itself is sound
    for (auto& [name, bytes] : cases)
        EXPECT_FALSE(PropertyList::fromBytes(bytes)) << name;

    // The key has no value and the dictionary is never closed.
    EXPECT_FALSE(PropertyList::fromBytes(std::string_view("<plist version=\"1.0\"><dict><key>a</key></plist>")));
    veldrin::test::TemporaryDirectory folder;
    EXPECT_FALSE(PropertyList::readFile(folder.path() / "missing.plist"));
}

TEST(PropertyListTest, RefusesNestingTooDeepToWalkSafely)
{
    // The markup is well formed, with 5000 opening and 5000 closing tags, so depth is the one
    // reason left to refuse it.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 5000; ++i)
        xml += "<array>";
    for (int i = 0; i < 5000; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(PropertyList::fromBytes(xml));
}

TEST(PropertyListTest, TextThatIsNotUTF8IsWrittenWithReplacementCharacters)
{
    // Each pair is the text written and the text read back. U+FFFD, the replacement character, is
    // EF BF BD in UTF-8. The bytes FF and FE give one each, while a surrogate, an overlong form or
    // a cut sequence gives one for the whole run. The literals are split before "abc" because a
    // hex escape would otherwise swallow those letters as digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "caf\xC3\xA9 \xF0\x9F\x8C\xA7", "caf\xC3\xA9 \xF0\x9F\x8C\xA7" }, // valid: unchanged
        { "\xFF\xFE" "abc", "\xEF\xBF\xBD\xEF\xBF\xBD" "abc" },
        { "lone \xED\xA0\x80 surrogate", "lone \xEF\xBF\xBD surrogate" },
        { "overlong \xC0\xAF", "overlong \xEF\xBF\xBD" },
        { "cut \xE2\x82", "cut \xEF\xBF\xBD" },
    };
    for (auto& [written, read] : cases) {
        // The same text serves as key and value, so both paths through the writer are checked.
        PropertyList value = PropertyList::Dictionary { { written, written } };
        auto back = PropertyList::fromBytes(value.toBinary());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, (PropertyList(PropertyList::Dictionary { { read, read } }))) << written;
    }
}

TEST(PropertyListTest, LenientConversionsOfShippedValues)
{
    struct Case {
        PropertyList value;
        bool boolValue;
        double doubleValue;
    };
    // Columns are the value, its boolean and its double. Text converts separately for each: "YES"
    // is true yet counts as 0, and "  +007" skips the spaces, sign and zeros to give true and 7.
    // "0x10" stops after its zero, so it is false and 0. Containers and null give false and 0.
    const std::vector<Case> cases = {
        { PropertyList(), false, 0 },
        { true, true, 1 },
        { false, false, 0 },
        { 1, true, 1 },
        { 0, false, 0 },
        { 0.25, true, 0.25 },
        { "YES", true, 0 },
        { "yes", true, 0 },
        { "true", true, 0 },
        { "NO", false, 0 },
        { "  +007", true, 7 },
        { "-0009.5", true, -9.5 },
        { "000", false, 0 },
        { "0x10", false, 0 },
        { "nan", false, 0 },
        { "", false, 0 },
        { PropertyList::Array { 1 }, false, 0 },
    };
    for (auto& c : cases) {
        // The XML form names the failing value, since the cases carry no names.
        SCOPED_TRACE(c.value.toXML());
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
        EXPECT_EQ(c.value.doubleValue(), c.doubleValue);
    }
    // The fraction is cut toward zero, so -3.9 becomes -3 and not -4. A real outside the 64-bit
    // range gives 0 and not the nearest limit.
    EXPECT_EQ(PropertyList(-3.9).integerValue(), -3);
    EXPECT_EQ(PropertyList(1e300).integerValue(), 0);
    // numberValue asks for the kind and does not parse text, unlike doubleValue above.
    EXPECT_FALSE(PropertyList("3").numberValue());
}

namespace {

// Binary property lists assembled object by object (object 0 is the top), with two-byte offsets
// and references, for shapes no writer of ours would make.
Data binaryOf(const std::vector<Data>& objects)
{
    // A list of the single object 0x09 puts it at offset 8 and the table at 9 with the entry 00
    // 08, 43 bytes in all with the trailer. Offsets are cut to 16 bits, so each object must start
    // below 65536.
    Data bytes = { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    std::vector<std::size_t> offsets;
    for (auto& object : objects) {
        offsets.push_back(bytes.size());
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const std::size_t table = bytes.size();
    for (auto offset : offsets)
        bytes.insert(bytes.end(), { std::uint8_t(offset >> 8), std::uint8_t(offset) });
    Data trailer(32, 0);
    trailer[6] = 2;
    trailer[7] = 2;
    // Writes both numbers as eight big-endian bytes, highest first. For 41 objects the shifts
    // leave zeros in bytes 8 to 14 and 41 in byte 15. Bytes 16 to 23 stay zero, which makes object
    // 0 the top.
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = std::uint8_t(std::uint64_t(objects.size()) >> (56 - 8 * i));
        trailer[24 + i] = std::uint8_t(std::uint64_t(table) >> (56 - 8 * i));
    }
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

// The low half of the marker counts elements, or pairs for a dictionary, hence the division by
// two. References {1, 2} give D1 00 01 00 02 as a dictionary and A2 00 01 00 02 as an array.
// Counts must stay below 15: that value announces a separate count, and larger ones would spill
// into the kind.
Data container(std::uint8_t kind, const std::vector<std::uint16_t>& references)
{
    Data bytes = { std::uint8_t(kind | (references.size() / (kind == 0xD0 ? 2 : 1))) };
    for (auto reference : references)
        bytes.insert(bytes.end(), { std::uint8_t(reference >> 8), std::uint8_t(reference) });
    return bytes;
}
Data arrayOf(const std::vector<std::uint16_t>& elements) { return container(0xA0, elements); }
// Keys first, then values, as the format lays them out.
Data dictionaryOf(const std::vector<std::uint16_t>& keysThenValues) { return container(0xD0, keysThenValues); }
// The length shares the marker byte, so text must be shorter than 15 characters; "ab" becomes 52
// 61 62. A NUL inside the view is copied and counted like any other character.
Data asciiString(std::string_view text)
{
    Data bytes = { std::uint8_t(0x50 | text.size()) };
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
// A boolean is its marker alone, with no bytes after it.
const Data True = { 0x09 };

// `levels` arrays inside one another, the innermost empty.
Data nestedArrays(std::size_t levels)
{
    // Three levels give objects [1], [2] and [], each number being a reference to the next object.
    std::vector<Data> objects;
    // Comparing i + 1 avoids levels - 1, which would wrap around for zero levels.
    for (std::size_t i = 0; i + 1 < levels; ++i)
        objects.push_back(arrayOf({ std::uint16_t(i + 1) }));
    objects.push_back(arrayOf({}));
    return binaryOf(objects);
}

}

TEST(PropertyListTest, HostileBinaryListsAreRefusedWithoutAborting)
{
    // Reading one good dictionary first shows that the refusals below are not caused by the
    // builder.
    ASSERT_EQ(PropertyList::fromBytes(binaryOf({ dictionaryOf({ 1, 2 }), asciiString("ab"), True })),
        PropertyList(PropertyList::Dictionary { { "ab", true } })); // the builder itself is sound

    // Levels of arrays each holding the next one twice: 2^40 values from a few hundred bytes.
    std::vector<Data> doubling;
    // Object i refers twice to object i + 1, and object 40 is the boolean. Only 41 objects are
    // stored, so the cost shows when shared references are expanded and not in the object count.
    for (std::uint16_t i = 0; i < 40; ++i)
        doubling.push_back(arrayOf({ std::uint16_t(i + 1), std::uint16_t(i + 1) }));
    doubling.push_back(True);
    Data farOffset = binaryOf({ True });
    // The list is 43 bytes long and its table entry occupies bytes 9 and 10. Changing the low byte
    // turns offset 8 into 240.
    farOffset[farOffset.size() - 32 - 1] = 0xF0; // the one offset points past the objects

    // The self-holding dictionary has object 1 as its key and object 0, itself, as its value. The
    // overlong string states its length in a one-byte integer, 255, with a single character behind
    // it. At 20000 levels the last object starts at 8 + 19999 * 3 = 60005, which still fits the
    // builder's two-byte offsets.
    const std::vector<std::pair<std::string, Data>> cases = {
        // libplist 2.2 failed an assertion on this one, aborting the process.
        { "key whose stated length runs past a NUL", binaryOf({ dictionaryOf({ 1, 2 }), asciiString(std::string_view("ab\0", 3)), True }) },
        { "UTF-16 key holding U+0000", binaryOf({ dictionaryOf({ 1, 2 }), Data { 0x62, 0x00, 'a', 0x00, 0x00 }, True }) },
        { "key that is no string", binaryOf({ dictionaryOf({ 1, 2 }), True, True }) },
        { "reference past the objects", binaryOf({ arrayOf({ 7 }) }) },
        { "dictionary that holds itself", binaryOf({ dictionaryOf({ 1, 0 }), asciiString("self") }) },
        { "offset past the objects", farOffset },
        { "string longer than the file", binaryOf({ Data { 0x5F, 0x10, 0xFF, 'a' } }) },
        { "unknown marker", binaryOf({ Data { 0x70 } }) },
        { "shared arrays multiplying to 2^40 values", binaryOf(doubling) },
        { "nesting past the stored limit", nestedArrays(MaximumStoredNestingDepth + 1) },
        { "nesting of 20000 levels", nestedArrays(20000) },
    };
    for (auto& [name, bytes] : cases)
        EXPECT_FALSE(PropertyList::fromBytes(bytes)) << name;
    // Together with the refusal one level deeper, this fixes the limit as inclusive.
    EXPECT_TRUE(PropertyList::fromBytes(nestedArrays(MaximumStoredNestingDepth)));
}

// Compares bytes and not values, because writing may change a value: bad UTF-8 is repaired, text
// ends at a NUL and null becomes an empty string. A second write must find nothing more to change.
// Key order is the delicate part: as raw bytes 0xFF sorts after 0xF0, but its replacement EF BF BD
// sorts before it.
TEST(PropertyListTest, WritingWhatWasReadGivesTheSameBytes)
{
    const std::vector<std::pair<std::string, PropertyList>> cases = {
        { "every kind", everyKind() },
        // The keys sort one way before they are written and another once read back.
        { "key that is not UTF-8 beside an emoji key", PropertyList::Dictionary { { "\xFF", 1 }, { "\xF0\x9F\x98\x80", 2 } } },
        { "keys equal once the NUL ends them", PropertyList::Dictionary { { std::string("a\0z", 3), 1 }, { "a", 2 }, { "a\x01", 3 } } },
        // Only the XML form of a UID is such a dictionary; in binary it stays what it is.
        { "record holding a dictionary of one CF$UID", PropertyList::Dictionary { { "$class", "NBLocation" }, { "locationVersion", PropertyList::Dictionary { { "CF$UID", 3 } } } } },
        { "zeros, equal reals and dates", PropertyList::Array { 0.0, -0.0, 1.5, 1.5, Date::fromTimeIntervalSince1970(978307200), 1.5f } },
        { "null and empty strings", PropertyList::Array { PropertyList(), "", PropertyList::Dictionary { { "", PropertyList() } } } },
    };
    for (auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        Data first = value.toBinary();
        auto read = PropertyList::fromBytes(first);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toBinary(), first);
    }
    // A value whose keys and strings are already as written reads back as it was.
    auto uidLookalike = PropertyList(PropertyList::Dictionary { { "CF$UID", 3 } });
    EXPECT_EQ(PropertyList::fromBytes(uidLookalike.toBinary()), uidLookalike);
}

// Files written before our own writer came from libplist's: the same values give the same bytes,
// so a record stored again compares equal to what is on disk. The expected bytes are libplist's.
TEST(PropertyListTest, BinaryLayoutIsTheOneStoredFilesHave)
{
    using Array = PropertyList::Array;
    using Dictionary = PropertyList::Dictionary;
    // Each case is a name, a value and the whole file in hex. A change in object order, in the
    // sharing of equal objects or in number widths fails here even if the result still reads back
    // correctly.
    const std::vector<std::tuple<std::string, PropertyList, std::string>> cases = {
        { "equal scalars once, keys apart from strings",
            Dictionary { { "a", "a" }, { "b", Array { "a", 7, 7, true, true, PropertyList::Uid { 3 }, PropertyList::Uid { 3 } } } },
            "62706c6973743030d201030204516151615162a7020505060607071007098003080d0f11131b1d1e00000000000001010000000000000008"
            "00000000000000000000000000000020" },
        { "equal data twice", Array { Data { 1, 2 }, Data { 1, 2 } },
            "62706c6973743030a20102420102420102080b0e000000000000010100000000000000030000000000000000000000000000"
            "0011" },
        { "numbers and a date: a float-exact real in four bytes, a negative integer in eight",
            Array { 12.5, 0.1, -1, 65536, std::int64_t(1) << 40, Date::fromTimeIntervalSince1970(978307200.5) },
            "62706c6973743030a60102030405062241480000233fb999999999999a13ffffffffffffffff1200010000130000010000000000333f"
            "e0000000000000080f141d262b34000000000000010100000000000000070000000000000000000000000000003d" },
        { "text: UTF-16 when not ASCII, repaired, cut at a NUL; null as an empty string",
            Array { "h\xc3\xa9llo", "\xf0\x9f\x98\x80", std::string("cut\0off", 7), "\xff!", PropertyList(), "" },
            "62706c6973743030a601020304050565006800e9006c006c006f62d83dde005363757462fffd002150080f1a1f232800000000000001"
            "01000000000000000600000000000000000000000000000029" },
        { "a count of 15 after the marker", Array(15, Array {}),
            "62706c6973743030af100f0102030405060708090a0b0c0d0e0fa0a0a0a0a0a0a0a0a0a0a0a0a0a0a0081a1b1c1d1e1f20212223"
            "24252627280000000000000101000000000000001000000000000000000000000000000029" },
    };
    for (auto& [name, value, expected] : cases) {
        SCOPED_TRACE(name);
        std::string written;
        for (auto byte : value.toBinary()) {
            static constexpr char Digits[] = "0123456789abcdef";
            // High half first, so the byte 0x62 becomes "62". Hex keeps NUL and other unprintable
            // bytes legible in a failure message.
            written += Digits[byte >> 4];
            written += Digits[byte & 0xF];
        }
        EXPECT_EQ(written, expected);
    }

    // Past 255 objects references take two bytes; the list still reads back whole.
    Array many;
    // The strings differ from one another, so sharing equal ones cannot shrink the list: 300
    // strings and the array make 301 objects.
    for (int i = 0; i < 300; ++i)
        many.push_back("id" + std::to_string(i));
    Data bytes = PropertyList(many).toBinary();
    // Without this check a short result would make the index below wrap around.
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(bytes[bytes.size() - 32 + 7], 2);
    EXPECT_EQ(PropertyList::fromBytes(bytes), PropertyList(many));
}
