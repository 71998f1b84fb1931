/*
 * Checks the texts made for an hour's value: the one in the strip, picked by a quantity number
 * from 0 to 2, and the one on a graph bar, which also depends on the bar's index and on zoom.
 * Missing values become dashes, and an unknown quantity gives no text at all.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastValueText.h"

#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;

TEST(NBHourlyForecastValueTextTest, TheStripShowsTheChosenQuantity)
{
    ScopedUnitSystem metric(1);
    auto forecast = forecastHour(at(0), 12, 9);
    forecast.setPrecipitationProbability(35);
    auto missing = forecastHour(at(0));
    missing.setTemperature({});
    auto dry = observedHour("2014-12-08T10:53:00+00:00");

    struct Case {
        const char* name;
        // A reference, so the hours above must outlive the table; it also lets forecast and
        // observed hours share one column.
        const NBConditions& hour;
        std::uint32_t type;
        std::optional<std::string> text;
    };
    const Case cases[] {
        { "temperature", forecast, 0, "12°" },
        { "thermara", forecast, 1, "9°" },
        { "chance of precipitation", forecast, 2, "35" },
        { "missing temperature", missing, 0, "--°" },
        { "an observation without precipitation", dry, 2, "0" },
        { "unknown type", forecast, 7, std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(NBHourlyForecastValueText::weatherDataText(test.hour, test.type), test.text);
    }
}

TEST(NBHourlyForecastValueTextTest, OnlyEverySecondZoomedBarCarriesItsValue)
{
    // The index decides by parity: 4 shows its value, 5 stays blank. Unzoomed bars stay blank even
    // at an even index, and a missing value on a bar has dashes without the degree sign.
    EXPECT_EQ(NBHourlyForecastValueText::accessoryText(40.0, 2, 4, true), "40");
    EXPECT_EQ(NBHourlyForecastValueText::accessoryText(40.0, 2, 5, true), "");
    EXPECT_EQ(NBHourlyForecastValueText::accessoryText(40.0, 2, 4, false), "");
    EXPECT_EQ(NBHourlyForecastValueText::accessoryText(std::nullopt, 0, 0, true), "--");
}
