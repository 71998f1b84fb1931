/*
 * Checks the landing card's circle: the precipitation ring and its icon, the drawn outline and
 * track, the diameter, the texts and the press events. Each test feeds the view a minute forecast
 * or current conditions, then reads back layer stops, constraints, label texts or pixels. Sizes
 * are read after layoutIfNeeded, since new conditions only request a layout pass. The fixture
 * gives every test a fresh view, and the shared application and device state is put back
 * afterwards.
 */
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleViewDelegate.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/Landing/NBLandingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace veldrin::test;

namespace {

const plat::Color Clear = plat::Color::clear();

// Puts the callbacks into one list, so a test can compare their order as well as their number. The
// touch-down callback yields "down" or "up" depending on its flag.
class RecordingCircleDelegate : public NBLandingScreenCircleViewDelegate {
public:
    void landingScreenCircleViewTouchDown(NBLandingScreenCircleView&, bool touchDown) override { events.push_back(touchDown ? "down" : "up"); }
    void landingScreenCircleViewPressed(NBLandingScreenCircleView&) override { events.push_back("pressed"); }
    void landingScreenCircleViewAlertButtonWasPressed(NBLandingScreenCircleView&) override { events.push_back("alert"); }
    std::vector<std::string> events;
};

class NBLandingScreenCircleViewTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        // The application object is shared between tests, so a text size left by an earlier one
        // would change the diameters measured here.
        plat::Application::shared().resetForTesting();
        circle = NBLandingScreenCircleView::create({ 40, 100, 240, 240 });
        // Gives the subviews their frames before a test reads any of them.
        circle->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Device and application settings outlive the fixture, so both are put back before the
        // base class tears down.
        plat::Device::configure(plat::Device::Configuration::phone());
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
    }

    // Where the icon's centre lies, as a fraction of a turn clockwise from 12 o'clock.
    double iconTurn() const
    {
        plat::Point c = circle->precipIconImageView()->center();
        // The view is 240 points wide and high, so its centre is (120, 120). Passing x first and
        // negated y second puts zero at the top and makes angles grow clockwise. An icon straight
        // to the right gives pi/2, or 0.25 of a turn; one straight to the left gives -pi/2, which
        // the next line turns into 3*pi/2, or 0.75.
        double angle = std::atan2(c.x - 120, -(c.y - 120));
        return (angle < 0 ? angle + 2 * std::numbers::pi : angle) / (2 * std::numbers::pi);
    }

    std::shared_ptr<NBLandingScreenCircleView> circle;
};

TEST_F(NBLandingScreenCircleViewTest, RingStopsAndIconFollowTheMinuteForecast)
{
    const plat::Color tint = NBColor::appTintColor();
    // Each summary period, written as first minute, last minute and type, yields two stops of one
    // colour: clear for type 0, tint for the other types used here. Stops are the minute divided
    // by the number of intervals, while the icon's turn divides by one less. With 120 intervals,
    // minute 29 is a stop at 29/120 but an icon turn of 29/119. With 60 intervals, a period from
    // -5 to 10 is held to 0 and 10, and one ending at 200 is held to 59, giving 59/60.
    struct Case {
        const char* name;
        std::shared_ptr<const NBPrecipioForecast> forecast;
        std::vector<plat::Color> colors;
        std::vector<double> locations;
        bool iconShown;
        double iconTurn;
    };
    const Case cases[] = {
        { "dry half an hour, then rain", minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } }), { Clear, Clear, tint, tint },
            { 0, 29.0 / 120, 30.0 / 120, 119.0 / 120 }, true, 29.0 / 119 },
        { "all dry: a clear ring, no icon", minuteForecast(120, { { 0, 119, 0 } }, std::nullopt), { Clear, Clear }, { 0, 119.0 / 120 }, false, 0 },
        { "no intervals: no ring", minuteForecast(0, { { 0, 119, 1 } }), {}, {}, false, 0 },
        // The service's minute numbers reach past the intervals: held to the last one.
        { "summary past the last interval", minuteForecast(60, { { -5, 10, 2 }, { 11, 200, 0 } }), { tint, tint, Clear, Clear },
            { 0, 10.0 / 60, 11.0 / 60, 59.0 / 60 }, true, 10.0 / 59 },
        { "a single interval divides by one", minuteForecast(1, { { 0, 4, 1 }, { 5, 9, 0 } }), { tint, tint, tint, tint }, { 0, 0, 0, 0 }, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same view is reused, so each case also shows that stops and icon from the previous
        // forecast are replaced.
        circle->setPrecipioForecast(c.forecast);
        auto ring = circle->ringGradientLayer();
        EXPECT_EQ(ring->colors(), c.colors);
        ASSERT_EQ(ring->locations().size(), c.locations.size());
        for (std::size_t i = 0; i < c.locations.size(); ++i)
            EXPECT_NEAR(ring->locations()[i], c.locations[i], 1e-9) << i;
        EXPECT_EQ(!circle->precipIconImageView()->isHidden(), c.iconShown);
        if (c.iconShown) {
            // The icon is placed in points, so its angle is compared loosely, to a hundredth of a
            // turn.
            EXPECT_NEAR(iconTurn(), c.iconTurn, 0.01);
            EXPECT_TRUE(circle->precipIconImageView()->image()) << "the icon of the first wet minute";
            EXPECT_EQ(circle->precipIconImageView()->frame().size, (plat::Size { 29, 29 }));
        }
    }
    // Minute numbers that are no indexes at all still give locations on the ring.
    auto odd = std::const_pointer_cast<NBPrecipioForecast>(minuteForecast(3, { { 0, 2, 1 } }));
    // This is a copy, so the changed minute has no effect until setIntervals hands the list back.
    auto intervals = odd->intervals();
    intervals[2].setMinute(500);
    odd->setIntervals(intervals);
    circle->setPrecipioForecast(odd);
    // The last interval now claims minute 500 of 3, a quotient far above 1, and the stop is cut to
    // 1.0. Taken from its index instead, it would be 2/3.
    EXPECT_EQ(circle->ringGradientLayer()->locations().back(), 1.0);
}

TEST_F(NBLandingScreenCircleViewTest, HeldTheRingAndIconDarkenWhenNextBuilt)
{
    auto forecast = minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } });
    circle->setPrecipioForecast(forecast);
    // The flag is only read when the ring is built, so a caller must set the forecast again to see
    // the darker colours.
    circle->setPrecipioCircleHighlighted(true);
    // Setting the flag redraws nothing by itself.
    EXPECT_EQ(circle->ringGradientLayer()->colors().front(), Clear);

    // The very same forecast object is passed again, so the view must rebuild even when the
    // forecast has not changed.
    circle->setPrecipioForecast(forecast);
    // While held, dry stretches are no longer clear: they take a faint tint at 0.3 alpha. Both
    // colours are then brought to 0.8 brightness.
    auto dry = nb_colorWithBrightnessPercentage(NBColor::appTintColorWithAlpha(0.3), 0.8);
    auto wet = nb_colorWithBrightnessPercentage(NBColor::appTintColor(), 0.8);
    EXPECT_EQ(circle->ringGradientLayer()->colors(), (std::vector<plat::Color> { dry, dry, wet, wet }));
    EXPECT_EQ(circle->precipIconImageView()->backgroundColor(), wet);
}

TEST_F(NBLandingScreenCircleViewTest, OutlineAndTrackAreDrawnFrameAfterFrame)
{
    // The container's outline always, the faint track under the ring only with a forecast; both
    // stay drawn through later frames and new forecasts, and the track goes with the forecast.
    auto look = [&] { return plat::LayerRenderer::snapshot(*circle->layer()); };
    plat::Rect container = circle->circleContainerView()->frame();
    // The middle of the container's left edge, a point that lies on its outline.
    plat::Point outline { container.minX(), container.midY() };
    // Top centre of the 240-point view, just inside its upper edge, where the ring and its track
    // run.
    plat::Point track { 120, 2.8 };
    auto alphaAt = [](const plat::Image& image, plat::Point p) { return image.colorAt(p).alpha; };

    // No forecast has been set yet, so the outline should be there and the track should not.
    auto first = look();
    EXPECT_GT(alphaAt(*first, outline), 0.2);
    EXPECT_LT(alphaAt(*first, track), 0.02);
    // Dry forecasts keep the ring itself clear, so any alpha found at the track point comes from
    // the track. Two lengths are used so that the second pass really replaces the forecast.
    const std::shared_ptr<const NBPrecipioForecast> dry[] = { minuteForecast(120, { { 0, 119, 0 } }, std::nullopt),
        minuteForecast(60, { { 0, 59, 0 } }, std::nullopt) };
    for (const auto& forecast : dry) {
        circle->setPrecipioForecast(forecast);
        circle->layoutIfNeeded();
        auto frame = look();
        EXPECT_GT(alphaAt(*frame, outline), 0.2);
        EXPECT_GT(alphaAt(*frame, track), 0.1);
    }
    circle->setPrecipioForecast(nullptr);
    circle->layoutIfNeeded();
    auto last = look();
    EXPECT_GT(alphaAt(*last, outline), 0.2);
    EXPECT_LT(alphaAt(*last, track), 0.02);
}

TEST_F(NBLandingScreenCircleViewTest, MarginByDeviceTextSizeAndTemperature)
{
    using Idiom = plat::UserInterfaceIdiom;
    // On a phone the margin is 6, or 18 at text size 2, and a temperature of 100 or more adds 12.
    // So size 2 at 104 gives 18 + 12 = 30, while 99.9 adds nothing, and neither does a missing
    // temperature. On a pad it is 24 whatever the size and temperature.
    struct Case {
        Idiom idiom;
        int textSize;
        std::optional<double> temperature;
        double margin;
    };
    const Case cases[] = {
        { Idiom::Phone, 1, 21, 6 },
        { Idiom::Phone, 1, 100, 18 },
        { Idiom::Phone, 1, 99.9, 6 },
        { Idiom::Phone, 2, 21, 18 },
        { Idiom::Phone, 2, 104, 30 },
        { Idiom::Phone, 0, std::nullopt, 6 },
        { Idiom::Pad, 2, 104, 24 },
        { Idiom::Pad, 0, 21, 24 },
    };
    for (const auto& c : cases) {
        // -999 only marks a missing temperature in the failure message; the function under test
        // still gets the empty optional.
        SCOPED_TRACE(testing::Message() << int(c.idiom) << " " << c.textSize << " " << c.temperature.value_or(-999));
        EXPECT_EQ(NBLandingScreenCircleView::circleMargin(c.idiom, c.textSize, c.temperature), c.margin);
    }

    // The container's diameter: its fitting size plus the margin, in both size constraints; a
    // three-digit temperature grows it by the 12 points more.
    circle->setCurrentConditions(conditions(21, 19));
    circle->layoutIfNeeded();
    double normal = circle->circleSizeConstraints()[0]->constant();
    EXPECT_EQ(circle->circleContainerView()->bounds().size.width, normal);
    EXPECT_EQ(circle->circleSizeConstraints()[1]->constant(), normal);
    // The layout pass clears the request, so the true value after the next conditions comes from
    // those conditions alone.
    EXPECT_FALSE(circle->requiresLayoutPass());
    circle->setCurrentConditions(conditions(104, 19));
    EXPECT_TRUE(circle->requiresLayoutPass());
    circle->layoutIfNeeded();
    // Strictly more than 12, because the wider three-digit text enlarges the fitting size on top
    // of the larger margin.
    EXPECT_GT(circle->circleSizeConstraints()[0]->constant(), normal + 12);
}

TEST_F(NBLandingScreenCircleViewTest, TextsShowTheConditionsOrDashes)
{
    circle->setCurrentConditions(conditions(21, 19, "Light rain"));
    // Only the start is compared, as the label may carry more text after the degrees.
    EXPECT_TRUE(circle->temperatureLabel()->attributedText()->string().starts_with("21°"));
    EXPECT_EQ(circle->thermaraLabel()->attributedText()->string(), "Thermara®: 19°");
    EXPECT_EQ(circle->weatherTextLabel()->text(), "Light rain");

    // Missing numbers become dashes, but a missing weather text becomes an empty string.
    circle->setCurrentConditions(conditions(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(circle->temperatureLabel()->attributedText()->string().starts_with("--°"));
    EXPECT_EQ(circle->thermaraLabel()->attributedText()->string(), "Thermara®: --°");
    EXPECT_EQ(circle->weatherTextLabel()->text(), "");

    // A text-size change asks for a new diameter.
    circle->layoutIfNeeded();
    // Measured after a layout with the same texts, so the later growth can come only from the text
    // size.
    double before = circle->circleSizeConstraints()[0]->constant();
    plat::Application::shared().setPreferredContentSizeCategory(plat::ContentSizeCategory::AccessibilityExtraLarge);
    circle->layoutIfNeeded();
    EXPECT_GT(circle->circleSizeConstraints()[0]->constant(), before);
}

TEST_F(NBLandingScreenCircleViewTest, PressRules)
{
    // Touches are delivered through the window, so the circle has to sit in a visible one.
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    window->addSubview(circle);
    auto delegate = std::make_shared<RecordingCircleDelegate>();
    circle->setDelegate(delegate);
    // In window coordinates. The circle covers x 40 to 280 and y 100 to 340, so this lies 60
    // points above its centre, while the drag's end at y 520 is well below it.
    const plat::Point inside { 160, 160 };

    struct Case {
        const char* name;
        std::shared_ptr<const NBPrecipioForecast> forecast;
        bool hasAlerts;
        std::function<void()> gesture;
        std::vector<std::string> events;
    };
    // The point is captured by value because the parameter is gone by the time the gesture runs.
    auto hold = [&](plat::Point at) { return [&window, at] { plat::TouchScript::longPress(window, at, 0.3); }; };
    // Held, then slid out of the view before the finger lifts.
    auto slideOut = [&] { plat::TouchScript::drag(window, inside, { 160, 520 }, 4.0); };
    // Worked out when the gesture runs, after the case has shown the button, and converted because
    // touches are given in window coordinates.
    auto alertCentre = [&] { return circle->convertPointTo(circle->alertButton()->center(), nullptr); };
    const auto rain = minuteForecast(120, { { 0, 29, 0 }, { 30, 119, 1 } });
    // A press counts only when the forecast has intervals, wet or dry. Letting go reports "up"
    // before "pressed", and a finger lifted outside gives "up" alone.
    const Case cases[] = {
        { "held and released inside", rain, false, hold(inside), { "down", "up", "pressed" } },
        { "released outside", rain, false, slideOut, { "down", "up" } },
        { "all dry still has intervals", minuteForecast(120, { { 0, 119, 0 } }, std::nullopt), false, hold(inside), { "down", "up", "pressed" } },
        { "no forecast", nullptr, false, hold(inside), {} },
        { "no intervals", minuteForecast(0, {}), false, hold(inside), {} },
        // The hold never starts there: the button takes the touch.
        { "not on the alert button", rain, true, [&] { plat::TouchScript::longPress(window, alertCentre(), 0.3); }, { "alert" } },
        { "beside the alert button", rain, true, hold(inside), { "down", "up", "pressed" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // View and delegate are shared by all cases, so the events are emptied and both settings
        // are made anew each time.
        delegate->events.clear();
        circle->setPrecipioForecast(c.forecast);
        circle->setHasAlerts(c.hasAlerts);
        EXPECT_EQ(circle->alertButton()->isHidden(), !c.hasAlerts);
        c.gesture();
        // Moves time on past the gesture, so that a late callback would still show up in the list.
        advance(5);
        EXPECT_EQ(delegate->events, c.events);
        // However the gesture ended, the highlight must not stay on.
        EXPECT_FALSE(circle->isPrecipioCircleHighlighted());
    }
}

}
