/*
 * Hashes the daily forecast answer and moves it to and from a keyed archive. The headline's fields
 * and the list of days lie side by side under one set of keys, though the JSON answer nests the
 * headline in an object of its own.
 */
#include "NBKit/Model/NBForecastSummary.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBForecastSummary::hash() const
{
    NBHasher hasher;
    hasher.add(m_effectiveDate);
    hasher.add(m_endDate);
    hasher.add(m_endEpochDate);
    hasher.add(m_text);
    hasher.add(m_category);
    hasher.add(m_effectiveEpochDate);
    hasher.add(m_severity);
    // Takes in the whole list of days, so the cost grows with the number of days and their nested
    // records.
    hasher.add(m_dailyForecasts);
    return hasher.value();
}

void NBForecastSummary::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "effectiveDate", m_effectiveDate);
    nb_encodeField(archiver, "endDate", m_endDate);
    nb_encodeField(archiver, "endEpochDate", m_endEpochDate);
    nb_encodeField(archiver, "text", m_text);
    nb_encodeField(archiver, "category", m_category);
    nb_encodeField(archiver, "effectiveEpochDate", m_effectiveEpochDate);
    nb_encodeField(archiver, "severity", m_severity);
    // Must keep the key that decode reads; the days are archived as part of this record, so a
    // change to the keys of a day also changes what is stored here.
    nb_encodeField(archiver, "dailyForecasts", m_dailyForecasts);
}

NBForecastSummary NBForecastSummary::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBForecastSummary record;
    nb_decodeField(unarchiver, "effectiveDate", record.m_effectiveDate);
    nb_decodeField(unarchiver, "endDate", record.m_endDate);
    nb_decodeField(unarchiver, "endEpochDate", record.m_endEpochDate);
    nb_decodeField(unarchiver, "text", record.m_text);
    nb_decodeField(unarchiver, "category", record.m_category);
    nb_decodeField(unarchiver, "effectiveEpochDate", record.m_effectiveEpochDate);
    nb_decodeField(unarchiver, "severity", record.m_severity);
    nb_decodeField(unarchiver, "dailyForecasts", record.m_dailyForecasts);
    return record;
}
