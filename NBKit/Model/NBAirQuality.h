/*
 * Pairs two integers, the reading and its category number, with optional texts for the name,
 * category and type. The texts can be absent; the integers cannot, and start at 0. Category text
 * and category number are stored independently, so their agreement depends on whoever sets them.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One air-quality, pollen or UV entry of a forecast day.
class NBAirQuality {
public:
    static constexpr const char* ClassName = "NBAirQuality";

    /// What the entry measures ("UVIndex", "AirQuality", "Grass" ...).
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> value) { m_name = std::move(value); }
    /// The measured value or index.
    int airQualityValue() const { return m_airQualityValue; }
    void setAirQualityValue(int value) { m_airQualityValue = value; }
    const std::optional<std::string>& category() const { return m_category; }
    void setCategory(std::optional<std::string> value) { m_category = std::move(value); }
    int categoryValue() const { return m_categoryValue; }
    void setCategoryValue(int value) { m_categoryValue = value; }
    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string> value) { m_type = std::move(value); }

    bool operator==(const NBAirQuality&) const = default;
    // Covers the same five fields as operator==, so that equal entries hash alike.
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBAirQuality decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_name;
    // A 0 may be a real reading or one that was never set; a plain int cannot tell the two apart.
    int m_airQualityValue { 0 };
    std::optional<std::string> m_category;
    int m_categoryValue { 0 };
    std::optional<std::string> m_type;
};
