/*
 * Implements comparison, hashing, archiving and two dryness queries for the minute forecast. The
 * queries read the lists and phrase as they are on each call and cache nothing, so they follow
 * later setter calls.
 */
#include "NBKit/Model/NBPrecipioForecast.h"

#include "NBKit/Model/NBRecordArchiving.h"

bool NBPrecipioForecast::operator==(const NBPrecipioForecast& other) const
{
    return m_summaries == other.m_summaries
        && m_phrase == other.m_phrase
        && m_intervals == other.m_intervals;
}

std::size_t NBPrecipioForecast::hash() const
{
    // Feeds in the same three members that operator== compares; a member added to one belongs in
    // the other, or equal forecasts could hash differently.
    NBHasher hasher;
    hasher.add(m_summaries);
    hasher.add(m_phrase);
    hasher.add(m_intervals);
    return hasher.value();
}

void NBPrecipioForecast::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "intervals", m_intervals);
    nb_encodeField(archiver, "phrase", m_phrase);
    nb_encodeField(archiver, "summaries", m_summaries);
}

NBPrecipioForecast NBPrecipioForecast::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBPrecipioForecast record;
    nb_decodeField(unarchiver, "intervals", record.m_intervals);
    nb_decodeField(unarchiver, "phrase", record.m_phrase);
    nb_decodeField(unarchiver, "summaries", record.m_summaries);
    return record;
}

bool NBPrecipioForecast::isAllDry() const
{
    // With one summary and no intervals the type counts as 0, so the result is true even if a
    // phrase is set. With one summary and a first interval of type 1, the phrase decides instead.
    // Only the first interval is looked at.
    if (m_summaries.size() == 1) {
        const int firstType = m_intervals.empty() ? 0 : m_intervals.front().precipitationType();
        if (firstType == 0)
            return true;
    }
    return !m_phrase;
}

std::optional<NBPrecipioMinute> NBPrecipioForecast::firstNonDryPrecipitationType() const
{
    for (const auto& interval : m_intervals) {
        if (interval.precipitationType() != 0)
            return interval;
    }
    // front() on an empty vector is undefined, so this check has to come before the fallback. For
    // types 0, 0, 2 the loop returns the third interval; for 0, 0 the first is returned, so
    // callers must still check its type.
    if (m_intervals.empty())
        return std::nullopt;
    return m_intervals.front();
}
