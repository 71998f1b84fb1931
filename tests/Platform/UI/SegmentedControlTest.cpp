#include "Platform/UI/SegmentedControl.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

class SegmentedControlTest : public veldrin::test::ManualClockTest { };

TEST_F(SegmentedControlTest, ATapOnAnotherSegmentSelectsItAndSendsValueChangedOnce)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto control = SegmentedControl::create({ 10, 100, 300, 30 }, { "A", "B", "C" });
    window->addSubview(control);
    std::vector<std::optional<std::size_t>> sent;
    control->addTarget([&](Control&) { sent.push_back(control->selectedSegmentIndex()); }, ControlEventValueChanged);

    auto tap = [&](Point point) {
        TouchScript::tap(window, point);
        advance(0.1);
    };
    EXPECT_EQ(control->selectedSegmentIndex(), std::nullopt);
    tap({ 250, 115 }); // the third segment
    tap({ 250, 115 }); // again: no change
    tap({ 20, 115 });  // the first
    tap({ 150, 200 }); // outside the control
    EXPECT_EQ(sent, (std::vector<std::optional<std::size_t>> { 2, 0 }));

    control->setSelectedSegmentIndex(1); // in code: nothing sent
    control->setEnabled(false);
    tap({ 250, 115 });
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(control->selectedSegmentIndex(), 1u);
}

TEST_F(SegmentedControlTest, SegmentsCanBeReplacedAndTheSelectionFollows)
{
    auto control = SegmentedControl::create({ 0, 0, 300, 30 }, { "A", "B" });
    control->setSelectedSegmentIndex(1);
    control->insertSegmentWithTitle("Z", 0);
    EXPECT_EQ(control->selectedSegmentIndex(), 2u);
    EXPECT_EQ(control->titleForSegment(0), "Z");
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), std::nullopt);
    control->removeAllSegments();
    EXPECT_EQ(control->numberOfSegments(), 0u);
    for (auto title : { "TEMPERATURE", "THERMARA®", "PRECIPITATION" })
        control->insertSegmentWithTitle(title, 99);
    EXPECT_EQ(control->titleForSegment(2), "PRECIPITATION");

    control->setTitleTextAttributes({ .foregroundColor = Color::white() }, SegmentedControl::TitleState::Selected);
    EXPECT_EQ(control->titleTextAttributes(SegmentedControl::TitleState::Selected).foregroundColor, Color::white());
    EXPECT_EQ(control->titleTextAttributes(SegmentedControl::TitleState::Normal).foregroundColor, control->tintColor());

    // The selected segment is filled with the tint colour.
    control->setTintColor(Color::fromHex(0x00ff00));
    control->setSelectedSegmentIndex(2);
    auto context = GraphicsContext::create({ 300, 30 });
    control->drawRect(control->bounds(), *context);
    auto image = context->takeImage();
    EXPECT_GT(image->colorAt({ 290, 5 }).green, 0.9);
    EXPECT_LT(image->colorAt({ 50, 5 }).alpha, 0.5);
}
