/*
 * Assembles the attributed strings for weather readings. Numbers and precipitation amounts are
 * first turned into text, then pass through the one function that joins value and unit, so font
 * sizes and fading are decided in a single place. Titles are built apart from that path, but take
 * their white from the same colour helper.
 */
#include "UIToolkit/NBValueStringUtilities.h"

#include "NBKit/Model/NBMeasurement.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/TextUtilities.h"
#include "UIToolkit/NBUnitFormatters.h"

#include <charconv>
#include <cmath>

namespace {

plat::TextAttributes withFont(const plat::Font& font)
{
    plat::TextAttributes attributes;
    attributes.font = font;
    return attributes;
}

plat::Color textColor(bool faded)
{
    return plat::Color::white().withAlpha(faded ? 0.5 : 1);
}

}

plat::AttributedString NBValueStringUtilities::valueStringWithValue(const std::optional<std::string>& value,
    const std::optional<std::string>& unitString, bool negligibleAmount, const plat::Font& baseFont, bool newLine)
{
    // A value that is absent drops the unit and the line break too; an empty but present text
    // still gets both.
    if (!value)
        return {};
    plat::AttributedString result(*value, withFont(baseFont));
    std::string tail = unitString ? plat::uppercase(*unitString, plat::Locale::current()) : std::string();
    if (newLine)
        tail += "\n";
    // The line break belongs to the tail and so takes the small font. With a base font of 20,
    // "0.25" and "in" become "0.25" at 20 and "IN" at 15.
    if (!tail.empty())
        result.append(tail, withFont(baseFont.withSize(baseFont.pointSize() * 0.75)));
    plat::TextAttributes colour;
    colour.foregroundColor = textColor(negligibleAmount);
    // Coloured last, over the full length, so that value and unit fade together.
    result.addAttributes(colour, { 0, result.length() });
    return result;
}

plat::AttributedString NBValueStringUtilities::valueStringWithNumber(std::optional<double> number,
    const std::optional<std::string>& unitString, bool faded, const plat::NumberFormatter* numberFormatter,
    const plat::Font& baseFont, bool newLine)
{
    // Stays empty without a number, which makes the call below return an empty string instead of a
    // lone unit.
    std::optional<std::string> text;
    if (number)
        text = numberFormatter ? numberFormatter->format(*number) : plainNumberString(*number);
    return valueStringWithValue(text, unitString, faded, baseFont, newLine);
}

plat::AttributedString NBValueStringUtilities::valueStringWithPrecipitationMeasurement(const NBMeasurement& measurement,
    int precipitationType, const std::optional<std::string>& unitString, const plat::Font& baseFont, bool newLine,
    bool* negligibleAmount)
{
    // A local flag is needed because the text fades by it even when the caller passes no pointer.
    bool negligible = false;
    std::string text = NBUnitFormatters::precipitationStringFromMeasurement(measurement, precipitationType, &negligible);
    if (negligibleAmount)
        *negligibleAmount = negligible;
    return valueStringWithValue(text, unitString, negligible, baseFont, newLine);
}

plat::AttributedString NBValueStringUtilities::valueStringWithPrecipitationMeasurement(const NBMeasurement& measurement,
    int precipitationType, const plat::Font& baseFont, bool newLine, bool* negligibleAmount)
{
    std::string unit = plat::uppercase(measurement.nb_localizedUnit(), plat::Locale::current());
    return valueStringWithPrecipitationMeasurement(measurement, precipitationType, unit, baseFont, newLine, negligibleAmount);
}

plat::AttributedString NBValueStringUtilities::titleStringWithTitle(const std::string& title,
    const std::optional<plat::Font>& font, bool faded, bool newLine)
{
    plat::TextAttributes attributes;
    attributes.foregroundColor = textColor(faded);
    // The font may be absent; the attribute is then left unset and just the colour is given.
    attributes.font = font;
    return plat::AttributedString(newLine ? title + "\n" : title, attributes);
}

std::string NBValueStringUtilities::plainNumberString(double number)
{
    // Handled apart so that the sign or payload of a NaN cannot change the text.
    if (std::isnan(number))
        return "nan";
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, independent of locale. It adds no terminating zero, so the string is built from the
    // end pointer.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (error != std::errc {})
        return {};
    return std::string(buffer, end);
}
