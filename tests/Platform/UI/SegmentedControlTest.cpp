/*
 * Checks how a SegmentedControl keeps its selection, reports changes and draws itself. The first
 * test taps a control in a window, with the clock moved after each tap. The others work without a
 * window, calling the control directly and, where looks matter, drawing it into an offscreen
 * context to sample single pixels. Controls there are 300 points wide with three segments, so the
 * boundaries lie at x 100 and 200.
 */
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
    // The control covers x 10 to 310 and y 100 to 130. A tap at x 250 is 240 points in, which
    // falls in segment 2, and one at x 20 falls in segment 0. The tap at y 200 is below it.
    tap({ 250, 115 }); // the third segment
    tap({ 250, 115 }); // again: no change
    tap({ 20, 115 });  // the first
    tap({ 150, 200 }); // outside the control
    EXPECT_EQ(sent, (std::vector<std::optional<std::size_t>> { 2, 0 }));

    // The disabled control must ignore a tap that would otherwise select segment 2, so both the
    // count of 2 and the index 1 stay.
    control->setSelectedSegmentIndex(1); // in code: nothing sent
    control->setEnabled(false);
    tap({ 250, 115 });
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(control->selectedSegmentIndex(), 1u);
}

TEST_F(SegmentedControlTest, SegmentsCanBeReplacedAndTheSelectionFollows)
{
    auto control = SegmentedControl::create({ 0, 0, 300, 30 }, { "A", "B" });
    // The selection belongs to the segment and not to the position: inserting at 0 moves index 1
    // to 2. An index past the end, such as 7 with three segments, clears the selection.
    control->setSelectedSegmentIndex(1);
    control->insertSegmentWithTitle("Z", 0);
    EXPECT_EQ(control->selectedSegmentIndex(), 2u);
    EXPECT_EQ(control->titleForSegment(0), "Z");
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), std::nullopt);
    control->removeAllSegments();
    EXPECT_EQ(control->numberOfSegments(), 0u);
    // An insertion index beyond the end appends, so 99 each time keeps the titles in the order of
    // the list.
    for (auto title : { "TEMPERATURE", "THERMARA®", "PRECIPITATION" })
        control->insertSegmentWithTitle(title, 99);
    EXPECT_EQ(control->titleForSegment(2), "PRECIPITATION");

    // Only the selected state gets a colour here. The normal one has none of its own and reads
    // back as the tint colour.
    control->setTitleTextAttributes({ .foregroundColor = Color::white() }, SegmentedControl::TitleState::Selected);
    EXPECT_EQ(control->titleTextAttributes(SegmentedControl::TitleState::Selected).foregroundColor, Color::white());
    EXPECT_EQ(control->titleTextAttributes(SegmentedControl::TitleState::Normal).foregroundColor, control->tintColor());

    // The selected segment is filled with the tint colour.
    control->setTintColor(Color::fromHex(0x00ff00));
    control->setSelectedSegmentIndex(2);
    // At x 290 the sample lies in the selected third segment, at x 50 in the unselected first,
    // which must stay mostly transparent.
    auto context = GraphicsContext::create({ 300, 30 });
    control->drawRect(control->bounds(), *context);
    auto image = context->takeImage();
    EXPECT_GT(image->colorAt({ 290, 5 }).green, 0.9);
    EXPECT_LT(image->colorAt({ 50, 5 }).alpha, 0.5);
}

// A borderless look: images per state in place of the outline, the fill and the dividers, the
// selected title's attributes with a shadow layered over the normal ones.
TEST_F(SegmentedControlTest, BackgroundAndDividerImagesReplaceTheOutlineFillAndLines)
{
    auto control = SegmentedControl::create({ 0, 0, 300, 30 }, { "A", "B", "C" });
    control->setTintColor(Color::fromHex(0x00ff00));
    control->setSelectedSegmentIndex(2);
    auto draw = [&] {
        auto context = GraphicsContext::create({ 300, 30 });
        control->drawRect(control->bounds(), *context);
        return context->takeImage();
    };
    // The images made here are only 1 or 2 points wide, so a background has to be spread over its
    // segment to reach the sampled pixels.
    auto solid = [](Color color, Size size) {
        auto context = GraphicsContext::create(size);
        context->setFillColor(color);
        context->fillRect({ { 0, 0 }, size });
        return context->takeImage();
    };
    auto outlined = draw();
    EXPECT_GT(outlined->colorAt({ 100, 15 }).green, 0.9) << "the tint line between the first two segments";
    EXPECT_GT(outlined->colorAt({ 150, 0.5 }).green, 0.9) << "the outline";

    // A fully transparent image still counts as a background image, so it takes away the outline
    // and the fill while drawing nothing itself.
    control->setBackgroundImage(solid(Color::clear(), { 1, 29 }), SegmentedControl::TitleState::Normal);
    control->setDividerImage(solid(Color::fromHex(0xff0000), { 2, 29 }), SegmentedControl::TitleState::Normal, SegmentedControl::TitleState::Normal);
    auto borderless = draw();
    EXPECT_LT(borderless->colorAt({ 150, 0.5 }).alpha, 0.1) << "no outline";
    EXPECT_LT(borderless->colorAt({ 290, 5 }).alpha, 0.1) << "the selected segment falls back to the normal image: no fill";
    EXPECT_GT(borderless->colorAt({ 100, 15 }).red, 0.9) << "the normal-normal divider also stands beside the selected segment";
    // This boundary lies between the second segment and the selected third. No divider was set for
    // that pair of states, so the normal one is used.
    EXPECT_GT(borderless->colorAt({ 200, 15 }).red, 0.9);

    control->setBackgroundImage(solid(Color::fromHex(0x0000ff), { 1, 29 }), SegmentedControl::TitleState::Selected);
    // Passing null removes the divider image. The tint lines come back even though the background
    // images are still set.
    control->setDividerImage(nullptr, SegmentedControl::TitleState::Normal, SegmentedControl::TitleState::Normal);
    auto selectedImage = draw();
    EXPECT_GT(selectedImage->colorAt({ 290, 5 }).blue, 0.9);
    EXPECT_LT(selectedImage->colorAt({ 50, 5 }).alpha, 0.1);
    EXPECT_GT(selectedImage->colorAt({ 100, 15 }).green, 0.9) << "without divider images the tint line is back";

    const TextShadow shadow { .offset = { 0, 0.5 }, .color = Color::fromRGB(0, 0, 0, 0.3) };
    control->setTitleTextAttributes({ .foregroundColor = Color::white() }, SegmentedControl::TitleState::Normal);
    // Sets the shadow alone, so the colour read back below has to come from the normal state.
    // Nothing passes the other way: the normal state has no shadow.
    control->setTitleTextAttributes({ .shadow = shadow }, SegmentedControl::TitleState::Selected);
    auto selected = control->titleTextAttributes(SegmentedControl::TitleState::Selected);
    EXPECT_EQ(selected.shadow, shadow);
    EXPECT_EQ(selected.foregroundColor, Color::white()) << "from the normal state";
    EXPECT_FALSE(control->titleTextAttributes(SegmentedControl::TitleState::Normal).shadow);
}
