/*
 * Labels unit codes and converts measurements into the units set in NBUnitPreferences. The general
 * entry point sorts a measurement by code range into length, speed, pressure or temperature. Each
 * of those reads its target from the shared preferences at the time of the call, returns the
 * measurement as it is when it already fits, and otherwise wraps the converted number with the
 * target code. Length, pressure and speed numbers pass through a pivot unit: millimetres, inches
 * of mercury and miles per hour.
 */
#include "NBKit/Model/NBUnitUtilities.h"

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Resources.h"

namespace {

// Indexed by unit code, so the order is fixed and a new code needs its entry at the matching
// position. Code 12 shares its label key with code 1.
constexpr const char* UnitLabelKeys[] = {
    "FT", "in_Abbr4", "mi", "MM", "cm", "m", "KM", "km_h_Abbr4", "kts_Abbr4", "mph_Abbr4", "MPerS",
    "hPa", "in_Abbr4", "kPa_Abbr4", "mb_Abbr4", "mmHg", "PSI", "C", "F", "K", "%%",
};

constexpr int ImperialLengths = 99;
constexpr int MetricLengths = 100;

NBMeasurement converted(const NBMeasurement& measurement, int unitType, std::optional<double> value)
{
    // The unit text is left out because the old one would name the old unit.
    return NBMeasurement::measurementWithValue(value, unitType, std::nullopt);
}

}

std::string NBUnitUtilities::shortStringForUnitType(int unitType)
{
    // Keeps the index inside the 21 entries of the label table.
    if (unitType < 0 || unitType > 20)
        return {};
    return plat::resources::localizedString(UnitLabelKeys[unitType]);
}

NBMeasurement NBUnitUtilities::measurementForCurrentUnitPreferenceFromMeasurement(const NBMeasurement& measurement)
{
    const int code = measurement.unitType();
    if (code >= 0 && code <= 6)
        return convertLengthMeasurementToCurrentPreference(measurement);
    if (code >= 7 && code <= 10)
        return convertWindSpeedMeasurementToCurrentPreference(measurement);
    if (code >= 11 && code <= 16)
        return convertPressureMeasurementToCurrentPreference(measurement);
    if (code >= 17 && code <= 19)
        return convertTemperatureMeasurementToCurrentPreference(measurement);
    // Percent (20) and codes outside the ranges above have no preference and pass through
    // unchanged.
    return measurement;
}

NBMeasurement NBUnitUtilities::convertLengthMeasurementToCurrentPreference(const NBMeasurement& measurement)
{
    const int code = measurement.unitType();
    // The preference for lengths is a system, not a unit, so the code is first mapped to its
    // system. With imperial chosen, 10 mm gets target code 1 and the value 10 / 25.4, about 0.394
    // in.
    const int system = code >= 0 && code <= 2 ? ImperialLengths : MetricLengths;
    if (system == NBUnitPreferences::sharedPreferences()->precipitationUnitSystem())
        return measurement;
    const int target = unitTypeInOtherUnitSystemWithLengthMeasurement(measurement);
    return converted(measurement, target, convertLength(measurement.value(), code, target));
}

NBMeasurement NBUnitUtilities::convertTemperatureMeasurementToCurrentPreference(const NBMeasurement& measurement)
{
    const int target = NBUnitPreferences::sharedPreferences()->temperatureUnit();
    if (measurement.unitType() == target)
        return measurement;
    return converted(measurement, target, convertTemperature(measurement.value(), measurement.unitType(), target));
}

NBMeasurement NBUnitUtilities::convertPressureMeasurementToCurrentPreference(const NBMeasurement& measurement)
{
    const int target = NBUnitPreferences::sharedPreferences()->pressureUnit();
    // Without this return, a value already in the target unit would still go through inHg and
    // drift: the two kPa factors multiply to about 0.999997.
    if (measurement.unitType() == target)
        return measurement;
    return converted(measurement, target, convertPressure(measurement.value(), measurement.unitType(), target));
}

NBMeasurement NBUnitUtilities::convertWindSpeedMeasurementToCurrentPreference(const NBMeasurement& measurement)
{
    const int target = NBUnitPreferences::sharedPreferences()->windSpeedUnit();
    if (measurement.unitType() == target)
        return measurement;
    return converted(measurement, target, convertSpeed(measurement.value(), measurement.unitType(), target));
}

int NBUnitUtilities::unitTypeInOtherUnitSystemWithLengthMeasurement(const NBMeasurement& measurement)
{
    switch (measurement.unitType()) {
    case 0:
        return 5;
    case 1: {
        // An absent value counts as 0 and so picks millimetres. 3.9 in is 99.06 mm and becomes
        // millimetres; 4 in is 101.6 mm and becomes centimetres.
        const float inches = static_cast<float>(measurement.value().value_or(0));
        return inches * 25.4 < 100 ? 3 : 4;
    }
    case 2:
        return 6;
    case 3:
    case 4:
        return 1;
    case 5:
        return 0;
    case 6:
        return 2;
    default:
        return 3;
    }
}

std::optional<double> NBUnitUtilities::convertLength(std::optional<double> value, int fromUnit, int toUnit)
{
    // Equal units return early to avoid rounding through millimetres. The target is also held to 0
    // to 6, which is why the last switch can leave kilometres to its default.
    if (!value || fromUnit == toUnit || toUnit < 0 || toUnit > 6)
        return value;
    const float v = static_cast<float>(*value);
    // Through millimetres, held in single precision; imperial factors apply in double precision.
    float mm = 0;
    switch (fromUnit) {
    case 0: mm = static_cast<float>(v * 25.4 * 12); break;
    case 1: mm = static_cast<float>(v * 25.4); break;
    // One mile gives 25.4 * 12 * 5280 = 1609344 mm, which the kilometre case below divides down to
    // 1.609344.
    case 2: mm = static_cast<float>(v * 25.4 * 12 * 5280); break;
    case 3: mm = v; break;
    case 4: mm = v * 10.0f; break;
    case 5: mm = v * 10.0f * 100.0f; break;
    case 6: mm = v * 10.0f * 100.0f * 1000.0f; break;
    default: mm = 0; break;
    }
    switch (toUnit) {
    case 0: return mm / 25.4 / 12;
    case 1: return mm / 25.4;
    case 2: return mm / 25.4 / 12 / 5280;
    case 3: return static_cast<double>(mm);
    case 4: return static_cast<double>(mm / 10.0f);
    case 5: return static_cast<double>(mm / 10.0f / 100.0f);
    default: return static_cast<double>(mm / 10.0f / 100.0f / 1000.0f);
    }
}

std::optional<double> NBUnitUtilities::convertTemperature(std::optional<double> value, int fromUnit, int toUnit)
{
    if (!value)
        return value;
    const float v = static_cast<float>(*value);
    // 20 °C gives 20 * 1.8 + 32 = 68, and in the other direction 50 °F gives 18 * 5 / 9 = 10.
    if (fromUnit == 17 && toUnit == 18)
        return static_cast<double>(static_cast<float>(v * 1.8 + 32));
    if (fromUnit == 18 && toUnit == 17)
        return static_cast<double>(static_cast<float>((v - 32) * 5 / 9.0));
    return value;
}

std::optional<double> NBUnitUtilities::convertPressure(std::optional<double> value, int fromUnit, int toUnit)
{
    // Only inHg, kPa and mb can be targets; for another target the number comes back unchanged.
    if (!value || toUnit < 12 || toUnit > 14)
        return value;
    const float v = static_cast<float>(*value);
    // The pivot starts as the given number, which is already right for a source in inHg. 1013 mb
    // becomes about 29.913 inHg, and then about 101.297 for a kPa target.
    double inHg = v;
    if (fromUnit == 14 || fromUnit == 11) // a hectopascal is a millibar
        inHg = v * 0.029529;
    else if (fromUnit == 13)
        inHg = v * 0.295299;
    else if (fromUnit == 15)
        inHg = v / 25.4;
    else if (fromUnit == 16)
        inHg = v * 2.036021;
    double result = inHg;
    if (toUnit == 13)
        result = inHg * 3.386389;
    else if (toUnit == 14)
        result = inHg * 33.8637526;
    return static_cast<double>(static_cast<float>(result));
}

std::optional<double> NBUnitUtilities::convertSpeed(std::optional<double> value, int fromUnit, int toUnit)
{
    // Metres per second (10) is accepted as a source but not as a target, so the upper bound is 9.
    if (!value || toUnit < 7 || toUnit > 9)
        return value;
    const float v = static_cast<float>(*value);
    // A source in mph needs no factor. 10 m/s becomes 22.36936 mph, and then about 36 for a km/h
    // target.
    double mph = v;
    if (fromUnit == 7)
        mph = v * 0.621371;
    else if (fromUnit == 8)
        mph = v * 1.150779;
    else if (fromUnit == 10)
        mph = v * 2.236936;
    double result = mph;
    if (toUnit == 7)
        result = mph * 1.609344;
    else if (toUnit == 8)
        result = mph * 0.86897;
    return static_cast<double>(static_cast<float>(result));
}
