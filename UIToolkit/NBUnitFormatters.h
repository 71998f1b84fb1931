#pragma once

#include <string>

class NBMeasurement;

/// How many decimals a pressure, wind speed or precipitation amount shows. Texts without units,
/// from the shared decimal formatters. Main thread only.
class NBUnitFormatters {
public:
    /// Two decimals for inches of mercury (unit type 12), one for every other pressure unit.
    static std::string pressureStringFromMeasurement(const NBMeasurement& measurement);
    /// A whole number.
    static std::string windSpeedOrGustsStringFromAmount(double amount);
    /// `precipitationType`: 0 rain, 1 snow, 2 ice. Millimetres and centimetres show one decimal;
    /// other units show two for rain above 0 and for snow or ice between 0 and 0.1, else one.
    /// `negligibleAmount` (when given) tells whether the amount is 0 (an absent value counts as 0).
    static std::string precipitationStringFromMeasurement(const NBMeasurement& measurement, int precipitationType,
        bool* negligibleAmount);
};
