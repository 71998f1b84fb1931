#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <optional>
#include <string>

namespace plat {
class LegacyKeyedArchive;
}

/// The root object of the previous app generation's "unitsdata.archive", archived under the
/// class name "UnitsModel": seven numbers written without keys, of which five are the unit
/// choices. It is only ever read, once, by the data import.
///
/// Each field holds the value as the archive had it, absent for nil or a missing value; the
/// import decides what a usable code is, so a value of another kind is kept here as it was read.
class NBLegacyUnitsModel {
public:
    static constexpr const char* ArchivedClassName = "UnitsModel";

    NBLegacyUnitsModel() = default;

    /// Reads the seven values in order (the fifth and sixth are dropped). None when the object
    /// is not a "UnitsModel".
    static std::optional<NBLegacyUnitsModel> decode(plat::LegacyKeyedArchive& decoder);

    /// 0 imperial, 1 metric.
    const std::optional<plat::PropertyList>& metric() const { return m_metric; }
    void setMetric(std::optional<plat::PropertyList> value) { m_metric = std::move(value); }
    /// 0 miles per hour, 1 kilometres per hour, 2 knots.
    const std::optional<plat::PropertyList>& wind() const { return m_wind; }
    void setWind(std::optional<plat::PropertyList> value) { m_wind = std::move(value); }
    /// 0 inches of mercury, 1 kilopascals, 2 millibars.
    const std::optional<plat::PropertyList>& pressure() const { return m_pressure; }
    void setPressure(std::optional<plat::PropertyList> value) { m_pressure = std::move(value); }
    /// 0 imperial, 1 metric.
    const std::optional<plat::PropertyList>& precipitation() const { return m_precipitation; }
    void setPrecipitation(std::optional<plat::PropertyList> value) { m_precipitation = std::move(value); }
    /// 0 compass text, 1 degrees.
    const std::optional<plat::PropertyList>& windDirection() const { return m_windDirection; }
    void setWindDirection(std::optional<plat::PropertyList> value) { m_windDirection = std::move(value); }

    /// "metric = 1, wind = 0, pressure = 2, precipitation = 1, windDirection = 0", for the log.
    std::string description() const;

private:
    std::optional<plat::PropertyList> m_metric;
    std::optional<plat::PropertyList> m_wind;
    std::optional<plat::PropertyList> m_pressure;
    std::optional<plat::PropertyList> m_precipitation;
    std::optional<plat::PropertyList> m_windDirection;
};
