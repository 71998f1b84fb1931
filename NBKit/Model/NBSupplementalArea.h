/*
 * Holds an area's level and its two names as a plain value that can be compared, hashed, archived
 * and logged.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// A further administrative area of a location.
class NBSupplementalArea {
public:
    static constexpr const char* ClassName = "NBSupplementalArea";

    int level() const { return m_level; }
    void setLevel(int value) { m_level = value; }
    const std::optional<std::string>& localizedName() const { return m_localizedName; }
    void setLocalizedName(std::optional<std::string> value) { m_localizedName = std::move(value); }
    const std::optional<std::string>& englishName() const { return m_englishName; }
    void setEnglishName(std::optional<std::string> value) { m_englishName = std::move(value); }

    // Compares members one by one, so a new member joins equality by itself; hash, encode, decode
    // and description must be extended by hand.
    bool operator==(const NBSupplementalArea&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBSupplementalArea decode(const plat::KeyedUnarchiver& unarchiver);

private:
    // Zero also stands for a level that was not found, whereas an absent name stays distinct from
    // an empty one.
    int m_level { 0 };
    std::optional<std::string> m_localizedName;
    std::optional<std::string> m_englishName;
};
