/*
 * Checks the text, emphasis and fit of a single hourly cell, without a strip around it. Each cell
 * test picks a unit system, builds a forecast hour, configures a cell with a time, zone and
 * charted quantity, and then reads the cell's labels. The quantity is a bare number: 0 charts the
 * temperature, 1 the felt temperature and 2 the chance of precipitation.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"

#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;

TEST(NBHourlyForecastCellTest, TheSelectedHourStandsOut)
{
    // Has to be a named local: a temporary would be gone before the cell is configured. 1 is
    // metric, 0 imperial.
    ScopedUnitSystem metric(1);
    // The two temperatures differ, so the "12°" expected at the end also tells which of them was
    // taken.
    auto hour = forecastHour(at(1418047200), 12, 9); // 14:00 UTC
    hour.setPrecipitationProbability(35);
    auto cell = NBHourlyForecastCell::create();
    cell->configureForTime(hour.dateTime(), plat::TimeZone::gmt(), 2, hour);

    // The plain text is the bare number; the sign is added only in the label's attributed text.
    EXPECT_EQ(cell->weatherDataText(), "35");
    ASSERT_TRUE(cell->weatherDataLabel()->attributedText());
    EXPECT_EQ(cell->weatherDataLabel()->attributedText()->string(), "35%");
    EXPECT_DOUBLE_EQ(cell->weatherDataLabel()->alpha(), 0.7);
    EXPECT_EQ(cell->weatherIconImageView()->transform(), plat::AffineTransform::identity());

    // Selecting changes the look at once, with no new call to configure the cell.
    cell->setSelected(true);
    EXPECT_DOUBLE_EQ(cell->weatherDataLabel()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(cell->timeLabel()->alpha(), 1.0);
    EXPECT_EQ(cell->weatherIconImageView()->transform(), plat::AffineTransform::makeScale(1.15, 1.15));

    // Switching the charted quantity shows the temperature instead.
    cell->configureForTime(hour.dateTime(), plat::TimeZone::gmt(), 0, hour);
    // The same cell is configured again while still selected, so the old "35%" has to be replaced,
    // not added to.
    EXPECT_EQ(cell->weatherDataLabel()->attributedText()->string(), "12°");
}

TEST(NBHourlyForecastCellTest, TheTimeTextNeedsADate)
{
    // A missing date gives an empty string. With a date, the next check asks only for some text,
    // so it does not pin the time format.
    EXPECT_EQ(NBHourlyForecastCell::timeAttributedString(std::nullopt, plat::TimeZone::gmt(), false).string(), "");
    EXPECT_FALSE(NBHourlyForecastCell::timeAttributedString(at(1418047200), plat::TimeZone::gmt(), true).string().empty());
}

// The strip's columns are one cell wide and stand side by side, so every value, selected (larger)
// or not, has to stay inside its own: the longest each quantity gives, in either unit system.
TEST(NBHourlyForecastCellTest, TheLongestValuesStayInsideTheirColumn)
{
    struct Case {
        const char* what;
        int unitSystem;
        std::uint32_t quantity;
        double celsius;
        std::optional<int> probability;
    };
    // The extremes are chosen for their width once converted: -60 °C is -60 × 9 / 5 + 32 = -76 °F,
    // a sign and two digits, and 50 °C is 122 °F, three digits.
    const Case cases[] = {
        { "metric frost", 1, 0, -60, std::nullopt },
        { "metric heat", 1, 0, 50, std::nullopt },
        { "imperial frost (-76)", 0, 0, -60, std::nullopt },
        { "imperial heat (122)", 0, 0, 50, std::nullopt },
        { "imperial heat felt (122)", 0, 1, 50, std::nullopt },
        { "imperial frost felt (-76)", 0, 1, -60, std::nullopt },
        { "certain precipitation", 1, 2, 0, 100 },
        { "certain precipitation, imperial", 0, 2, 0, 100 },
    };
    for (const auto& c : cases) {
        ScopedUnitSystem units(c.unitSystem);
        // Both temperatures get the same value, so quantities 0 and 1 are held to the same
        // extreme.
        auto hour = forecastHour(at(1418047200), c.celsius, c.celsius);
        if (c.probability)
            hour.setPrecipitationProbability(*c.probability);
        for (bool selected : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (selected ? ", selected" : ""));
            auto cell = NBHourlyForecastCell::create();
            // Selected before being configured, the reverse of the first test, so the larger look
            // has to survive configuring.
            cell->setSelected(selected);
            cell->configureForTime(hour.dateTime(), plat::TimeZone::gmt(), c.quantity, hour);
            const auto& label = *cell->weatherDataLabel();
            ASSERT_TRUE(label.attributedText());
            // Measures the text as displayed; the attributed text serves only to name the value in
            // a failure.
            const double drawn = plat::TextLayout::measure(label.displayedText()).width;
            // Text of no width would pass both edge checks below without proving anything.
            ASSERT_GT(drawn, 0);
            // Centred in the label; a point clear of the column's edges, so neighbours never touch.
            EXPECT_GE(label.frame().midX() - drawn / 2, 1) << label.attributedText()->string();
            // With the label's middle at 20 in a column 40 wide, for instance, text up to 38 wide
            // would pass.
            EXPECT_LE(label.frame().midX() + drawn / 2, NBHourlyForecastCell::Width - 1) << label.attributedText()->string();
        }
    }
}
