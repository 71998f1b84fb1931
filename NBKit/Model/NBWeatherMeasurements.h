#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// A quantity reported twice, once metric and once imperial.
class NBWeatherMeasurements {
public:
    static constexpr const char* ClassName = "NBWeatherMeasurements";

    const NBMeasurement& metric() const { return m_metric; }
    void setMetric(NBMeasurement value) { m_metric = std::move(value); }
    const NBMeasurement& imperial() const { return m_imperial; }
    void setImperial(NBMeasurement value) { m_imperial = std::move(value); }

    /// `metric` when the user's unit system is metric (1), else `imperial`; decided at each call.
    const NBMeasurement& nb_measurementForCurrentUnitSystem() const;
    /// The side for the current unit system, in the user's unit for its quantity.
    NBMeasurement nb_measurementForCurrentUnitPreference() const;

    bool operator==(const NBWeatherMeasurements&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBWeatherMeasurements decode(const plat::KeyedUnarchiver& unarchiver);

private:
    NBMeasurement m_metric;
    NBMeasurement m_imperial;
};
