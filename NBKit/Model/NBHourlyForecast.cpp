/*
 * Compares, hashes and archives an hourly forecast record. All four functions work on the same 27
 * members, written out by hand in each: equality and hash must cover matching sets for use in
 * hashed containers, and encode and decode must use matching keys for a record to survive the
 * round trip. A new member therefore needs a line in four places, and leaving one out gives no
 * build error.
 */
#include "NBKit/Model/NBHourlyForecast.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Only members declared in this class take part; nothing held by the NBConditions base is
// compared. Because && stops at the first difference, records with different dates part at the
// first line, before the texts and measurements are looked at.
bool NBHourlyForecast::operator==(const NBHourlyForecast& other) const
{
    // Two empty optionals are equal, and an empty one differs from one that holds a value. Two
    // records without a date can therefore still match, while one with a date never equals one
    // without.
    return m_dateTime == other.m_dateTime
        && m_timeZone == other.m_timeZone
        && m_epochDateTime == other.m_epochDateTime
        && m_mobileLink == other.m_mobileLink
        && m_link == other.m_link
        && m_iconPhrase == other.m_iconPhrase
        && m_weatherIcon == other.m_weatherIcon
        && m_relativeHumidity == other.m_relativeHumidity
        && m_uvIndex == other.m_uvIndex
        && m_uvIndexText == other.m_uvIndexText
        && m_precipitationProbability == other.m_precipitationProbability
        && m_rainProbability == other.m_rainProbability
        && m_snowProbability == other.m_snowProbability
        && m_iceProbability == other.m_iceProbability
        && m_cloudCover == other.m_cloudCover
        && m_temperature == other.m_temperature
        && m_thermaraTemperature == other.m_thermaraTemperature
        && m_wetBulbTemperature == other.m_wetBulbTemperature
        && m_dewPoint == other.m_dewPoint
        && m_visibility == other.m_visibility
        && m_ceiling == other.m_ceiling
        && m_totalLiquid == other.m_totalLiquid
        && m_rain == other.m_rain
        && m_snow == other.m_snow
        && m_ice == other.m_ice
        && m_wind == other.m_wind
        && m_windGust == other.m_windGust;
}

// Covers the members operator== compares. Ice comes before rain and snow among the probabilities
// here, unlike in operator==, which is harmless since both records go through this one sequence.
// Dropping a member would only add collisions; adding one that operator== ignores would let equal
// records hash differently.
std::size_t NBHourlyForecast::hash() const
{
    NBHasher hasher;
    hasher.add(m_dateTime);
    hasher.add(m_timeZone);
    hasher.add(m_epochDateTime);
    hasher.add(m_mobileLink);
    hasher.add(m_link);
    hasher.add(m_iconPhrase);
    hasher.add(m_weatherIcon);
    hasher.add(m_relativeHumidity);
    hasher.add(m_uvIndex);
    hasher.add(m_uvIndexText);
    hasher.add(m_precipitationProbability);
    hasher.add(m_iceProbability);
    hasher.add(m_rainProbability);
    hasher.add(m_snowProbability);
    hasher.add(m_cloudCover);
    hasher.add(m_temperature);
    hasher.add(m_thermaraTemperature);
    hasher.add(m_wetBulbTemperature);
    hasher.add(m_dewPoint);
    hasher.add(m_visibility);
    hasher.add(m_ceiling);
    hasher.add(m_totalLiquid);
    hasher.add(m_rain);
    hasher.add(m_snow);
    hasher.add(m_ice);
    hasher.add(m_wind);
    hasher.add(m_windGust);
    return hasher.value();
}

// Writes each member under a fixed literal key. The keys start in lower case and are separate from
// the JSON keys the parser reads, so either set can change without the other. A key renamed here
// has to be renamed in decode too, and archives written before the change would still carry the
// old one.
void NBHourlyForecast::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "dateTime", m_dateTime);
    nb_encodeField(archiver, "timeZone", m_timeZone);
    nb_encodeField(archiver, "epochDateTime", m_epochDateTime);
    nb_encodeField(archiver, "mobileLink", m_mobileLink);
    nb_encodeField(archiver, "link", m_link);
    nb_encodeField(archiver, "iconPhrase", m_iconPhrase);
    nb_encodeField(archiver, "weatherIcon", m_weatherIcon);
    nb_encodeField(archiver, "relativeHumidity", m_relativeHumidity);
    nb_encodeField(archiver, "uvIndex", m_uvIndex);
    nb_encodeField(archiver, "uvIndexText", m_uvIndexText);
    nb_encodeField(archiver, "precipitationProbability", m_precipitationProbability);
    nb_encodeField(archiver, "rainProbability", m_rainProbability);
    nb_encodeField(archiver, "snowProbability", m_snowProbability);
    nb_encodeField(archiver, "iceProbability", m_iceProbability);
    nb_encodeField(archiver, "cloudCover", m_cloudCover);
    nb_encodeField(archiver, "temperature", m_temperature);
    nb_encodeField(archiver, "thermaraTemperature", m_thermaraTemperature);
    nb_encodeField(archiver, "wetBulbTemperature", m_wetBulbTemperature);
    nb_encodeField(archiver, "dewPoint", m_dewPoint);
    nb_encodeField(archiver, "visibility", m_visibility);
    nb_encodeField(archiver, "ceiling", m_ceiling);
    nb_encodeField(archiver, "totalLiquid", m_totalLiquid);
    nb_encodeField(archiver, "rain", m_rain);
    nb_encodeField(archiver, "snow", m_snow);
    nb_encodeField(archiver, "ice", m_ice);
    nb_encodeField(archiver, "wind", m_wind);
    nb_encodeField(archiver, "windGust", m_windGust);
}

// Mirror of encode: each key is read into the member that was written under it. The calls fill
// private members directly, so even the date bypasses its virtual setter.
NBHourlyForecast NBHourlyForecast::decode(const plat::KeyedUnarchiver& unarchiver)
{
    // The default record supplies zeros and empty optionals before any field is read.
    NBHourlyForecast record;
    nb_decodeField(unarchiver, "dateTime", record.m_dateTime);
    nb_decodeField(unarchiver, "timeZone", record.m_timeZone);
    nb_decodeField(unarchiver, "epochDateTime", record.m_epochDateTime);
    nb_decodeField(unarchiver, "mobileLink", record.m_mobileLink);
    nb_decodeField(unarchiver, "link", record.m_link);
    nb_decodeField(unarchiver, "iconPhrase", record.m_iconPhrase);
    nb_decodeField(unarchiver, "weatherIcon", record.m_weatherIcon);
    nb_decodeField(unarchiver, "relativeHumidity", record.m_relativeHumidity);
    nb_decodeField(unarchiver, "uvIndex", record.m_uvIndex);
    nb_decodeField(unarchiver, "uvIndexText", record.m_uvIndexText);
    nb_decodeField(unarchiver, "precipitationProbability", record.m_precipitationProbability);
    nb_decodeField(unarchiver, "rainProbability", record.m_rainProbability);
    nb_decodeField(unarchiver, "snowProbability", record.m_snowProbability);
    nb_decodeField(unarchiver, "iceProbability", record.m_iceProbability);
    nb_decodeField(unarchiver, "cloudCover", record.m_cloudCover);
    nb_decodeField(unarchiver, "temperature", record.m_temperature);
    nb_decodeField(unarchiver, "thermaraTemperature", record.m_thermaraTemperature);
    nb_decodeField(unarchiver, "wetBulbTemperature", record.m_wetBulbTemperature);
    nb_decodeField(unarchiver, "dewPoint", record.m_dewPoint);
    nb_decodeField(unarchiver, "visibility", record.m_visibility);
    nb_decodeField(unarchiver, "ceiling", record.m_ceiling);
    nb_decodeField(unarchiver, "totalLiquid", record.m_totalLiquid);
    nb_decodeField(unarchiver, "rain", record.m_rain);
    nb_decodeField(unarchiver, "snow", record.m_snow);
    nb_decodeField(unarchiver, "ice", record.m_ice);
    nb_decodeField(unarchiver, "wind", record.m_wind);
    nb_decodeField(unarchiver, "windGust", record.m_windGust);
    return record;
}
