#pragma once

#include "Locations/Forward.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

/// The one-time import of what the previous generation of the app left in the documents
/// directory: the saved cities ("settingsdata.archive") become saved user locations through the
/// locations controller, and the unit choices ("unitsdata.archive") become unit settings.
///
/// Each file is removed right after its own import, so the files themselves are the only record
/// of work left: once both are gone every launch does nothing. Before a file is read it is renamed
/// with ".unreadable" appended, and only a successful import removes it: a file that cannot be
/// read as an archive of the previous app stays under that name, so the user's old data is still
/// there for a later look, and the import, which looks for the original names only, does not try
/// it again — not even after a crash while reading it.
///
/// Main thread only; runs synchronously early at start-up, before GPS tracking starts.
class NBDataMigrationController {
public:
    static constexpr const char* LegacyLocationsFileName = "settingsdata.archive";
    static constexpr const char* LegacySettingsFileName = "unitsdata.archive";
    /// Appended to the name of a file while it is read, and kept when it could not be read.
    static constexpr const char* UnreadableSuffix = ".unreadable";
    /// Reads a legacy archive file; `plat::LegacyKeyedArchive::readFile` unless a test sets another.
    using ArchiveReader = std::function<std::optional<plat::LegacyKeyedArchive>(const std::filesystem::path&)>;
    /// Imported locations are stamped as last fetched one second into 1970, so the locations
    /// controller sees them as long out of date and fetches them in full.
    static constexpr double ImportedLastUpdated = 1;
    /// The data source a legacy location with "hasOrvelleSource" had.
    static constexpr const char* OrvelleSourceName = "Orvelle";

    static std::shared_ptr<NBDataMigrationController> create();

    /// The controller the imported locations are saved through; set by the composition root.
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    void setArchiveReader(ArchiveReader reader) { m_archiveReader = std::move(reader); }

    /// Imports the locations, then the unit settings, so the unit choices of the file win over
    /// the unit system the first imported location may have chosen. Every launch calls it.
    void migrateLegacyData();
    /// Imports "settingsdata.archive" when it exists. Without a locations controller the file
    /// is left for a later launch rather than lost.
    void migrateLegacyLocationsData();
    /// Saves one user location per dictionary that has a well-formed "key" and a "city", in
    /// order; then has the saved ones fetched in full. Answers how many were saved.
    std::size_t createLocationsFromLegacyLocations(const plat::PropertyList::Array& legacyLocations);
    /// Imports "unitsdata.archive" when it exists.
    void migrateLegacySettingsData();
    /// Applies the legacy unit codes to the shared unit preferences: the unit system first (which
    /// resets every unit), then each unit. Absent values, values that are not numbers and codes
    /// the previous app did not have leave their setting alone.
    void createUnitSettingFromLegacySettings(const NBLegacyUnitsModel& legacySettings);

private:
    NBDataMigrationController() = default;

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    ArchiveReader m_archiveReader { plat::LegacyKeyedArchive::readFile };
};
