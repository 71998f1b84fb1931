/*
 * Chooses between shared formatters by unit type and amount, then formats the bare number. A
 * measurement without a value is formatted as 0. The caller adds the unit text itself.
 */
#include "UIToolkit/NBUnitFormatters.h"

#include "NBKit/Model/NBMeasurement.h"
#include "UIToolkit/NBFormatterFactory.h"

namespace {
constexpr int UnitInchesOfMercury = 12;
constexpr int UnitMillimetres = 3;
constexpr int UnitCentimetres = 4;
}

std::string NBUnitFormatters::pressureStringFromMeasurement(const NBMeasurement& measurement)
{
    auto& formatter = measurement.unitType() == UnitInchesOfMercury
        ? NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces()
        : NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace();
    return formatter.format(measurement.value().value_or(0));
}

std::string NBUnitFormatters::windSpeedOrGustsStringFromAmount(double amount)
{
    return NBFormatterFactory::sharedWholeNumberFormatter().format(amount);
}

std::string NBUnitFormatters::precipitationStringFromMeasurement(const NBMeasurement& measurement,
    int precipitationType, bool* negligibleAmount)
{
    const double value = measurement.value().value_or(0);
    // Compared with 0 exactly, before any rounding: 0.01 is not negligible, however it prints.
    if (negligibleAmount)
        *negligibleAmount = value == 0;
    bool twoDecimals = false;
    if (measurement.unitType() != UnitMillimetres && measurement.unitType() != UnitCentimetres) {
        // Snow or ice of 0.05 gets two decimals, while exactly 0.1 already gets one.
        if (precipitationType == 1 || precipitationType == 2)
            twoDecimals = value > 0 && value < 0.1;
        else if (precipitationType == 0)
            twoDecimals = value > 0;
    }
    auto& formatter = twoDecimals ? NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces()
                                  : NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace();
    return formatter.format(value);
}
