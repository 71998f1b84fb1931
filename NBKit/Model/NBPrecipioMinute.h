/*
 * Describes one interval of the minute forecast as a plain value: when it starts, what falls, how
 * strongly and in which colours. NBPrecipioMinuteParser fills it from JSON, and NBPrecipioForecast
 * keeps a list of them and reads the type to tell dry from wet. Type and threshold are plain int
 * codes that default to 0, while most other fields are optional.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/Color.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One minute interval of the minute-by-minute precipitation forecast.
class NBPrecipioMinute {
public:
    static constexpr const char* ClassName = "NBPrecipioMinute";

    const std::optional<plat::Color>& color() const { return m_color; }
    void setColor(std::optional<plat::Color> value) { m_color = std::move(value); }
    const std::optional<plat::Color>& simplifiedColor() const { return m_simplifiedColor; }
    void setSimplifiedColor(std::optional<plat::Color> value) { m_simplifiedColor = std::move(value); }
    const std::optional<double>& dbz() const { return m_dbz; }
    void setDbz(std::optional<double> value) { m_dbz = std::move(value); }
    // A plain int, so an interval whose minute was never set looks the same as minute 0.
    int minute() const { return m_minute; }
    void setMinute(int value) { m_minute = value; }
    /// 0 none, 1 rain, 2 snow, 3 ice, 4 mix.
    int precipitationType() const { return m_precipitationType; }
    // Stores the value without a range check. NBPrecipioForecast treats every non-zero type as
    // precipitation, so an unknown code counts as wet there although its display word is "Dry".
    void setPrecipitationType(int value) { m_precipitationType = value; }
    /// 0 none, 1 light, 2 light-moderate, 3 moderate, 4 heavy.
    int threshold() const { return m_threshold; }
    void setThreshold(int value) { m_threshold = value; }
    /// Takes no part in equality or hash.
    const std::optional<std::string>& shortPhrase() const { return m_shortPhrase; }
    void setShortPhrase(std::optional<std::string> value) { m_shortPhrase = std::move(value); }
    const std::optional<plat::Date>& dateTime() const { return m_dateTime; }
    void setDateTime(std::optional<plat::Date> value) { m_dateTime = std::move(value); }
    const std::optional<plat::TimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(std::optional<plat::TimeZone> value) { m_timeZone = std::move(value); }
    // The parser reads this from its own JSON key, apart from the date. Nothing here converts one
    // to the other or checks that they agree, so setting one leaves the other as it was.
    const std::optional<double>& epochDateTime() const { return m_epochDateTime; }
    void setEpochDateTime(std::optional<double> value) { m_epochDateTime = std::move(value); }

    /// The fixed English word of the type: "Rain", "Snow", "Ice", "Wintry Mix", else "Dry".
    std::string localizedPrecipitation() const;

    /// Compares `color`, `simplifiedColor`, `dbz`, `minute`, `precipitationType`, `threshold`, `dateTime`, `timeZone`, `epochDateTime`.
    bool operator==(const NBPrecipioMinute& other) const;
    // Built from the members operator== compares, so equal intervals give equal hashes.
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBPrecipioMinute decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Color> m_color;
    std::optional<plat::Color> m_simplifiedColor;
    std::optional<double> m_dbz;
    int m_minute { 0 };
    // The initializers matter: without them a default-constructed interval would hold
    // indeterminate ints, and decode() starts from exactly such a record.
    int m_precipitationType { 0 };
    int m_threshold { 0 };
    std::optional<std::string> m_shortPhrase;
    std::optional<plat::Date> m_dateTime;
    std::optional<plat::TimeZone> m_timeZone;
    std::optional<double> m_epochDateTime;
};
