/*
 * Tests the one-time import of two archive files, one with locations and one with units, from the
 * documents folder. LegacyArchiveWriter builds the bytes, writeDocument puts them in place, launch
 * wires a controller, a recording delegate and the migration together, and migrateLegacyData does
 * the import. The results are read from the delegate, the controller, the shared unit preferences
 * and the names left in the folder. An imported file is gone afterwards, and one that cannot be
 * read stays under its name plus ".unreadable". FakeWeatherLocations answers the fetches that
 * complete the imported records.
 */
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/Migration/NBLegacyAppModel.h"
#include "Locations/Migration/NBLegacyUnitsModel.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/NBUserLocationsControllerDelegate.h"
#include "Locations/NBUserLocationsDAO.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/LegacyArchiveWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace veldrin::test;
using plat::PropertyList;
using Uid = PropertyList::Uid;
using UserLocationPtr = std::shared_ptr<NBUserLocation>;

namespace {

// Notes the key of each saved location in callback order, so a test can check which locations were
// saved and in what sequence. The other callbacks are empty only because the interface asks for
// them.
struct SavedKeys : NBUserLocationsControllerDelegate {
    std::vector<std::string> saved;
    void savedUserLocation(NBUserLocationsController&, const UserLocationPtr& u) override { saved.push_back(u->key().value_or("?")); }
    void userLocationsControllerWillMakeSignificantChangesToUserLocations(NBUserLocationsController&) override { }
    void userLocationsControllerDidMakeSignificantChangesToUserLocations(NBUserLocationsController&) override { }
    void didChangeCurrentGeoLocation(NBUserLocationsController&, const UserLocationPtr&) override { }
};

using Fields = std::vector<std::pair<std::string, PropertyList>>;

// One location dictionary as the previous app archived it: strings as string entries, numbers
// and booleans as number entries.
Uid legacyLocation(LegacyArchiveWriter& writer, const Fields& fields)
{
    // A list of pairs rather than a map, so members are written in the order the test gives them.
    std::vector<std::pair<std::string, Uid>> members;
    for (auto& [key, value] : fields)
        members.emplace_back(key, value.isString() ? writer.string(*value.asString()) : writer.number(value));
    return writer.dictionary(members, "NSMutableDictionary");
}

// "settingsdata.archive": the locations (unkeyed), the GPS location (keyed), the preferences
// (unkeyed).
Uid settingsRoot(LegacyArchiveWriter& writer, Uid locations)
{
    // The GPS list is found by its key, but the two values without keys are told apart by position
    // alone: locations first, then preferences.
    auto gps = writer.array({}, "NSMutableArray");
    auto preferences = writer.dictionary({ { "hasLaunchedBefore", writer.number(true) } }, "NSMutableDictionary");
    return writer.object("AppModel", { { "currentGPSLocationKey", gps } }, { locations, preferences });
}

plat::Data settingsArchive(const std::vector<Fields>& locations)
{
    LegacyArchiveWriter writer;
    std::vector<Uid> entries;
    for (auto& fields : locations)
        entries.push_back(legacyLocation(writer, fields));
    return writer.binary(settingsRoot(writer, writer.array(entries, "NSMutableArray")));
}

// "unitsdata.archive": seven numbers without keys; none writes nil in that place.
using UnitValues = std::vector<std::optional<PropertyList>>;

// Writes exactly as many entries as it is given, so an empty list makes an archive with no values
// at all, which differs from seven nils. Anything that is not a string goes through writer.number,
// even the date one case uses.
plat::Data unitsArchive(const UnitValues& values)
{
    LegacyArchiveWriter writer;
    std::vector<Uid> entries;
    for (auto& value : values) {
        if (!value)
            entries.push_back(LegacyArchiveWriter::nil());
        else
            entries.push_back(value->isString() ? writer.string(*value->asString()) : writer.number(*value));
    }
    return writer.binary(writer.object("UnitsModel", {}, entries));
}

std::filesystem::path documents(const std::string& name)
{
    return plat::Container::current().documents() / name;
}

void writeDocument(const std::string& name, const plat::Data& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // import finds the whole file. Opening it this way also replaces an earlier file of that name.
    std::ofstream(documents(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A snapshot of the five unit settings, so that one comparison covers them all and a setting
// changed by mistake shows up as well.
struct Units {
    int system, wind, pressure, precipitation, direction;
    bool operator==(const Units&) const = default;
};

Units currentUnits()
{
    auto p = NBUnitPreferences::sharedPreferences();
    return { p->unitSystem(), p->windSpeedUnit(), p->pressureUnit(), p->precipitationUnitSystem(), p->windDirectionUnit() };
}

// GoogleTest finds this by its name and by the namespace of Units, and uses it to print both sides
// when a comparison fails.
void PrintTo(const Units& u, std::ostream* os)
{
    *os << "{" << u.system << ", " << u.wind << ", " << u.pressure << ", " << u.precipitation << ", " << u.direction << "}";
}

// What setUnitSystem(1) leaves behind. LocationsTest::SetUp makes that call, so an import that
// changes nothing must still show these values.
const Units MetricDefaults { 1, 7, 14, 100, 97 };

}

class NBDataMigrationControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since it sets up the container and resets the network
        // state before the fake service starts.
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        service->addPlace({ "1001", "Zurich", 47.37, 8.54 });
        service->addPlace({ "2002", "Bern", 46.95, 7.45 });
        service->addPlace({ "3003", "Basel", 47.56, 7.59 });
        service->addPlace({ "4004", "Geneva", 46.20, 6.14 });
        // The only place outside the default country; the test on unit settings needs a location
        // in the United States.
        service->addPlace({ "5005", "Denver", 39.74, -104.99, "US" });
    }
    void TearDown() override
    {
        // The controller and then the service are let go while the stores are still open. The base
        // class then waits for running requests to end and closes the stores.
        controller.reset();
        service.reset();
        LocationsTest::TearDown();
    }

    /// A launch: the locations controller as the app makes it, and the import wired to it.
    void launch()
    {
        // May be called again within a test to act as the next launch. The delegate is new each
        // time, so its list of saved keys starts empty, and it is set before the import can save
        // anything.
        controller = NBUserLocationsController::create();
        delegate = std::make_shared<SavedKeys>();
        controller->setDelegate(delegate);
        migration = NBDataMigrationController::create();
        migration->setUserLocationsController(controller);
    }

    // Lists everything in the folder, so an unexpected leftover fails a test too. Directory
    // iteration has no fixed order, hence the sort before names are compared.
    std::vector<std::string> documentNames()
    {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(plat::Container::current().documents()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocationsController> controller;
    std::shared_ptr<SavedKeys> delegate;
    std::shared_ptr<NBDataMigrationController> migration;
};

TEST_F(NBDataMigrationControllerTest, LegacyCitiesAreSavedInOrderAndThenFetchedInFull)
{
    // Eight entries go in and four come out: 1001, 2002, 3003 and 4004. Entries lacking a city or
    // a usable string key are dropped one by one without spoiling the rest, and the 3003 that is a
    // string is still taken after the numeric one was refused.
    writeDocument("settingsdata.archive", settingsArchive({
        { { "key", "1001" }, { "city", "Zürich" }, { "lat", 47.37 }, { "lon", 8.54 }, { "country", "CH" },
          { "administrativeArea", "Zürich" }, { "state", "ZH" }, { "dma", "501" }, { "hasOrvelleSource", "YES" } },
        { { "key", "9009" }, { "lat", 1.0 }, { "lon", 2.0 } }, // no city
        { { "key", "2002" }, { "city", "Bern" }, { "lat", "46.95" }, { "lon", 7.45 }, { "hasOrvelleSource", false } },
        { { "city", "Nowhere" } },                            // no key
        { { "key", "../../etc" }, { "city", "Sneaky" } },      // not a key of the service
        { { "key", 3003 }, { "city", "Basel" } },             // key of the wrong kind
        { { "key", "3003" }, { "city", "Basel" }, { "hasOrvelleSource", 1 }, { "lat", std::nan("") }, { "lon", 7.59 } },
        { { "key", "4004" }, { "city", "Genève" }, { "lat", 46.2 }, { "lon", 600.0 } },
    }));
    launch();
    EXPECT_FALSE(controller->serviceQueue()); // nothing saved yet, so nothing was old at start-up

    migration->migrateLegacyData();

    // The delegate shows the order of saving and the controller the order of the resulting list;
    // both must follow the file.
    EXPECT_EQ(delegate->saved, (std::vector<std::string> { "1001", "2002", "3003", "4004" }));
    EXPECT_EQ(keysOf(controller->savedLocations()), (std::vector<std::string> { "1001", "2002", "3003", "4004" }));
    EXPECT_TRUE(documentNames().empty());

    // Each record holds exactly what the archive had, stamped as long out of date.
    auto zurich = controller->savedLocationWithKey("1001");
    ASSERT_TRUE(zurich && zurich->location());
    EXPECT_EQ(zurich->lastUpdated(), plat::Date::fromTimeIntervalSince1970(1));
    const NBLocation& z = *zurich->location();
    // The archive spells it "Zürich" and the fake service "Zurich", so the name tells an imported
    // record from a fetched one.
    EXPECT_EQ(z.localizedName(), "Zürich");
    EXPECT_FALSE(z.type());
    EXPECT_FALSE(z.englishName());
    EXPECT_FALSE(z.timeZone());
    ASSERT_TRUE(z.geoPosition());
    EXPECT_EQ(z.geoPosition()->latitude(), 47.37);
    EXPECT_EQ(z.geoPosition()->longitude(), 8.54);
    ASSERT_TRUE(z.country());
    EXPECT_EQ(z.country()->areaId(), "CH");
    ASSERT_TRUE(z.adminArea());
    EXPECT_EQ(z.adminArea()->countryId(), "CH");
    EXPECT_EQ(z.adminArea()->localizedName(), "Zürich");
    EXPECT_EQ(z.adminArea()->adminAreaId(), "ZH");
    ASSERT_TRUE(z.details() && z.details()->dma());
    EXPECT_EQ(z.details()->dma()->areaId(), "501");
    // The string "YES" counts as true here, as the number 1 does for Basel below, while false for
    // Bern gives no source.
    ASSERT_EQ(z.details()->sources().size(), 1u);
    EXPECT_EQ(z.details()->sources()[0].sourceName(), "Orvelle");
    EXPECT_EQ(z.details()->sources()[0].dataType(), "");

    // A coordinate that is not a number leaves the location without a position; so does one
    // that is not a real coordinate. Admin area and details are there, empty.
    const NBLocation& bern = *controller->savedLocationWithKey("2002")->location();
    // Bern's latitude is the string "46.95", Basel's is NaN, and Geneva's longitude of 600 lies
    // beyond 180. Each loses its position but is still imported.
    EXPECT_FALSE(bern.geoPosition());
    EXPECT_EQ(bern.adminArea(), NBAdminArea {});
    EXPECT_FALSE(bern.country());
    EXPECT_EQ(bern.details(), NBNimbDetail {});
    const NBLocation& basel = *controller->savedLocationWithKey("3003")->location();
    EXPECT_FALSE(basel.geoPosition());
    EXPECT_EQ(basel.details()->sources().size(), 1u);
    EXPECT_FALSE(controller->savedLocationWithKey("4004")->location()->geoPosition());

    // Right after the import the partial records are fetched in full, not a launch later.
    ASSERT_TRUE(controller->serviceQueue());
    // The queue exists only while a refresh is under way, so its return to null marks the end of
    // the fetches.
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
    // Exactly one lookup for each key: none was skipped and none was fetched twice.
    for (auto key : { "1001", "2002", "3003", "4004" })
        EXPECT_EQ(service->keyLookups(key), 1) << key;
    // zurich was taken before the fetch, so the refresh has to update the saved object itself and
    // not put another in its place.
    EXPECT_EQ(zurich->location()->localizedName(), "Zurich");
    EXPECT_EQ(zurich->location()->type(), "City");
    // Equality with the present time holds because the fixture runs under a manual clock.
    EXPECT_EQ(zurich->lastUpdated(), plat::Date::now());
    // Read through a separate DAO to show that the records reached the store and not just the
    // controller's memory.
    EXPECT_EQ(keysOf(NBUserLocationsDAO().findAllUserLocations()), (std::vector<std::string> { "1001", "2002", "3003", "4004" }));

    // The next launch finds nothing to import and nothing old.
    controller.reset();
    launch();
    migration->migrateLegacyData();
    EXPECT_TRUE(delegate->saved.empty());
    EXPECT_FALSE(controller->serviceQueue());
    EXPECT_EQ(controller->savedLocations().size(), 4u);
}

TEST_F(NBDataMigrationControllerTest, TheImportRefreshAlsoCoversLocationsAlreadyOld)
{
    {
        // An earlier launch that leaves one old record behind. Geneva is saved, its date is moved
        // back 30 days (30 * 86400 = 2,592,000 seconds), and the DAO writes that date so the next
        // controller reads it.
        launch();
        controller->saveLocationWithLocation(makeLocation("4004"), std::nullopt);
        auto geneva = controller->savedLocationWithKey("4004");
        geneva->setLastUpdated(plat::Date::now().addingTimeInterval(-30 * 86400));
        NBUserLocationsDAO().update(*geneva, "4004");
        controller.reset();
    }
    writeDocument("settingsdata.archive", settingsArchive({ { { "key", "2002" }, { "city", "Bern" } } }));
    launch();
    ASSERT_TRUE(controller->serviceQueue()); // Geneva, at start-up

    // The import happens while the start-up refresh is still running. Neither may cancel the
    // other: Bern has to be added and Geneva still has to be finished.
    migration->migrateLegacyData();
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
    // Bern has the same name in the archive and in the service, so the lookup count is what proves
    // the fetch. For Geneva the name is enough, because makeLocation had called it "Place".
    EXPECT_EQ(service->keyLookups("2002"), 1);
    EXPECT_EQ(controller->savedLocationWithKey("2002")->location()->localizedName(), "Bern");
    EXPECT_EQ(controller->savedLocationWithKey("4004")->location()->localizedName(), "Geneva");
    EXPECT_EQ(controller->savedLocationWithKey("4004")->lastUpdated(), plat::Date::now());
}

TEST_F(NBDataMigrationControllerTest, UnitCodesAreMappedOntoTheUnitSettings)
{
    const Units imperialDefaults { 0, 9, 12, 99, 97 };
    struct Case {
        std::string name;
        UnitValues legacy; // metric, wind, pressure, precipitation, (dropped), (dropped), wind direction
        Units expected;    // starting from the metric defaults
    };
    // Taken together the cases give the mapping: wind 0, 1, 2 to 9, 7, 8; pressure 0, 1, 2 to 12,
    // 13, 14; precipitation 0, 1 to 99, 100; wind direction 0, 1 to 97, 98. The system is applied
    // before the single units, because choosing it resets them: in the first case 1 sets wind to 7
    // and the code 0 then makes it 9. Reals are cut to whole numbers, so 2.9 reads as 2 and gives
    // 8. An unknown code leaves its setting alone.
    const std::vector<Case> cases = {
        { "metric, then mph over the metric default", { 1, 0, {}, {}, {}, {}, {} }, { 1, 9, 14, 100, 97 } },
        { "imperial with every unit chosen", { 0, 2, 1, 1, 0, 0, 1 }, { 0, 8, 13, 100, 98 } },
        { "metric with every other code", { 1, 1, 2, 0, 1, 1, 0 }, { 1, 7, 14, 99, 97 } },
        { "imperial alone", { 0, {}, {}, {}, {}, {}, {} }, imperialDefaults },
        { "inches of mercury", { {}, {}, 0, {}, {}, {}, {} }, { 1, 7, 12, 100, 97 } },
        { "codes the previous app did not have", { 7, 3, 3, 2, 1, 1, -1 }, MetricDefaults },
        { "values that are not numbers", { "0", "2", plat::Date::fromTimeIntervalSince1970(2), "1", {}, {}, "1" }, MetricDefaults },
        { "reals and booleans as numbers", { 0.0, 2.9, true, false, {}, {}, 1.0 }, { 0, 8, 13, 99, 98 } },
        { "a real that is no number at all", { std::nan(""), {}, {}, {}, {}, {}, {} }, MetricDefaults },
        { "the dropped values are not read as units", { {}, {}, {}, {}, 0, 1, {} }, MetricDefaults },
        { "nothing at all", {}, MetricDefaults },
    };
    for (auto& c : cases) {
        // Puts all five settings back, even when the system is already 1. Without this a case
        // would inherit units from the one before.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        writeDocument("unitsdata.archive", unitsArchive(c.legacy));
        // This local migration hides the fixture's member and is given no locations controller,
        // which the units import does not need.
        auto migration = NBDataMigrationController::create();
        migration->migrateLegacyData();
        EXPECT_EQ(currentUnits(), c.expected) << c.name;
        EXPECT_TRUE(documentNames().empty()) << c.name;
    }
    // A units file with fewer than seven values reads the missing ones as absent.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    LegacyArchiveWriter writer;
    writeDocument("unitsdata.archive", writer.binary(writer.object("UnitsModel", {}, { writer.number(0), writer.number(2) })));
    NBDataMigrationController::create()->migrateLegacyData();
    // 0 selects the imperial defaults and 2 turns wind from 9 into 8; the other three stay as the
    // system set them.
    EXPECT_EQ(currentUnits(), (Units { 0, 8, 12, 99, 97 }));
}

TEST_F(NBDataMigrationControllerTest, UnitSettingsFromTheFileWinOverTheFirstImportedLocation)
{
    // No unit system chosen yet: the first saved location (in the United States) would choose
    // imperial with miles per hour. The file's km/h comes after and stands.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(-1);
    writeDocument("settingsdata.archive", settingsArchive({ { { "key", "5005" }, { "city", "Denver" }, { "country", "US" } } }));
    writeDocument("unitsdata.archive", unitsArchive({ {}, 1, {}, {}, {}, {}, {} }));
    launch();
    migration->migrateLegacyData();
    EXPECT_TRUE(NBUnitPreferences::sharedPreferences()->unitSystemHasBeenSet());
    // Denver gives { 0, 9, 12, 99, 97 } and the file's wind code 1 changes the 9 to 7. In the
    // opposite order the location would choose the system last and put wind back to 9.
    EXPECT_EQ(currentUnits(), (Units { 0, 7, 12, 99, 97 }));
    EXPECT_TRUE(documentNames().empty());
    EXPECT_EQ(keysOf(controller->savedLocations()), (std::vector<std::string> { "5005" }));
}

TEST_F(NBDataMigrationControllerTest, ArchivesWithNothingToImportAreRemoved)
{
    // Neither file: nothing changes.
    launch();
    migration->migrateLegacyData();
    EXPECT_TRUE(controller->savedLocations().empty());
    EXPECT_EQ(currentUnits(), MetricDefaults);
    EXPECT_TRUE(documentNames().empty());

    // An empty list, a nil list, a list of nothing usable, a root without the GPS key: each
    // decodes, imports nothing and is deleted.
    std::vector<plat::Data> archives;
    archives.push_back(settingsArchive({}));
    {
        LegacyArchiveWriter writer;
        archives.push_back(writer.binary(settingsRoot(writer, LegacyArchiveWriter::nil())));
    }
    {
        LegacyArchiveWriter writer;
        // A string, a number and a location without a city: three different ways for an entry to
        // be unusable. The root is built directly here, since settingsRoot would add the GPS key.
        auto list = writer.array({ writer.string("349727"), writer.number(4), legacyLocation(writer, { { "key", "1001" } }) });
        archives.push_back(writer.binary(writer.object("AppModel", {}, { list })));
    }
    // The same migration object serves all the archives, so each call has to look at the folder
    // afresh.
    for (auto& bytes : archives) {
        writeDocument("settingsdata.archive", bytes);
        migration->migrateLegacyData();
        EXPECT_TRUE(controller->savedLocations().empty());
        EXPECT_FALSE(controller->serviceQueue());
        EXPECT_TRUE(documentNames().empty());
    }
}

TEST_F(NBDataMigrationControllerTest, WithoutALocationsControllerTheCitiesWaitForTheNextLaunch)
{
    writeDocument("settingsdata.archive", settingsArchive({ { { "key", "1001" }, { "city", "Zurich" } } }));
    writeDocument("unitsdata.archive", unitsArchive({ 0, {}, {}, {}, {}, {}, {} }));
    NBDataMigrationController::create()->migrateLegacyData();
    // The units file needs no controller and is used up, while the settings file keeps its own
    // name. Had it been deleted or set aside, the second launch could not import the city.
    EXPECT_EQ(documentNames(), (std::vector<std::string> { "settingsdata.archive" }));
    EXPECT_EQ(currentUnits().system, 0);

    launch();
    migration->migrateLegacyData();
    EXPECT_EQ(keysOf(controller->savedLocations()), (std::vector<std::string> { "1001" }));
    EXPECT_TRUE(documentNames().empty());
}

TEST_F(NBDataMigrationControllerTest, UnreadableAndHostileArchivesAreSetAsideAndImportNothing)
{
    // A binary property list made by hand: a header, one container object claiming `count`
    // members, the offset table and the trailer (which may itself claim `objects` entries).
    auto handMade = [](std::uint8_t marker, std::uint64_t count, std::uint64_t objects) {
        plat::Data bytes = { 'b', 'p', 'l', 'i', 's', 't', '0', '0', marker, 0x13 };
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(std::uint8_t(count >> shift));
        bytes.push_back(8); // offset table: the object at byte 8
        auto be64 = [&](std::uint64_t value) {
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.push_back(std::uint8_t(value >> shift));
        };
        bytes.insert(bytes.end(), { 0, 0, 0, 0, 0, 0, 1, 1 });
        // The trailer's last three numbers: how many objects there are, which one is the root, and
        // where the offset table starts. That is byte 18: 8 of header, the marker, the 0x13 and 8
        // of count.
        be64(objects);
        be64(0);
        be64(18);
        return bytes;
    };

    // make takes the root class name so that one case can produce both the settings and the units
    // file.
    struct Case {
        std::string name;
        std::function<plat::Data(const std::string& rootClass)> make;
    };
    // root is captured by value, because the returned function is called long after withRoot has
    // ended.
    auto withRoot = [](std::function<Uid(LegacyArchiveWriter&, const std::string&)> root) {
        return [root](const std::string& rootClass) {
            LegacyArchiveWriter writer;
            return writer.binary(root(writer, rootClass));
        };
    };
    const std::vector<Case> cases = {
        { "empty file", [](const std::string&) { return plat::Data {}; } },
        { "not a property list", [](const std::string&) { return plat::Data { 'h', 'e', 'l', 'l', 'o' }; } },
        { "truncated", [](const std::string& rootClass) {
             // Starts from a file that would import and cuts off the last third. A binary property
             // list keeps its trailer at the end, so the reader loses the way in to the objects.
             auto bytes = rootClass == "AppModel" ? settingsArchive({ { { "key", "1001" }, { "city", "Zurich" } } }) : unitsArchive({ 1, 1, 1, 1, 1, 1, 1 });
             bytes.resize(bytes.size() * 2 / 3);
             return bytes;
         } },
        { "a property list that is no archive", [](const std::string&) { return PropertyList(PropertyList::Dictionary { { "AppModel", 1 } }).toBinary(); } },
        { "root of another class", withRoot([](LegacyArchiveWriter& w, const std::string&) { return w.object("SomethingElse", {}, { w.array({}) }); }) },
        { "root is a string", withRoot([](LegacyArchiveWriter& w, const std::string& c) { return w.string(c); }) },
        { "object table of the wrong kind", [](const std::string& rootClass) {
             LegacyArchiveWriter w;
             auto archive = w.archive(w.object(rootClass, {}));
             (*archive.asDictionary())["$objects"] = PropertyList("not a table");
             return archive.toBinary();
         } },
        { "cycle of references", withRoot([](LegacyArchiveWriter& w, const std::string& c) {
             w.classEntry("NSMutableArray"); // entry 1; the array below is entry 2
             // The array's single member refers to entry 2, the array itself. It is passed seven
             // times below, so it stands in the place of the locations as well as in every units
             // place.
             auto list = w.raw(PropertyList::Dictionary { { "$class", w.classEntry("NSMutableArray") }, { "NS.objects", PropertyList::Array { Uid { 2 } } } });
             return w.object(c, {}, { list, list, list, list, list, list, list });
         }) },
        { "reference out of range", withRoot([](LegacyArchiveWriter& w, const std::string& c) { return w.object(c, {}, { Uid { 1u << 31 } }); }) },
        { "shared references multiplying to 2^40 values", withRoot([](LegacyArchiveWriter& w, const std::string& c) {
             // Each round makes an array that names the previous level twice. Forty rounds add
             // only forty small arrays, but following every reference would visit 2^40 numbers.
             Uid level = w.number(1);
             for (int i = 0; i < 40; ++i)
                 level = w.array({ level, level });
             return w.object(c, {}, { level });
         }) },
        { "array claiming 2^40 members", [&](const std::string&) { return handMade(0xAF, std::uint64_t(1) << 40, 1); } },
        { "dictionary claiming 2^62 members", [&](const std::string&) { return handMade(0xDF, std::uint64_t(1) << 62, 1); } },
        { "trailer claiming 2^60 objects", [&](const std::string&) { return handMade(0xAF, 0, std::uint64_t(1) << 60); } },
        // A dictionary whose key states three bytes, the last a NUL: libplist 2.2 aborted on it.
        { "key longer than its text", [](const std::string&) {
             return plat::Data { 'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 0x01, 0x02, 0x53, 'a', 'b', 0x00, 0x09,
                 8, 11, 15, // offset table
                 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16 };
         } },
    };
    launch();
    // The files set aside by one case are still there when the next one runs, so setting aside has
    // to replace them. The exact list of two names and the comparison of bytes would both show an
    // older copy.
    for (auto& c : cases) {
        writeDocument("settingsdata.archive", c.make("AppModel"));
        writeDocument("unitsdata.archive", c.make("UnitsModel"));
        migration->migrateLegacyData();
        EXPECT_TRUE(controller->savedLocations().empty()) << c.name;
        EXPECT_EQ(currentUnits(), MetricDefaults) << c.name;
        EXPECT_EQ(documentNames(), (std::vector<std::string> { "settingsdata.archive.unreadable", "unitsdata.archive.unreadable" })) << c.name;
        // The bytes are kept as they were.
        EXPECT_EQ(plat::files::read(documents("settingsdata.archive.unreadable")), c.make("AppModel")) << c.name;
    }

    // Locations that are not a list make the settings file suspect as a whole.
    {
        // The archive itself is sound and has the right root; only the locations are a string. A
        // nil list, by contrast, counts as nothing to import.
        LegacyArchiveWriter writer;
        writeDocument("settingsdata.archive", writer.binary(settingsRoot(writer, writer.string("Zurich"))));
        migration->migrateLegacyData();
        EXPECT_TRUE(controller->savedLocations().empty());
        EXPECT_FALSE(std::filesystem::exists(documents("settingsdata.archive")));
    }

    // A file too large to be one of the previous app's is not read at all.
    writeDocument("unitsdata.archive", unitsArchive({ 0, 0, 0, 0, 0, 0, 0 }));
    // Before it grows, this file is valid and would give { 0, 9, 12, 99, 97 }. One byte over the
    // limit is enough to refuse it, so the metric defaults below show that size alone decided.
    std::filesystem::resize_file(documents("unitsdata.archive"), plat::LegacyKeyedArchive::MaximumFileSize + 1);
    migration->migrateLegacyData();
    EXPECT_EQ(currentUnits(), MetricDefaults);
    EXPECT_EQ(std::filesystem::file_size(documents("unitsdata.archive.unreadable")), plat::LegacyKeyedArchive::MaximumFileSize + 1);

    // Files set aside are left alone from then on.
    auto before = documentNames();
    migration->migrateLegacyData();
    EXPECT_EQ(documentNames(), before);
}

TEST_F(NBDataMigrationControllerTest, ACrashWhileReadingAFileDoesNotRepeatAtTheNextLaunch)
{
    launch();
    writeDocument("settingsdata.archive", settingsArchive({ { { "key", "1001" }, { "city", "Zurich" } } }));
    writeDocument("unitsdata.archive", unitsArchive({ 1, 1, 1, 1, 1, 1, 1 }));
    // Kept to show later that renaming the file did not alter its contents.
    const auto units = plat::files::read(documents("unitsdata.archive"));

    // A reader fault on hostile bytes kills the process while it reads the units file: what is on
    // disk at that moment is what the next launch finds. (Looked at from inside the reader rather
    // than by dying in a forked child: a child forked beside the platform's threads can hang on
    // an allocator lock one of them held.)
    std::optional<std::vector<std::string>> onDiskWhileReading;
    // Reads the settings file normally and steps in only for the units file. The prefix test
    // matches it under its plain name as well as under the name it has once set aside.
    migration->setArchiveReader([&](const std::filesystem::path& file) -> std::optional<plat::LegacyKeyedArchive> {
        if (!file.filename().string().starts_with("unitsdata"))
            return plat::LegacyKeyedArchive::readFile(file);
        onDiskWhileReading = documentNames();
        return std::nullopt;
    });
    migration->migrateLegacyData();
    // Empty if the reader was never called for the units file, in which case the next check would
    // prove nothing.
    ASSERT_TRUE(onDiskWhileReading);
    // The file already has its new name while it is being read, so a crash at this point cannot
    // bring it back. The settings file is gone too, which shows it was dealt with first.
    EXPECT_EQ(*onDiskWhileReading, (std::vector<std::string> { "unitsdata.archive.unreadable" }));

    // The next launch finds the file already set aside, so it neither reads it nor crashes.
    EXPECT_EQ(documentNames(), (std::vector<std::string> { "unitsdata.archive.unreadable" }));
    EXPECT_EQ(plat::files::read(documents("unitsdata.archive.unreadable")), units);
    // Raised by a read of either file, so it covers a second look at the file set aside.
    bool read = false;
    migration->setArchiveReader([&](const std::filesystem::path& file) {
        read = true;
        return plat::LegacyKeyedArchive::readFile(file);
    });
    migration->migrateLegacyData();
    EXPECT_FALSE(read);
    // The seven ones would have given { 1, 7, 13, 100, 98 }, so pressure and wind direction would
    // reveal an import.
    EXPECT_EQ(currentUnits(), MetricDefaults);
    EXPECT_EQ(documentNames(), (std::vector<std::string> { "unitsdata.archive.unreadable" }));
}

TEST_F(NBDataMigrationControllerTest, FixtureArchiveReadBackByPlistutilImportsTheSame)
{
    if (std::system("command -v plistutil > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    // Written under a name the import does not look for, so that only the converted copy can be
    // imported. It is removed before the import so the folder can end up empty.
    writeDocument("binary.archive", settingsArchive({
        { { "key", "1001" }, { "city", "Zurich" }, { "lat", 47.37 }, { "lon", 8.54 }, { "country", "CH" }, { "hasOrvelleSource", true } },
        { { "key", "2002" }, { "city", "Bern" } },
    }));
    // libplist's own tool turns the fixture into an XML property list; the import reads that.
    std::string command = "plistutil -i '" + documents("binary.archive").string() + "' -o '"
        + documents("settingsdata.archive").string() + "' -f xml";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove(documents("binary.archive"));
    auto xml = plat::files::read(documents("settingsdata.archive"));
    ASSERT_TRUE(xml);
    std::string text(xml->begin(), xml->end());
    // References between objects appear in the XML as dictionaries with this key. Finding it, the
    // root class and the GPS key shows that the other tool understood the archive's structure.
    EXPECT_NE(text.find("<key>CF$UID</key>"), std::string::npos);
    EXPECT_NE(text.find("<string>AppModel</string>"), std::string::npos);
    EXPECT_NE(text.find("<key>currentGPSLocationKey</key>"), std::string::npos);

    launch();
    migration->migrateLegacyData();
    EXPECT_EQ(keysOf(controller->savedLocations()), (std::vector<std::string> { "1001", "2002" }));
    auto zurich = controller->savedLocationWithKey("1001")->location();
    // The coordinate has been through text and must still equal the same double exactly.
    EXPECT_EQ(zurich->geoPosition()->latitude(), 47.37);
    EXPECT_EQ(zurich->details()->sources().size(), 1u);
    EXPECT_TRUE(documentNames().empty());
}

TEST_F(NBDataMigrationControllerTest, LegacyModelsDescribeThemselvesForTheLog)
{
    LegacyArchiveWriter writer;
    auto city = legacyLocation(writer, { { "key", "1001" }, { "city", "New York" } });
    auto archive = plat::LegacyKeyedArchive::fromBytes(writer.binary(settingsRoot(writer, writer.array({ city }))));
    ASSERT_TRUE(archive);
    auto app = NBLegacyAppModel::decode(*archive);
    ASSERT_TRUE(app);
    // The city comes first although the archive has the key first, and quotes appear around the
    // value with a space but not around 1001.
    EXPECT_EQ(app->description(), "locations : ({city = \"New York\"; key = 1001; })");
    EXPECT_TRUE(app->currentGPSLocation().empty());
    EXPECT_EQ(app->preferences().size(), 1u);
    // A model that was never decoded has no list and prints "(null)", unlike the empty GPS list
    // above, which is present.
    EXPECT_EQ(NBLegacyAppModel().description(), "locations : (null)");

    // The model keeps values as they are, even a real or a string that matches no unit code.
    // Pressure is left unset to show how a missing value prints.
    NBLegacyUnitsModel units;
    units.setMetric(1);
    units.setWind(0);
    units.setPrecipitation(2.5);
    units.setWindDirection("x");
    EXPECT_EQ(units.description(), "metric = 1, wind = 0, pressure = (null), precipitation = 2.5, windDirection = x");
}
