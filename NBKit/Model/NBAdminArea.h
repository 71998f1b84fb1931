#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The first-level administrative area of a location (for the United States the state).
class NBAdminArea {
public:
    static constexpr const char* ClassName = "NBAdminArea";

    /// Code of the area (for the United States the two-letter state code).
    const std::optional<std::string>& adminAreaId() const { return m_adminAreaId; }
    void setAdminAreaId(std::optional<std::string> value) { m_adminAreaId = std::move(value); }
    const std::optional<std::string>& localizedName() const { return m_localizedName; }
    void setLocalizedName(std::optional<std::string> value) { m_localizedName = std::move(value); }
    const std::optional<std::string>& englishName() const { return m_englishName; }
    void setEnglishName(std::optional<std::string> value) { m_englishName = std::move(value); }
    /// Administrative level.
    int level() const { return m_level; }
    void setLevel(int value) { m_level = value; }
    const std::optional<std::string>& localizedType() const { return m_localizedType; }
    void setLocalizedType(std::optional<std::string> value) { m_localizedType = std::move(value); }
    const std::optional<std::string>& englishType() const { return m_englishType; }
    void setEnglishType(std::optional<std::string> value) { m_englishType = std::move(value); }
    /// Two-letter code of the country the area lies in.
    const std::optional<std::string>& countryId() const { return m_countryId; }
    void setCountryId(std::optional<std::string> value) { m_countryId = std::move(value); }

    /// `localizedName` when present and not empty, else `englishName`.
    const std::optional<std::string>& preferredName() const;

    // Regions in which the map overlays choose their radar and satellite products.
    bool isInNorthwestEuropeMosaic() const;
    bool isInScandinavianMosaic() const;
    /// The United States without Alaska and Hawaii.
    bool isInContinentalUnitedStates() const;

    bool operator==(const NBAdminArea&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBAdminArea decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_adminAreaId;
    std::optional<std::string> m_localizedName;
    std::optional<std::string> m_englishName;
    int m_level { 0 };
    std::optional<std::string> m_localizedType;
    std::optional<std::string> m_englishType;
    std::optional<std::string> m_countryId;
};
