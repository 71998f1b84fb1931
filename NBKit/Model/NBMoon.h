#pragma once

#include "NBKit/Model/NBCelestialBody.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Moonrise, moonset, phase and age of one forecast day.
class NBMoon : public NBCelestialBody {
public:
    static constexpr const char* ClassName = "NBMoon";

    /// Moonrise.
    const std::optional<plat::Date>& rise() const { return m_rise; }
    const std::optional<double>& epochRise() const { return m_epochRise; }
    /// Moonset.
    const std::optional<plat::Date>& set() const { return m_set; }
    const std::optional<double>& epochSet() const { return m_epochSet; }
    /// The service's phase code (WaxingGibbous ...).
    const std::optional<std::string>& phaseCode() const { return m_phaseCode; }
    void setPhaseCode(std::optional<std::string> value) { m_phaseCode = std::move(value); }
    /// Age of the moon in days.
    int age() const { return m_age; }
    void setAge(int value) { m_age = value; }

    void setRise(std::optional<plat::Date> value) override { m_rise = std::move(value); }
    void setEpochRise(std::optional<double> value) override { m_epochRise = value; }
    void setSet(std::optional<plat::Date> value) override { m_set = std::move(value); }
    void setEpochSet(std::optional<double> value) override { m_epochSet = value; }

    /// The moon-phase number of `phaseCode`: 0 waning gibbous, 1 last quarter, 2 waning crescent,
    /// 3 new, 4 waxing crescent, 5 first quarter, 6 waxing gibbous, 7 full; -1 for an unknown code.
    int phase() const;
    /// The phase's name from the string table; for an unknown code the code itself.
    std::optional<std::string> localizedPhase() const;

    /// Compares `rise`, `epochRise`, `set`, `epochSet`, `phaseCode`, `age`.
    bool operator==(const NBMoon& other) const;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBMoon decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_rise;
    std::optional<double> m_epochRise;
    std::optional<plat::Date> m_set;
    std::optional<double> m_epochSet;
    std::optional<std::string> m_phaseCode;
    int m_age { 0 };
};
