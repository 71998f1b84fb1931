// The tablet's hourly and daily graphs and the daily graph's half-day panel: the scales as tables,
// the selection of a day, and both screens against the weather-service executable, which leave
// tablet-hourly.png and tablet-daily.png to be looked at.

#include "ViewControllers/Tablet/NBDailyGraphCell.h"
#include "ViewControllers/Tablet/NBDailyGraphDetailCell.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFormatterFactory.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TestOutput.h"
#include "tests/ViewControllers/Tablet/NBTabletWholeDegrees.h"
#ifdef VELDRIN_WEATHER_SERVICE_EXE
#include "tests/EndToEnd/EndToEndSupport.h"
#endif

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Builds small fake forecasts and feeds them to the tablet's graph screens, cells and half-day
// panel, then compares label texts, constraint constants and row counts with worked numbers. The
// helpers nest: a measurement goes into a range or an hour, ranges into a day, days into a week.
// The graph fixtures switch the process-wide device to a tablet before they build a screen and
// back to a phone afterwards, so creation and teardown have to keep their order. Most steps put
// values in directly through the screens' show methods; the tests inside the service guards wait
// for answers from a running weather service instead.
constexpr int CelsiusUnit = 17;

// An empty value passes through as a measurement without a reading, which is how the tests make a
// missing temperature as opposed to 0 degrees.
NBMeasurement tabletCelsius(std::optional<double> value) { return NBMeasurement::measurementWithValue(value, CelsiusUnit, "C"); }

NBHourlyForecast tabletHour(std::optional<double> celsius)
{
    NBHourlyForecast hour;
    hour.setTemperature(tabletCelsius(celsius));
    return hour;
}

// Either end may be empty on its own, so a range can have a high and no low; the bar tests depend
// on that.
NBTemperatureRange tabletRange(std::optional<double> low, std::optional<double> high)
{
    NBTemperatureRange range;
    range.setMinimum(tabletCelsius(low));
    range.setMaximum(tabletCelsius(high));
    return range;
}

// Both systems' figures are given by hand, not converted from one another, so a test can tell
// which one a label took.
NBWeatherMeasurements tabletSpeed(double kmh, double mph)
{
    NBWeatherMeasurements speed;
    speed.setMetric(NBMeasurement::measurementWithValue(kmh, 7, "km/h"));
    speed.setImperial(NBMeasurement::measurementWithValue(mph, 9, "mi/h"));
    return speed;
}

// A day at noon, Tuesday 9 December 2014 in London, plus `offset` days.
NBDailyForecast tabletDay(int offset, NBTemperatureRange temperature, NBTemperatureRange feelsLike, int dayChance = 20, int nightChance = 40)
{
    NBDailyForecast day;
    // Adding whole days in seconds keeps every date at noon: London is on Greenwich time in
    // December, so no clock change shifts the hour within the week.
    day.setDate(plat::Date::fromTimeIntervalSince1970(1418126400 + offset * 86400.0));
    day.setTimeZone(plat::TimeZone::named("Europe/London"));
    day.setTemperature(std::move(temperature));
    day.setThermaraTemperature(std::move(feelsLike));
    NBHalfDayForecast light, dark;
    light.setWeatherIcon(3);
    light.setLongPhrase("Partly sunny with a stiff breeze from the west");
    light.setPrecipitationProbability(dayChance);
    light.setCloudCover(45);
    NBWind wind;
    wind.setSpeed(tabletSpeed(20.7, 12.9));
    NBDirection west;
    west.setLocalizedText("W");
    wind.setDirection(west);
    light.setWind(wind);
    NBWind gust;
    gust.setSpeed(tabletSpeed(41.2, 25.6));
    light.setWindGust(gust);
    // The night starts as a copy of the day, so wind, gusts and 45% cloud are the same in both.
    // Only the icon, the phrase and the rain chance set below tell the halves apart.
    dark = light;
    dark.setWeatherIcon(35);
    dark.setLongPhrase("Mostly cloudy");
    dark.setPrecipitationProbability(nightChance);
    day.setDay(light);
    day.setNight(dark);
    NBSun sun;
    sun.setRise(plat::Date::fromTimeIntervalSince1970(1418112000 + offset * 86400.0)); // 08:00 London
    sun.setSet(plat::Date::fromTimeIntervalSince1970(1418140800 + offset * 86400.0));  // 16:00
    day.setSun(sun);
    NBMoon moon;
    // No moonset is set, so the night panel has a missing time to show.
    moon.setPhaseCode("WaningGibbous");
    moon.setRise(plat::Date::fromTimeIntervalSince1970(1418158800 + offset * 86400.0)); // 21:00
    day.setMoon(moon);
    // Two readings under one name with different values, 1 and 2, so that the panel's choice
    // between them can be seen; the panel test expects 2.
    NBAirQuality uv, later;
    uv.setName("UVIndex");
    uv.setAirQualityValue(1);
    later.setName("UVIndex");
    later.setAirQualityValue(2);
    day.setAirAndPollen({ uv, later });
    return day;
}

// Seven days, each a degree warmer than the last: temperatures run from 2 to 9 on the first day
// and 8 to 15 on the last, feels-like from -1 to 7 up to 5 to 13. The fourth day, index 3,
// therefore has a high of 12 and a feels-like low of 2, which the opening test reads.
std::vector<NBDailyForecast> tabletWeek()
{
    std::vector<NBDailyForecast> days;
    for (int i = 0; i < 7; ++i)
        days.push_back(tabletDay(i, tabletRange(2 + i, 9 + i), tabletRange(-1 + i, 7 + i)));
    return days;
}

// The tablet in landscape, a window the size of its screen over the night sky.
std::shared_ptr<plat::Window> tabletWindowShowing(const std::shared_ptr<plat::ViewController>& screen)
{
    auto window = plat::Window::create({ 0, 0, 1024, 768 });
    window->setBackgroundColor(NBColor::nightSkyColor());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Frames are read straight after this returns, so the layout is forced here and not left to
    // the next pass.
    window->layoutIfNeeded();
    return window;
}

}

// MARK: - Hourly graph

class NBHourlyForecastGraphViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // The device is shared by the whole process and has to be a tablet before a screen is
        // created, as the layout depends on its size.
        plat::Device::configure(plat::Device::Configuration::tablet());
        locations = NBUserLocationsController::create();
    }
    void TearDown() override
    {
        // The window goes first because it holds the screen, and the screen was given the
        // locations controller. The device and the service address outlive the fixture, so both
        // are put back for the next test.
        window.reset();
        locations.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    // The controller is handed over before the window shows the screen, so the active location is
    // known when the view appears. A second call replaces the window, while the earlier graph
    // lives on for as long as the caller holds it.
    std::shared_ptr<NBHourlyForecastGraphViewController> showGraph()
    {
        auto graph = NBHourlyForecastGraphViewController::create();
        graph->setUserLocationsController(locations);
        window = tabletWindowShowing(graph);
        return graph;
    }
    std::shared_ptr<NBHourlyGraphCell> row(NBHourlyForecastGraphViewController& graph, std::size_t index)
    {
        // A table has cells only for rows it has laid out, so a pending reload is carried out
        // first. The result is null for a row without a cell or with a cell of another class, and
        // callers assert on it.
        graph.hourlyTableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<NBHourlyGraphCell>(graph.hourlyTableView()->cellForRowAtIndexPath({ index, 0 }));
    }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBHourlyForecastGraphViewControllerTest, LabelOffsetsRunFromTheWarmestAtFifteenToTheColdestFifteenPlusTheRoom)
{
    struct Case {
        int temperature;
        float max, spread, room, offset;
    };
    // The offset is the share of the spread below the warmest, times the room, plus the margin of
    // 15. For 25 degrees with a maximum of 30: 5 / 10 * 354 + 15 = 192. For -5 with a maximum of
    // 0: 5 / 20 * 100 + 15 = 40.
    const Case cases[] = {
        { 30, 30, 10, 354, 15 },
        { 20, 30, 10, 354, 369 },
        { 25, 30, 10, 354, 192 },
        { -5, 0, 20, 100, 40 },
        { 7, 7, 0, 354, 15 }, // every hour alike: no division by zero, every label at the margin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temperature);
        EXPECT_FLOAT_EQ(NBHourlyForecastGraphViewController::labelOffset(c.temperature, c.max, c.spread, c.room), c.offset);
    }
}

TEST_F(NBHourlyForecastGraphViewControllerTest, WholeTemperaturesSetTheScaleAndEachRowItsLine)
{
    auto graph = showGraph();
    EXPECT_FLOAT_EQ(graph->offsetSpread(), 768.0f / 2 - 30) << "taken from the height, not the width";
    EXPECT_EQ(graph->hourlyTableView()->numberOfRowsInSection(0), 0u) << "no favourite and no fix: nothing";

    // The readings round to 72, 71, missing, 61 and -4, so the spread is 72 + 4 = 76. Cutting the
    // fractions would give 71 and -3 as the extremes.
    graph->showHourlyForecasts({ tabletHour(71.6), tabletHour(71.2), tabletHour(std::nullopt), tabletHour(60.9), tabletHour(-3.7) });
    EXPECT_FLOAT_EQ(graph->maxTemperature(), 72);
    EXPECT_FLOAT_EQ(graph->minTemperature(), -4) << "rounded, not cut; the missing hour takes no part";
    EXPECT_FLOAT_EQ(graph->spread(), 76);
    ASSERT_EQ(graph->hourlyTableView()->numberOfRowsInSection(0), 5u);
    // The expected values repeat the scale's own steps in float: 71 is 1 degree below the warmest
    // and stands at about 19.7, 61 is 11 below and stands at about 66.2. The coldest takes the
    // full 354 plus 15, and the missing hour rests at the margin.
    const std::pair<const char*, float> rows[] = { { "72", 15 }, { "71", 1 * 100.0f / 76 / 100 * 354 + 15 }, { "--", 15 },
        { "61", 11 * 100.0f / 76 / 100 * 354 + 15 }, { "-4", 369 } };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        auto cell = row(*graph, i);
        ASSERT_TRUE(cell);
        // The constraint's constant moves the label only once the cell is laid out, and the
        // label's frame is compared with the line's end below.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->temperatureLabel()->text(), rows[i].first);
        EXPECT_FLOAT_EQ(cell->offsetConstraint()->constant(), rows[i].second);
        EXPECT_EQ(cell->lineShapeLayer()->strokeColor(), plat::Color::white());
        // The line stops short of the label's leading edge.
        auto end = cell->path().currentPoint();
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->x, cell->temperatureLabel()->frame().minX() - NBHourlyGraphCell::LineGap, 0.01);
        EXPECT_NEAR(end->y, cell->bounds().height() / 2, 0.01);
    }

    // 4 and 4.4 both round to 4, so the spread is 0 although the raw readings differ. The row has
    // to fall back to the margin instead of dividing by that spread.
    graph->showHourlyForecasts({ tabletHour(4), tabletHour(4.4) });
    EXPECT_FLOAT_EQ(graph->spread(), 0);
    EXPECT_FLOAT_EQ(row(*graph, 1)->offsetConstraint()->constant(), 15);
    graph->showHourlyForecasts({});
    EXPECT_EQ(graph->hourlyTableView()->numberOfRowsInSection(0), 0u);
}

TEST_F(NBHourlyForecastGraphViewControllerTest, HoursRoundFreezingReadAndScaleTheirRoundedWholeDegrees)
{
    auto graph = showGraph();
    std::vector<NBHourlyForecast> hours;
    for (const auto& c : tabletWholeDegrees)
        hours.push_back(tabletHour(c.value));
    graph->showHourlyForecasts(hours);
    // The scale is taken from rounded values, halves going away from zero, so -0.5 counts as -1.
    // With 6 as the warmest the spread is 7.
    EXPECT_FLOAT_EQ(graph->minTemperature(), -1) << "-0.9 and -0.5";
    EXPECT_FLOAT_EQ(graph->maxTemperature(), 6) << "5.6";
    for (std::size_t i = 0; i < std::size(tabletWholeDegrees); ++i) {
        SCOPED_TRACE(tabletWholeDegrees[i].value);
        auto cell = row(*graph, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->temperatureLabel()->text(), tabletWholeDegrees[i].whole);
        const int whole = std::stoi(tabletWholeDegrees[i].whole);
        // The expected place is worked out from the label's own text, not from the raw reading. A
        // cell that rounded its text but scaled the unrounded value would fail here.
        EXPECT_FLOAT_EQ(cell->offsetConstraint()->constant(), NBHourlyForecastGraphViewController::labelOffset(whole, 6, 7, graph->offsetSpread()))
            << "the label stands where its text says";
    }
}

// Both graphs show the location the tablet shows and follow it: a tile picked in the list, a city
// picked in the search, the one on screen removed. Another place's values never stand under the
// new name while its answer is awaited, an unchanged location set again asks nothing, and with no
// location at all nothing is shown.
TEST_F(NBHourlyForecastGraphViewControllerTest, BothGraphsFollowTheActiveLocation)
{
    // Mumbai is saved first and is the favourite. With London active, a request carrying London's
    // key shows that the active location wins over the favourite.
    auto mumbai = locations->saveLocationWithLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    auto london = locations->saveLocationWithLocation(makeLocation("328328", 51.5, -0.12, "GB", std::nullopt, "London"), std::nullopt);
    // The two screens share no interface for rows and services, so each is wrapped in the same set
    // of functions and one loop can put both through the same steps.
    struct Graph {
        const char* name;
        std::shared_ptr<plat::ViewController> screen;
        std::function<std::string()> askedURL;
        std::function<std::size_t()> rows;
        std::function<void()> fillWithAnswer;
        // The address of the current service, or null when there is none. It is compared for
        // identity: an unchanged address means that no new request object was made.
        std::function<const void*()> fetch;
    };
    auto hourly = NBHourlyForecastGraphViewController::create();
    auto daily = NBDailyGraphViewController::create();
    hourly->setUserLocationsController(locations);
    daily->setUserLocationsController(locations);
    // The functions look the service up on each call and do not keep it, because a change of
    // location replaces it. They capture the two screens by reference, so those have to outlive
    // this array.
    const Graph graphs[] = {
        { "hourly", hourly, [&] { return hourly->hourlyService() ? hourly->hourlyService()->requestURL() : ""; },
            [&] { return hourly->hourlyTableView()->numberOfRowsInSection(0); },
            [&] { hourly->showHourlyForecasts({ tabletHour(8), tabletHour(-2) }); }, [&] { return static_cast<const void*>(hourly->hourlyService().get()); } },
        { "daily", daily, [&] { return daily->dailyService() ? daily->dailyService()->requestURL() : ""; },
            [&] { return daily->dailyCollectionView()->numberOfItemsInSection(0); }, [&] { daily->showDailyForecasts(tabletWeek()); },
            [&] { return static_cast<const void*>(daily->dailyService().get()); } },
    };
    for (const Graph& graph : graphs) {
        SCOPED_TRACE(graph.name);
        locations->setActiveUserLocation(london);
        window = tabletWindowShowing(graph.screen);
        EXPECT_NE(graph.askedURL().find("328328"), std::string::npos) << "the city on screen, not the favourite";
        // Rows are put in by hand, without waiting for an answer, so there is something to lose
        // when the location changes.
        graph.fillWithAnswer();
        ASSERT_GT(graph.rows(), 0u);

        locations->setActiveUserLocation(mumbai);
        EXPECT_NE(graph.askedURL().find(MumbaiKey), std::string::npos);
        // Nothing has advanced time or run a loop since the location was set, so the rows have to
        // be cleared within that very call.
        EXPECT_EQ(graph.rows(), 0u) << "London's values went with its name";
        const void* fetch = graph.fetch();
        locations->setActiveUserLocation(mumbai);
        EXPECT_EQ(graph.fetch(), fetch) << "the same location set again asks nothing";

        locations->setActiveUserLocation(nullptr);
        EXPECT_EQ(graph.rows(), 0u);
        EXPECT_EQ(graph.fetch(), nullptr);
        // This takes the screen out of its window before the next one is shown; the screens
        // themselves stay alive until the test ends.
        window.reset();
    }
}

// A minus sits at the line's height just after where a line would end at its label: run up to the
// label, "-1" reads as "1". Every line stops at least 4 points short of the first ink of its value.
TEST_F(NBHourlyForecastGraphViewControllerTest, EveryLineStopsShortOfItsValueSoAMinusReadsAsOne)
{
    auto graph = showGraph();
    // Two values with a minus and two without, spread over the scale: 12 stands at 15 points from
    // the margin and -10 at the full 369.
    graph->showHourlyForecasts({ tabletHour(-10), tabletHour(-1), tabletHour(0), tabletHour(12) });
    plat::ScreenRenderer renderer;
    auto frame = renderer.render();
    ASSERT_TRUE(frame);
    for (std::size_t i = 0; i < 4; ++i) {
        auto cell = row(*graph, i);
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        SCOPED_TRACE(cell->temperatureLabel()->text());
        // Converting to a null target gives window coordinates. The label, the line's end and the
        // rendered frame can only be compared in one shared space.
        const plat::Rect label = cell->temperatureLabel()->convertRectTo(cell->temperatureLabel()->bounds(), nullptr);
        auto end = cell->path().currentPoint();
        ASSERT_TRUE(end);
        const double lineEnd = cell->convertPointTo(*end, nullptr).x;
        EXPECT_LE(lineEnd, label.minX() - 4);
        // On the screen: between the line's end and the value's first ink, at the line's height,
        // lie at least 4 points of the bare ground.
        const double scale = frame->scale();
        const int y = int(cell->convertPointTo({ 0, cell->bounds().height() / 2 }, nullptr).y * scale);
        std::optional<double> firstInk;
        // The scan starts one pixel beyond the line's end, so that the line is not taken for the
        // value, and stops at the label's far edge. If it finds nothing, the assertion below
        // fails.
        for (int x = int(lineEnd * scale) + 1; x < int(label.maxX() * scale) && !firstInk; ++x) {
            // Two pixels above and below the middle are looked at too, since a minus is a thin
            // stroke and need not lie exactly on the cell's centre.
            for (int dy = -2; dy <= 2 && !firstInk; ++dy) {
                const plat::Color c = frame->pixelColor(x, y + dy);
                // White adds up to 3 over the three channels, so a sum above 1.5 means brighter
                // than half: the white text, not the night sky behind it.
                if (c.red + c.green + c.blue > 1.5)
                    firstInk = x / scale;
            }
        }
        ASSERT_TRUE(firstInk) << "the value's ink lies after the line";
        EXPECT_GE(*firstInk - lineEnd, 4) << "the minus would read as the line's end";
    }
}

#ifdef VELDRIN_WEATHER_SERVICE_EXE
// The stand-in's key of Boulder, Colorado.
constexpr const char* BoulderKey = "316972158";

TEST_F(NBHourlyForecastGraphViewControllerTest, ShowsSeventyTwoHoursOfTheActiveLocationAndFollowsIt)
{
    // The connection has to stand before the graph is shown, because showing it sends the first
    // request.
    connectToWeatherService(clock);
    auto favourite = locations->saveLocationWithLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    auto boulder = locations->saveLocationWithLocation(makeLocation(BoulderKey, 40.02, -105.29, "US", std::nullopt, "Boulder"), std::nullopt);
    locations->setActiveUserLocation(boulder);
    auto graph = showGraph();
    ASSERT_TRUE(graph->hourlyService());
    EXPECT_NE(graph->hourlyService()->requestURL().find(BoulderKey), std::string::npos) << "the city on screen, not the favourite";
    ASSERT_TRUE(runUntil([&] { return !graph->hourlyForecasts().empty(); }, 30));
    EXPECT_EQ(graph->hourlyTableView()->numberOfRowsInSection(0), 72u);
    EXPECT_GT(graph->spread(), 0);
    window->layoutIfNeeded();
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBHourlyForecastGraphViewControllerTest") / "tablet-hourly.png"));
    // Kept as a number now, because the graph's maximum is replaced when the next city's hours
    // arrive.
    const float boulderWarmest = graph->maxTemperature();

    // Another city picked: its own hours, Boulder's gone at once.
    locations->setActiveUserLocation(favourite);
    EXPECT_EQ(graph->hourlyTableView()->numberOfRowsInSection(0), 0u);
    EXPECT_NE(graph->hourlyService()->requestURL().find(MumbaiKey), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return !graph->hourlyForecasts().empty(); }, 30));
    EXPECT_GT(graph->maxTemperature(), boulderWarmest) << "Mumbai's December, not Boulder's";

    // The navigation makes a new screen on every visit, and each asks anew.
    auto again = showGraph();
    ASSERT_TRUE(again->hourlyService());
    EXPECT_NE(again->hourlyService(), graph->hourlyService());
    ASSERT_TRUE(runUntil([&] { return !again->hourlyForecasts().empty(); }, 30));
}
#endif

// MARK: - Daily graph

class NBDailyGraphViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        locations = NBUserLocationsController::create();
        // The screen is created but not yet shown, so a test can set up locations first and choose
        // when the view appears.
        graph = NBDailyGraphViewController::create();
        graph->setUserLocationsController(locations);
    }
    void TearDown() override
    {
        // The window and then the fixture's own reference are dropped, so that the screen is gone
        // before the locations controller it was given.
        window.reset();
        graph.reset();
        locations.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    // The screen is put in the window before it gets the days, and laid out again afterwards,
    // because the new rows have no cells until then.
    void show(std::vector<NBDailyForecast> days)
    {
        window = tabletWindowShowing(graph);
        graph->showDailyForecasts(std::move(days));
        window->layoutIfNeeded();
    }
    plat::CollectionView& rows() { return *graph->dailyCollectionView(); }
    // Asks the screen for the size it would give the row, not the cell for its frame, so it also
    // works for rows without a cell.
    double height(std::size_t item) { return graph->sizeForItem({ item, 0 }).height; }
    // Goes through the same question the collection view asks on a touch. The answer tells whether
    // the tap was accepted, and asking it carries out the change of selection.
    bool tap(std::size_t item) { return graph->shouldSelectItemAtIndexPath(rows(), { item, 0 }); }
    // Moves time past the end of the opening or closing animation; until then further taps are
    // refused. The layout that follows gives the rows their new cells.
    void settle()
    {
        advance(0.5);
        window->layoutIfNeeded();
    }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBDailyGraphViewController> graph;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBDailyGraphViewControllerTest, BarInsetsAndTheWholeDaysChanceAreOnTheSharedScale)
{
    struct Case {
        const char* name;
        std::optional<int> low, high;
        int min, max;
        std::optional<NBDailyGraphBarInsets> insets;
    };
    // Insets are distances from the bar's two ends to the edges of a graph 400 wide. From 5 to 15
    // on a scale of 0 to 20 gives 5 / 20 * 400 = 100 on both sides; from -10 to -5 on -10 to 10
    // leaves 15 / 20 * 400 = 300 on the high side.
    const Case cases[] = {
        { "the whole scale", 0, 20, 0, 20, NBDailyGraphBarInsets { 0, 0 } },
        { "a middle part", 5, 15, 0, 20, NBDailyGraphBarInsets { 100, 100 } },
        { "below zero", -10, -5, -10, 10, NBDailyGraphBarInsets { 0, 300 } },
        { "spread 0: full width", 4, 4, 4, 4, NBDailyGraphBarInsets { 0, 0 } },
        { "no low: no bar", std::nullopt, 15, 0, 20, std::nullopt },
        { "no high: no bar", 5, std::nullopt, 0, 20, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBDailyGraphCell::barInsets(400, c.low, c.high, c.min, c.max), c.insets);
    }
    // The whole day stays dry only if both halves do. For 20 and 40 that is 1 - 0.8 * 0.6 = 0.52,
    // so 52%, and for 33 twice it is 1 - 0.67 * 0.67 = 0.551, shown as 55%.
    const std::tuple<int, int, int> chances[] = { { 20, 40, 52 }, { 0, 0, 0 }, { 100, 0, 100 }, { 50, 50, 75 }, { 33, 33, 55 } };
    for (const auto& [day, night, whole] : chances)
        EXPECT_EQ(NBDailyGraphCell::wholeDayPrecipitation(day, night), whole) << day << "/" << night;
}

TEST_F(NBDailyGraphViewControllerTest, TheScaleSpansBothRangesAndSkipsMissingValues)
{
    using Extremes = NBDailyGraphViewController::Extremes;
    EXPECT_EQ(NBDailyGraphViewController::extremes({}), (Extremes { 0, 0 })) << "no days, no first day read";
    // The low comes from the feels-like range, -1.5 rounded to -2, and the high from the
    // temperature, 9.4 rounded to 9. Reading just one of the ranges would miss one end.
    EXPECT_EQ(NBDailyGraphViewController::extremes({ tabletDay(0, tabletRange(2.9, 9.4), tabletRange(-1.5, 7)) }), (Extremes { -2, 9 }));
    // A missing value is not 0: with temperatures all above zero, 0 would stretch the scale.
    EXPECT_EQ(NBDailyGraphViewController::extremes({ tabletDay(0, tabletRange(std::nullopt, 19), tabletRange(12, std::nullopt)),
                  tabletDay(1, tabletRange(14, 25), tabletRange(std::nullopt, 27)) }),
        (Extremes { 12, 27 }));
    // With no value at all there is nothing to span, and the scale falls back to 0 and 0 as it
    // does for an empty list.
    EXPECT_EQ(NBDailyGraphViewController::extremes({ tabletDay(0, tabletRange(std::nullopt, std::nullopt), tabletRange(std::nullopt, std::nullopt)) }),
        (Extremes { 0, 0 }));

    // The two days span 12 to 27, a spread of 15. The first day's feels-like range starts at the
    // very bottom, so its low inset is 0, and its high of 21 is 6 below the top, hence the 6 / 15
    // of the width.
    show({ tabletDay(0, tabletRange(std::nullopt, 19), tabletRange(12, 21)), tabletDay(1, tabletRange(14, 25), tabletRange(13, 27)) });
    auto first = std::dynamic_pointer_cast<NBDailyGraphCell>(rows().cellForItemAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->temperatureBar()->isHidden()) << "no minimum: no bar";
    EXPECT_FALSE(first->thermaraBar()->isHidden());
    EXPECT_EQ(first->lowLabel()->text(), "--");
    EXPECT_EQ(first->highLabel()->text(), "19\u00B0");
    EXPECT_EQ(first->precipLabel()->text(), "52%");
    EXPECT_EQ(first->spread(), 15);
    const float width = static_cast<float>(first->graphContainer()->frame().width());
    EXPECT_FLOAT_EQ(first->loThermara()->constant(), 0);
    EXPECT_FLOAT_EQ(first->hiThermara()->constant(), width * 6 / 15);
}

TEST_F(NBDailyGraphViewControllerTest, DaysRoundFreezingReadAndScaleTheirRoundedWholeDegreesClosedAndOpen)
{
    std::vector<NBDailyForecast> days;
    // Low and high are the same in both ranges, so one expected text serves for every label of a
    // day.
    for (const auto& c : tabletWholeDegrees)
        days.push_back(tabletDay(int(days.size()), tabletRange(c.value, c.value), tabletRange(c.value, c.value)));
    EXPECT_EQ(NBDailyGraphViewController::extremes(days), (NBDailyGraphViewController::Extremes { -1, 6 })) << "-0.9 and 5.6";
    show(days);
    for (std::size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(tabletWholeDegrees[i].value);
        const std::string degrees = std::string(tabletWholeDegrees[i].whole) + "\u00B0";
        auto closed = std::dynamic_pointer_cast<NBDailyGraphCell>(rows().cellForItemAtIndexPath({ i, 0 }));
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->highLabel()->text(), degrees);
        EXPECT_EQ(closed->lowLabel()->text(), degrees);
        // The bar's ends stand at the whole value its labels read.
        const float width = static_cast<float>(closed->graphContainer()->frame().width());
        const int whole = std::stoi(tabletWholeDegrees[i].whole);
        // The scale starts at -1 and spans 7, so the low end stands (whole + 1) / 7 along the
        // width: -1 at 0, 0 at one seventh, 6 at the far side.
        EXPECT_FLOAT_EQ(closed->loTemp()->constant(), width * float(whole + 1) / 7);

        // The open row is tested on a cell of its own, so no day has to be tapped open. It gets
        // the same scale as the list, the maximum first and then the minimum.
        auto open = NBDailyGraphDetailCell::create();
        open->setFrame({ 0, 0, 1024, 240 });
        open->configureViewForDailyForecast(days[i], 6, -1);
        for (const auto& label : { open->hi(), open->lo(), open->thermaraHi(), open->thermaraLo() })
            EXPECT_EQ(label->text(), degrees);
    }
}

TEST_F(NBDailyGraphViewControllerTest, TappingOpensAndClosesADayOneChangeAtATime)
{
    show(tabletWeek());
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(height(i), NBDailyGraphViewController::RowHeight);
    auto closed = std::dynamic_pointer_cast<NBDailyGraphCell>(rows().cellForItemAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(closed);
    EXPECT_NE(closed->dateLabel()->attributedText().value_or(plat::AttributedString("")).string(), "");
    EXPECT_DOUBLE_EQ(closed->seperator()->alpha(), 0.5);

    // Opening the fourth day: it grows, the others shrink to lines, and it slides to the middle.
    EXPECT_TRUE(tap(3));
    EXPECT_TRUE(graph->isAnimating());
    // The selection changes at once, before the animation has run, and the refused tap below has
    // to leave it as it is.
    EXPECT_EQ(graph->selection(), (plat::IndexPath { 3, 0 }));
    EXPECT_FALSE(tap(5)) << "refused while the change animates";
    EXPECT_EQ(graph->selection(), (plat::IndexPath { 3, 0 }));
    settle();
    EXPECT_FALSE(graph->isAnimating());
    const double open = height(3);
    EXPECT_GE(open, NBDailyGraphViewController::MinimumOpenRowHeight);
    EXPECT_EQ(height(0), NBDailyGraphViewController::CollapsedRowHeight);
    auto detail = std::dynamic_pointer_cast<NBDailyGraphDetailCell>(rows().cellForItemAtIndexPath({ 3, 0 }));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->hi()->text(), "12\u00B0");
    EXPECT_EQ(detail->thermaraLo()->text(), "2\u00B0");
    EXPECT_TRUE(detail->dayPanel() && detail->nightPanel());
    auto line = std::dynamic_pointer_cast<NBDailyGraphCell>(rows().cellForItemAtIndexPath({ 2, 0 }));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->dateLabel()->text(), "");
    EXPECT_DOUBLE_EQ(line->seperator()->alpha(), 0);
    // Three collapsed rows lie above the open one and six in all share the list with it.
    const double openTop = 3 * NBDailyGraphViewController::CollapsedRowHeight;
    const double content = 6 * NBDailyGraphViewController::CollapsedRowHeight + open;
    // The open row's middle is brought to the middle of the 768 points, but the list may not
    // scroll past its ends. Content of 700 points gives an upper bound of max(0, -68) = 0, so the
    // list stays at the top.
    const double centred = std::clamp(openTop + open / 2 - 768.0 / 2, 0.0, std::max(0.0, content - 768));
    EXPECT_NEAR(rows().contentOffset().y, centred, 0.5);

    // Another day: the old one closes as the new one opens.
    EXPECT_TRUE(tap(5));
    settle();
    EXPECT_EQ(graph->selection(), (plat::IndexPath { 5, 0 }));
    EXPECT_EQ(height(3), NBDailyGraphViewController::CollapsedRowHeight);
    EXPECT_TRUE(std::dynamic_pointer_cast<NBDailyGraphDetailCell>(rows().cellForItemAtIndexPath({ 5, 0 })));

    // The open day again: everything closes.
    EXPECT_TRUE(tap(5));
    settle();
    EXPECT_FALSE(graph->selection());
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(height(i), NBDailyGraphViewController::RowHeight);
}

TEST_F(NBDailyGraphViewControllerTest, AReusedDetailRowHoldsOnePanelEachAndNeverFallsBelowItsMinimum)
{
    auto days = tabletWeek();
    for (auto& day : days) {
        // The half is a copy: the changed phrase reaches the forecast only when the half is set
        // back, and the same goes for the night below.
        auto light = day.day();
        light.setLongPhrase("");
        day.setDay(light);
        auto dark = day.night();
        dark.setLongPhrase("");
        day.setNight(dark);
    }
    show(days);
    auto cell = NBDailyGraphDetailCell::create();
    cell->setFrame({ 0, 0, 1024, 240 });
    cell->configureViewForDailyForecast(days[0], 16, -1);
    // Configuring twice with a reuse in between is what a recycled row goes through. A panel left
    // over from the first day would show up as a second subview.
    cell->prepareForReuse();
    cell->configureViewForDailyForecast(days[1], 16, -1);
    EXPECT_EQ(cell->dayHalf()->subviews().size(), 1u);
    EXPECT_EQ(cell->nightHalf()->subviews().size(), 1u);

    EXPECT_TRUE(tap(0));
    settle();
    // The open row is as tall as its two panels and the gap, and never below the minimum.
    auto panel = NBHalfDayDetailsView::load();
    // The width comes from the cell's own rule, since the height of wrapped text depends on the
    // width it gets.
    const double width = NBDailyGraphDetailCell::panelWidthForCellWidth(1024);
    // One panel measures both halves in turn, so the day's height has to be read before the panel
    // is filled with the night.
    panel->configureWithForecast(days[0], true);
    const double dayHeight = panel->fittingHeightForWidth(width);
    panel->configureWithForecast(days[0], false);
    const double nightHeight = panel->fittingHeightForWidth(width);
    EXPECT_EQ(height(0), std::max(NBDailyGraphViewController::MinimumOpenRowHeight, dayHeight + 30 + nightHeight));
    EXPECT_GE(height(0), NBDailyGraphViewController::MinimumOpenRowHeight);
    EXPECT_TRUE(graph->halfDay()) << "measured with the screen's own panel";
}

#ifdef VELDRIN_WEATHER_SERVICE_EXE
TEST_F(NBDailyGraphViewControllerTest, ShowsTwentyFiveDaysOfTheActiveLocationWithADayOpened)
{
    connectToWeatherService(clock);
    auto mumbai = locations->saveLocationWithLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    // A second saved place, left inactive, so the screen has to pick the right one of the two.
    locations->saveLocationWithLocation(makeLocation("328328", 51.5, -0.12, "GB", std::nullopt, "London"), std::nullopt);
    locations->setActiveUserLocation(mumbai);
    window = tabletWindowShowing(graph);
    ASSERT_TRUE(graph->dailyService());
    EXPECT_NE(graph->dailyService()->requestURL().find(MumbaiKey), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return !graph->dailyForecasts().empty(); }, 30));
    EXPECT_EQ(rows().numberOfItemsInSection(0), 25u);
    window->layoutIfNeeded();
    EXPECT_TRUE(tap(2));
    settle();
    // The cell is fetched after the change has settled, because the row's closed cell is replaced
    // by one of the detail class when it opens.
    auto detail = std::dynamic_pointer_cast<NBDailyGraphDetailCell>(rows().cellForItemAtIndexPath({ 2, 0 }));
    ASSERT_TRUE(detail && detail->nightPanel());
    EXPECT_EQ(detail->nightPanel()->uvLabel()->text(), "\U0001F31C");
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBDailyGraphViewControllerTest") / "tablet-daily.png"));
}
#endif

// MARK: - Half-day panel

class NBHalfDayDetailsViewTest : public AppShellTest {
protected:
    // London's clock time of `date`, as the app writes hours and minutes.
    static std::string clockTime(plat::Date date)
    {
        return NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(plat::TimeZone::named("Europe/London")).format(date);
    }
    void TearDown() override
    {
        // The preferences are shared by the process and one test switches them to imperial, so
        // metric is restored even when that test fails midway.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        AppShellTest::TearDown();
    }
};

TEST_F(NBHalfDayDetailsViewTest, TheDayAndTheNightShowTheirOwnValuesInTheUsersUnits)
{
    auto panel = NBHalfDayDetailsView::load();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windLabel()->text(), "Wind:") << "the nib's caption";
    auto day = tabletDay(0, tabletRange(2, 9), tabletRange(-1, 7));

    panel->configureWithForecast(day, true);
    // The captions are checked along with the values, because the same labels carry sun times by
    // day and moon times by night.
    const std::pair<std::shared_ptr<plat::Label>, std::string> dayTexts[] = {
        { panel->day(), "DAY" }, { panel->precip(), "20%" }, { panel->cloud(), "45%" },
        { panel->wind(), "21 km/h W" }, { panel->gusts(), "41 km/h" }, // 20.7 and 41.2 rounded
        { panel->sunriseLabel(), "Sunrise:" }, { panel->sunsetLabel(), "Sunset:" }, { panel->uvLabel(), "UV Index:" },
        { panel->sunrise(), clockTime(*day.sun().rise()) }, { panel->sunset(), clockTime(*day.sun().set()) }, { panel->uv(), "2" },
    };
    for (const auto& [label, text] : dayTexts)
        EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(panel->imageView()->image());

    // The same panel is filled again without a reset, so whatever the day wrote has to be
    // overwritten: the UV caption turns into a moon and the index into the phase name.
    panel->configureWithForecast(day, false);
    const std::pair<std::shared_ptr<plat::Label>, std::string> nightTexts[] = {
        { panel->day(), "NIGHT" }, { panel->precip(), "40%" }, { panel->forecast(), "Mostly cloudy" },
        { panel->sunriseLabel(), "Moonrise:" }, { panel->sunsetLabel(), "Moonset:" }, { panel->uvLabel(), "\U0001F31C" },
        { panel->sunrise(), clockTime(*day.moon().rise()) }, { panel->sunset(), "--" }, { panel->uv(), "Waning Gibbous" },
    };
    for (const auto& [label, text] : nightTexts)
        EXPECT_EQ(label->text(), text);

    // Imperial users read miles per hour, as everywhere else on the screen, rounded as the
    // phone's cards round speeds.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    // Changing the preference does not by itself rewrite the labels here; the panel is configured
    // again so that it reads the new unit system.
    panel->configureWithForecast(day, true);
    EXPECT_EQ(panel->wind()->text(), "13 mph W") << "12.9";
    EXPECT_EQ(panel->gusts()->text(), "26 mph") << "25.6";

    // No UV reading, or a negative one, is no index.
    for (int value : { -1, 99 }) {
        std::vector<NBAirQuality> entries;
        if (value >= 0) {
            NBAirQuality pollen;
            pollen.setName("Tree");
            pollen.setAirQualityValue(value);
            entries.push_back(pollen);
        } else {
            NBAirQuality uv;
            uv.setName("UVIndex");
            uv.setAirQualityValue(value);
            entries.push_back(uv);
        }
        day.setAirAndPollen(entries);
        panel->configureWithForecast(day, true);
        EXPECT_EQ(panel->uv()->text(), "--") << value;
    }
}

TEST_F(NBHalfDayDetailsViewTest, ALongerPhraseNeedsMoreHeight)
{
    auto panel = NBHalfDayDetailsView::load();
    ASSERT_TRUE(panel);
    auto day = tabletDay(0, tabletRange(2, 9), tabletRange(-1, 7));
    // The night's short phrase sets the base height. It is measured first, as the panel is later
    // filled with the day's long phrase.
    panel->configureWithForecast(day, false);
    const double short_ = panel->fittingHeightForWidth(300);
    auto light = day.day();
    light.setLongPhrase("Rain in the morning turning to sleet and then to heavy snow by the afternoon, with strong gusts from the north "
                        "and drifting snow on the hills");
    day.setDay(light);
    panel->configureWithForecast(day, true);
    // More than 15 points over the short phrase means that the text really wrapped onto further
    // lines, not just that rounding moved the height a little.
    EXPECT_GT(panel->fittingHeightForWidth(300), short_ + 15);
    EXPECT_LT(panel->fittingHeightForWidth(1000), panel->fittingHeightForWidth(300)) << "wider: fewer lines";
}
