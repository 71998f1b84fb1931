#include "Locations/Migration/NBDataMigrationController.h"

#include "Locations/Migration/NBLegacyAppModel.h"
#include "Locations/Migration/NBLegacyUnitsModel.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"
#include "Platform/Foundation/Log.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace {

using Dictionary = plat::PropertyList::Dictionary;

std::filesystem::path documentsFile(const char* name)
{
    return plat::Container::current().documents() / name;
}

bool fileExists(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

void deleteFile(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error)
        plat::log::warning("Could not delete " + file.filename().string() + " after its import: " + error.message());
}

// Set aside under a new name before it is read, so that a crash while reading it (hostile bytes,
// a reader fault) can't repeat at every launch: the import only looks for the original name. A
// file that reads is deleted after its import; one that doesn't stays under the new name, so the
// user's old data is still on the device. None when the file can't be renamed: then it is not
// read at all, since nothing would keep a crash from repeating.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file)
{
    auto aside = file;
    aside += NBDataMigrationController::UnreadableSuffix;
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        plat::log::warning(file.filename().string() + " could not be set aside for its import, so it is not read: " + error.message());
        return std::nullopt;
    }
    return aside;
}

void reportUnreadable(const std::filesystem::path& aside)
{
    plat::log::warning(aside.filename().string() + " could not be read as an archive of the previous app; kept under that name");
}

const std::string* stringMember(const Dictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.asString();
}

std::optional<double> numberMember(const Dictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return std::nullopt;
    auto number = it->second.numberValue();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// "Present and a number", as the previous app's number objects were: integers, reals (their
// integer part) and booleans.
std::optional<std::int64_t> legacyCode(const std::optional<plat::PropertyList>& value)
{
    if (!value)
        return std::nullopt;
    if (auto* integer = value->asInteger())
        return *integer;
    if (auto* flag = value->asBool())
        return *flag ? 1 : 0;
    if (auto* real = value->asReal()) {
        if (!std::isfinite(*real) || std::abs(*real) > 1e15)
            return std::nullopt;
        return std::int64_t(*real);
    }
    return std::nullopt;
}

// The unit setting a legacy unit code stands for, by the table of that unit (legacy code, setting);
// none for a code the previous app did not have, which leaves the setting alone.
std::optional<int> mappedCode(const std::optional<plat::PropertyList>& value, std::initializer_list<std::pair<int, int>> table)
{
    auto code = legacyCode(value);
    if (!code)
        return std::nullopt;
    for (auto [legacy, setting] : table) {
        if (legacy == *code)
            return setting;
    }
    return std::nullopt;
}

std::optional<NBLocation> locationFromLegacyLocation(const Dictionary& legacy)
{
    const std::string* key = stringMember(legacy, "key");
    const std::string* city = stringMember(legacy, "city");
    if (!key || !city)
        return std::nullopt;
    // The key goes into request paths and store names: only the service's own form is taken.
    if (!NBUserLocationsController::isWellFormedLocationKey(*key)) {
        plat::log::warning("Skipped a location of the previous app with a malformed key");
        return std::nullopt;
    }

    NBLocation location;
    location.setKey(*key);
    location.setLocalizedName(*city);

    auto latitude = numberMember(legacy, "lat");
    auto longitude = numberMember(legacy, "lon");
    if (latitude && longitude && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180) {
        NBGeoPosition position;
        position.setLatitude(*latitude);
        position.setLongitude(*longitude);
        location.setGeoPosition(position);
    }

    NBAdminArea adminArea;
    if (const std::string* country = stringMember(legacy, "country")) {
        adminArea.setCountryId(*country);
        NBArea countryArea;
        countryArea.setAreaId(*country);
        location.setCountry(countryArea);
    }
    if (const std::string* name = stringMember(legacy, "administrativeArea"))
        adminArea.setLocalizedName(*name);
    if (const std::string* state = stringMember(legacy, "state"))
        adminArea.setAdminAreaId(*state);
    location.setAdminArea(adminArea);

    NBNimbDetail details;
    if (const std::string* dma = stringMember(legacy, "dma")) {
        NBArea dmaArea;
        dmaArea.setAreaId(*dma);
        details.setDma(dmaArea);
    }
    if (auto it = legacy.find("hasOrvelleSource"); it != legacy.end() && it->second.boolValue()) {
        NBSource source;
        source.setSourceName(NBDataMigrationController::OrvelleSourceName);
        source.setDataType("");
        details.setSources({ source });
    }
    location.setDetails(details);
    return location;
}

}

std::shared_ptr<NBDataMigrationController> NBDataMigrationController::create()
{
    return std::shared_ptr<NBDataMigrationController>(new NBDataMigrationController());
}

void NBDataMigrationController::migrateLegacyData()
{
    migrateLegacyLocationsData();
    migrateLegacySettingsData();
}

void NBDataMigrationController::migrateLegacyLocationsData()
{
    auto file = documentsFile(LegacyLocationsFileName);
    if (!fileExists(file))
        return;
    if (!m_userLocationsController) {
        plat::log::warning(std::string("No locations controller to import ") + LegacyLocationsFileName + " into; left for the next launch");
        return;
    }

    auto aside = setAside(file);
    if (!aside)
        return;
    auto archive = m_archiveReader(*aside);
    auto model = archive ? NBLegacyAppModel::decode(*archive) : std::nullopt;
    if (!model) {
        reportUnreadable(*aside);
        return;
    }
    plat::log::info("Importing " + model->description());
    if (model->locations() && !model->locations()->empty())
        createLocationsFromLegacyLocations(*model->locations());
    deleteFile(*aside);
}

std::size_t NBDataMigrationController::createLocationsFromLegacyLocations(const plat::PropertyList::Array& legacyLocations)
{
    auto controller = m_userLocationsController;
    if (!controller)
        return 0;
    std::size_t saved = 0;
    for (auto& legacy : legacyLocations) {
        auto* dictionary = legacy.asDictionary();
        auto location = dictionary ? locationFromLegacyLocation(*dictionary) : std::nullopt;
        if (!location)
            continue;
        auto userLocation = std::make_shared<NBUserLocation>();
        userLocation->setLastUpdated(plat::Date::fromTimeIntervalSince1970(ImportedLastUpdated));
        userLocation->setLocation(location);
        controller->saveLocation(userLocation);
        if (controller->savedLocationWithKey(*location->key()) == userLocation)
            ++saved;
    }
    // The controller looked for out-of-date locations when it was made, before these existed;
    // without a second look the partial records would stand until the next launch.
    if (saved > 0)
        controller->refreshOldLocations();
    return saved;
}

void NBDataMigrationController::migrateLegacySettingsData()
{
    auto file = documentsFile(LegacySettingsFileName);
    if (!fileExists(file))
        return;

    auto aside = setAside(file);
    if (!aside)
        return;
    auto archive = m_archiveReader(*aside);
    auto model = archive ? NBLegacyUnitsModel::decode(*archive) : std::nullopt;
    if (!model) {
        reportUnreadable(*aside);
        return;
    }
    plat::log::info("Importing " + model->description());
    createUnitSettingFromLegacySettings(*model);
    deleteFile(*aside);
}

void NBDataMigrationController::createUnitSettingFromLegacySettings(const NBLegacyUnitsModel& legacySettings)
{
    auto preferences = NBUnitPreferences::sharedPreferences();

    // Choosing the system resets every unit to its defaults, so it goes first.
    if (auto system = mappedCode(legacySettings.metric(), { { 1, 1 }, { 0, 0 } }))
        preferences->setUnitSystem(*system);
    if (auto wind = mappedCode(legacySettings.wind(), { { 2, 8 }, { 1, 7 }, { 0, 9 } }))
        preferences->setWindSpeedUnit(*wind);
    if (auto pressure = mappedCode(legacySettings.pressure(), { { 2, 14 }, { 1, 13 }, { 0, 12 } }))
        preferences->setPressureUnit(*pressure);
    if (auto precipitation = mappedCode(legacySettings.precipitation(), { { 1, 100 }, { 0, 99 } }))
        preferences->setPrecipitationUnitSystem(*precipitation);
    if (auto direction = mappedCode(legacySettings.windDirection(), { { 1, 98 }, { 0, 97 } }))
        preferences->setWindDirectionUnit(*direction);
}
