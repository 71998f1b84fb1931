#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// A country, region or market area of a location.
class NBArea {
public:
    static constexpr const char* ClassName = "NBArea";

    /// Code of the area (for a country the two-letter country code).
    const std::optional<std::string>& areaId() const { return m_areaId; }
    void setAreaId(std::optional<std::string> value) { m_areaId = std::move(value); }
    const std::optional<std::string>& englishName() const { return m_englishName; }
    void setEnglishName(std::optional<std::string> value) { m_englishName = std::move(value); }
    /// Name in the request language.
    const std::optional<std::string>& localizedName() const { return m_localizedName; }
    void setLocalizedName(std::optional<std::string> value) { m_localizedName = std::move(value); }

    /// `localizedName` when present and not empty, else `englishName`.
    const std::optional<std::string>& preferredName() const;

    bool operator==(const NBArea&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBArea decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_areaId;
    std::optional<std::string> m_englishName;
    std::optional<std::string> m_localizedName;
};
