/*
 * Compares, hashes, archives and logs one weather observation, and works out its date and time
 * zone from the local observation text. That text is the source and the two derived values are a
 * cache of it: they are rebuilt both when the text is set and at the end of `decode`. The field
 * lists in `==`, `hash`, `encode`, `decode` and `description` are kept by hand and cover the same
 * fields, so a new stored field belongs in all five.
 */
#include "NBKit/Model/NBCurrentConditions.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"

// Written out because `dateTime` and `timeZone` must stay out of the comparison: a copy re-timed
// with `setDateTime` still equals its original. A defaulted operator would include them, and would
// also need an `==` on the base class `NBConditions`, which has none.
bool NBCurrentConditions::operator==(const NBCurrentConditions& other) const
{
    // The plain numbers come first, and `&&` stops at the first difference, so the texts and
    // measurement pairs are compared only when all the numbers agree.
    return m_dayTime == other.m_dayTime
        && m_epochTime == other.m_epochTime
        && m_weatherIcon == other.m_weatherIcon
        && m_relativeHumidity == other.m_relativeHumidity
        && m_uvIndex == other.m_uvIndex
        && m_cloudCover == other.m_cloudCover
        && m_localObservationDateTime == other.m_localObservationDateTime
        && m_weatherText == other.m_weatherText
        && m_uvIndexText == other.m_uvIndexText
        && m_obstructionsToVisibility == other.m_obstructionsToVisibility
        && m_mobileLink == other.m_mobileLink
        && m_link == other.m_link
        && m_temperature == other.m_temperature
        && m_thermaraTemperature == other.m_thermaraTemperature
        && m_thermaraShadeTemperature == other.m_thermaraShadeTemperature
        && m_dewPoint == other.m_dewPoint
        && m_visibility == other.m_visibility
        && m_ceiling == other.m_ceiling
        && m_pressure == other.m_pressure
        && m_pastTwentyFourHourTemperatureDeparture == other.m_pastTwentyFourHourTemperatureDeparture
        && m_apparentTemperature == other.m_apparentTemperature
        && m_windChillTemperature == other.m_windChillTemperature
        && m_precip1hr == other.m_precip1hr
        && m_wind == other.m_wind
        && m_windGust == other.m_windGust
        && m_pressureTendency == other.m_pressureTendency;
}

// Feeds in the same fields as `==`, so that equal records get equal hashes. A field added here but
// not there would break that rule, and hashed containers could then miss an equal record.
std::size_t NBCurrentConditions::hash() const
{
    NBHasher hasher;
    hasher.add(m_dayTime);
    hasher.add(m_epochTime);
    hasher.add(m_weatherIcon);
    hasher.add(m_relativeHumidity);
    hasher.add(m_uvIndex);
    hasher.add(m_cloudCover);
    hasher.add(m_localObservationDateTime);
    hasher.add(m_weatherText);
    hasher.add(m_uvIndexText);
    hasher.add(m_obstructionsToVisibility);
    hasher.add(m_mobileLink);
    hasher.add(m_link);
    hasher.add(m_temperature);
    hasher.add(m_thermaraTemperature);
    hasher.add(m_thermaraShadeTemperature);
    hasher.add(m_dewPoint);
    hasher.add(m_visibility);
    hasher.add(m_ceiling);
    hasher.add(m_pressure);
    hasher.add(m_pastTwentyFourHourTemperatureDeparture);
    hasher.add(m_apparentTemperature);
    hasher.add(m_windChillTemperature);
    hasher.add(m_precip1hr);
    hasher.add(m_wind);
    hasher.add(m_windGust);
    hasher.add(m_pressureTendency);
    return hasher.value();
}

// Stores each field under its own key. The derived date and zone are left out, so a time given
// through `setDateTime` does not survive archiving: after `decode` the record has the time of its
// observation text again.
void NBCurrentConditions::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "dayTime", m_dayTime);
    nb_encodeField(archiver, "epochTime", m_epochTime);
    nb_encodeField(archiver, "weatherIcon", m_weatherIcon);
    nb_encodeField(archiver, "relativeHumidity", m_relativeHumidity);
    nb_encodeField(archiver, "uvIndex", m_uvIndex);
    nb_encodeField(archiver, "cloudCover", m_cloudCover);
    // The only stored source of `dateTime` and `timeZone`; `epochTime` is kept beside it but plays
    // no part in deriving them.
    nb_encodeField(archiver, "localObservationDateTime", m_localObservationDateTime);
    nb_encodeField(archiver, "weatherText", m_weatherText);
    nb_encodeField(archiver, "uvIndexText", m_uvIndexText);
    nb_encodeField(archiver, "obstructionsToVisibility", m_obstructionsToVisibility);
    nb_encodeField(archiver, "mobileLink", m_mobileLink);
    nb_encodeField(archiver, "link", m_link);
    nb_encodeField(archiver, "temperature", m_temperature);
    nb_encodeField(archiver, "thermaraTemperature", m_thermaraTemperature);
    nb_encodeField(archiver, "thermaraShadeTemperature", m_thermaraShadeTemperature);
    nb_encodeField(archiver, "dewPoint", m_dewPoint);
    nb_encodeField(archiver, "visibility", m_visibility);
    nb_encodeField(archiver, "ceiling", m_ceiling);
    nb_encodeField(archiver, "pressure", m_pressure);
    nb_encodeField(archiver, "pastTwentyFourHourTemperatureDeparture", m_pastTwentyFourHourTemperatureDeparture);
    nb_encodeField(archiver, "apparentTemperature", m_apparentTemperature);
    nb_encodeField(archiver, "windChillTemperature", m_windChillTemperature);
    nb_encodeField(archiver, "precip1hr", m_precip1hr);
    nb_encodeField(archiver, "wind", m_wind);
    nb_encodeField(archiver, "windGust", m_windGust);
    nb_encodeField(archiver, "pressureTendency", m_pressureTendency);
}

// Fills a default record field by field, then rebuilds what was not archived. The keys have to
// stay equal to those in `encode`; renaming one on both sides would still cut off archives already
// written under the old key.
NBCurrentConditions NBCurrentConditions::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBCurrentConditions record;
    nb_decodeField(unarchiver, "dayTime", record.m_dayTime);
    nb_decodeField(unarchiver, "epochTime", record.m_epochTime);
    nb_decodeField(unarchiver, "weatherIcon", record.m_weatherIcon);
    nb_decodeField(unarchiver, "relativeHumidity", record.m_relativeHumidity);
    nb_decodeField(unarchiver, "uvIndex", record.m_uvIndex);
    nb_decodeField(unarchiver, "cloudCover", record.m_cloudCover);
    // Goes straight into the member, not through `setLocalObservationDateTime`, so nothing is
    // derived at this point.
    nb_decodeField(unarchiver, "localObservationDateTime", record.m_localObservationDateTime);
    nb_decodeField(unarchiver, "weatherText", record.m_weatherText);
    nb_decodeField(unarchiver, "uvIndexText", record.m_uvIndexText);
    nb_decodeField(unarchiver, "obstructionsToVisibility", record.m_obstructionsToVisibility);
    nb_decodeField(unarchiver, "mobileLink", record.m_mobileLink);
    nb_decodeField(unarchiver, "link", record.m_link);
    nb_decodeField(unarchiver, "temperature", record.m_temperature);
    nb_decodeField(unarchiver, "thermaraTemperature", record.m_thermaraTemperature);
    nb_decodeField(unarchiver, "thermaraShadeTemperature", record.m_thermaraShadeTemperature);
    nb_decodeField(unarchiver, "dewPoint", record.m_dewPoint);
    nb_decodeField(unarchiver, "visibility", record.m_visibility);
    nb_decodeField(unarchiver, "ceiling", record.m_ceiling);
    nb_decodeField(unarchiver, "pressure", record.m_pressure);
    nb_decodeField(unarchiver, "pastTwentyFourHourTemperatureDeparture", record.m_pastTwentyFourHourTemperatureDeparture);
    nb_decodeField(unarchiver, "apparentTemperature", record.m_apparentTemperature);
    nb_decodeField(unarchiver, "windChillTemperature", record.m_windChillTemperature);
    nb_decodeField(unarchiver, "precip1hr", record.m_precip1hr);
    nb_decodeField(unarchiver, "wind", record.m_wind);
    nb_decodeField(unarchiver, "windGust", record.m_windGust);
    nb_decodeField(unarchiver, "pressureTendency", record.m_pressureTendency);
    // Has to come after the observation text is decoded; run earlier, it would find no text and
    // leave the date and zone empty.
    record.deriveObservationTime();
    return record;
}

// Shows the stored fields only, so a time changed with `setDateTime` does not appear in the log.
// `epochTime` comes after the other numbers here, unlike in `encode`.
std::string NBCurrentConditions::description() const
{
    return std::string("<NBCurrentConditions: dayTime: ")
        + nb_describe(m_dayTime)
        + "; weatherIcon: "
        + nb_describe(m_weatherIcon)
        + "; relativeHumidity: "
        + nb_describe(m_relativeHumidity)
        + "; uvIndex: "
        + nb_describe(m_uvIndex)
        + "; cloudCover: "
        + nb_describe(m_cloudCover)
        + "; epochTime: "
        + nb_describe(m_epochTime)
        + "; localObservationDateTime: "
        + nb_describe(m_localObservationDateTime)
        + "; weatherText: "
        + nb_describe(m_weatherText)
        + "; uvIndexText: "
        + nb_describe(m_uvIndexText)
        + "; obstructionsToVisibility: "
        + nb_describe(m_obstructionsToVisibility)
        + "; mobileLink: "
        + nb_describe(m_mobileLink)
        + "; link: "
        + nb_describe(m_link)
        + "; temperature: "
        + nb_describe(m_temperature)
        + "; thermaraTemperature: "
        + nb_describe(m_thermaraTemperature)
        + "; thermaraShadeTemperature: "
        + nb_describe(m_thermaraShadeTemperature)
        + "; dewPoint: "
        + nb_describe(m_dewPoint)
        + "; visibility: "
        + nb_describe(m_visibility)
        + "; ceiling: "
        + nb_describe(m_ceiling)
        + "; pressure: "
        + nb_describe(m_pressure)
        + "; pastTwentyFourHourTemperatureDeparture: "
        + nb_describe(m_pastTwentyFourHourTemperatureDeparture)
        + "; apparentTemperature: "
        + nb_describe(m_apparentTemperature)
        + "; windChillTemperature: "
        + nb_describe(m_windChillTemperature)
        + "; precip1hr: "
        + nb_describe(m_precip1hr)
        + "; wind: "
        + nb_describe(m_wind)
        + "; windGust: "
        + nb_describe(m_windGust)
        + "; pressureTendency: "
        + nb_describe(m_pressureTendency)
        + ";>";
}

// Replaces the date and zone together with the text, so a time set earlier through `setDateTime`
// is lost. To re-time a record, call `setDateTime` after this one.
void NBCurrentConditions::setLocalObservationDateTime(std::optional<std::string> text)
{
    // The text must be stored first, because `deriveObservationTime` reads the member and takes no
    // argument.
    m_localObservationDateTime = std::move(text);
    deriveObservationTime();
}

// Shared by the text setter and `decode`. It depends only on the stored text, so calling it again
// gives the same result, apart from undoing a `setDateTime`.
void NBCurrentConditions::deriveObservationTime()
{
    // Both are cleared before the check, so that removing the text also removes the values taken
    // from the earlier one.
    m_dateTime.reset();
    m_timeZone.reset();
    if (!m_localObservationDateTime)
        return;
    // Date and zone are read separately from the same text: the date is the instant, the zone
    // keeps the local offset needed to show it in the place's own time.
    m_dateTime = nb_dateFromApi(*m_localObservationDateTime);
    m_timeZone = nb_timeZoneFromApi(*m_localObservationDateTime);
}
