/*
 * Checks what one row of the daily forecast writes into its labels and how well those labels read.
 * dayWith builds the forecasts; the tests hand configureForForecast a pointer to one, or null for
 * an empty row, and then read text, colour, font and alpha back. Text colours depend on the sky
 * behind the row, so tests that care about them put the cell in a SkyBearer page before
 * configuring it. The contrast test goes further and measures a rendered picture. Several tests
 * configure one cell more than once, because a row must drop what its last forecast left behind.
 */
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
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veldrin::test;

namespace {

// The day half gets a chance, an icon and a phrase, the night half only a chance. No date or time
// zone is set, so a test that needs a date text adds both itself. A high or low without a value is
// passed on as it is, and the range label shows it as dashes.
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

// The label shows the larger of the two chances: 20 by day and 60 by night give 60%. Zero is still
// written as a number, while a missing forecast gives dashes without the prefix. The cell lies on
// no sky here, so fading shows as a label alpha of 0.5 and the text stays white.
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

namespace {

// `top` as it shows over `bottom`.
plat::Color dailyRowColorOver(const plat::Color& top, const plat::Color& bottom)
{
    // Plain alpha blending, channel by channel: white at alpha 0.7 over black gives 1 * 0.7 + 0 *
    // 0.3 = 0.7. The channels of an opaque `top` come through unchanged, so callers need not ask
    // first whether a colour is translucent.
    const double a = top.alpha;
    return plat::Color::fromRGB(top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a), top.blue * a + bottom.blue * (1 - a));
}

}

// The rows lie on the sky of their page: the date and range in the tint's colour for that sky and
// the white summary and chance each read at 4.5:1 against what lies right round their letters over
// the clear day sky and the night sky; the low, and a dry day's chance, are fainter on purpose and
// read at 3:1.
TEST_F(NBDailyForecastCellTest, TheTextsReadOverTheClearDaySkyAndTheNightSky)
{
    struct Case {
        NBSky sky;
        plat::Color backdrop;
    };
    for (const Case c : { Case { NBSky::Day, NBColor::daySkyColor() }, Case { NBSky::Night, NBColor::nightSkyColor() } }) {
        SCOPED_TRACE(c.sky == NBSky::Day ? "day" : "night");
        auto page = SkyBearer::create(c.sky);
        auto sky = page->view();
        sky->setFrame({ 0, 0, 320, 152 });
        sky->setBackgroundColor(c.backdrop);
        sky->setTintColor(NBColor::appTintColor());
        auto likely = NBDailyForecastCell::create({ 0, 0, 320, 76 });
        auto dry = NBDailyForecastCell::create({ 0, 76, 320, 76 });
        // Both rows join the page before they are configured, because the colours they choose
        // depend on the sky they lie on.
        sky->addSubview(likely);
        sky->addSubview(dry);
        auto forecast = dayWith(40, 20, 24, 14);
        forecast.setTimeZone(plat::TimeZone::named("Europe/London"));
        forecast.setDate(plat::Date::fromTimeIntervalSince1970(1418126400));
        likely->configureForForecast(&forecast);
        auto dryDay = dayWith(0, 0, 24, 14);
        dry->configureForForecast(&dryDay);
        sky->layoutIfNeeded();
        auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
        ASSERT_TRUE(picture);
        // The picture covers the whole page, so a label's bounds are converted to page
        // coordinates. The dry row's labels land 76 points below the same labels of the likely
        // row.
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), sky.get()); };
        const plat::Color tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), c.sky), white = plat::Color::white();
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*likely->dateLabel()), tint), 4.5) << "the date";
        const double high = veldrin::test::textContrast(*picture, in(*likely->temperatureRangeLabel()), tint);
        EXPECT_GE(high, 4.5) << "the range";
        auto range = likely->temperatureRangeLabel()->attributedText();
        ASSERT_TRUE(range);
        const plat::Color low = range->attributesAt(range->length() - 1).foregroundColor.value_or(tint);
        // The low's colour may be translucent, and the picture holds only the blended result, so
        // it is laid over the backdrop before it is looked for. At alpha 0.7 a channel of 0 over a
        // backdrop channel of 0.5 shows as 0.15.
        const double lowRatio = veldrin::test::textContrast(*picture, in(*likely->temperatureRangeLabel()), dailyRowColorOver(low, c.backdrop), 0.08);
        EXPECT_LT(lowRatio, high) << "the low is fainter";
        EXPECT_GE(lowRatio, 3.0) << "and reads";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*likely->summaryLabel()), white), 4.5) << "the summary";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*likely->precipitationLabel()), white), 4.5) << "the chance";
        auto faint = dry->precipitationLabel()->attributedText();
        ASSERT_TRUE(faint);
        const plat::Color faintColor = faint->attributesAt(0).foregroundColor.value_or(white);
        EXPECT_EQ(dry->precipitationLabel()->alpha(), 1) << "faded in its colour, not its view";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*dry->precipitationLabel()), dailyRowColorOver(faintColor, c.backdrop), 0.08), 3.0)
            << "a dry day's chance";
    }
}

// A dry day's chance is fainter wherever the row lies: on the night sky an opaque grey, so its
// halo stays whole; on the day sky, where no faded white reads, the row's low's dark colour, with
// no halo; on a plain panel (the looking-ahead overlay) the white at half alpha.
TEST_F(NBDailyForecastCellTest, ADryDaysChanceFadesAsItsGroundAllows)
{
    struct Case {
        const char* ground;
        std::optional<NBSky> sky;
        plat::Color color;
        double alpha;
        bool haloed;
    };
    const plat::Color dayTint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day);
    const Case cases[] = {
        { "the night sky", NBSky::Night, NBSkyTextHalo::fadedColor(plat::Color::white(), NBDailyForecastCell::FaintChanceOnSky), 1, true },
        { "the day sky", NBSky::Day, NBSkyTextHalo::fadedColor(dayTint, NBDailyForecastCell::LowTemperatureFade), 1, false },
        { "a panel", std::nullopt, plat::Color::white(), 0.5, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        // The panel case makes a page too, with the night sky as a mere filler, but its cell is
        // not added to it and so lies on no sky.
        auto page = SkyBearer::create(c.sky.value_or(NBSky::Night));
        auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
        if (c.sky)
            page->view()->addSubview(cell);
        auto dry = dayWith(0, 0);
        cell->configureForForecast(&dry);
        auto text = cell->precipitationLabel()->attributedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->attributesAt(0).foregroundColor, c.color);
        EXPECT_EQ(cell->precipitationLabel()->alpha(), c.alpha);
        EXPECT_EQ(cell->precipitationLabel()->layer()->shadowOpacity() > 0, c.haloed);
        // The same cell now gets a likely day, 30 against 0. Both ways of fading have to be
        // undone: the changed colour on a sky and the half alpha on a panel.
        auto likely = dayWith(30, 0);
        cell->configureForForecast(&likely);
        EXPECT_EQ(cell->precipitationLabel()->attributedText()->attributesAt(0).foregroundColor, plat::Color::white()) << "a likely chance";
        EXPECT_EQ(cell->precipitationLabel()->alpha(), 1);
    }
}

// The high and the slash share one colour, and the fainter one starts right after the slash. A
// missing high turns into dashes but keeps its degree sign and its colour.
TEST_F(NBDailyForecastCellTest, TheRangeShowsTheHighInTheColourAndTheLowFainter)
{
    struct Case {
        std::optional<double> high, low;
        std::optional<plat::Color> color;
        NBSky sky;
        std::string text;
    };
    const Case cases[] = {
        { 24, 14, std::nullopt, NBSky::Night, "24\u00B0/14\u00B0" },
        { 24, 14, std::nullopt, NBSky::Day, "24\u00B0/14\u00B0" },
        { 24, 14, plat::Color::white(), NBSky::Day, "24\u00B0/14\u00B0" },
        { 24, 14, std::nullopt, NBSky::day(0.12, 0.39), "24\u00B0/14\u00B0" },
        { std::nullopt, -3, std::nullopt, NBSky::Night, "--\u00B0/-3\u00B0" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto page = SkyBearer::create(c.sky);
        auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
        page->view()->addSubview(cell);
        // Without a colour the row falls back to the app tint. Either one is still converted for
        // the sky, as the expected value below is.
        cell->setTemperatureLabelColor(c.color);
        auto forecast = dayWith(0, 0, c.high, c.low);
        cell->configureForForecast(&forecast);
        auto text = cell->temperatureRangeLabel()->attributedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), c.text);
        // The row lies on the sky: the tint in its colour for that sky.
        auto color = NBSkyTextHalo::colorOnSky(c.color.value_or(NBColor::appTintColor()), c.sky);
        auto slash = text->string().find('/');
        EXPECT_EQ(text->attributesAt(0).foregroundColor, color);
        EXPECT_EQ(text->attributesAt(slash).foregroundColor, color);
        // Fainter at 70 %: light text opaquely, towards what lies under it (its dark halo by night,
        // its shaded sky by day), so the halo under it stays whole; dark text, which has no halo,
        // with its alpha.
        const plat::Color low = NBSkyTextHalo::fadedColor(color, 0.7, c.sky);
        EXPECT_NE(low, color);
        if (NBSkyTextHalo::isLightText(color)) {
            EXPECT_EQ(low.alpha, 1);
            EXPECT_LT(low.green, color.green);
        } else {
            EXPECT_EQ(low, color.withAlpha(0.7));
        }
        // Checked at both ends of the low, so a faint run that stops short of its last character
        // fails.
        EXPECT_EQ(text->attributesAt(slash + 1).foregroundColor, low);
        EXPECT_EQ(text->attributesAt(text->length() - 1).foregroundColor, low);
    }
}

TEST_F(NBDailyForecastCellTest, AnEmptyRowHasNoIconNoDateAndDashes)
{
    auto cell = NBDailyForecastCell::create({ 0, 0, 320, 76 });
    // The row is filled first, so the checks after the null call show that old content is removed,
    // not merely that a new cell starts empty.
    auto forecast = dayWith(10, 0);
    cell->configureForForecast(&forecast);
    EXPECT_TRUE(cell->weatherIconImageView()->image());

    cell->configureForForecast(nullptr);
    EXPECT_FALSE(cell->forecast());
    EXPECT_FALSE(cell->weatherIconImageView()->image());
    EXPECT_EQ(cell->dateLabel()->text(), "");
    // An empty summary is a single space, unlike the date, which becomes an empty string.
    EXPECT_EQ(cell->summaryLabel()->attributedText()->string(), " ");
    EXPECT_EQ(cell->temperatureRangeLabel()->attributedText()->string(), "--\u00B0/--\u00B0");
}

// dateText follows the preferred languages, which are set for the whole process, so they are
// changed before each call. English gives "Tuesday" and German the short "Tue": the language
// decides the length of the weekday, while the name stays English.
TEST_F(NBDailyForecastCellTest, TheWeekdayIsWrittenOutInEnglishAndShortOtherwise)
{
    auto forecast = dayWith(0, 0);
    forecast.setTimeZone(plat::TimeZone::named("Europe/London"));
    forecast.setDate(plat::Date::fromTimeIntervalSince1970(1418126400)); // Tuesday 9 December 2014, noon
    plat::Locale::setPreferredLanguages({ "en-US" });
    std::string english = NBDailyForecastCell::dateText(&forecast);
    plat::Locale::setPreferredLanguages({ "de-DE" });
    std::string other = NBDailyForecastCell::dateText(&forecast);
    // Restored before the checks, so that the German setting does not reach later tests.
    plat::Locale::resetConfiguration();
    EXPECT_NE(english.find("Tuesday"), std::string::npos) << english;
    EXPECT_EQ(other.find("Tuesday"), std::string::npos) << other;
    EXPECT_NE(other.find("Tue"), std::string::npos) << other;
}

}
