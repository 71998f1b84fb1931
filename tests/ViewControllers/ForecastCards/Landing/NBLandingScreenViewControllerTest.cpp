/*
 * Drives the landing card and checks what its two buttons and its circle show, which services it
 * asks for and which overlays it opens. Each test starts at noon on 9 December 2014 with a new
 * presenter and overlay factory, and makeCard binds both to a TestLandingCard and lays it out.
 * From there a test hands in forecasts, either straight through the configure methods or as
 * finished services, and reads the outcome from the views. Where the hour matters, the clock is
 * moved before the forecast is configured. The presenter and the factory write down their calls,
 * so an overlay is checked by how it was requested.
 */
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/Landing/NBLandingTestSupport.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Midnight starting 9 December 2014 in London (GMT).
constexpr double Midnight = 1418083200;

/// The two overlay factories as the app has them until their screens arrive: they answer none,
/// and write down what they were asked.
class RecordingOverlayFactory : public NBPrecipioStripViewControllerFactory
    , public NBDailyDetailsPagingViewControllerFactory {
public:
    // Records the location before answering null, so a test can count the requests even when there
    // is nothing to present.
    std::shared_ptr<NBPrecipioOverlayViewController> precipioStripViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location) override
    {
        precipioRequests.push_back(location);
        return nullptr;
    }
    // Keeps the model next to the location, because the model says at which day and which half the
    // details would open, and the tests compare exactly that.
    std::shared_ptr<NBDailyDetailsPagingViewController> dailyDetailsPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location,
        const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& model) override
    {
        dailyDetailsRequests.push_back({ location, model });
        return nullptr;
    }
    std::vector<std::shared_ptr<NBUserLocation>> precipioRequests;
    // Grows with each request. Tests clear it between presses so that index 0 is the press under
    // test.
    std::vector<std::pair<std::shared_ptr<NBUserLocation>, std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>>> dailyDetailsRequests;
};

/// The card, with overlays to present once `withOverlays` is set (the factories still asked).
class TestLandingCard final : public NBLandingScreenViewController {
public:
    // The key is only passed on to the base class; makeCard builds the card through
    // NBStripViewCellViewController::create.
    explicit TestLandingCard(CreationKey key)
        : NBLandingScreenViewController(key)
    {
    }
    // Runs the base method first in either case, so the factory still records a request when a
    // TestOverlay takes the place of its null answer.
    std::shared_ptr<NBPresentableViewController> makePrecipioOverlay() override
    {
        auto made = NBLandingScreenViewController::makePrecipioOverlay();
        return withOverlays ? std::make_shared<TestOverlay>() : made;
    }
    // Works as makePrecipioOverlay does: the model reaches the factory through the base method
    // before the answer is replaced.
    std::shared_ptr<NBPresentableViewController> makeDailyDetailsOverlay(const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& model) override
    {
        auto made = NBLandingScreenViewController::makeDailyDetailsOverlay(model);
        return withOverlays ? std::make_shared<TestOverlay>() : made;
    }
    // While false, the card gets what the factories answered, which is null here, and so presents
    // nothing.
    bool withOverlays { false };
};

// The tests expect minute coverage here: three services and the precipitation button in the view.
// It is the default location of makeCard.
std::shared_ptr<NBUserLocation> londonWithMinutes()
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("328328", 51.5, -0.12, "GB", std::nullopt, "London"));
    return location;
}

// The counterpart of londonWithMinutes: the tests expect two services here and no precipitation
// button in the view.
std::shared_ptr<NBUserLocation> zurichWithout()
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("316622", 47.37, 8.54, "CH", std::nullopt, "Zurich"));
    return location;
}

// An empty value makes a measurement without a value, which the titles show as dashes.
NBMeasurement celsius(std::optional<double> value) { return NBMeasurement::measurementWithValue(value, 17, "C"); }

// Days from `firstDay` after the 9th (London, GMT): sunrise 08:00, sunset 16:00, high 9 + day, low 2.
std::shared_ptr<const NBForecastSummary> forecastDays(int firstDay, int count, std::optional<double> high = 9)
{
    std::vector<NBDailyForecast> days;
    // firstDay may be negative: forecastDays(-1, 25) begins on the 8th, so today, the 9th, is its
    // second entry.
    for (int day = firstDay; day < firstDay + count; ++day) {
        NBDailyForecast forecast;
        double midnight = Midnight + day * 24 * OneHour;
        // Days are dated 07:00, not midnight, so a test that compares a day's date has to add the
        // same seven hours.
        forecast.setDate(plat::Date::fromTimeIntervalSince1970(midnight + 7 * OneHour));
        forecast.setTimeZone(plat::TimeZone::gmt());
        NBSun sun;
        sun.setRise(plat::Date::fromTimeIntervalSince1970(midnight + 8 * OneHour));
        sun.setSet(plat::Date::fromTimeIntervalSince1970(midnight + 16 * OneHour));
        forecast.setSun(sun);
        NBTemperatureRange range;
        // The high rises by one per entry, counted from the first entry and not from the 9th, so a
        // title reveals which day it was taken from. With firstDay 0 and high 9 the 10th has 9 + 1
        // = 10. An empty high leaves the maximum without a value on every day.
        range.setMaximum(celsius(high ? std::optional(*high + (day - firstDay)) : std::nullopt));
        range.setMinimum(celsius(2));
        forecast.setTemperature(range);
        days.push_back(forecast);
    }
    auto summary = std::make_shared<NBForecastSummary>();
    summary->setDailyForecasts(days);
    return summary;
}

// Supplies the clock, presenter, factory and card for the tests below. The shared application
// outlives a test, so it is reset on the way in and on the way out; otherwise the text size that
// one test sets would reach the next.
class NBLandingScreenViewControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Application::shared().resetForTesting();
        // Noon lies between the sunrise at 08:00 and the sunset at 16:00 that forecastDays gives,
        // so a test that leaves the clock alone runs by day.
        at(12);
    }
    void TearDown() override
    {
        // Undone before the base class tears down, in the reverse order of SetUp.
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
    }

    // Hours count from midnight of the 9th and may go past 24: at(27) is 03:00 on the 10th.
    void at(double hoursAfterMidnight) { clock->setNow(plat::Date::fromTimeIntervalSince1970(Midnight + hoursAfterMidnight * OneHour)); }

    // Builds a card that is ready to be read. Both factories are set before the view is asked for
    // here, and the layout pass gives the views frames and constraints. One factory object serves
    // both roles, so a test finds all overlay requests in one place.
    std::shared_ptr<TestLandingCard> makeCard(std::shared_ptr<NBUserLocation> location = londonWithMinutes())
    {
        auto card = NBStripViewCellViewController::create<TestLandingCard>(nullptr, presenter, std::weak_ptr<NBRefreshDelegate> {}, location);
        card->setPrecipioStripViewControllerFactory(factory);
        card->setDailyDetailsPagingViewControllerFactory(factory);
        card->view();
        card->view()->layoutIfNeeded();
        return card;
    }

    // Prefers the attributed title and falls back to the plain one, so tests need not know which
    // kind a button carries. With neither, the answer is an empty string, not a failure.
    static std::string title(const plat::Button& button)
    {
        auto attributed = button.attributedTitleForState(plat::ControlStateNormal);
        return attributed ? attributed->string() : button.titleForState(plat::ControlStateNormal).value_or("");
    }

    // googletest constructs the fixture anew for each test, so no recorded call carries over. The
    // fixture keeps its own references in order to read the records after a press.
    std::shared_ptr<RecordingPresentationController> presenter = std::make_shared<RecordingPresentationController>();
    std::shared_ptr<RecordingOverlayFactory> factory = std::make_shared<RecordingOverlayFactory>();
};

// Takes one card from a covered location to an uncovered one and back, then a second card whose
// location gets its details late. Changing the location has to swap the constraints, not add to
// them.
TEST_F(NBLandingScreenViewControllerTest, ServicesAndThePrecipitationButtonFollowTheLocationsCoverage)
{
    auto card = makeCard();
    auto services = card->dataRetrievalServices();
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(services.size(), 3u);
    // The order is part of what is checked: EachServiceIsJudgedByItsOwnError hands out results and
    // errors by these same positions.
    EXPECT_TRUE(dynamic_cast<NBCurrentConditionsService*>(services[0].get()));
    EXPECT_TRUE(dynamic_cast<NBDailyForecastService*>(services[1].get()));
    EXPECT_TRUE(dynamic_cast<NBPrecipioForecastService*>(services[2].get()));
    EXPECT_FALSE(card->isReorderable());

    // Checks the whole layout for one state of coverage. The button below the circle is the
    // precipitation button when covered and the today button when not, and the vertical constraint
    // has to be attached to that one.
    auto expectCoverage = [&](bool covered) {
        const auto& held = card->viewConstraints();
        // Compares shared pointers, so it asks whether this very constraint object is held, not
        // one that looks like it.
        auto holds = [&](const std::shared_ptr<plat::LayoutConstraint>& c) { return std::find(held.begin(), held.end(), c) != held.end(); };
        EXPECT_EQ(card->precipioButton()->superview() == card->view(), covered);
        for (const auto& own : card->precipioButtonConstraints())
            EXPECT_EQ(holds(own), covered);
        const auto& vertical = card->landingScreenCircleVerticalConstraint();
        // A fatal assertion inside a lambda leaves only the lambda; the test itself goes on with
        // the next state.
        ASSERT_TRUE(vertical);
        EXPECT_TRUE(holds(vertical));
        EXPECT_EQ(vertical->firstItem(), covered ? card->precipioButton() : card->todayButton());
        EXPECT_EQ(vertical->secondItem(), card->landingScreenCircleView());
        EXPECT_EQ(vertical->constant(), 15.0);
        // Laid out from the constraint: the top button 15 points under the circle.
        card->view()->layoutIfNeeded();
        auto top = covered ? card->precipioButton() : card->todayButton();
        EXPECT_EQ(top->frame().minY(), card->landingScreenCircleView()->frame().maxY() + 15);
        // One vertical constraint at a time.
        EXPECT_EQ(std::count_if(held.begin(), held.end(), [](auto& c) { return c->secondAttribute() == plat::LayoutAttribute::Baseline; }), 1);
    };
    SCOPED_TRACE("covered");
    expectCoverage(true);
    // A copy taken before the location changes, for comparison once the card has gone to Zurich
    // and back.
    auto ownConstraints = card->precipioButtonConstraints();

    card->setUserLocation(zurichWithout());
    {
        SCOPED_TRACE("uncovered");
        expectCoverage(false);
        // The minute forecast service drops out, leaving the current conditions and the daily
        // forecast.
        EXPECT_EQ(card->dataRetrievalServices().size(), 2u);
        // Without minute data the circle recognises no press.
        EXPECT_FALSE(card->landingScreenCircleView()->precipioForecast());
    }
    card->setUserLocation(londonWithMinutes());
    {
        SCOPED_TRACE("covered again");
        expectCoverage(true);
        // The same constraint objects have to come back: the vectors hold pointers, so newly made
        // constraints with equal values would fail here.
        EXPECT_EQ(card->precipioButtonConstraints(), ownConstraints);
    }

    // A location whose details arrive after the card was bound learns its coverage in place: the
    // button joins at the next layout, hidden until a minute forecast arrives.
    auto pending = std::make_shared<NBUserLocation>();
    // Bound while the location is still empty, so the coverage is not known and the button has no
    // superview yet.
    auto late = makeCard(pending);
    EXPECT_FALSE(late->precipioButton()->superview());
    pending->setLocation(makeLocation("328328", 51.5, -0.12, "GB", std::nullopt, "London"));
    // The location object was changed in place and setUserLocation was not called, so the test
    // requests the layout pass in which the card looks at the coverage again.
    late->view()->setNeedsLayout();
    late->view()->layoutIfNeeded();
    EXPECT_EQ(late->precipioButton()->superview(), late->view());
    EXPECT_TRUE(late->precipioButton()->isHidden());
}

// The title and the visibility are decided separately. The phrase gives the title, or the
// invitation when there is no phrase, while the button is hidden when there is no forecast or the
// forecast has no intervals.
TEST_F(NBLandingScreenViewControllerTest, PrecipitationButtonShowsThePhraseOrTheInvitation)
{
    auto card = makeCard();
    struct Case {
        const char* name;
        std::shared_ptr<const NBPrecipioForecast> forecast;
        bool hidden;
        std::string title;
    };
    // minuteForecast(0, {}) has no intervals but still carries the helper's default phrase, which
    // is why the third case is hidden and yet expects "Rain starting in 30 min". The dry case
    // passes std::nullopt to get rid of that phrase.
    const Case cases[] = {
        { "rain coming", minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } }, "Rain starting in 30 min"), false, "Rain starting in 30 min" },
        { "all dry", minuteForecast(120, { { 0, 119, 0 } }, std::nullopt), false, "Check PrecipioTM" },
        { "no intervals", minuteForecast(0, {}), true, "Rain starting in 30 min" },
        { "none", nullptr, true, "Check PrecipioTM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card->configureViewForPrecipioForecast(c.forecast);
        EXPECT_EQ(card->precipioButton()->isHidden(), c.hidden);
        EXPECT_EQ(title(*card->precipioButton()), c.title);
        auto attributed = card->precipioButton()->attributedTitleForState(plat::ControlStateNormal);
        // Fatal, because the colour is read through this pointer next.
        ASSERT_TRUE(attributed);
        EXPECT_EQ(attributed->attributesAt(0).foregroundColor, NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night))
            << "the tint that reads on the sky (on none yet, the night's)";
        // The circle has to receive the same forecast object as the button, or null when there is
        // none.
        EXPECT_EQ(card->landingScreenCircleView()->precipioForecast(), c.forecast);
    }
}

// Title, opening half, fill and glyph do not all change at the same hour. At hour 27 it is 03:00
// on the 10th: the title takes the second day, with its high of 9 + 1 = 10, and already says
// today, while the fill and the glyph are still the night's because the sun rises at 08:00.
TEST_F(NBLandingScreenViewControllerTest, TodayButtonByTimeOfDay)
{
    const plat::Color day = nb_colorWithAlpha(NBColor::daySkyColor(), 0.25);
    const plat::Color night = nb_colorWithAlpha(NBColor::nightSkyColor(), 0.25);
    // The glyph beside the title shows the sky as it is: the sun by day, the moon at night, also
    // at 03:00 when the title already says today.
    const auto sun = plat::Image::named("landing_today_glyph");
    const auto moon = plat::Image::named("landing_tonight_glyph");
    // If an image failed to load, its null pointer could equal a null glyph on the button and the
    // comparison would prove nothing.
    ASSERT_TRUE(sun && moon);
    struct Case {
        const char* name;
        double hour;
        std::optional<double> high;
        std::string title;
        // What isDay() has to answer. It is kept apart from the fill and the glyph because the
        // 03:00 case opens the day half under a night sky.
        bool opensDay;
        plat::Color fill;
        std::shared_ptr<const plat::Image> glyph;
    };
    const Case cases[] = {
        { "noon", 12, 9, "Today: 9°/2°", true, day, sun },
        { "22:00: tonight, the night half", 22, 9, "Tonight: 9°/2°", false, night, moon },
        { "03:00: today, the day half, a night fill", 27, 9, "Today: 10°/2°", true, night, moon },
        { "no high", 12, std::nullopt, "Today: --°/2°", true, day, sun },
    };
    auto card = makeCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock moves first, since the same forecast gives another title and another fill at
        // another hour.
        at(c.hour);
        card->configureViewForForecastSummary(forecastDays(0, 25, c.high));
        advance(1);
        EXPECT_EQ(title(*card->todayButton()), c.title);
        EXPECT_EQ(card->isDay(), c.opensDay);
        EXPECT_EQ(card->landingScreenCircleView()->circleContainerView()->backgroundColor(), c.fill);
        EXPECT_EQ(card->todayButton()->imageForState(plat::ControlStateNormal), c.glyph);
    }
}

// The forecasts carry no sunrise or sunset and have zero hours of sun in both seasons, so none of
// these can tell June from December. The difference has to come from the place and the moment.
TEST_F(NBLandingScreenViewControllerTest, FarNorthTheTodayButtonFollowsTheSunOfThePlace)
{
    // Tromsø: at noon in polar night, the moon and a night fill; at midnight in the midnight sun,
    // the sun and a day fill. Days without a sunrise or a sunset, as the service gives them.
    auto tromso = std::make_shared<NBUserLocation>();
    tromso->setLocation(makeLocation("254785", 69.65, 18.96, "NO", std::nullopt, "Tromso"));
    // Takes its own midnight so that the days can start in December or in June, and leaves the sun
    // unset, unlike forecastDays.
    auto sunless = [](double midnight, double hoursOfSun) {
        std::vector<NBDailyForecast> days;
        for (int day = 0; day < 5; ++day) {
            NBDailyForecast forecast;
            forecast.setDate(plat::Date::fromTimeIntervalSince1970(midnight + day * 24 * OneHour + 7 * OneHour));
            forecast.setTimeZone(plat::TimeZone::gmt());
            forecast.setHoursOfSun(hoursOfSun);
            NBTemperatureRange range;
            range.setMaximum(celsius(1));
            range.setMinimum(celsius(-3));
            forecast.setTemperature(range);
            days.push_back(forecast);
        }
        auto summary = std::make_shared<NBForecastSummary>();
        summary->setDailyForecasts(days);
        return summary;
    };
    constexpr double JuneMidnight = 1433980800; // 11 June 2015
    // One card serves both seasons, so the second forecast also has to replace the moon and the
    // night fill left by the first.
    auto card = makeCard(tromso);

    at(12);
    card->configureViewForForecastSummary(sunless(Midnight, 0));
    advance(1);
    EXPECT_EQ(title(*card->todayButton()), "Today: 1°/-3°");
    // At noon the title says today while the glyph is the moon: the title goes by the clock, the
    // glyph by the sun.
    EXPECT_EQ(card->todayButton()->imageForState(plat::ControlStateNormal), plat::Image::named("landing_tonight_glyph"));
    EXPECT_EQ(card->landingScreenCircleView()->circleContainerView()->backgroundColor(), nb_colorWithAlpha(NBColor::nightSkyColor(), 0.25));

    // Sets the clock directly, because at() counts from the December midnight.
    clock->setNow(plat::Date::fromTimeIntervalSince1970(JuneMidnight + 0.5 * OneHour));
    card->configureViewForForecastSummary(sunless(JuneMidnight, 0));   // overcast, the sun still up
    advance(1);
    EXPECT_EQ(title(*card->todayButton()), "Today: 1°/-3°");
    EXPECT_EQ(card->todayButton()->imageForState(plat::ControlStateNormal), plat::Image::named("landing_today_glyph"));
    EXPECT_EQ(card->landingScreenCircleView()->circleContainerView()->backgroundColor(), nb_colorWithAlpha(NBColor::daySkyColor(), 0.25));
    // Half past midnight counts as the day half here, in line with the title that says today.
    EXPECT_TRUE(card->isDay());
}

// The first span that is not dry picks the glyph, however long the later ones last. In "ice after
// snow" ice falls in minutes 10 to 59, which is 50 minutes, and snow in 60 to 119, which is 60
// minutes, yet the ice glyph is expected.
TEST_F(NBLandingScreenViewControllerTest, ThePrecipitationGlyphIsWhatFallsFirst)
{
    auto card = makeCard();
    struct Case {
        const char* name;
        std::shared_ptr<const NBPrecipioForecast> forecast;
        const char* glyph;
    };
    // A dry forecast and a missing one both expect the glyph that rain has, so the button is not
    // left without an image or with the glyph of the case before.
    const Case cases[] = {
        { "rain", minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } }), "landing_precipio_glyph" },
        { "snow", minuteForecast(120, { { 0, 119, 2 } }, "Snow for at least 120 min"), "landing_precipio_snow_glyph" },
        { "ice after snow", minuteForecast(120, { { 0, 9, 0 }, { 10, 59, 3 }, { 60, 119, 2 } }, "Ice starting in 10 min"), "landing_precipio_ice_glyph" },
        { "a wintry mix", minuteForecast(120, { { 0, 119, 4 } }, "Wintry mix for at least 120 min"), "landing_precipio_mix_glyph" },
        { "all dry: the minute forecast's drop", minuteForecast(120, { { 0, 119, 0 } }, std::nullopt), "landing_precipio_glyph" },
        { "none", nullptr, "landing_precipio_glyph" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card->configureViewForPrecipioForecast(c.forecast);
        auto glyph = plat::Image::named(c.glyph);
        // Guards the comparison below: a misspelt name would load nothing, and null could equal
        // null.
        ASSERT_TRUE(glyph);
        EXPECT_EQ(card->precipioButton()->imageForState(plat::ControlStateNormal), glyph);
    }
}

TEST_F(NBLandingScreenViewControllerTest, UntilItsAnswersArriveTheCardShowsDashes)
{
    // Nothing stored, nothing answered yet: the skeleton, "--" wherever a value is missing.
    auto card = makeCard();
    // Only the beginning is compared, so the rest of the label's text may change without breaking
    // this test.
    EXPECT_TRUE(card->landingScreenCircleView()->temperatureLabel()->attributedText()->string().starts_with("--°"));
    EXPECT_EQ(title(*card->todayButton()), "Today: --°/--°");
    // Unlike the precipitation button, which is hidden without a forecast, the today button stays
    // visible with its dashes.
    EXPECT_FALSE(card->todayButton()->isHidden());
}

// A location without details can still be bound to a card. The list of services then has to be
// empty, not filled with services that lack a key.
TEST_F(NBLandingScreenViewControllerTest, ALocationWithoutAKeyAsksNothing)
{
    // No request could name it ("/currentconditions/v1/?...").
    auto keyless = makeCard(std::make_shared<NBUserLocation>());
    EXPECT_TRUE(keyless->dataRetrievalServices().empty());
}

TEST_F(NBLandingScreenViewControllerTest, TodaysForecastMatchesTheWholeDate)
{
    auto card = makeCard();
    // Without a summary there is no day to fall back on, so the answer is empty.
    EXPECT_FALSE(card->todaysForecast());

    struct Case {
        const char* name;
        std::shared_ptr<const NBForecastSummary> summary;
        double expectedDay; // days after the 9th
    };
    // A stored forecast whose first day is a month ago: 9 November has today's day of the month
    // but is not today.
    auto monthAgo = std::const_pointer_cast<NBForecastSummary>(forecastDays(0, 3));
    // The list is changed in a copy and set again below. Only the first two entries are redated;
    // the third stays on 11 December.
    auto days = monthAgo->dailyForecasts();
    // Thirty days before 9 December is 9 November. Matching by the day of the month alone would
    // stop at this entry, while the right one is the next.
    days[0].setDate(plat::Date::fromTimeIntervalSince1970(Midnight - 30 * 24 * OneHour + 7 * OneHour));
    days[1].setDate(plat::Date::fromTimeIntervalSince1970(Midnight + 7 * OneHour));
    monthAgo->setDailyForecasts(days);
    // The last case covers the 12th to the 16th, so no day is today and the first is taken:
    // expectedDay 3 stands for the 12th.
    const Case cases[] = {
        { "first day today", forecastDays(0, 25), 0 },
        { "first day yesterday: the second", forecastDays(-1, 25), 0 },
        { "same day of another month is not today", monthAgo, 0 },
        { "no day is today: the first", forecastDays(3, 5), 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card->configureViewForForecastSummary(c.summary);
        auto today = card->todaysForecast();
        // The two fatal checks protect the dereferences in the comparison that follows.
        ASSERT_TRUE(today);
        ASSERT_TRUE(today->date());
        EXPECT_EQ(today->date()->timeIntervalSince1970(), Midnight + c.expectedDay * 24 * OneHour + 7 * OneHour);
    }
}

// Runs in stages on one card: factories that answer null, then overlays for the button and the
// circle, then the daily details before and after a forecast. The records are cleared between
// stages, so the indexes and counts below depend on this order.
TEST_F(NBLandingScreenViewControllerTest, ButtonsAndThePressOpenTheirOverlays)
{
    auto card = makeCard();
    card->configureViewForPrecipioForecast(minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } }));

    // Until the overlays' screens exist the factories answer none: nothing is presented.
    card->precipioButtonPressed();
    card->todayButtonPressed();
    EXPECT_EQ(factory->precipioRequests.size(), 1u);
    EXPECT_EQ(factory->precipioRequests[0], card->userLocation());
    EXPECT_EQ(factory->dailyDetailsRequests.size(), 1u);
    // The card did ask the factories, but null answers must not reach the presenter.
    EXPECT_TRUE(presenter->presented.empty());
    // Clears the request made without overlays, so that index 0 further down is the next press.
    factory->dailyDetailsRequests.clear();

    card->withOverlays = true;
    card->precipioButtonPressed();
    auto& circle = *card->landingScreenCircleView();
    // Touching the circle highlights the precipitation button, and letting go takes the highlight
    // off again. Neither call presents anything, which the count of two below confirms.
    card->landingScreenCircleViewTouchDown(circle, true);
    EXPECT_TRUE(card->precipioButton()->isHighlighted());
    card->landingScreenCircleViewTouchDown(circle, false);
    EXPECT_FALSE(card->precipioButton()->isHighlighted());
    card->landingScreenCircleViewPressed(circle);
    // One presentation comes from the button and one from pressing the circle. Both open with the
    // same type and options.
    ASSERT_EQ(presenter->presented.size(), 2u);
    for (const auto& p : presenter->presented) {
        EXPECT_TRUE(p.overlay);
        EXPECT_EQ(p.type, 2);
        EXPECT_EQ(p.options, 204u);
    }

    // Before the forecast has arrived the daily details open without a day, so at their first
    // day, the day half.
    presenter->presented.clear();
    card->todayButtonPressed();
    ASSERT_EQ(factory->dailyDetailsRequests.size(), 1u);
    EXPECT_EQ(factory->dailyDetailsRequests[0].first, card->userLocation());
    ASSERT_TRUE(factory->dailyDetailsRequests[0].second);
    // Compares the models by value: no day, the day half, no indicator position and a scroll
    // offset of 0.
    EXPECT_EQ(*factory->dailyDetailsRequests[0].second, NBDailyDetailsViewControllerLayoutModel({}, NBDailyDetailsViewControllerLayoutModel::Day, std::nullopt, 0));
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0].type, 3);

    // The daily details open at today's night half at 22:00, at its day half at 03:00.
    struct Case {
        double hour;
        int month;
        int day;
        int half;
    };
    // Hour 22 is still the 9th and expects half 1. Hour 27 is 03:00 on the 10th, so the day moves
    // on by one and the half is 0 again.
    for (const Case& c : { Case { 22, 12, 9, 1 }, Case { 27, 12, 10, 0 } }) {
        SCOPED_TRACE(c.hour);
        at(c.hour);
        card->configureViewForForecastSummary(forecastDays(0, 25));
        // Emptied on each round so that the counts of one below refer to this press alone.
        factory->dailyDetailsRequests.clear();
        presenter->presented.clear();
        card->todayButtonPressed();
        ASSERT_EQ(factory->dailyDetailsRequests.size(), 1u);
        auto model = factory->dailyDetailsRequests[0].second;
        ASSERT_TRUE(model);
        EXPECT_EQ(model->currentDay(), (plat::DateComponents { .month = c.month, .day = c.day }));
        EXPECT_EQ(model->currentHalfDayForecastType(), c.half);
        EXPECT_FALSE(model->selectionIndicatorPosition());
        EXPECT_EQ(model->dataViewScrollOffset(), 0);
        ASSERT_EQ(presenter->presented.size(), 1u);
        EXPECT_EQ(presenter->presented[0].type, 3);
        EXPECT_EQ(presenter->presented[0].options, 0u);
    }
}

// Feeds three rounds of finished services to one card: all succeed, two fail, and then the fetch
// fails as a whole. Each round relies on what the card showed after the one before.
TEST_F(NBLandingScreenViewControllerTest, EachServiceIsJudgedByItsOwnError)
{
    auto card = makeCard();
    // Asks the card for its services and finishes each with a result or an error, as a fetch
    // would. The daily forecast succeeds in every round; its first day has a high of 11, which
    // shows up in the title as "Today: 11°".
    auto services = [&](bool conditionsFail, bool precipioFails) {
        auto list = card->dataRetrievalServices();
        if (conditionsFail)
            list[0]->setError(plat::Error::make("NSURLErrorDomain", -1001));
        else
            list[0]->setResult(NBEntity::make(std::vector<NBCurrentConditions> { *conditions(14, 12, "Drizzle") }));
        list[1]->setResult(NBEntity::make(*forecastDays(0, 25, 11)));
        if (precipioFails)
            list[2]->setError(plat::Error::make("NSURLErrorDomain", -1009));
        else
            list[2]->setResult(NBEntity::make(*minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } })));
        return list;
    };
    // The empty second argument says that the fetch as a whole did not fail, which leaves the
    // errors of the single services to decide.
    card->dataRetrievalDidCompleteWithServices(services(false, false), std::nullopt);
    auto& circle = *card->landingScreenCircleView();
    ASSERT_TRUE(circle.currentConditions());
    EXPECT_EQ(circle.currentConditions()->weatherText(), "Drizzle");
    // Kept so that the next round can check that the card still holds this very object.
    auto shownForecast = card->precipioForecast();
    ASSERT_TRUE(shownForecast);
    EXPECT_FALSE(card->precipioButton()->isHidden());

    // Two services fail with nothing stored: what they showed stays, the button with it.
    card->dataRetrievalDidCompleteWithServices(services(true, true), std::nullopt);
    ASSERT_TRUE(circle.currentConditions());
    EXPECT_EQ(circle.currentConditions()->weatherText(), "Drizzle");
    EXPECT_EQ(card->precipioForecast(), shownForecast);
    EXPECT_FALSE(card->precipioButton()->isHidden());
    EXPECT_EQ(card->precipioButton()->superview(), card->view());
    EXPECT_TRUE(title(*card->todayButton()).starts_with("Today: 11°"));

    // A failed fetch as a whole changes nothing.
    auto later = services(false, false);
    // A different high makes a wrongly applied result visible: the title would then begin with
    // "Today: 30°".
    later[1]->setResult(NBEntity::make(*forecastDays(0, 25, 30)));
    card->dataRetrievalDidCompleteWithServices(later, plat::Error::make("NSURLErrorDomain", -1001));
    EXPECT_TRUE(title(*card->todayButton()).starts_with("Today: 11°"));
}

// The buttons are not configured again after the size changes, so the card has to react to the
// change by itself. Sizes are only compared as larger, which leaves the exact scale open.
TEST_F(NBLandingScreenViewControllerTest, ATextSizeChangeRebuildsBothButtonTitles)
{
    auto card = makeCard();
    card->configureViewForForecastSummary(forecastDays(0, 25));
    card->configureViewForPrecipioForecast(minuteForecast(120, { { 0, 119, 0 } }, std::nullopt));
    double todaySize = card->todayButton()->titleLabel()->font().pointSize();
    double precipioSize = card->precipioButton()->attributedTitleForState(plat::ControlStateNormal)->attributesAt(0).font->pointSize();

    plat::Application::shared().setPreferredContentSizeCategory(plat::ContentSizeCategory::AccessibilityLarge);
    EXPECT_GT(card->todayButton()->titleLabel()->font().pointSize(), todaySize);
    EXPECT_GT(card->precipioButton()->attributedTitleForState(plat::ControlStateNormal)->attributesAt(0).font->pointSize(), precipioSize);
    // Rebuilding the title must keep its values, not fall back to the dashes of an empty card.
    EXPECT_EQ(title(*card->todayButton()), "Today: 9°/2°");
}

// The card's texts lie straight on the sky: white over white cloud and snow, the tint over the
// night sky and grey cloud. Each keeps 3:1 against what lies right around its letters, the
// forecast's phrase 4.5:1.
TEST_F(NBLandingScreenViewControllerTest, TheTextsReadOverCloudSnowAndTheNightSky)
{
    auto card = makeCard();
    card->configureViewForForecastSummary(forecastDays(0, 25));
    card->configureViewForPrecipioForecast(minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } }, "Rain starting in 30 min"));
    advance(1);
    auto& circle = *card->landingScreenCircleView();
    // The sky decides which colours the texts take; the backdrop is what is painted behind them.
    // They differ for fog, which is light but takes the night's colours.
    struct Case {
        const char* what;
        NBSky sky;
        plat::Color backdrop;
    };
    // Fog and grey cloud haze the day sky: texts take the night's colours there.
    const Case skies[] = {
        { "clear day", NBSky::Day, NBColor::daySkyColor() },
        { "white cloud", NBSky::Day, plat::Color::fromWhite(0.9) },
        { "grey cloud", NBSky::Night, plat::Color::fromWhite(0.5) },
        { "fog", NBSky::Night, plat::Color::fromWhite(0.78) },
        { "night", NBSky::Night, NBColor::nightSkyColor() },
    };
    // The same card moves from host to host, so each round also shows that the colours of the
    // previous sky are gone.
    for (const auto& sky : skies) {
        SCOPED_TRACE(sky.what);
        auto page = SkyBearer::create(sky.sky);
        auto host = page->view();
        host->setFrame(card->view()->bounds());
        host->setBackgroundColor(sky.backdrop);
        host->addSubview(card->view());
        // The card already has its colours when it joins this host, so the change of sky is
        // announced before the layout and the picture.
        nb_skyDidChange(*card->view());
        host->layoutIfNeeded();
        plat::LayerRenderer renderer(host->bounds().size, 2);
        auto picture = renderer.render(*host->layer());
        ASSERT_TRUE(picture);
        // The picture shows the host, so each label's bounds are converted into the host's
        // coordinates before its pixels are measured.
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), host.get()); };
        // The circle's labels span the circle, whose light outline is no part of their text.
        const auto inCircle = [&](const plat::View& view) { return in(view).insetBy(30, 0); };
        EXPECT_GE(textContrast(*picture, in(*card->todayButton()->titleLabel()), plat::Color::white()), 3.0) << "the today button";
        EXPECT_GE(textContrast(*picture, in(*card->todayButton()->imageView()), plat::Color::white(), 0.08), 3.0) << "its glyph";
        // The phrase is body text: 4.5:1.
        const plat::Color tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), sky.sky);
        EXPECT_GE(textContrast(*picture, in(*card->precipioButton()->titleLabel()), tint), 4.5) << "the forecast's phrase";
        // Compares two truth values, so a halo by day fails just as a missing one by night does.
        EXPECT_EQ(card->precipioButton()->titleLabel()->layer()->shadowOpacity() > 0, sky.sky == NBSky::Night) << "its halo by night alone";
        EXPECT_GE(textContrast(*picture, inCircle(*circle.temperatureLabel()), plat::Color::white()), 3.0) << "the temperature";
        EXPECT_GE(textContrast(*picture, inCircle(*circle.thermaraLabel()), plat::Color::white()), 3.0) << "the feels-like line";
        // Leaves the host at the end of the round, before the next one takes the view in.
        card->view()->removeFromSuperview();
    }
}

}
