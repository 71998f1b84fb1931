#pragma once

#include "NBKit/Model/NBDirection.h"
#include "NBKit/Model/NBWeatherMeasurements.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Wind direction and speed.
class NBWind {
public:
    static constexpr const char* ClassName = "NBWind";

    const NBDirection& direction() const { return m_direction; }
    void setDirection(NBDirection value) { m_direction = std::move(value); }
    /// Both sides, or only the side of the unit system the answer was requested in.
    const NBWeatherMeasurements& speed() const { return m_speed; }
    void setSpeed(NBWeatherMeasurements value) { m_speed = std::move(value); }

    bool operator==(const NBWind&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBWind decode(const plat::KeyedUnarchiver& unarchiver);

private:
    NBDirection m_direction;
    NBWeatherMeasurements m_speed;
};
