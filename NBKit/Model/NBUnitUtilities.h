#pragma once

#include "NBKit/Forward.h"

#include <optional>
#include <string>

/// Unit labels and conversions into the user's chosen units (NBUnitPreferences). No operation
/// changes its argument: a conversion returns a new measurement without unit text, or the
/// argument itself when it is already in the chosen unit. An absent value stays absent.
///
/// Unit-type codes: 0 ft, 1 in, 2 mi, 3 mm, 4 cm, 5 m, 6 km (lengths); 7 km/h, 8 kn, 9 mph, 10 m/s
/// (speeds); 11 hPa, 12 inHg, 13 kPa, 14 mb, 15 mmHg, 16 psi (pressures); 17 °C, 18 °F, 19 K
/// (temperatures); 20 percent.
class NBUnitUtilities {
public:
    /// The short label of the code from the string table ("" for codes outside 0 to 20).
    static std::string shortStringForUnitType(int unitType);

    static NBMeasurement measurementForCurrentUnitPreferenceFromMeasurement(const NBMeasurement& measurement);
    static NBMeasurement convertLengthMeasurementToCurrentPreference(const NBMeasurement& measurement);
    static NBMeasurement convertTemperatureMeasurementToCurrentPreference(const NBMeasurement& measurement);
    static NBMeasurement convertPressureMeasurementToCurrentPreference(const NBMeasurement& measurement);
    static NBMeasurement convertWindSpeedMeasurementToCurrentPreference(const NBMeasurement& measurement);
    /// The length unit of the other system that suits the measurement (inches become millimetres
    /// below 100 mm, else centimetres).
    static int unitTypeInOtherUnitSystemWithLengthMeasurement(const NBMeasurement& measurement);

    // Conversions between codes; the value is read in single precision. A pair that is not
    // covered returns the given number.
    static std::optional<double> convertLength(std::optional<double> value, int fromUnit, int toUnit);
    static std::optional<double> convertTemperature(std::optional<double> value, int fromUnit, int toUnit);
    static std::optional<double> convertPressure(std::optional<double> value, int fromUnit, int toUnit);
    static std::optional<double> convertSpeed(std::optional<double> value, int fromUnit, int toUnit);
};
