/*
 * Pairs a metric and an imperial form of one quantity, hashes and archives them together, and
 * picks one by the user's unit system at the time of the call.
 */
#include "NBKit/Model/NBWeatherMeasurements.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include "NBKit/Model/NBUnitPreferences.h"

std::size_t NBWeatherMeasurements::hash() const
{
    NBHasher hasher;
    hasher.add(m_metric);
    hasher.add(m_imperial);
    return hasher.value();
}

void NBWeatherMeasurements::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "metric", m_metric);
    nb_encodeField(archiver, "imperial", m_imperial);
}

NBWeatherMeasurements NBWeatherMeasurements::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBWeatherMeasurements record;
    // The keys must match those in encode, or archived values would not be found.
    nb_decodeField(unarchiver, "metric", record.m_metric);
    nb_decodeField(unarchiver, "imperial", record.m_imperial);
    return record;
}

std::string NBWeatherMeasurements::description() const
{
    return std::string("<NBWeatherAttribute: metric: ")
        + nb_describe(m_metric)
        + "; imperial: "
        + nb_describe(m_imperial)
        + ";>";
}

// The reference points into this record and must not outlive it. While no system is chosen,
// unitSystem() gives 0 and the imperial side is returned.
const NBMeasurement& NBWeatherMeasurements::nb_measurementForCurrentUnitSystem() const
{
    return NBUnitPreferences::sharedPreferences()->unitSystem() == 1 ? m_metric : m_imperial;
}

NBMeasurement NBWeatherMeasurements::nb_measurementForCurrentUnitPreference() const
{
    // The system only picks the side; the unit may still differ, as when the system is metric and
    // wind speed is set to knots (8).
    return nb_measurementForCurrentUnitSystem().nb_measurementForCurrentUnitPreference();
}
