#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The lowest and highest temperature of a forecast day.
class NBTemperatureRange {
public:
    static constexpr const char* ClassName = "NBTemperatureRange";

    /// Lowest value of the day.
    const NBMeasurement& minimum() const { return m_minimum; }
    void setMinimum(NBMeasurement value) { m_minimum = std::move(value); }
    /// Highest value of the day.
    const NBMeasurement& maximum() const { return m_maximum; }
    void setMaximum(NBMeasurement value) { m_maximum = std::move(value); }

    bool operator==(const NBTemperatureRange&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBTemperatureRange decode(const plat::KeyedUnarchiver& unarchiver);

private:
    NBMeasurement m_minimum;
    NBMeasurement m_maximum;
};
