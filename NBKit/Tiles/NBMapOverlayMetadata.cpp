/*
 * Holds one overlay product's metadata and turns its frame names into instants and tile addresses.
 * The valid time and the names both feed the derived instants, so either setter rebuilds them and
 * they may be set in any order. The archive carries only the inputs: decoding filters the names
 * again and works the instants out anew.
 */
#include "NBKit/Tiles/NBMapOverlayMetadata.h"

#include "NBKit/Model/NBCalendarAdditions.h"
#include "NBKit/Model/NBRecordArchiving.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Foundation/TimeZone.h"

#include <algorithm>
#include <deque>

void NBMapOverlayMetadata::setTimestamp(std::optional<plat::Date> timestamp)
{
    m_timestamp = std::move(timestamp);
    computeFrameTimes();
}

void NBMapOverlayMetadata::setFrameTimeStrings(std::vector<std::string> names)
{
    // Filtering comes before the rebuild because `computeFrameTimes` hands both halves of each
    // name to `std::stoi`, which throws on text without digits. The order of the names that stay
    // is kept.
    std::erase_if(names, [](const std::string& name) { return !isValidFrameTimeString(name); });
    m_frameTimeStrings = std::move(names);
    computeFrameTimes();
}

bool NBMapOverlayMetadata::isValidFrameTimeString(std::string_view name)
{
    // The length is tested first, so the four indexed reads below stay in range.
    if (name.size() != 4 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int hour = (name[0] - '0') * 10 + (name[1] - '0');
    int minute = (name[2] - '0') * 10 + (name[3] - '0');
    // "2359" passes; "2400" fails on the hour and "2360" on the minute.
    return hour < 24 && minute < 60;
}

void NBMapOverlayMetadata::computeFrameTimes()
{
    m_frameTimes.clear();
    if (!m_timestamp)
        return;
    auto calendar = plat::Calendar::gregorian(plat::TimeZone::gmt());
    std::deque<plat::Date> times;
    // With a valid time of 00:10 and the names "2350", "0000", "0010", the walk gives 00:10 and
    // 00:00 of that day, then 23:50 of the day before.
    plat::Date reference = *m_timestamp;
    // From the newest frame back: each frame is the latest matching instant at or before the one
    // after it.
    for (auto it = m_frameTimeStrings.rbegin(); it != m_frameTimeStrings.rend(); ++it) {
        int hour = std::stoi(it->substr(0, 2));
        int minute = std::stoi(it->substr(2, 2));
        reference = nb_previousDateBeforeDate(calendar, reference, hour, minute);
        // The walk runs newest to oldest, so adding at the front restores the order of the names.
        times.push_front(reference);
    }
    m_frameTimes.assign(times.begin(), times.end());
}

std::optional<std::string> NBMapOverlayMetadata::templateURL() const
{
    if (!m_baseUrl)
        return std::nullopt;
    return *m_baseUrl + "/{t}/{z}/{x}_{y}.png";
}

std::optional<std::string> NBMapOverlayMetadata::tileURLForFrameTimeString(std::string_view frame, unsigned long zoomLevel,
    unsigned long xCoordinate, unsigned long yCoordinate) const
{
    if (!m_baseUrl || !isValidFrameTimeString(frame))
        return std::nullopt;
    std::string base = *m_baseUrl;
    // A base that already ends in "/" gets no second one.
    if (!base.ends_with('/'))
        base += '/';
    return base + std::string(frame) + "/" + std::to_string(zoomLevel) + "/" + std::to_string(xCoordinate) + "_"
        + std::to_string(yCoordinate) + ".png";
}

void NBMapOverlayMetadata::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "type", static_cast<int>(m_type));
    nb_encodeField(archiver, "timestamp", m_timestamp);
    nb_encodeField(archiver, "baseUrl", m_baseUrl);
    nb_encodeField(archiver, "numberOfZoomLevels", static_cast<int>(m_numberOfZoomLevels));
    // Wrapped in an optional to match the type `decode` reads. The instants are left out, as they
    // follow from the time and the names.
    nb_encodeField(archiver, "frameTimeStrings", std::optional(m_frameTimeStrings));
}

NBMapOverlayMetadata NBMapOverlayMetadata::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBMapOverlayMetadata record;
    int type = 0, levels = 0;
    std::optional<plat::Date> timestamp;
    std::optional<std::vector<std::string>> frames;
    nb_decodeField(unarchiver, "type", type);
    nb_decodeField(unarchiver, "timestamp", timestamp);
    nb_decodeField(unarchiver, "baseUrl", record.m_baseUrl);
    nb_decodeField(unarchiver, "numberOfZoomLevels", levels);
    nb_decodeField(unarchiver, "frameTimeStrings", frames);
    record.m_type = type;
    record.m_numberOfZoomLevels = levels;
    // Set directly, not through `setTimestamp`, since the setter on the next line computes the
    // instants once both inputs are there.
    record.m_timestamp = timestamp;
    record.setFrameTimeStrings(frames.value_or(std::vector<std::string> {}));
    return record;
}
