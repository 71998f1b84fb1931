#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <optional>
#include <string>

namespace plat {
class LegacyKeyedArchive;
}

/// The root object of the previous app generation's "settingsdata.archive", archived under the
/// class name "AppModel": the saved locations (one dictionary each), the GPS location and the
/// app's preferences. It is only ever read, once, by the data import; nothing writes it any more.
///
/// Only `locations` is imported. `currentGPSLocation` and `preferences` are read so that the
/// values stay in their order, then dropped; a value of another kind in their place reads as
/// empty rather than spoiling the import of the cities.
class NBLegacyAppModel {
public:
    static constexpr const char* ArchivedClassName = "AppModel";
    static constexpr const char* CurrentGPSLocationKey = "currentGPSLocationKey";

    NBLegacyAppModel() = default;

    /// Reads the values in their archived order: the locations (unkeyed), the GPS location (under
    /// "currentGPSLocationKey"), the preferences (unkeyed). None when the object is not an
    /// "AppModel" or when its locations are something other than a list (or nil): such a file
    /// was not written by the previous app and is not to be trusted.
    static std::optional<NBLegacyAppModel> decode(plat::LegacyKeyedArchive& decoder);

    /// The saved locations, in the user's order; none when the archive held nil.
    const std::optional<plat::PropertyList::Array>& locations() const { return m_locations; }
    void setLocations(std::optional<plat::PropertyList::Array> locations) { m_locations = std::move(locations); }
    /// Empty when the key was absent.
    const plat::PropertyList::Array& currentGPSLocation() const { return m_currentGPSLocation; }
    const plat::PropertyList::Dictionary& preferences() const { return m_preferences; }

    /// "locations : " and the locations, for the log.
    std::string description() const;

private:
    std::optional<plat::PropertyList::Array> m_locations;
    plat::PropertyList::Array m_currentGPSLocation;
    plat::PropertyList::Dictionary m_preferences;
};
