/*
 * Stores an amount with its unit code and unit text, and leaves labels and conversion to the unit
 * utilities.
 */
#include "NBKit/Model/NBMeasurement.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include "NBKit/Model/NBUnitUtilities.h"

// Covers the three fields that the defaulted equality compares, so equal measurements hash alike.
std::size_t NBMeasurement::hash() const
{
    NBHasher hasher;
    hasher.add(m_value);
    hasher.add(m_unitType);
    hasher.add(m_unit);
    return hasher.value();
}

// `decode` relies on these exact names to find the values again.
void NBMeasurement::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "value", m_value);
    nb_encodeField(archiver, "unitType", m_unitType);
    nb_encodeField(archiver, "unit", m_unit);
}

NBMeasurement NBMeasurement::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBMeasurement record;
    nb_decodeField(unarchiver, "value", record.m_value);
    nb_decodeField(unarchiver, "unitType", record.m_unitType);
    nb_decodeField(unarchiver, "unit", record.m_unit);
    return record;
}

// The unit text is left out, so two unequal measurements can print the same line.
std::string NBMeasurement::description() const
{
    return std::string("<NBWeatherUnit: unitType: ")
        + nb_describe(m_unitType)
        + "; value: "
        + nb_describe(m_value)
        + ";>";
}

// Stores the arguments as given: the code and the text are not checked against each other, and no
// conversion happens.
NBMeasurement NBMeasurement::measurementWithValue(std::optional<double> value, int unitType, std::optional<std::string> unit)
{
    NBMeasurement measurement;
    measurement.m_value = value;
    measurement.m_unitType = unitType;
    measurement.m_unit = std::move(unit);
    return measurement;
}

// Derived from the unit code alone, so it also works when the unit text is absent.
std::string NBMeasurement::nb_localizedUnit() const
{
    return NBUnitUtilities::shortStringForUnitType(m_unitType);
}

NBMeasurement NBMeasurement::nb_measurementForCurrentUnitPreference() const
{
    return NBUnitUtilities::measurementForCurrentUnitPreferenceFromMeasurement(*this);
}
