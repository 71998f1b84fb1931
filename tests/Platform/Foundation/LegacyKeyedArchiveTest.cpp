/*
 * Builds keyed archives in memory with LegacyArchiveWriter and checks what LegacyKeyedArchive
 * makes of them. The writer hands out a Uid for each entry it adds; later entries refer to earlier
 * ones by Uid, and the root's Uid is what gets serialised as binary or XML. Reading has two sides:
 * lookups by key, which can come in any order, and decodeNextValue, which steps through the
 * unkeyed values and so depends on call order. Malformed or oversized input must give an empty
 * result, and a matching test keeps smaller versions of the same shapes readable.
 */
#include "Platform/Foundation/LegacyKeyedArchive.h"
#include "tests/Support/LegacyArchiveWriter.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace plat;
using veldrin::test::LegacyArchiveWriter;

namespace {

using Uid = PropertyList::Uid;

// The previous app generation's "settingsdata.archive": an "AppModel" root holding the saved
// locations (unkeyed), the GPS location (keyed) and the preferences (unkeyed).
struct SettingsFixture {
    // Owns the table that root and the other Uids index into, so a Uid from here means nothing to
    // another writer.
    LegacyArchiveWriter writer;
    Uid root;

    // Entries are made from the leaves up, because a container needs the Uids of its contents. The
    // root comes last for the same reason.
    SettingsFixture()
    {
        // hasOrvelleSource is the text "YES" here and a number in noCity below; expectSettings
        // reads both through boolValue, so both spellings have to work.
        auto newYork = writer.dictionary({
            { "key", writer.string("349727") },
            { "city", writer.string("New York") },
            { "lat", writer.number(40.71) },
            { "lon", writer.number(-74.01) },
            { "country", writer.string("US") },
            { "dma", writer.string("501") },
            { "hasOrvelleSource", writer.string("YES") },
        }, "NSMutableDictionary");
        // Leaves out the city, so that a missing dictionary entry is covered next to a present
        // one.
        auto noCity = writer.dictionary({ { "key", writer.string("1") }, { "hasOrvelleSource", writer.number(false) } });
        auto locations = writer.array({ newYork, noCity }, "NSMutableArray");
        auto gps = writer.array({}, "NSMutableArray");
        // The half second in lastLaunch shows that fractions of a second survive, since
        // expectSettings compares the date for equality.
        auto preferences = writer.dictionary({
            { "lastLaunch", writer.date(Date::fromTimeIntervalSince1970(1416492900.5)) },
            { "blob", writer.data({ 1, 2, 3 }) },
            { "nothing", LegacyArchiveWriter::nil() },
            { "count", writer.number(3) },
        }, "NSMutableDictionary");
        // The first list holds the keyed members, the second the unkeyed ones in reading order.
        // Members may be references, like gps, or inline scalars, like the 2 and the true. The
        // closing nil gives expectSettings a stored null to tell apart from the end of the values.
        root = writer.object("AppModel", { { "currentGPSLocationKey", gps }, { "schema", 2 }, { "isPro", true } },
                             { locations, preferences, LegacyArchiveWriter::nil() });
    }
};

// Checks one decoded SettingsFixture, whichever form it was read from. It takes the archive by
// value, since decodeNextValue moves its reading position. A failed ASSERT leaves only this
// function, so the calling test carries on with its next form.
void expectSettings(LegacyKeyedArchive archive)
{
    EXPECT_EQ(archive.className(), "AppModel");

    // Unkeyed values come back in the order written, whatever keyed reads come between.
    const PropertyList* locations = archive.decodeNextValue();
    // Fatal, because the lines below dereference the array and index into it.
    ASSERT_TRUE(locations && locations->asArray());
    ASSERT_EQ(locations->asArray()->size(), 2u);
    const PropertyList& newYork = locations->asArray()->at(0);
    EXPECT_EQ(*newYork.find("key")->asString(), "349727");
    EXPECT_EQ(*newYork.find("city")->asString(), "New York");
    EXPECT_EQ(newYork.find("lat")->numberValue(), 40.71);
    EXPECT_EQ(newYork.find("lon")->numberValue(), -74.01);
    EXPECT_TRUE(newYork.find("hasOrvelleSource")->boolValue());
    EXPECT_EQ(newYork.find("state"), nullptr);
    const PropertyList& noCity = locations->asArray()->at(1);
    EXPECT_EQ(noCity.find("city"), nullptr);
    EXPECT_FALSE(noCity.find("hasOrvelleSource")->boolValue());

    EXPECT_TRUE(archive.containsValueForKey("currentGPSLocationKey"));
    const PropertyList* gps = archive.decodeObject("currentGPSLocationKey");
    ASSERT_TRUE(gps);
    // An empty array that was stored comes back as an empty array, not as an absent value.
    EXPECT_EQ(*gps, PropertyList(PropertyList::Array {}));
    EXPECT_EQ(archive.decodeInteger("schema"), 2);
    EXPECT_TRUE(archive.decodeBool("isPro"));
    // The same stored integer can be read as a double.
    EXPECT_EQ(archive.decodeDouble("schema"), 2.0);

    const PropertyList* preferences = archive.decodeNextValue();
    ASSERT_TRUE(preferences && preferences->asDictionary());
    EXPECT_EQ(*preferences->find("lastLaunch"), PropertyList(Date::fromTimeIntervalSince1970(1416492900.5)));
    EXPECT_EQ(*preferences->find("blob"), PropertyList(Data { 1, 2, 3 }));
    EXPECT_TRUE(preferences->find("nothing")->isNull());
    EXPECT_EQ(*preferences->find("count"), PropertyList(3));

    // A stored nil is a valid pointer to a null value, whereas nullptr means that no values are
    // left. Mixing the two up would end a reading loop at the first nil.
    const PropertyList* nil = archive.decodeNextValue();
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->isNull());
    // Asked twice, so that reading past the end is shown to stay at the end.
    EXPECT_EQ(archive.decodeNextValue(), nullptr);
    EXPECT_EQ(archive.decodeNextValue(), nullptr);

    // Absent keys read as nothing; the class tag is not a value.
    EXPECT_FALSE(archive.containsValueForKey("missing"));
    EXPECT_EQ(archive.decodeObject("missing"), nullptr);
    EXPECT_EQ(archive.decodeInteger("missing"), 0);
    EXPECT_FALSE(archive.decodeBool("missing"));
    EXPECT_EQ(archive.decodeObject("$classname"), nullptr);
    EXPECT_EQ(archive.decodeInteger("currentGPSLocationKey"), 0); // an array is not a number
}

}

TEST(LegacyKeyedArchiveTest, ReadsKeyedAndUnkeyedValuesFromBinaryAndXMLArchives)
{
    SettingsFixture fixture;
    // Both forms come from the same table and root, so a difference in the results would lie in
    // the format handling.
    Data binary = fixture.writer.binary(fixture.root);
    std::string xml = fixture.writer.xml(fixture.root);

    auto fromBinary = LegacyKeyedArchive::fromBytes(binary);
    ASSERT_TRUE(fromBinary);
    expectSettings(*fromBinary);

    // fromBytes takes bytes, so the text is viewed as such without a copy; xml has to stay alive
    // for the call.
    auto fromXML = LegacyKeyedArchive::fromBytes(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    ASSERT_TRUE(fromXML);
    expectSettings(*fromXML);

    veldrin::test::TemporaryDirectory folder;
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before readFile opens it. Binary mode keeps the bytes from being altered by newline
    // translation.
    std::ofstream(folder.path() / "settingsdata.archive", std::ios::binary).write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
    auto fromFile = LegacyKeyedArchive::readFile(folder.path() / "settingsdata.archive");
    ASSERT_TRUE(fromFile);
    expectSettings(*fromFile);
    // Nothing was written under this name: a missing file gives an empty result.
    EXPECT_FALSE(LegacyKeyedArchive::readFile(folder.path() / "unitsdata.archive"));
}

TEST(LegacyKeyedArchiveTest, UnitsArchiveWithSharedReferencesAndNestedObjects)
{
    // Seven unkeyed numbers, two of them the same table entry (the archiver shares equal values).
    LegacyArchiveWriter writer;
    // These two Uids are each listed three times in the root below, so one entry has to be
    // decodable repeatedly and at different positions.
    auto one = writer.number(1);
    auto zero = writer.number(0);
    // The nested object has a keyed and an unkeyed part of its own, to be kept apart from those of
    // the root.
    auto inner = writer.object("UnitsDetail", { { "precision", 2 }, { "label", writer.string("km/h") } }, { writer.number(2.5) });
    auto root = writer.object("UnitsModel", { { "detail", inner } }, { one, zero, writer.number(2), one, zero, zero, one });
    auto archive = LegacyKeyedArchive::fromBytes(writer.binary(root));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->className(), "UnitsModel");
    std::vector<std::int64_t> numbers;
    // The loop tests the pointer, not the number, so a stored 0 does not end it.
    while (const PropertyList* value = archive->decodeNextValue())
        numbers.push_back(value->integerValue());
    EXPECT_EQ(numbers, (std::vector<std::int64_t> { 1, 0, 2, 1, 0, 0, 1 }));

    // An object inside is a value of its own class, decoded the same way.
    const PropertyList* detailValue = archive->decodeObject("detail");
    ASSERT_TRUE(detailValue);
    // The detail starts with its own reading position: the root's unkeyed values are used up by
    // now, yet the detail still yields its 2.5.
    auto detail = LegacyKeyedArchive::fromObject(*detailValue);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->className(), "UnitsDetail");
    EXPECT_EQ(detail->decodeInteger("precision"), 2);
    EXPECT_EQ(*detail->decodeObject("label")->asString(), "km/h");
    EXPECT_EQ(detail->decodeNextValue()->numberValue(), 2.5);
    // A value that was not an archived object gives an empty result.
    EXPECT_FALSE(LegacyKeyedArchive::fromObject(PropertyList("not an object")));
}

// Each case damages one aspect of an otherwise small archive, serialises it and expects fromBytes
// to give nothing. The shapes near the end are well formed entry by entry and are refused for
// their cycles, depth or expanded size.
TEST(LegacyKeyedArchiveTest, HostileArchivesAreRefused)
{
    struct Case {
        std::string name;
        // Receives the writer instead of making one, so the Uids used in a case belong to the
        // table being serialised.
        std::function<PropertyList(LegacyArchiveWriter&)> make;
    };
    // Gives the archive as an editable PropertyList, so a case can erase or replace top-level
    // parts before the bytes are made.
    auto withRoot = [](LegacyArchiveWriter& writer, Uid root) { return writer.archive(root); };
    // Adds the class entry before the object itself. In a fresh writer the class is thus entry 1
    // and the object entry 2, which the self-reference case counts on.
    auto rawObject = [](LegacyArchiveWriter& writer, PropertyList::Dictionary fields) {
        fields.emplace("$class", writer.classEntry("AppModel"));
        return writer.raw(std::move(fields));
    };
    const std::vector<Case> cases = {
        { "no object table", [&](LegacyArchiveWriter& w) {
             auto archive = withRoot(w, w.object("AppModel", {}));
             archive.asDictionary()->erase("$objects");
             return archive;
         } },
        { "object table not an array", [&](LegacyArchiveWriter& w) {
             auto archive = withRoot(w, w.object("AppModel", {}));
             (*archive.asDictionary())["$objects"] = PropertyList::Dictionary {};
             return archive;
         } },
        { "no top", [&](LegacyArchiveWriter& w) {
             auto archive = withRoot(w, w.object("AppModel", {}));
             archive.asDictionary()->erase("$top");
             return archive;
         } },
        { "root not a reference", [&](LegacyArchiveWriter& w) {
             // The 1 is a plain integer, not a Uid, and must not be taken for a reference to entry
             // 1.
             auto archive = withRoot(w, w.object("AppModel", {}));
             (*archive.asDictionary())["$top"] = PropertyList::Dictionary { { "root", 1 } };
             return archive;
         } },
        { "root out of range", [&](LegacyArchiveWriter& w) { return withRoot(w, Uid { 999 }); } },
        { "root is nil", [&](LegacyArchiveWriter& w) { return withRoot(w, LegacyArchiveWriter::nil()); } },
        { "root is a string", [&](LegacyArchiveWriter& w) { return withRoot(w, w.string("AppModel")); } },
        { "root is an array", [&](LegacyArchiveWriter& w) { return withRoot(w, w.array({})); } },
        { "root is a class entry", [&](LegacyArchiveWriter& w) { return withRoot(w, w.classEntry("AppModel")); } },
        { "object without a class", [&](LegacyArchiveWriter& w) { return withRoot(w, w.raw(PropertyList::Dictionary { { "$0", 1 } })); } },
        { "class reference to a string", [&](LegacyArchiveWriter& w) {
             return withRoot(w, w.raw(PropertyList::Dictionary { { "$class", w.string("AppModel") } }));
         } },
        { "class name not a string", [&](LegacyArchiveWriter& w) {
             // Has the form of a class entry, but its name is the number 7.
             auto type = w.raw(PropertyList::Dictionary { { "$classname", 7 } });
             return withRoot(w, w.raw(PropertyList::Dictionary { { "$class", type } }));
         } },
        { "member reference out of range", [&](LegacyArchiveWriter& w) {
             return withRoot(w, w.object("AppModel", { { "key", Uid { 12345 } } }));
         } },
        { "array elements not references", [&](LegacyArchiveWriter& w) {
             // The elements are plain integers where Uids are required; inline numbers are
             // accepted for an object's members, not inside a list.
             auto list = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSArray") }, { "NS.objects", PropertyList::Array { 1, 2 } } });
             return withRoot(w, w.object("AppModel", {}, { list }));
         } },
        { "array without elements", [&](LegacyArchiveWriter& w) {
             auto list = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSArray") } });
             return withRoot(w, w.object("AppModel", {}, { list }));
         } },
        { "dictionary with more keys than values", [&](LegacyArchiveWriter& w) {
             // Two keys stand against one value, so pairing them by index would run past the end
             // of the values.
             auto key = w.string("key");
             auto map = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSDictionary") },
                                                         { "NS.keys", PropertyList::Array { key, key } },
                                                         { "NS.objects", PropertyList::Array { key } } });
             return withRoot(w, w.object("AppModel", {}, { map }));
         } },
        { "date without a time", [&](LegacyArchiveWriter& w) {
             auto date = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSDate") }, { "NS.time", "yesterday" } });
             return withRoot(w, w.object("AppModel", {}, { date }));
         } },
        { "inline array member", [&](LegacyArchiveWriter& w) {
             // An object may hold a scalar directly, as the settings fixture does with schema, but
             // not a container.
             return withRoot(w, w.object("AppModel", { { "list", PropertyList::Array { 1 } } }));
         } },
        { "array that contains itself", [&](LegacyArchiveWriter& w) {
             // Entry 2 will be the array; entry 1 its class.
             w.classEntry("NSMutableArray");
             // Relies on this classEntry call answering the entry made just above. A second class
             // entry would push the list to 3, and Uid 2 would no longer point back at the list.
             auto list = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSMutableArray") }, { "NS.objects", PropertyList::Array { Uid { 2 } } } });
             return withRoot(w, w.object("AppModel", {}, { list }));
         } },
        { "root reachable from itself", [&](LegacyArchiveWriter& w) {
             return withRoot(w, rawObject(w, { { "self", Uid { 2 } } })); // entry 1 is the class
         } },
        { "chain deeper than the reader walks", [&](LegacyArchiveWriter& w) {
             // Wraps an empty array 1000 times. No entry repeats, so only the nesting depth is out
             // of bounds; 150 levels are accepted in the next test.
             Uid inner = w.array({});
             for (int i = 0; i < 1000; ++i)
                 inner = w.array({ inner });
             return withRoot(w, w.object("AppModel", {}, { inner }));
         } },
        { "shared references that multiply to 2^40 values", [&](LegacyArchiveWriter& w) {
             // Each level lists the one below twice, so 40 levels double a single number to 2^40
             // values from about as many entries as levels. A limit on file size or table length
             // would not notice this; the expanded values have to be counted.
             Uid level = w.number(1);
             for (int i = 0; i < 40; ++i)
                 level = w.array({ level, level });
             return withRoot(w, w.object("AppModel", {}, { level }));
         } },
        { "one large string referenced a thousand times", [&](LegacyArchiveWriter& w) {
             // The text is stored once, but 1000 references to 102,400 bytes come to 102,400,000
             // bytes if each is expanded. The count of values stays small, so the size of the
             // contents has to be limited as well.
             Uid text = w.string(std::string(100 * 1024, 'x'));
             return withRoot(w, w.object("AppModel", {}, { w.array(std::vector<Uid>(1000, text)) }));
         } },
    };
    for (auto& c : cases) {
        // A new writer for each case keeps entry numbers predictable, as the cases with a fixed
        // Uid 2 need.
        LegacyArchiveWriter writer;
        PropertyList archive = c.make(writer);
        EXPECT_FALSE(LegacyKeyedArchive::fromBytes(archive.toBinary())) << c.name;
    }

    // Bytes that are no archive at all, or a cut-off one.
    SettingsFixture fixture;
    Data binary = fixture.writer.binary(fixture.root);
    // A binary property list ends in a 32-byte trailer that locates everything else, so losing 40
    // bytes removes all of it.
    EXPECT_FALSE(LegacyKeyedArchive::fromBytes(Data(binary.begin(), binary.begin() + binary.size() - 40)));
    EXPECT_FALSE(LegacyKeyedArchive::fromBytes(Data {}));
    // A valid property list whose top level is an array, not an archive's dictionary.
    EXPECT_FALSE(LegacyKeyedArchive::fromBytes(PropertyList(PropertyList::Array { 1 }).toBinary()));

    // A file too large to be one of ours is not read at all.
    veldrin::test::TemporaryDirectory folder;
    auto huge = folder.path() / "settingsdata.archive";
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
    // Grows the file to one byte past the limit, with the valid archive still at its front. The
    // stream above has already closed it.
    std::filesystem::resize_file(huge, LegacyKeyedArchive::MaximumFileSize + 1);
    EXPECT_FALSE(LegacyKeyedArchive::readFile(huge));
}

// Guards the limits from the other side: tightening them below these sizes would fail here.
TEST(LegacyKeyedArchiveTest, LargeButSoundArchivesAreRead)
{
    // The same shapes as the refused ones above, within the limits.
    LegacyArchiveWriter writer;
    Uid chain = writer.array({});
    for (int i = 0; i < 150; ++i)
        chain = writer.array({ chain });
    Uid shared = writer.number(1);
    // Twelve doublings give 2^12 = 4096 values.
    for (int i = 0; i < 12; ++i)
        shared = writer.array({ shared, shared });
    Uid text = writer.string(std::string(100 * 1024, 'x'));
    // 100 references to 102,400 bytes expand to 10,240,000 bytes, a tenth of the refused case.
    Uid texts = writer.array(std::vector<Uid>(100, text));
    auto archive = LegacyKeyedArchive::fromBytes(writer.binary(writer.object("AppModel", {}, { chain, shared, texts })));
    ASSERT_TRUE(archive);
    const PropertyList* value = archive->decodeNextValue();
    int depth = 0;
    // Steps into the first element until it meets the empty array at the core, counting one for
    // each wrapping array.
    while (value->asArray() && !value->asArray()->empty()) {
        value = &value->asArray()->front();
        ++depth;
    }
    EXPECT_EQ(depth, 150);
    // The chain was walked through its own pointer, so the archive's next unkeyed value is the
    // shared array, then the texts.
    EXPECT_EQ(archive->decodeNextValue()->asArray()->size(), 2u);
    EXPECT_EQ(archive->decodeNextValue()->asArray()->size(), 100u);
}

TEST(LegacyKeyedArchiveTest, FixtureWriterAgreesWithPlistutil)
{
    // The shell answers non-zero when the tool is not found; the test is then skipped instead of
    // failing.
    if (std::system("command -v plistutil > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    SettingsFixture fixture;
    veldrin::test::TemporaryDirectory folder;
    auto binaryFile = folder.path() / "settings.bin";
    auto xmlFile = folder.path() / "settings.xml";
    Data binary = fixture.writer.binary(fixture.root);
    std::ofstream(binaryFile, std::ios::binary).write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));

    // The quotes keep a path with spaces together as one argument.
    std::string command = "plistutil -i '" + binaryFile.string() + "' -o '" + xmlFile.string() + "' -f xml";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream stream(xmlFile);
    std::string xml((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // References appear in XML as CF$UID dictionaries, so finding one shows that plistutil read
    // the writer's Uids as references and not as plain integers.
    EXPECT_NE(xml.find("<key>CF$UID</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>AppModel</string>"), std::string::npos);

    // Completes the circle: XML produced by another implementation has to decode to the same
    // settings.
    auto converted = LegacyKeyedArchive::readFile(xmlFile);
    ASSERT_TRUE(converted);
    expectSettings(*converted);
}
