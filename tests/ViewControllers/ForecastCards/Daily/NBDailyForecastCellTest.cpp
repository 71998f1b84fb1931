#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veldrin::test;

namespace {

NBDailyForecast dayWith(int dayChance, int nightChance, std::optional<double> high = 24, std::optional<double> low = 14)
{
    NBDailyForecast forecast;
    NBHalfDayForecast day;
    day.setPrecipitationProbability(dayChance);
    day.setWeatherIcon(1);
    day.setShortPhrase("Sunny");
    forecast.setDay(day);
    NBHalfDayForecast night;
    night.setPrecipitationProbability(nightChance);
    forecast.setNight(night);
    NBTemperatureRange range;
    range.setMaximum(NBMeasurement::measurementWithValue(high, 17, "C"));
    range.setMinimum(NBMeasurement::measurementWithValue(low, 17, "C"));
    forecast.setTemperature(range);
    return forecast;
}

using NBDailyForecastCellTest = LocationsTest;

TEST_F(NBDailyForecastCellTest, TheChanceIsTheLargerHalfDimmedAtZeroAndDashesWithoutADay)
{
    struct Case {
        std::optional<std::pair<int, int>> chances;
        std::string text;
        double alpha;
    };
    const Case cases[] = {
        { std::pair { 20, 60 }, "Precip: 60%", 1.0 },
        { std::pair { 70, 10 }, "Precip: 70%", 1.0 },
        { std::pair { 0, 0 }, "Precip: 0%", 0.5 },
        { std::nullopt, "--%", 0.5 },
    };
    auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<NBDailyForecast> forecast;
        if (c.chances)
            forecast = dayWith(c.chances->first, c.chances->second);
        cell->configureForForecast(forecast ? &*forecast : nullptr);
        auto text = cell->precipitationLabel()->attributedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), c.text);
        EXPECT_EQ(cell->precipitationLabel()->alpha(), c.alpha);
        // The "%" is three quarters of the number's size.
        auto numberFont = text->attributesAt(0).font;
        auto percentFont = text->attributesAt(text->length() - 1).font;
        ASSERT_TRUE(numberFont && percentFont);
        EXPECT_DOUBLE_EQ(percentFont->pointSize(), numberFont->pointSize() * 0.75);
        EXPECT_EQ(text->attributesAt(0).foregroundColor, plat::Color::white());
    }
}

// The rows lie on the sky: the date and range in the tint's colour that reads there and the white
// summary and chance each keep 3:1 against what lies right round their letters over the light
// clear day sky and the night sky; the low is fainter than the high, on purpose.
TEST_F(NBDailyForecastCellTest, TheTextsReadOverTheClearDaySkyAndTheNightSky)
{
    for (const plat::Color backdrop : { NBColor::daySkyColor(), NBColor::nightSkyColor() }) {
        auto sky = plat::View::create({ 0, 0, 320, 76 });
        sky->setBackgroundColor(backdrop);
        sky->setTintColor(NBColor::appTintColor());
        auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
        sky->addSubview(cell);
        auto forecast = dayWith(40, 20, 24, 14);
        forecast.setTimeZone(plat::TimeZone::named("Europe/London"));
        forecast.setDate(plat::Date::fromTimeIntervalSince1970(1418126400));
        cell->configureForForecast(&forecast);
        sky->layoutIfNeeded();
        auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
        ASSERT_TRUE(picture);
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), sky.get()); };
        const plat::Color tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor()), white = plat::Color::white();
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->dateLabel()), tint), 3.0) << "the date";
        const double high = veldrin::test::textContrast(*picture, in(*cell->temperatureRangeLabel()), tint);
        EXPECT_GE(high, 3.0) << "the range";
        auto range = cell->temperatureRangeLabel()->attributedText();
        ASSERT_TRUE(range);
        const plat::Color low = range->attributesAt(range->length() - 1).foregroundColor.value_or(tint);
        EXPECT_EQ(low.alpha, 1);
        const double lowRatio = veldrin::test::textContrast(*picture, in(*cell->temperatureRangeLabel()), low, 0.08);
        EXPECT_LT(lowRatio, high) << "the low is fainter";
        EXPECT_GE(lowRatio, 2.0) << "and still shows";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->summaryLabel()), white), 3.0) << "the summary";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->precipitationLabel()), white), 3.0) << "the chance";
    }
}

TEST_F(NBDailyForecastCellTest, TheRangeShowsTheHighInTheColourAndTheLowFainter)
{
    struct Case {
        std::optional<double> high, low;
        std::optional<plat::Color> color;
        std::string text;
    };
    const Case cases[] = {
        { 24, 14, std::nullopt, "24\u00B0/14\u00B0" },
        { 24, 14, plat::Color::white(), "24\u00B0/14\u00B0" },
        { std::nullopt, -3, std::nullopt, "--\u00B0/-3\u00B0" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
        cell->setTemperatureLabelColor(c.color);
        auto forecast = dayWith(0, 0, c.high, c.low);
        cell->configureForForecast(&forecast);
        auto text = cell->temperatureRangeLabel()->attributedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), c.text);
        // The row lies on the sky: the tint in its colour that reads there.
        auto color = NBSkyTextHalo::colorOnSky(c.color.value_or(NBColor::appTintColor()));
        auto slash = text->string().find('/');
        EXPECT_EQ(text->attributesAt(0).foregroundColor, color);
        EXPECT_EQ(text->attributesAt(slash).foregroundColor, color);
        // Fainter: opaque, at 70 % of the way from its halo's colour, so the halo under it stays whole.
        const plat::Color low = NBSkyTextHalo::fadedColor(color, 0.7);
        EXPECT_NE(low, color);
        EXPECT_EQ(low.alpha, 1);
        const plat::Color halo = NBSkyTextHalo::isLightText(color) ? plat::Color::black() : plat::Color::white();
        EXPECT_LT(std::abs(low.green - halo.green), std::abs(color.green - halo.green));
        EXPECT_EQ(text->attributesAt(slash + 1).foregroundColor, low);
        EXPECT_EQ(text->attributesAt(text->length() - 1).foregroundColor, low);
    }
}

TEST_F(NBDailyForecastCellTest, AnEmptyRowHasNoIconNoDateAndDashes)
{
    auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
    auto forecast = dayWith(10, 0);
    cell->configureForForecast(&forecast);
    EXPECT_TRUE(cell->weatherIconImageView()->image());

    cell->configureForForecast(nullptr);
    EXPECT_FALSE(cell->forecast());
    EXPECT_FALSE(cell->weatherIconImageView()->image());
    EXPECT_EQ(cell->dateLabel()->text(), "");
    EXPECT_EQ(cell->summaryLabel()->attributedText()->string(), " ");
    EXPECT_EQ(cell->temperatureRangeLabel()->attributedText()->string(), "--\u00B0/--\u00B0");
}

TEST_F(NBDailyForecastCellTest, TheWeekdayIsWrittenOutInEnglishAndShortOtherwise)
{
    auto forecast = dayWith(0, 0);
    forecast.setTimeZone(plat::TimeZone::named("Europe/London"));
    forecast.setDate(plat::Date::fromTimeIntervalSince1970(1418126400)); // Tuesday 9 December 2014, noon
    plat::Locale::setPreferredLanguages({ "en-US" });
    std::string english = NBDailyForecastCell::dateText(&forecast);
    plat::Locale::setPreferredLanguages({ "de-DE" });
    std::string other = NBDailyForecastCell::dateText(&forecast);
    plat::Locale::resetConfiguration();
    EXPECT_NE(english.find("Tuesday"), std::string::npos) << english;
    EXPECT_EQ(other.find("Tuesday"), std::string::npos) << other;
    EXPECT_NE(other.find("Tue"), std::string::npos) << other;
}

}
