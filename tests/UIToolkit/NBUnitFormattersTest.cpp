/*
 * Pins the exact text and styling of weather values for display. The first tests cover plain
 * strings, where unit and kind of precipitation decide the decimals; the later ones cover
 * attributed strings, which join a value with a smaller unit and fade some of them. Precipitation
 * calls also report through an optional out-flag whether the amount is negligible, and the styled
 * variants pass that flag on. The expected separators and decimal points depend on the US English
 * locale set by the base fixture.
 */
#include "NBKit/Model/NBMeasurement.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "UIToolkit/NBValueStringUtilities.h"
#include "tests/UIToolkit/ToolkitTestSupport.h"

using veldrin::test::ToolkitTest;

namespace {

class NBUnitFormattersTest : public ToolkitTest { };

constexpr int Inches = 1, Millimetres = 3, Centimetres = 4, InchesOfMercury = 12, Hectopascals = 11;

// Passing `std::nullopt` gives a measurement that has a unit but no value.
NBMeasurement amount(std::optional<double> value, int unitType)
{
    return NBMeasurement::measurementWithValue(value, unitType, std::nullopt);
}

}

TEST_F(NBUnitFormattersTest, PrecipitationDecimalsByUnitAndKind)
{
    // In inches, rain keeps two decimals (0.4 gives "0.40"), while snow and ice use one from 0.1
    // upwards and two below it, so 0.09 is not rounded away. The flag follows the amount and not
    // the text: 0.04 mm reads "0.0" yet is not negligible.
    struct Case {
        double value;
        int unit;
        int kind; // 0 rain, 1 snow, 2 ice
        const char* text;
        bool negligible;
    } cases[] = {
        { 0, Inches, 0, "0.0", true },
        { 0.04, Inches, 0, "0.04", false },
        { 0.4, Inches, 0, "0.40", false },
        { 0.4, Inches, 1, "0.4", false },
        { 0.04, Inches, 1, "0.04", false },
        { 0.1, Inches, 2, "0.1", false },
        { 0.09, Inches, 2, "0.09", false },
        { 0, Inches, 1, "0.0", true },
        { 3.4, Millimetres, 0, "3.4", false },
        { 0.04, Millimetres, 0, "0.0", false }, // metric amounts keep one decimal
        { 1.26, Centimetres, 1, "1.3", false },
        { 0.04, Inches, 7, "0.0", false }, // an unknown kind shows one decimal
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a call that leaves the flag unwritten
        // fails.
        bool negligible = !c.negligible;
        EXPECT_EQ(NBUnitFormatters::precipitationStringFromMeasurement(amount(c.value, c.unit), c.kind, &negligible), c.text)
            << c.value << " unit " << c.unit << " kind " << c.kind;
        EXPECT_EQ(negligible, c.negligible) << c.value;
    }
    EXPECT_EQ(NBUnitFormatters::precipitationStringFromMeasurement(amount(0.25, Inches), 0, nullptr), "0.25");
    bool negligible = false;
    // A missing value reads like zero and is negligible.
    EXPECT_EQ(NBUnitFormatters::precipitationStringFromMeasurement(amount(std::nullopt, Inches), 0, &negligible), "0.0");
    EXPECT_TRUE(negligible);
}

TEST_F(NBUnitFormattersTest, PressureAndWind)
{
    // Inches of mercury get two decimals and hectopascals one, with thousands grouped.
    EXPECT_EQ(NBUnitFormatters::pressureStringFromMeasurement(amount(29.921, InchesOfMercury)), "29.92");
    EXPECT_EQ(NBUnitFormatters::pressureStringFromMeasurement(amount(1013.26, Hectopascals)), "1,013.3");
    // A half goes to the even neighbour, so 12.5 gives "12" and not "13".
    EXPECT_EQ(NBUnitFormatters::windSpeedOrGustsStringFromAmount(12.5), "12");
    EXPECT_EQ(NBUnitFormatters::windSpeedOrGustsStringFromAmount(1234.6), "1,235");
}

TEST_F(NBUnitFormattersTest, ValueStringsPutASmallUpperCaseUnitAfterTheValue)
{
    const plat::Font base = plat::Font::system(20);
    auto text = NBValueStringUtilities::valueStringWithValue("72", "km/h", false, base, true);
    // Characters 0 and 1 are the value, 2 to 5 the unit and 6 the line break; unit and break are
    // set at 15 points, three quarters of the base size.
    EXPECT_EQ(text.string(), "72KM/H\n");
    EXPECT_EQ(text.attributesAt(0).font->pointSize(), 20);
    EXPECT_EQ(text.attributesAt(2).font->pointSize(), 15);
    EXPECT_EQ(text.attributesAt(6).font->pointSize(), 15);
    for (const auto& run : text.runs())
        EXPECT_EQ(run.attributes.foregroundColor, plat::Color::white());

    auto faded = NBValueStringUtilities::valueStringWithValue("0", std::nullopt, true, base, true);
    EXPECT_EQ(faded.string(), "0\n");
    EXPECT_EQ(faded.attributesAt(1).font->pointSize(), 15); // a small "\n" only
    EXPECT_EQ(faded.attributesAt(0).foregroundColor, plat::Color::white().withAlpha(0.5));

    // Without a value the result is empty, even though a unit and a line break were asked for.
    EXPECT_TRUE(NBValueStringUtilities::valueStringWithValue(std::nullopt, "mm", false, base, true).isEmpty());
    EXPECT_EQ(NBValueStringUtilities::valueStringWithValue("5", std::nullopt, false, base, false).string(), "5");
}

TEST_F(NBUnitFormattersTest, NumberAndPrecipitationValueStrings)
{
    const plat::Font base = plat::Font::system(20);
    // With no formatter given, a number shows just the decimals it needs: 3.0 gives "3" and 0.25
    // stays whole.
    EXPECT_EQ(NBValueStringUtilities::valueStringWithNumber(3.0, "mb", false, nullptr, base, false).string(), "3MB");
    EXPECT_EQ(NBValueStringUtilities::valueStringWithNumber(0.25, std::nullopt, false, nullptr, base, false).string(), "0.25");
    EXPECT_EQ(NBValueStringUtilities::valueStringWithNumber(1013.26, std::nullopt, false,
                  &NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace(), base, false)
                  .string(),
        "1,013.3");
    EXPECT_TRUE(NBValueStringUtilities::valueStringWithNumber(std::nullopt, "mb", false, nullptr, base, false).isEmpty());

    bool negligible = false;
    // This overload takes no unit text and derives "IN" from the measurement; a negligible amount
    // is faded to half opacity.
    auto dry = NBValueStringUtilities::valueStringWithPrecipitationMeasurement(amount(0, Inches), 0, base, false, &negligible);
    EXPECT_TRUE(negligible);
    EXPECT_EQ(dry.string(), "0.0IN");
    EXPECT_EQ(dry.attributesAt(0).foregroundColor, plat::Color::white().withAlpha(0.5));
    // The flag is still true from the dry case, so this call has to write false.
    auto wet = NBValueStringUtilities::valueStringWithPrecipitationMeasurement(amount(3.4, Millimetres), 0, "mm", base, true, &negligible);
    EXPECT_FALSE(negligible);
    EXPECT_EQ(wet.string(), "3.4MM\n");
    EXPECT_EQ(wet.attributesAt(0).foregroundColor, plat::Color::white());

    // Unlike units, titles keep their letter case.
    auto title = NBValueStringUtilities::titleStringWithTitle("Wind", base, true, true);
    EXPECT_EQ(title.string(), "Wind\n");
    EXPECT_EQ(title.attributesAt(0).foregroundColor, plat::Color::white().withAlpha(0.5));
    EXPECT_EQ(title.attributesAt(0).font, base);
    // Without a base font the title carries no font attribute at all.
    EXPECT_FALSE(NBValueStringUtilities::titleStringWithTitle("Wind", std::nullopt, false, false).attributesAt(0).font.has_value());
}
