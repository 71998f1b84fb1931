#pragma once

#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class KeyedArchiver;
class KeyedUnarchiver;
}

/// What the tile service tells of one overlay product: its valid time, where its tiles lie, how
/// deep it zooms and which frames exist. Never stored; the archive form exists only so the
/// record can travel as a service result.
class NBMapOverlayMetadata {
public:
    static constexpr const char* ClassName = "NBMapOverlayMetadata";

    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

    const std::optional<plat::Date>& timestamp() const { return m_timestamp; }
    void setTimestamp(std::optional<plat::Date> timestamp);

    const std::optional<std::string>& baseUrl() const { return m_baseUrl; }
    void setBaseUrl(std::optional<std::string> url) { m_baseUrl = std::move(url); }

    std::int32_t numberOfZoomLevels() const { return m_numberOfZoomLevels; }
    void setNumberOfZoomLevels(std::int32_t levels) { m_numberOfZoomLevels = levels; }

    /// Frame names "HHMM" (UTC), oldest first. Names that are not a time of day in exactly four
    /// ASCII digits are dropped: they become path components and file names.
    const std::vector<std::string>& frameTimeStrings() const { return m_frameTimeStrings; }
    void setFrameTimeStrings(std::vector<std::string> names);

    /// The frames as instants, one per frame name and in the same order, each the latest
    /// instant at or before the next frame's (the last one's at or before the valid time), so a
    /// sequence across midnight UTC is dated right. Empty without a valid time.
    const std::vector<plat::Date>& frameTimes() const { return m_frameTimes; }

    /// `baseUrl` followed by "/{t}/{z}/{x}_{y}.png" (frame, zoom, column, row); none without a
    /// base URL.
    std::optional<std::string> templateURL() const;
    /// The tile address the template gives for these values; none without a base URL or for a
    /// frame name that `isValidFrameTimeString` refuses.
    std::optional<std::string> tileURLForFrameTimeString(std::string_view frame, unsigned long zoomLevel,
        unsigned long xCoordinate, unsigned long yCoordinate) const;

    /// Exactly four ASCII digits forming a time of day: hour 00 to 23, minute 00 to 59.
    static bool isValidFrameTimeString(std::string_view name);

    void encode(plat::KeyedArchiver& archiver) const;
    static NBMapOverlayMetadata decode(const plat::KeyedUnarchiver& unarchiver);

    bool operator==(const NBMapOverlayMetadata& other) const
    {
        return m_type == other.m_type && m_timestamp == other.m_timestamp && m_baseUrl == other.m_baseUrl
            && m_numberOfZoomLevels == other.m_numberOfZoomLevels && m_frameTimeStrings == other.m_frameTimeStrings;
    }

private:
    void computeFrameTimes();

    std::int32_t m_type { 0 };
    std::optional<plat::Date> m_timestamp;
    std::optional<std::string> m_baseUrl;
    std::int32_t m_numberOfZoomLevels { 0 };
    std::vector<std::string> m_frameTimeStrings;
    // Worked out whenever the valid time or the names change, so reads need no lock.
    std::vector<plat::Date> m_frameTimes;
};
