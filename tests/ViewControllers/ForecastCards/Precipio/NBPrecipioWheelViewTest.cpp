/*
 * Checks the circular minute picker in two ways: its static angle and minute rules against tables,
 * and the live view in a window driven by scripted touches and a hand-moved clock. A fake source
 * feeds the view its types and colours and, being its delegate too, collects the minutes the view
 * reports. Reports and marker turns take time on that clock, so the tests change something,
 * advance, and then look, clearing the collected minutes first to keep setup reports out.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioWheelView.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace veldrin::test;

namespace {

constexpr double Pi = std::numbers::pi;
const plat::Color Rain = plat::Color::fromRGB(0.2, 0.5, 1);
const plat::Color Empty = plat::Color::fromWhite(1, 0.25);

// Plays both data source and delegate, so one object holds what the wheel is given and what it
// reports. `types` decides the minute count as well as each minute's type, and at() throws if the
// wheel asks for a minute past it.
class FakeWheelSource : public NBPrecipioWheelViewDataSource
    , public NBPrecipioWheelViewDelegate {
public:
    int numberOfForecastsForPrecipioWheel(NBPrecipioWheelView&) override { return static_cast<int>(types.size()); }
    int precipitationTypeForForecastAtIndex(NBPrecipioWheelView&, int index) override { return types.at(static_cast<std::size_t>(index)); }
    std::optional<plat::Color> precipitationColorForForecastAtIndex(NBPrecipioWheelView&, int index) override
    {
        if (index == missingColor)
            return std::nullopt;
        // A dry minute answers with the clear colour, which is not the same as no answer:
        // std::nullopt leads to the Empty tint.
        return types.at(static_cast<std::size_t>(index)) ? Rain : plat::Color::clear();
    }
    void didSelectForecastAtIndex(NBPrecipioWheelView&, int index) override { selections.push_back(index); }

    std::vector<int> types;
    int missingColor { -1 };
    std::vector<int> selections;
};

class RecordingWheelAnalytics : public NBPrecipioAnalytics {
public:
    void precipioCircleTapped() override { ++taps; }
    void captureScreenViewForViewController(const plat::ViewController&) override { }
    int taps { 0 };
};

// Builds the type of each minute from a list of starts. For 120 minutes, { 0, 0 }, { 30, 1 }, {
// 75, 2 } fill 0-29 with 0, 30-74 with 1 and 75-119 with 2. The starts must ascend and lie within
// `count`; minutes before the first one stay 0.
std::vector<int> spans(int count, const std::vector<std::pair<int, int>>& starts)
{
    // Each (start, type) holds until the next start.
    std::vector<int> types(static_cast<std::size_t>(count), 0);
    for (std::size_t s = 0; s < starts.size(); ++s) {
        int end = s + 1 < starts.size() ? starts[s + 1].first : count;
        for (int i = starts[s].first; i < end; ++i)
            types[static_cast<std::size_t>(i)] = starts[s].second;
    }
    return types;
}

class NBPrecipioWheelViewTest : public ManualClockTest {
protected:
    // The source is only the delegate here; it becomes the data source in load() or in the test
    // itself, once its types are filled in, because the layout pass reads them.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::Application::shared().resetForTesting();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        wheel = NBPrecipioWheelView::create({ 43, 100, 234, 234 });
        window->addSubview(wheel);
        source = std::make_shared<FakeWheelSource>();
        analytics = std::make_shared<RecordingWheelAnalytics>();
        wheel->setAnalytics(analytics);
        wheel->setDelegate(source);
    }
    void TearDown() override
    {
        wheel.reset();
        window.reset();
        plat::Application::shared().resetForTesting();
        ManualClockTest::TearDown();
    }

    /// Sets the wheel up with `types` and lets the launch swing and the first report pass.
    void load(std::vector<int> types)
    {
        source->types = std::move(types);
        wheel->setSetupAfterNextLayout();
        wheel->setDataSource(source);
        wheel->layoutIfNeeded();
        advance(1.5);
        source->selections.clear();
    }
    /// A point `distance` from the centre at `angle` clockwise from 12 o'clock, in the window.
    plat::Point at(double angle, double distance) const
    {
        // The wheel's centre is at (160, 217), its origin plus half its 234 points. y grows
        // downwards, hence the minus before the cosine: at(Pi / 2, 30) is (190, 217), straight to
        // the right.
        return { 43 + 117 + distance * std::sin(angle), 100 + 117 - distance * std::cos(angle) };
    }
    // Reads the settled angle from the layer's own transform. atan2 answers between -Pi and Pi, so
    // the left half of the dial comes out negative and is moved up a turn: minute 75 of 120 reads
    // as -0.75 Pi and becomes 1.25 Pi.
    double markerAngle() const
    {
        auto t = wheel->handleAndRingLayer()->transform();
        double angle = std::atan2(t.b, t.a);
        return angle < 0 ? angle + 2 * Pi : angle;
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBPrecipioWheelView> wheel;
    std::shared_ptr<FakeWheelSource> source;
    std::shared_ptr<RecordingWheelAnalytics> analytics;
};

// The minute is the angle's share of a full turn times the count, rounded down and held to the
// last minute: 2 * Pi - 0.01 of 120 gives 119.8, so 119. The way back gives the angle where a
// minute begins, 30 * 2 * Pi / 120 = Pi / 2, and 0 when there is no count to divide by.
TEST(NBPrecipioWheelRules, AngleToMinute)
{
    struct Case {
        double angle;
        int count;
        int minute;
    };
    const Case cases[] = {
        { 0, 120, 0 },
        { Pi / 2, 120, 30 },
        { Pi, 120, 60 },
        { 2 * Pi - 0.01, 120, 119 },
        { 2 * Pi, 120, 119 }, // a whole turn is still the last minute, never one past it
        { Pi, 1, 0 },
        { Pi, 0, 0 }, // no minutes: minute 0, which the page must not use as an index
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " of " << c.count);
        EXPECT_EQ(NBPrecipioWheelView::indexForAngle(c.angle, c.count), c.minute);
    }
    EXPECT_DOUBLE_EQ(NBPrecipioWheelView::angleForIndex(30, 120), Pi / 2);
    EXPECT_EQ(NBPrecipioWheelView::angleForIndex(5, 0), 0);
}

// A middle angle exists only where the short way between two angles would be the wrong way round.
// From 1.0 to 0.5 the clockwise way is 2 * Pi - 0.5 = 5.78 long, so its middle is 1.0 + 2.89 =
// 3.89; from 0.5 to 4.0 it is 3.5 long, more than Pi, and its middle is 2.25.
TEST(NBPrecipioWheelRules, MiddleAngleOfTheMarkerTurn)
{
    struct Case {
        double last;
        double selected;
        std::optional<double> middle;
    };
    const Case cases[] = {
        { 1.0, 0.5, 1.0 + (2 * Pi - 1.0 + 0.5) / 2 }, // back from the first half: clockwise, nearly a full turn
        { 4.0, 3.0, std::nullopt }, // back from the second half: the short way
        { 0.5, 4.0, 2.25 }, // forward more than half a turn: clockwise through the middle
        { 0.5, 3.0, std::nullopt }, // forward less than half: the short way
        { 2.0, 2.0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.selected);
        auto middle = NBPrecipioWheelView::middleAngle(c.last, c.selected);
        ASSERT_EQ(middle.has_value(), c.middle.has_value());
        if (middle) {
            EXPECT_NEAR(*middle, *c.middle, 1e-9);
        }
    }
    EXPECT_NEAR(*NBPrecipioWheelView::middleAngle(1.0, 0.5), 3.89, 0.01);
}

// The next event is the first change strictly after `from`, so from 75 the change at 75 does not
// count and the answer is 0. With a single change there is nothing to jump to and the step is 15
// minutes: 100 gives 115, while 105 would reach 120, past the last minute, and gives 0. Several
// changes rule that step out: 100 with { 0, 30, 75 } gives 0, not 115.
TEST(NBPrecipioWheelRules, NextPrecipitationEvent)
{
    struct Case {
        std::optional<std::vector<int>> changes;
        int from;
        int count;
        int next;
    };
    const Case cases[] = {
        { std::vector<int> { 0, 30, 75 }, 40, 120, 75 },
        { std::vector<int> { 0, 30, 75 }, 0, 120, 30 },
        { std::vector<int> { 0, 30, 75 }, 75, 120, 0 },
        { std::vector<int> { 0, 30, 75 }, 100, 120, 0 },
        { std::vector<int> { 0 }, 100, 120, 115 },
        { std::vector<int> { 0 }, 105, 120, 0 },
        { std::vector<int> { 0 }, 110, 120, 0 },
        { std::nullopt, 0, 0, 0 },
        { std::vector<int> { 0 }, 0, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " of " << c.count);
        EXPECT_EQ(NBPrecipioWheelView::nextPrecipitationEvent(c.changes, c.from, c.count), c.next);
    }
}

TEST_F(NBPrecipioWheelViewTest, ReadsMinutesIntoColoursChangeIndexesAndReportsMinuteZero)
{
    auto types = spans(120, { { 0, 0 }, { 30, 1 }, { 75, 2 } });
    source->types = types;
    // Minute 7 is dry and would otherwise be clear, so Empty at index 7 can only come from the
    // missing colour.
    source->missingColor = 7;
    wheel->setSetupAfterNextLayout();
    wheel->setDataSource(source);
    wheel->layoutIfNeeded();
    ASSERT_TRUE(wheel->wheelLayer());
    ASSERT_EQ(wheel->forecastColors().size(), 120u);
    EXPECT_EQ(wheel->forecastColors()[7], Empty);
    EXPECT_EQ(wheel->forecastColors()[40], Rain);
    EXPECT_EQ(wheel->wheelLayer()->colors(), wheel->forecastColors());
    EXPECT_EQ(*wheel->precipitationChangeIndexes(), (std::vector<int> { 0, 30, 75 }));
    // The first reading draws at once.
    EXPECT_DOUBLE_EQ(wheel->alpha(), 1);
    advance(0.1);
    EXPECT_EQ(source->selections, (std::vector<int> { 0 }));

    // The launch arrow swings in and gives way to the ring marker.
    EXPECT_TRUE(wheel->handleAndRingLayer()->isHidden());
    EXPECT_TRUE(wheel->handleAndArrowLayer()->superlayer());
    advance(1.0);
    EXPECT_FALSE(wheel->handleAndRingLayer()->isHidden());
    EXPECT_FALSE(wheel->handleAndArrowLayer()->superlayer());

    // A later reading dims, swaps the colours after the dimming, and selects minute 0 again.
    wheel->setSelectedForecastIndex(50, false);
    source->types = spans(120, { { 0, 1 } });
    wheel->reloadData();
    wheel->layoutIfNeeded();
    EXPECT_EQ(wheel->selectedForecastIndex(), 0);
    // The new types make minute 0 rain, yet the ring keeps its old clear colour until the dimming
    // is over; the selection does not wait for that.
    EXPECT_EQ(wheel->wheelLayer()->colors()[0], plat::Color::clear());
    advance(0.6);
    EXPECT_EQ(wheel->wheelLayer()->colors()[0], Rain);
    advance(0.6);
    EXPECT_DOUBLE_EQ(wheel->alpha(), 1);
}

TEST_F(NBPrecipioWheelViewTest, NoMinutesDrawsTheEmptyRingAndTouchesSelectMinuteZero)
{
    load({});
    EXPECT_EQ(wheel->forecastColors(), (std::vector<plat::Color> { Empty }));
    EXPECT_FALSE(wheel->precipitationChangeIndexes());
    plat::TouchScript::tap(window, at(Pi / 2, wheel->wheelRadius()));
    advance(1);
    plat::TouchScript::tap(window, at(Pi / 2, 30));
    advance(1);
    EXPECT_EQ(source->selections, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(wheel->selectedForecastIndex(), 0);
    // Out-of-range requests are held to what exists.
    wheel->setSelectedForecastIndex(500, false);
    EXPECT_EQ(wheel->selectedForecastIndex(), 0);
}

// `offRing` is added to the ring's radius, so negative values lie inside it. Up to 10 points
// inside, the angle picks the minute: Pi + 0.01 is 60.2 of 120, so 60, and the extra 0.01 keeps
// clear of the edge between two minutes. Further in, the angle no longer matters: Pi / 4 would be
// minute 15, but the wheel goes to the next event after `from`.
TEST_F(NBPrecipioWheelViewTest, TapsOnAndOffTheRing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> starts;
        int from;
        double angle;
        double offRing;
        int selected;
    };
    const Case cases[] = {
        { "on the centre line", { { 0, 0 }, { 30, 1 }, { 75, 0 } }, 0, Pi / 2 + 0.01, 0, 30 },
        { "at the view's edge, outside the line", { { 0, 0 }, { 30, 1 }, { 75, 0 } }, 0, Pi + 0.01, 3.5, 60 },
        { "10 points inside", { { 0, 0 }, { 30, 1 }, { 75, 0 } }, 0, Pi + 0.01, -10, 60 },
        { "10.5 points inside: next change", { { 0, 0 }, { 30, 1 }, { 75, 0 } }, 40, Pi + 0.01, -10.5, 75 },
        { "off the ring past the last change", { { 0, 0 }, { 30, 1 }, { 75, 0 } }, 80, Pi / 4, -60, 0 },
        { "one type all through: 15 on", { { 0, 1 } }, 100, Pi / 4, -60, 115 },
        { "one type all through: back to now", { { 0, 1 } }, 110, Pi / 4, -60, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(spans(120, c.starts));
        wheel->setSelectedForecastIndex(c.from, false);
        advance(0.1);
        source->selections.clear();
        int tapsBefore = analytics->taps;
        plat::TouchScript::tap(window, at(c.angle, wheel->wheelRadius() + c.offRing));
        advance(0.1);
        EXPECT_EQ(wheel->selectedForecastIndex(), c.selected);
        // The marker snaps with its animation; the page hears of the minute once it is in place.
        EXPECT_TRUE(source->selections.empty());
        advance(0.6);
        EXPECT_EQ(source->selections, (std::vector<int> { c.selected }));
        EXPECT_NEAR(markerAngle(), NBPrecipioWheelView::angleForIndex(c.selected, 120), 1e-9);
        EXPECT_EQ(analytics->taps, tapsBefore + 1);
    }
}

// The first drag ends at 30.4 of 120, so at minute 30, whose own angle is Pi / 2; the tolerance of
// 1e-6 tells that from the finger's Pi / 2 + 0.02. The whole drag counts as one tap, however many
// minutes it crosses.
TEST_F(NBPrecipioWheelViewTest, DragMovesTheMarkerWithTheFingerAndStepsTheMinute)
{
    load(spans(120, { { 0, 0 } }));
    plat::TouchScript::drag(window, at(0.2, 80), at(Pi / 2 + 0.02, 80), 0.5);
    advance(1);
    EXPECT_EQ(wheel->selectedForecastIndex(), 30);
    // The marker stands where the finger lifted, not on the minute's own angle.
    EXPECT_NEAR(markerAngle(), Pi / 2 + 0.02, 1e-6);
    EXPECT_FALSE(source->selections.empty());
    EXPECT_EQ(source->selections.back(), 30);
    EXPECT_EQ(analytics->taps, 1);

    // Starts at Pi while the marker stands near Pi / 2, so a drag need not begin on the marker. It
    // ends at 119.9, which must stay minute 119 and not wrap to 0.
    plat::TouchScript::drag(window, at(Pi, 80), at(2 * Pi - 0.005, 80), 0.5);
    advance(1);
    EXPECT_EQ(wheel->selectedForecastIndex(), 119);
}

TEST_F(NBPrecipioWheelViewTest, AnimatedSelectionTurnsThroughTheMiddleAngle)
{
    load(spans(120, { { 0, 0 } }));
    wheel->setSelectedForecastIndex(100, false);
    advance(0.1);
    wheel->setSelectedForecastIndex(10, true);
    auto presented = [&] {
        auto t = wheel->handleAndRingLayer()->presentationLayer()->transform();
        double angle = std::atan2(t.b, t.a);
        return angle < 0 ? angle + 2 * Pi : angle;
    };
    // 100 → 10 from the second half takes the short way back over 12 o'clock (no middle stop):
    // halfway through it stands near 12 o'clock.
    advance(0.25);
    double halfway = presented();
    // Minute 100 to minute 10 over the top spans 30 minutes, so its middle is minute 115, 0.26
    // before 12 o'clock. The angle jumps from 2 * Pi to 0 there, hence a range on both sides.
    EXPECT_TRUE(halfway < 0.3 || halfway > 2 * Pi - 0.3) << halfway;
    advance(0.5);

    // 10 → 5 from the first half goes clockwise nearly all the way round: halfway it is opposite.
    wheel->setSelectedForecastIndex(5, true);
    advance(0.25);
    // Clockwise from 10 to 5 is 115 minutes, and half of that puts the marker at minute 67.5, or
    // 3.53; the short way would pass 7.5 instead.
    EXPECT_NEAR(presented(), NBPrecipioWheelView::middleAngle(NBPrecipioWheelView::angleForIndex(10, 120), NBPrecipioWheelView::angleForIndex(5, 120)).value(), 0.2);
    advance(0.5);
    EXPECT_NEAR(markerAngle(), NBPrecipioWheelView::angleForIndex(5, 120), 1e-9);
}

}
