/*
 * Stores the rise and set times of the sun, both as dates and as epoch numbers, behind the setter
 * interface of NBCelestialBody. Code that holds the base type can fill a sun through those virtual
 * setters, while the getters here read the stored fields.
 */
#pragma once

#include "NBKit/Model/NBCelestialBody.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Sunrise and sunset of one forecast day.
class NBSun : public NBCelestialBody {
public:
    static constexpr const char* ClassName = "NBSun";

    /// Sunrise.
    const std::optional<plat::Date>& rise() const { return m_rise; }
    // Independent of rise(): nothing in this class derives one from the other.
    const std::optional<double>& epochRise() const { return m_epochRise; }
    /// Sunset.
    const std::optional<plat::Date>& set() const { return m_set; }
    const std::optional<double>& epochSet() const { return m_epochSet; }

    // Each setter writes one field, so a caller changing the date must also set the epoch value to
    // keep them in step.
    void setRise(std::optional<plat::Date> value) override { m_rise = std::move(value); }
    void setEpochRise(std::optional<double> value) override { m_epochRise = value; }
    void setSet(std::optional<plat::Date> value) override { m_set = std::move(value); }
    void setEpochSet(std::optional<double> value) override { m_epochSet = value; }

    /// Compares `rise`, `epochRise`, `set`, `epochSet`.
    bool operator==(const NBSun& other) const;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBSun decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_rise;
    std::optional<double> m_epochRise;
    std::optional<plat::Date> m_set;
    std::optional<double> m_epochSet;
};
