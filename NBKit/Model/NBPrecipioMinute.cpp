/*
 * Implements comparison, hashing, archiving and the display word for one forecast interval.
 * Comparison and hash work on the same nine members and leave out the short phrase, whereas the
 * archive keeps it. Two intervals can therefore be equal and still carry different phrases.
 */
#include "NBKit/Model/NBPrecipioMinute.h"

#include "NBKit/Model/NBRecordArchiving.h"

bool NBPrecipioMinute::operator==(const NBPrecipioMinute& other) const
{
    // Optional members are equal when both are empty or both hold equal values. The dbz and epoch
    // numbers are compared exactly, so a tiny rounding difference makes two intervals unequal.
    return m_color == other.m_color
        && m_simplifiedColor == other.m_simplifiedColor
        && m_dbz == other.m_dbz
        && m_minute == other.m_minute
        && m_precipitationType == other.m_precipitationType
        && m_threshold == other.m_threshold
        && m_dateTime == other.m_dateTime
        && m_timeZone == other.m_timeZone
        && m_epochDateTime == other.m_epochDateTime;
}

std::size_t NBPrecipioMinute::hash() const
{
    // The order of the calls need not follow operator==, but the set of members must not go beyond
    // the ones compared there. Adding the short phrase here would let equal intervals hash
    // differently.
    NBHasher hasher;
    hasher.add(m_color);
    hasher.add(m_simplifiedColor);
    hasher.add(m_dbz);
    hasher.add(m_minute);
    hasher.add(m_precipitationType);
    hasher.add(m_threshold);
    hasher.add(m_dateTime);
    hasher.add(m_timeZone);
    hasher.add(m_epochDateTime);
    return hasher.value();
}

void NBPrecipioMinute::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "color", m_color);
    nb_encodeField(archiver, "simplifiedColor", m_simplifiedColor);
    nb_encodeField(archiver, "dbz", m_dbz);
    nb_encodeField(archiver, "minute", m_minute);
    nb_encodeField(archiver, "precipitationType", m_precipitationType);
    nb_encodeField(archiver, "threshold", m_threshold);
    // Archived although equality ignores it, so comparing a decoded interval with its source does
    // not show whether the phrase survived.
    nb_encodeField(archiver, "shortPhrase", m_shortPhrase);
    nb_encodeField(archiver, "dateTime", m_dateTime);
    nb_encodeField(archiver, "timeZone", m_timeZone);
    nb_encodeField(archiver, "epochDateTime", m_epochDateTime);
}

NBPrecipioMinute NBPrecipioMinute::decode(const plat::KeyedUnarchiver& unarchiver)
{
    // Starts from the defaults and fills the members directly, not through the setters. Each key
    // must be spelled as in encode(), so a renamed key has to change in both places.
    NBPrecipioMinute record;
    nb_decodeField(unarchiver, "color", record.m_color);
    nb_decodeField(unarchiver, "simplifiedColor", record.m_simplifiedColor);
    nb_decodeField(unarchiver, "dbz", record.m_dbz);
    nb_decodeField(unarchiver, "minute", record.m_minute);
    nb_decodeField(unarchiver, "precipitationType", record.m_precipitationType);
    nb_decodeField(unarchiver, "threshold", record.m_threshold);
    nb_decodeField(unarchiver, "shortPhrase", record.m_shortPhrase);
    nb_decodeField(unarchiver, "dateTime", record.m_dateTime);
    nb_decodeField(unarchiver, "timeZone", record.m_timeZone);
    nb_decodeField(unarchiver, "epochDateTime", record.m_epochDateTime);
    return record;
}

std::string NBPrecipioMinute::localizedPrecipitation() const
{
    // These numbers must stay in step with NBPrecipioMinuteParser::precipitationTypeFromText:
    // "mix" becomes 4 there and reads "Wintry Mix" here. The default covers 0 and also
    // out-of-range values, so a type of 5 reads "Dry" too.
    switch (m_precipitationType) {
    case 1:
        return "Rain";
    case 2:
        return "Snow";
    case 3:
        return "Ice";
    case 4:
        return "Wintry Mix";
    default:
        return "Dry";
    }
}
