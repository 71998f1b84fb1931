#pragma once

#include "Platform/Foundation/TimeZone.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The time zone of a location as the weather service describes it.
class NBTimeZone {
public:
    static constexpr const char* ClassName = "NBTimeZone";

    /// Zone code as the service sends it.
    const std::optional<std::string>& timeZoneCode() const { return m_timeZoneCode; }
    void setTimeZoneCode(std::optional<std::string> value) { m_timeZoneCode = std::move(value); }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> value) { m_name = std::move(value); }
    /// Offset from GMT in hours (fractional for zones such as +5:30).
    const std::optional<double>& gmtOffset() const { return m_gmtOffset; }
    void setGmtOffset(std::optional<double> value) { m_gmtOffset = std::move(value); }
    /// True while daylight saving time is in force.
    bool isDayLightSaving() const { return m_dayLightSaving; }
    void setDayLightSaving(bool value) { m_dayLightSaving = value; }
    const std::optional<std::string>& nextOffsetChange() const { return m_nextOffsetChange; }
    void setNextOffsetChange(std::optional<std::string> value) { m_nextOffsetChange = std::move(value); }

    /// The fixed-offset zone of `gmtOffset` (rounded to whole seconds, so +5.5 hours is +5:30 and
    /// +5.75 hours +5:45); GMT when there is no offset.
    plat::TimeZone nb_makeNSTimeZone() const;

    bool operator==(const NBTimeZone&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBTimeZone decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_timeZoneCode;
    std::optional<std::string> m_name;
    std::optional<double> m_gmtOffset;
    bool m_dayLightSaving { false };
    std::optional<std::string> m_nextOffsetChange;
};
