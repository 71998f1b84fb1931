/*
 * Drives the detail view of a single hour through its public calls and through scripted touches,
 * and reads the result from its labels, containers and arrow buttons. A list given to
 * setHourlyForecasts selects its first hour, and the selected index then decides which readings
 * show and which arrows are on. Forecast and observed hours share the list but appear in different
 * containers. Time moves only when a test calls advance, so a press can be inspected halfway
 * through.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDetailedView.h"

#include "tests/Support/ManualClockTest.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"

using namespace veldrin::test;
using namespace veldrin::test::hourly;
using Detailed = NBHourlyForecastDetailedView;

namespace {

constexpr double Noon = 1418040000; // 2014-12-08 12:00 UTC

NBMeasurement millimetres(double value) { return NBMeasurement::measurementWithValue(value, 3, "mm"); }

// Fills only the metric side, which is the one the fixture's unit system reads.
NBWeatherMeasurements metric(NBMeasurement measurement)
{
    NBWeatherMeasurements both;
    both.setMetric(std::move(measurement));
    return both;
}

// Some labels carry their text as an attributed string and others as plain text. The attributed
// one is preferred when there is one, so a check need not know which kind a label uses.
std::string shown(const plat::Label& label)
{
    return label.attributedText() ? label.attributedText()->string() : label.text();
}

// Hours run from noon in steps of one, and each is a degree warmer than the last: a count of 3
// gives 10, 11 and 12 degrees at 12:00, 13:00 and 14:00.
std::vector<Detailed::Hour> forecastHours(std::size_t count)
{
    std::vector<Detailed::Hour> hours;
    for (std::size_t i = 0; i < count; ++i)
        hours.push_back(std::make_shared<NBHourlyForecast>(forecastHour(at(Noon + double(i) * 3600), 10 + double(i))));
    return hours;
}

class RecordingDetailDelegate : public NBHourlyForecastDetailViewDelegate {
public:
    void hourlyForecastDetailViewDidSelectHour(NBHourlyForecastDetailedView&, std::int64_t hour) override { hours.push_back(hour); }
    std::vector<std::int64_t> hours;
};

class NBHourlyForecastDetailedViewTest : public ManualClockTest {
protected:
    // Declared before the view, so the unit system is set when the view is created and is restored
    // only after the view's pointer is released.
    ScopedUnitSystem units { 1 };
    std::shared_ptr<Detailed> view { Detailed::create() };
};

TEST_F(NBHourlyForecastDetailedViewTest, EveryReadingOfAnHourWithTheMissingOnesMarked)
{
    auto full = forecastHour(at(Noon), 12.4, 9.6);
    full.setPrecipitationProbability(40);
    full.setRain(millimetres(0.4));
    // Snow is given as zero while ice is never set, so the two ways of having nothing to report
    // can be told apart below.
    full.setSnow(millimetres(0));
    full.setRelativeHumidity(81);
    full.setUvIndex(3);
    full.setDewPoint(degrees(4));
    full.setIconPhrase("Light rain");
    auto bare = forecastHour(at(Noon + 3600));
    // The helper fills in both temperatures, so they have to be cleared to get an hour without
    // them.
    bare.setTemperature({});
    bare.setThermaraTemperature({});
    // Its time is earlier than both forecasts, yet it goes last in the list: index 2 below means
    // the place in the list, not the order in time.
    auto observed = observedHour("2014-12-08T10:53:00+00:00");
    observed.setPrecip1hr(metric(millimetres(1)));
    observed.setDewPoint(metric(degrees(2)));
    observed.setWeatherText("Cloudy");
    view->setHourlyForecasts({ std::make_shared<NBHourlyForecast>(full), std::make_shared<NBHourlyForecast>(bare),
        std::make_shared<NBCurrentConditions>(observed) });

    // The first hour shows once the list arrives.
    EXPECT_EQ(view->currentlySelectedHour(), 0);
    EXPECT_FALSE(view->forecastContainer()->isHidden());
    EXPECT_TRUE(view->historicalContainer()->isHidden());
    EXPECT_FALSE(view->timestampLabel()->text().empty());
    // Readings are rounded to whole degrees: 12.4 shows as 12 here, and 9.6 as 10 below.
    EXPECT_EQ(view->temperatureLabel()->text(), "12°");
    EXPECT_EQ(view->currentConditionLabel()->text(), "Light rain");
    EXPECT_EQ(shown(*view->thermaraValueLabel()), "10°");
    EXPECT_EQ(shown(*view->thermaraLabel()), "Thermara®");
    EXPECT_EQ(shown(*view->precipitationProbabilityValueLabel()), "40%");
    EXPECT_EQ(shown(*view->humidityValueLabel()), "81%");
    EXPECT_EQ(view->uvValueLabel()->text(), "3");
    EXPECT_EQ(view->dewPointValueLabel()->text(), "4°");
    // Looks for the figure inside the text, so the unit around it is not pinned down.
    EXPECT_NE(shown(*view->rainValueLabel()).find("0.4"), std::string::npos);
    // Rain counts; no snow is negligible; no ice figure at all is empty.
    EXPECT_EQ(view->rainLabel()->alpha(), 1.0);
    EXPECT_EQ(view->snowLabel()->alpha(), 0.5);
    EXPECT_EQ(shown(*view->iceValueLabel()), "");
    EXPECT_EQ(view->iceLabel()->alpha(), 0.5);

    view->setCurrentlySelectedHour(1);
    // A missing value has three forms: the temperature keeps its degree sign after the dashes,
    // Thermara shows bare dashes, and dew point and wind speed are left empty.
    EXPECT_EQ(view->temperatureLabel()->text(), "--°");
    EXPECT_EQ(shown(*view->thermaraValueLabel()), "--");
    EXPECT_EQ(view->dewPointValueLabel()->text(), "");
    EXPECT_EQ(shown(*view->windSpeedValueLabel()), "");

    view->setCurrentlySelectedHour(2);
    EXPECT_TRUE(view->forecastContainer()->isHidden());
    // The containers swap as a pair when the selection moves from a forecast to an observation,
    // while the temperature, condition and dew point labels are shared by both.
    EXPECT_FALSE(view->historicalContainer()->isHidden());
    EXPECT_EQ(view->currentConditionLabel()->text(), "Cloudy");
    EXPECT_NE(shown(*view->historicalPrecipitationValueLabel()).find("1"), std::string::npos);
    EXPECT_EQ(view->historicalPrecipitationLabel()->alpha(), 1.0);
    EXPECT_EQ(view->historicalPrecipitationLabel()->text(), "Precipitation");
    EXPECT_EQ(shown(*view->historicalThermaraValueLabel()), "--");
    EXPECT_EQ(view->dewPointValueLabel()->text(), "2°");
}

TEST_F(NBHourlyForecastDetailedViewTest, TheArrowsStepWithinTheList)
{
    // Starting index and direction, then the expected index and whether each arrow is on
    // afterwards.
    struct Step {
        std::int64_t index;
        Detailed::Direction direction;
        std::int64_t expected;
        bool left;
        bool right;
    };
    view->setHourlyForecasts(forecastHours(3));
    const Step steps[] = {
        { 0, Detailed::Direction::Previous, 0, false, true },
        { 0, Detailed::Direction::Next, 1, true, true },
        { 1, Detailed::Direction::Next, 2, true, false },
        { 2, Detailed::Direction::Next, 2, true, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        // Each row sets its own start, so the rows do not depend on each other. From 2, Next stays
        // at 2 because the list ends there.
        view->setCurrentlySelectedHour(step.index);
        view->selectNextHour(step.direction);
        EXPECT_EQ(view->currentlySelectedHour(), step.expected);
        EXPECT_EQ(view->leftButton()->isEnabled(), step.left);
        EXPECT_EQ(view->rightButton()->isEnabled(), step.right);
    }
    // Indexes outside the list change nothing.
    for (std::int64_t index : { std::int64_t(3), std::int64_t(-1), Detailed::NotFound }) {
        view->setCurrentlySelectedHour(index);
        // The 2 is the hour left selected by the last row of the table, so a new last row would
        // change this expectation.
        EXPECT_EQ(view->currentlySelectedHour(), 2);
    }

    // One hour: the right arrow is on and keeps the hour.
    view->setHourlyForecasts(forecastHours(1));
    // The old selection, 2, does not exist in a list of one, so the start is set explicitly.
    view->setCurrentlySelectedHour(0);
    EXPECT_FALSE(view->leftButton()->isEnabled());
    EXPECT_TRUE(view->rightButton()->isEnabled());
    view->selectNextHour(Detailed::Direction::Next);
    EXPECT_EQ(view->currentlySelectedHour(), 0);
}

TEST_F(NBHourlyForecastDetailedViewTest, APressOnAnArrowAreaStepsWhenTheFingerLifts)
{
    auto window = plat::Window::create({ 0, 0, 320, 215 });
    window->makeKeyAndVisible();
    window->addSubview(view);
    // Held by the test for its whole length, so the delegate is alive for the last check whatever
    // kind of reference the view keeps.
    auto delegate = std::make_shared<RecordingDetailDelegate>();
    view->setDelegate(delegate);
    auto hours = forecastHours(4);
    view->setHourlyForecasts(hours);

    // Conditions not in the list: both arrows off, yet a press steps from the first hour.
    auto stranger = forecastHour(at(Noon - 3600));
    view->configureForConditions(stranger);
    EXPECT_EQ(view->currentlySelectedHour(), Detailed::NotFound);
    EXPECT_FALSE(view->leftButton()->isEnabled());
    EXPECT_FALSE(view->rightButton()->isEnabled());

    plat::TouchScript::longPress(window, { 300, 40 }, 0.8);
    // At 0.4 of the 0.8 seconds the finger is still down: the arrow is highlighted but nothing has
    // moved.
    advance(0.4);
    EXPECT_TRUE(view->rightButton()->isHighlighted());
    EXPECT_EQ(view->currentlySelectedHour(), Detailed::NotFound) << "not before the finger lifts";
    // Brings the total to 0.9 seconds, past the end of the press.
    advance(0.5);
    EXPECT_FALSE(view->rightButton()->isHighlighted());
    // With nothing selected the step counts from index 0, so Next lands on 1 and not on 0.
    EXPECT_EQ(view->currentlySelectedHour(), 1);

    // A short tap steps too; the left area steps back.
    plat::TouchScript::tap(window, { 300, 40 });
    advance(0.2);
    EXPECT_EQ(view->currentlySelectedHour(), 2);
    plat::TouchScript::tap(window, { 20, 40 });
    advance(0.2);
    EXPECT_EQ(view->currentlySelectedHour(), 1);

    // The hour button tells the delegate which hour was shown.
    view->pressedHourlyIconButton();
    // A list of exactly one entry also shows that the three arrow steps before it did not call the
    // delegate.
    EXPECT_EQ(delegate->hours, std::vector<std::int64_t> { 1 });
}

}
