/*
 * Hashes a half-day record and moves it to and from a keyed archive. encode and decode form a pair
 * that shares one set of key strings, and hash has to agree with the equality declared in the
 * class, which compares the whole record. The member list is written out by hand in each of the
 * three, so a new member needs a line in each, while equality picks it up unaided.
 */
#include "NBKit/Model/NBHalfDayForecast.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Feeds in the same members that equality compares, so equal records give the hasher equal values
// in the same order. Snow comes before thunderstorm and rain here, unlike in the class, which does
// no harm because both records are hashed by this one sequence.
std::size_t NBHalfDayForecast::hash() const
{
    NBHasher hasher;
    hasher.add(m_weatherIcon);
    hasher.add(m_iconPhrase);
    hasher.add(m_shortPhrase);
    hasher.add(m_longPhrase);
    hasher.add(m_precipitationProbability);
    hasher.add(m_snowProbability);
    hasher.add(m_thunderstormProbability);
    hasher.add(m_rainProbability);
    hasher.add(m_iceProbability);
    hasher.add(m_hoursOfPrecipitation);
    hasher.add(m_hoursOfRain);
    hasher.add(m_cloudCover);
    hasher.add(m_wind);
    hasher.add(m_windGust);
    hasher.add(m_totalLiquid);
    hasher.add(m_rain);
    hasher.add(m_snow);
    hasher.add(m_ice);
    return hasher.value();
}

// Each member goes under its own key. The keys are literals here and again in decode, so changing
// one here alone leaves decode asking for a name that was not written.
void NBHalfDayForecast::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "weatherIcon", m_weatherIcon);
    nb_encodeField(archiver, "iconPhrase", m_iconPhrase);
    nb_encodeField(archiver, "shortPhrase", m_shortPhrase);
    nb_encodeField(archiver, "longPhrase", m_longPhrase);
    nb_encodeField(archiver, "precipitationProbability", m_precipitationProbability);
    nb_encodeField(archiver, "thunderstormProbability", m_thunderstormProbability);
    nb_encodeField(archiver, "rainProbability", m_rainProbability);
    nb_encodeField(archiver, "snowProbability", m_snowProbability);
    nb_encodeField(archiver, "iceProbability", m_iceProbability);
    nb_encodeField(archiver, "hoursOfPrecipitation", m_hoursOfPrecipitation);
    nb_encodeField(archiver, "hoursOfRain", m_hoursOfRain);
    nb_encodeField(archiver, "cloudCover", m_cloudCover);
    nb_encodeField(archiver, "wind", m_wind);
    nb_encodeField(archiver, "windGust", m_windGust);
    nb_encodeField(archiver, "totalLiquid", m_totalLiquid);
    nb_encodeField(archiver, "rain", m_rain);
    nb_encodeField(archiver, "snow", m_snow);
    nb_encodeField(archiver, "ice", m_ice);
}

NBHalfDayForecast NBHalfDayForecast::decode(const plat::KeyedUnarchiver& unarchiver)
{
    // Starts from the class defaults, zeros and empty optionals, and lets each call below fill one
    // private member in place, so no setter runs.
    NBHalfDayForecast record;
    nb_decodeField(unarchiver, "weatherIcon", record.m_weatherIcon);
    nb_decodeField(unarchiver, "iconPhrase", record.m_iconPhrase);
    nb_decodeField(unarchiver, "shortPhrase", record.m_shortPhrase);
    nb_decodeField(unarchiver, "longPhrase", record.m_longPhrase);
    nb_decodeField(unarchiver, "precipitationProbability", record.m_precipitationProbability);
    nb_decodeField(unarchiver, "thunderstormProbability", record.m_thunderstormProbability);
    nb_decodeField(unarchiver, "rainProbability", record.m_rainProbability);
    nb_decodeField(unarchiver, "snowProbability", record.m_snowProbability);
    nb_decodeField(unarchiver, "iceProbability", record.m_iceProbability);
    nb_decodeField(unarchiver, "hoursOfPrecipitation", record.m_hoursOfPrecipitation);
    nb_decodeField(unarchiver, "hoursOfRain", record.m_hoursOfRain);
    nb_decodeField(unarchiver, "cloudCover", record.m_cloudCover);
    nb_decodeField(unarchiver, "wind", record.m_wind);
    nb_decodeField(unarchiver, "windGust", record.m_windGust);
    nb_decodeField(unarchiver, "totalLiquid", record.m_totalLiquid);
    nb_decodeField(unarchiver, "rain", record.m_rain);
    nb_decodeField(unarchiver, "snow", record.m_snow);
    nb_decodeField(unarchiver, "ice", record.m_ice);
    return record;
}
