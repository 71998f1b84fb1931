#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"

#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;

TEST(NBHourlyForecastCellTest, TheSelectedHourStandsOut)
{
    ScopedUnitSystem metric(1);
    auto hour = forecastHour(at(1418047200), 12, 9); // 14:00 UTC
    hour.setPrecipitationProbability(35);
    auto cell = NBHourlyForecastCell::create();
    cell->configureForTime(hour.dateTime(), plat::TimeZone::gmt(), 2, hour);

    EXPECT_EQ(cell->weatherDataText(), "35");
    ASSERT_TRUE(cell->weatherDataLabel()->attributedText());
    EXPECT_EQ(cell->weatherDataLabel()->attributedText()->string(), "35%");
    EXPECT_DOUBLE_EQ(cell->weatherDataLabel()->alpha(), 0.7);
    EXPECT_EQ(cell->weatherIconImageView()->transform(), plat::AffineTransform::identity());

    cell->setSelected(true);
    EXPECT_DOUBLE_EQ(cell->weatherDataLabel()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(cell->timeLabel()->alpha(), 1.0);
    EXPECT_EQ(cell->weatherIconImageView()->transform(), plat::AffineTransform::makeScale(1.15, 1.15));

    // Switching the charted quantity shows the temperature instead.
    cell->configureForTime(hour.dateTime(), plat::TimeZone::gmt(), 0, hour);
    EXPECT_EQ(cell->weatherDataLabel()->attributedText()->string(), "12°");
}

TEST(NBHourlyForecastCellTest, TheTimeTextNeedsADate)
{
    EXPECT_EQ(NBHourlyForecastCell::timeAttributedString(std::nullopt, plat::TimeZone::gmt(), false).string(), "");
    EXPECT_FALSE(NBHourlyForecastCell::timeAttributedString(at(1418047200), plat::TimeZone::gmt(), true).string().empty());
}
