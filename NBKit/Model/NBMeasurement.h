#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One value in one unit, as the weather service reports a physical quantity.
class NBMeasurement {
public:
    static constexpr const char* ClassName = "NBMeasurement";

    /// The amount as the service sent it (integer or fractional).
    const std::optional<double>& value() const { return m_value; }
    void setValue(std::optional<double> value) { m_value = std::move(value); }
    /// Unit-type code (0 feet ... 20 percent).
    int unitType() const { return m_unitType; }
    void setUnitType(int value) { m_unitType = value; }
    /// The service's unit text as sent; absent on measurements made by conversion.
    const std::optional<std::string>& unit() const { return m_unit; }
    void setUnit(std::optional<std::string> value) { m_unit = std::move(value); }

    static NBMeasurement measurementWithValue(std::optional<double> value, int unitType, std::optional<std::string> unit);

    /// The short label of its unit type.
    std::string nb_localizedUnit() const;
    /// This measurement in the user's unit for its quantity; itself when no conversion applies.
    NBMeasurement nb_measurementForCurrentUnitPreference() const;

    bool operator==(const NBMeasurement&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBMeasurement decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<double> m_value;
    int m_unitType { 0 };
    std::optional<std::string> m_unit;
};
