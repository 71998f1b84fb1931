#include "Platform/UI/Slider.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace plat;

class SliderTest : public veldrin::test::ManualClockTest { };

TEST_F(SliderTest, DraggingTheThumbSendsTouchDownValueChangesAndTouchUp)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    // A 228-point track leaves 200 points of travel for the 28-point thumb.
    auto slider = Slider::create({ 10, 100, 228, 40 });
    window->addSubview(slider);
    std::vector<std::string> events;
    slider->addTarget([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
    slider->addTarget([&](Control&) {
        if (events.empty() || events.back() != "changed")
            events.push_back("changed");
    }, ControlEventValueChanged);
    slider->addTarget([&](Control&) { events.push_back("up"); }, ControlEventTouchUpInside | ControlEventTouchUpOutside);

    TouchScript::drag(window, { 24, 120 }, { 124, 120 }, 0.3);
    advance(0.5);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "changed", "up" }));
    EXPECT_NEAR(slider->value(), 0.5, 0.01);
    EXPECT_FALSE(slider->isTracking());

    // Past the end the value stays at the maximum.
    TouchScript::drag(window, { 124, 120 }, { 400, 120 }, 0.3);
    advance(0.5);
    EXPECT_EQ(slider->value(), 1);

    // A disabled slider ignores touches.
    events.clear();
    slider->setEnabled(false);
    TouchScript::drag(window, { 200, 120 }, { 30, 120 }, 0.3);
    advance(0.5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slider->value(), 1);
}

TEST_F(SliderTest, ValuesStayInTheRangeAndPlaceTheThumb)
{
    auto slider = Slider::create({ 0, 0, 228, 40 });
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(25);
    EXPECT_EQ(slider->value(), 20);
    slider->setValue(15);
    const auto track = slider->trackRectForBounds(slider->bounds());
    const auto thumb = slider->thumbRectForBounds(slider->bounds(), track, slider->value());
    EXPECT_DOUBLE_EQ(thumb.origin.x, 100);
    EXPECT_DOUBLE_EQ(thumb.midY(), track.midY());
}

TEST_F(SliderTest, ADragOnTheSliderIsNotTakenByTheScrollViewAroundIt)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto pager = ScrollView::create({ 0, 0, 320, 568 });
    pager->setContentSize({ 960, 568 });
    pager->setPagingEnabled(true);
    window->addSubview(pager);
    auto slider = Slider::create({ 10, 100, 228, 40 });
    pager->addSubview(slider);
    auto button = Button::create();
    button->setFrame({ 10, 300, 228, 40 });
    pager->addSubview(button);

    TouchScript::drag(window, { 24, 120 }, { 124, 120 }, 0.3);
    advance(0.5);
    EXPECT_NEAR(slider->value(), 0.5, 0.01);
    EXPECT_EQ(pager->contentOffset().x, 0);

    // A drag that starts on a button still scrolls.
    TouchScript::drag(window, { 200, 320 }, { 40, 320 }, 0.3);
    advance(1);
    EXPECT_GT(pager->contentOffset().x, 0);
}

TEST_F(SliderTest, TheThumbStandsOutOnAWhiteBackground)
{
    // On a white panel the white thumb is told apart by its rim: at least 3:1 against the white
    // around it, as a control's outline should be, and a shadow below it.
    auto panel = View::create({ 0, 0, 228, 40 });
    panel->setBackgroundColor(Color::white());
    auto slider = Slider::create({ 0, 0, 228, 40 });
    slider->setValue(0.5);
    panel->addSubview(slider);
    auto image = LayerRenderer::snapshot(*panel->layer(), 2);
    ASSERT_TRUE(image);
    const auto thumb = slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0.5);
    auto luminance = [](const Color& c) {
        auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    auto darkestAcross = [&](double y, double from, double to) {
        double darkest = 1;
        for (double x = from; x <= to; x += 0.5)
            darkest = std::min(darkest, luminance(image->colorAt({ x, y })));
        return darkest;
    };
    const double white = luminance(Color::white());
    // Across the thumb's left and right edges, just above the track.
    for (double edge : { thumb.minX(), thumb.maxX() }) {
        double rim = darkestAcross(thumb.midY() - 4, edge - 2, edge + 2);
        EXPECT_GE((white + 0.05) / (rim + 0.05), 3.0) << "at x " << edge;
    }
    // Just under the thumb the shadow darkens the white.
    EXPECT_LT(luminance(image->colorAt({ thumb.midX(), thumb.maxY() + 0.25 })), white - 0.05);
    // Inside, the thumb is white.
    EXPECT_NEAR(luminance(image->colorAt({ thumb.midX(), thumb.midY() - 6 })), white, 0.01);
}
