/*
 * Tests how the daily details view turns one day's forecast and a chosen half, 0 for day and 1 for
 * night, into texts, an icon, button states, dimmed lines and a layout. A typical test takes the
 * sample day, alters one half and puts it back, configures the view and then reads its labels and
 * images. The fixture supplies a fresh view 320 points wide with a red tint, which the test of the
 * drawn buttons relies on. Altered forecasts show in these tests after another configure call, so
 * each change is followed by one.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataView.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/Support/TextContrast.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Keeps the reported halves in order, so that a test can compare the whole sequence and an extra
// report fails as well as a missing one.
class RecordingDataViewDelegate : public NBDailyDetailsDataViewDelegate {
public:
    void dailyDetailsDataView(NBDailyDetailsDataView&, int type) override { halves.push_back(type); }
    std::vector<int> halves;
};

class NBDailyDetailsDataViewTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        view = NBDailyDetailsDataView::create({ 0, 0, 320, 400 });
        // Pure red, so that the button test can recognise the tint in the pixels of the drawn
        // background.
        view->setTintColor(plat::Color::fromRGB(1, 0, 0));
        view->layoutIfNeeded();
    }
    void TearDown() override
    {
        // The margin test sets the preferred languages through a static call and does not put them
        // back itself. Resetting here also covers a test that stops early.
        plat::Locale::resetConfiguration();
        LocationsTest::TearDown();
    }

    std::shared_ptr<NBDailyDetailsDataView> view;
};

// Every line of both halves of one full day, and of no day at all.
TEST_F(NBDailyDetailsDataViewTest, FillsEveryFieldOfTheHalfShown)
{
    auto day = detailsDay();
    struct Case {
        const char* what;
        // Null stands for no forecast at all; the view must then fill its lines with placeholders.
        const NBDailyForecast* forecast;
        int half;
        // Just the lines named here are compared: the row without a forecast leaves out snow, ice
        // and the wind title.
        std::vector<std::pair<const char*, std::string>> texts;
    };
    const Case cases[] = {
        { "day half", &day, 0,
            { { "temperature", "8°/-2°" }, { "thermara", "6°/-5°" }, { "summary", "Day: Intervals of clouds and sunshine" },
                { "precipitation", "Precip: 40%" }, { "rain", "Rain: 2.5 mm" }, { "snow", "Snow: 0.0 mm" }, { "ice", "Ice: 0.0 mm" },
                { "thunderstorm", " " }, { "cloud", "Cloud Cover: 20%" }, { "uv", "UV Index: 3" }, { "rising", "Sunrise: 7:10\u202FAM" },
                { "setting", "Sunset: 4:38\u202FPM" }, { "phase", "" }, { "wind", "Wind" }, { "speed", "Speed: 12 km/h" },
                { "gusts", "Gusts: 30 km/h" }, { "direction", "Direction: NW" } } },
        { "night half", &day, 1,
            { { "temperature", "8°/-2°" }, { "thermara", "6°/-5°" }, { "summary", "Night: Thunderstorms late" },
                { "precipitation", "Precip: 80%" }, { "rain", "Rain: 0.0 mm" }, { "snow", "Snow: 1.2 cm" }, { "ice", "Ice: 0.0 mm" },
                { "thunderstorm", "T-storms likely" }, { "cloud", "Cloud Cover: 80%" }, { "uv", "UV Index: 3" },
                { "rising", "Moonrise: 1:05\u202FPM" }, { "setting", "Moonset: 1:40\u202FAM" }, { "phase", "Moon Phase: Waxing Gibbous" },
                { "wind", "Wind" }, { "speed", "Speed: 5 km/h" }, { "gusts", "Gusts: 9 km/h" }, { "direction", "Direction: S" } } },
        { "no forecast", nullptr, 1,
            { { "temperature", "--°/--°" }, { "thermara", "--°/--°" }, { "summary", "" }, { "precipitation", "Precip: --%" },
                { "rain", "Rain: -- " }, { "thunderstorm", " " }, { "cloud", "Cloud Cover: --" }, { "uv", "UV Index: --" },
                { "rising", "Moonrise: --" }, { "setting", "Moonset: --" }, { "phase", "" }, { "speed", "Speed: -- " },
                { "gusts", "Gusts: -- " }, { "direction", "Direction: --" } } },
    };
    // Finds the text a row's name stands for, so that the rows can stay plain data.
    auto text = [&](const std::string& name) -> std::string {
        const std::pair<const char*, const std::shared_ptr<plat::Label>&> labels[] = { { "temperature", view->temperatureLabel() },
            { "thermara", view->thermaraTemperatureLabel() }, { "precipitation", view->precipitationLabel() }, { "rain", view->rainLabel() },
            { "snow", view->snowLabel() }, { "ice", view->iceLabel() }, { "thunderstorm", view->thunderstormLabel() },
            { "cloud", view->cloudCoverLabel() }, { "uv", view->uvIndexLabel() }, { "rising", view->timeOfRisingLabel() },
            { "setting", view->timeOfSettingLabel() }, { "phase", view->moonPhaseLabel() }, { "wind", view->windTitleLabel() },
            { "speed", view->windSpeedLabel() }, { "gusts", view->windGustsLabel() }, { "direction", view->windDirectionLabel() } };
        // The summary is styled and so is read from its attributed string; the plain text serves
        // when there is none.
        if (name == "summary")
            return view->weatherSummaryLabel()->attributedText() ? view->weatherSummaryLabel()->attributedText()->string() : view->weatherSummaryLabel()->text();
        for (const auto& [key, label] : labels) {
            if (name == key)
                return label->text();
        }
        // A misspelt name has to fail here, since the empty string returned below would match a
        // row that expects an empty text.
        ADD_FAILURE() << "no label " << name;
        return {};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->configureViewForForecast(c.forecast, c.half);
        for (const auto& [name, expected] : c.texts)
            EXPECT_EQ(text(name), expected) << name;
        // The buttons follow the half asked for even without a forecast: the last row still
        // selects Night.
        EXPECT_EQ(view->dayButton()->isSelected(), c.half == 0);
        EXPECT_EQ(view->nightButton()->isSelected(), c.half == 1);
        EXPECT_EQ(view->thermaraLabel()->text(), "Thermara®: ");
        // The sample day carries icon 4 by day and 38 by night. Without a forecast the view must
        // show whatever the utility gives for icon 0.
        int icon = c.forecast ? (c.half ? 38 : 4) : 0;
        EXPECT_EQ(view->weatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(icon));
    }

    // The half's name leads the summary in the medium cut, the phrase follows in the light one.
    view->configureViewForForecast(&day, 0);
    auto summary = view->weatherSummaryLabel()->attributedText();
    ASSERT_TRUE(summary);
    // An assertion that ends the test, because both runs are indexed below.
    ASSERT_EQ(summary->runs().size(), 2u);
    EXPECT_EQ(summary->runs()[0].attributes.font->pointSize(), 16);
    EXPECT_NE(summary->runs()[0].attributes.font->weight(), summary->runs()[1].attributes.font->weight());

    // Degrees when the user chose them over the compass.
    NBUnitPreferences::sharedPreferences()->setWindDirectionUnit(98);
    view->configureViewForForecast(&day, 0);
    // The same wind that read NW above: north-west lies 45 degrees past west, 270 + 45 = 315.
    EXPECT_EQ(view->windDirectionLabel()->text(), "Direction: 315°");
}

// The lines with a threshold or a choice among several entries.
TEST_F(NBDailyDetailsDataViewTest, ThunderstormUvAndNegligibleAmountsFollowTheirRules)
{
    struct Case {
        const char* what;
        int thunderstorm;
        std::vector<int> uvEntries; // a negative entry counts as none
        double rain, snow;
        std::string thunderstormText, uvText;
        double rainAlpha, snowAlpha;
    };
    // The first two rows sit on either side of the thunderstorm threshold: 74 leaves the line
    // blank, 75 fills it. They also swap the amounts: rain of 0.1 keeps full opacity beside snow
    // of 0 at half, then rain of 0 is dimmed beside snow of 2.
    const Case cases[] = {
        { "74 %: a space", 74, { 3 }, 0.1, 0, " ", "UV Index: 3", 1, 0.5 },
        { "75 %: likely", 75, { 3 }, 0, 2, "T-storms likely", "UV Index: 3", 0.5, 1 },
        { "two UV entries: the later", 0, { 2, 7 }, 1, 1, " ", "UV Index: 7", 1, 1 },
        { "a negative UV value", 0, { -1 }, 1, 1, " ", "UV Index: --", 1, 1 },
        { "no UV entry", 0, {}, 1, 1, " ", "UV Index: --", 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sample day for each row, so that no entry or amount of the row before remains.
        auto day = detailsDay();
        auto half = day.day();
        half.setThunderstormProbability(c.thunderstorm);
        half.setRain(measured(c.rain, 3));
        half.setSnow(measured(c.snow, 3));
        day.setDay(half);
        std::vector<NBAirQuality> entries;
        // A pollen entry leads the list, so the view must choose by name and not by position. In
        // the row without a UV entry it is the sole entry, and its 40 must not appear as the
        // index.
        NBAirQuality pollen;
        pollen.setName("Grass");
        pollen.setAirQualityValue(40);
        entries.push_back(pollen);
        for (int value : c.uvEntries) {
            NBAirQuality uv;
            uv.setName("UVIndex");
            uv.setAirQualityValue(value);
            entries.push_back(uv);
        }
        day.setAirAndPollen(entries);
        view->configureViewForForecast(&day, 0);
        EXPECT_EQ(view->thunderstormLabel()->text(), c.thunderstormText);
        EXPECT_EQ(view->uvIndexLabel()->text(), c.uvText);
        EXPECT_EQ(view->rainLabel()->alpha(), c.rainAlpha);
        EXPECT_EQ(view->snowLabel()->alpha(), c.snowAlpha);
        // No row touches the ice, which the sample day gives as 0.0 mm, so it is dimmed each time.
        EXPECT_EQ(view->iceLabel()->alpha(), 0.5);
    }
}

TEST_F(NBDailyDetailsDataViewTest, ButtonsReportTheirHalfAndWearDrawnBackgrounds)
{
    auto delegate = std::make_shared<RecordingDataViewDelegate>();
    view->setDelegate(delegate);
    view->nightButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    view->dayButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    // A sender that is neither button must report nothing, which is why the list below holds two
    // entries after three calls.
    view->tappedButton(*view->temperatureLabel());
    EXPECT_EQ(delegate->halves, (std::vector<int> { 1, 0 }));
    EXPECT_EQ(view->dayButton()->titleForState(plat::ControlStateNormal), "Day");
    EXPECT_EQ(view->nightButton()->titleForState(plat::ControlStateNormal), "Night");

    // A round fill inset by 2 points, at the screen's scale: the tint when selected, faint white
    // otherwise, nothing in the corners.
    auto size = NBDailyDetailsDataView::ButtonSize;
    auto selected = view->dayButton()->backgroundImageForState(plat::ControlStateSelected);
    auto normal = view->dayButton()->backgroundImageForState(plat::ControlStateNormal);
    ASSERT_TRUE(selected && normal);
    EXPECT_EQ(selected->size(), size);
    EXPECT_EQ(selected->scale(), plat::Screen::mainScale());
    auto middle = plat::Point { size.width / 2, size.height / 2 };
    // The alpha is evened out before comparing: the test settles the fill's colour and leaves its
    // opacity open.
    EXPECT_EQ(selected->colorAt(middle).withAlpha(1), plat::Color::fromRGB(1, 0, 0));
    // The faint pill dims what lies behind it before its white: its white title reads at 4.5:1 over
    // the veiled face of a full moon, and the pill still shows lighter than the veiled night.
    const plat::Color pill = normal->colorAt(middle);
    // Lays the pill over a grey ground by the usual source-over rule. The red channel stands for
    // all three, which holds for a grey pill. For instance, a pill of 0.2 at alpha 0.5 over a
    // ground of 0.4 gives 0.1 + 0.2 = 0.3.
    const auto pillOver = [&](double ground) { return pill.red * pill.alpha + ground * (1 - pill.alpha); };
    // The share of light the overlay's veil lets pass. Multiplying a ground by it alone treats the
    // veil as black, adding no light of its own.
    const double through = 1 - NBSkyTextHalo::OverlayVeil.alpha;
    const auto luminance = [](double grey) { return relativeLuminance(plat::Color::fromWhite(grey)); };
    // The first argument is already a luminance: 1 is that of the white title. The ground is a
    // moon of grey 0.95, dimmed by the veil.
    EXPECT_GE(contrastRatio(1, luminance(pillOver(0.95 * through))), 4.5) << "over the moon";
    // The opposite bound: over a sky of grey 0.08 the pill must be lighter than its surroundings
    // by more than 0.1, so it cannot be darkened at will to help the title.
    EXPECT_GT(pillOver(0.08 * through), 0.08 * through + 0.1) << "over the night sky";
    EXPECT_EQ(selected->colorAt({ 1, 1 }).alpha, 0);
    // Halfway down, a round fill is at its widest, so a clear pixel here comes from the inset and
    // not from the curve.
    EXPECT_EQ(selected->colorAt({ 1, size.height / 2 }).alpha, 0) << "2 points clear at the side";
    // Both buttons share one image object instead of each having its own drawn.
    EXPECT_EQ(view->nightButton()->backgroundImageForState(plat::ControlStateSelected), selected);

    // A new tint draws them again.
    view->setTintColor(plat::Color::fromRGB(0, 0, 1));
    // Neither a layout pass nor a configure call comes between: setting the tint has to be enough.
    // The image is fetched again because the earlier pointer still holds the red drawing.
    auto retinted = view->dayButton()->backgroundImageForState(plat::ControlStateSelected);
    EXPECT_EQ(retinted->colorAt(middle).withAlpha(1), plat::Color::fromRGB(0, 0, 1));
}

// The Night title ends 15 points from the edge, mirrored in a right-to-left language; each layout
// pass corrects the spacing at most once, and a pass with nothing changed not at all.
TEST_F(NBDailyDetailsDataViewTest, NightTitleKeepsItsMarginWithOneCorrectionPerPass)
{
    struct Case {
        const char* language;
        bool mirrored;
    };
    const Case cases[] = { { "en-US", false }, { "ar", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        plat::Locale::setPreferredLanguages({ c.language });
        // Replaces the view from SetUp, which was made before the language was set, so that the
        // direction under test applies from creation on.
        view = NBDailyDetailsDataView::create({ 0, 0, 320, 400 });
        // The first width equals the one the view is created with, so it covers the first layout;
        // the second covers a resize.
        for (double width : { 320.0, 375.0 }) {
            // The counter runs on over the view's life, so each pass is judged by the difference.
            int before = view->nightButtonCorrections();
            view->setFrame({ 0, 0, width, 400 });
            view->layoutIfNeeded();
            EXPECT_LE(view->nightButtonCorrections() - before, 1);
            // The title's frame is in the button's coordinates; the margin is measured from the
            // edge of the whole view. At a width of 375 the title should end near 360, or begin
            // near 15 when mirrored.
            auto title = view->convertRectFrom(view->nightButton()->titleLabel()->frame(), view->nightButton().get());
            if (c.mirrored) {
                EXPECT_NEAR(title.minX(), 15, 1);
                EXPECT_GT(view->dayButton()->frame().minX(), view->nightButton()->frame().maxX());
            } else {
                EXPECT_NEAR(width - title.maxX(), 15, 1);
                EXPECT_LT(view->dayButton()->frame().maxX(), view->nightButton()->frame().minX());
            }
            // A second pass at the same size must leave the count alone. A correction that kept
            // moving the title, or asked for another round each time, would show here.
            int settled = view->nightButtonCorrections();
            view->setNeedsLayout();
            view->layoutIfNeeded();
            EXPECT_EQ(view->nightButtonCorrections(), settled);
        }
    }
}

TEST_F(NBDailyDetailsDataViewTest, FitsItsHeightToTheSummary)
{
    auto day = detailsDay();
    view->configureViewForForecast(&day, 0);
    // The width is what counts here: the height passed in is 0, and the answer must be the height
    // the text needs at 320 points.
    double shortHeight = view->sizeThatFits({ 320, 0 }).height;
    auto half = day.day();
    half.setLongPhrase("Clouds and sunshine with a few flurries in the afternoon, then turning windy and colder towards evening with gusts");
    day.setDay(half);
    view->configureViewForForecast(&day, 0);
    double tallHeight = view->sizeThatFits({ 320, 0 }).height;
    EXPECT_GT(tallHeight, shortHeight);
    view->setFrame({ 0, 0, 320, tallHeight });
    view->layoutIfNeeded();
    // At exactly the height it asked for, the view must hold its wind direction line, and the
    // longer summary must push the precipitation line down instead of running into it.
    EXPECT_LE(view->windDirectionLabel()->frame().maxY(), tallHeight);
    EXPECT_GE(view->precipitationLabel()->frame().minY(), view->weatherSummaryLabel()->frame().maxY());
}

}

// A day of polar night comes without sunrise and sunset and without sunshine: its day half shows
// its sky without the sun, whatever icon came with it. Midnight sun, with sunshine, keeps its own.
TEST_F(NBDailyDetailsDataViewTest, ADayTheSunNeverRisesShowsNoSun)
{
    struct Case {
        const char* what;
        int icon;
        // No value is treated like 0.0: the flurries row leaves the hours out and still loses its
        // sun.
        std::optional<double> hoursOfSun;
        int half;
        int shown;
    };
    // Icons with a sun give way to another: 1 becomes 33, 3 becomes 35 and 21 becomes 43. Icon 7
    // has no sun to lose and stays, as does the night half. The last row also lacks a sunrise, but
    // its 9.9 hours of sunshine keep icon 2.
    const Case cases[] = {
        { "polar night, sunny", 1, 0.0, 0, 33 },
        { "polar night, partly sunny", 3, 0.0, 0, 35 },
        { "polar night, partly sunny with flurries", 21, std::nullopt, 0, 43 },
        { "polar night, cloudy", 7, 0.0, 0, 7 },
        { "polar night, the night half", 35, 0.0, 1, 35 },
        { "midnight sun", 2, 9.9, 0, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto day = detailsDay();
        // An empty sun takes away sunrise and sunset; the moon's times stay, as the night row's
        // moonrise below shows.
        day.setSun(NBSun {});
        day.setHoursOfSun(c.hoursOfSun);
        auto half = c.half == 0 ? day.day() : day.night();
        half.setWeatherIcon(c.icon);
        c.half == 0 ? day.setDay(half) : day.setNight(half);
        view->configureViewForForecast(&day, c.half);
        EXPECT_EQ(view->weatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(c.shown));
        EXPECT_EQ(view->timeOfRisingLabel()->text(), c.half == 0 ? "Sunrise: --" : "Moonrise: 1:05\u202FPM");
    }

    // A day that has a sunrise keeps its sun.
    auto ordinary = detailsDay();
    // Icon 1 again, which the first row turned into 33; with the sample day's sunrise in place it
    // must stay 1.
    auto light = ordinary.day();
    light.setWeatherIcon(1);
    ordinary.setDay(light);
    view->configureViewForForecast(&ordinary, 0);
    EXPECT_EQ(view->weatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(1));
}
