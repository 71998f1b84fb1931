/*
 * Checks how buttons and labels react, look and measure themselves. Touches go through a window to
 * the button, which turns them into control events and a highlighted state; titles, colours and
 * images are then picked by state, with fallbacks. The layout tests fix exact frames after insets
 * are applied, and the label test compares measured sizes for one line, for free wrapping and for
 * a shrinking font.
 */
#include "Platform/UI/Button.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// The touches are sent to the window, so it has to be key and visible and hold the button first.
class ButtonTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
};

// The button covers y 100 to 144. Lifting at 180 is 36 points below it and still counts as inside;
// lifting at 300 is 156 points away and counts as outside.
TEST_F(ButtonTest, TouchUpInsideFiresOnlyWhenTheFingerLiftsWithinReach)
{
    auto button = Button::create();
    button->setFrame({ 100, 100, 100, 44 });
    window->addSubview(button);
    std::vector<std::string> events;
    button->addTarget([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
    button->addTarget([&](Control&) { events.push_back("up inside"); }, ControlEventTouchUpInside);
    button->addTarget([&](Control&) { events.push_back("up outside"); }, ControlEventTouchUpOutside);
    std::vector<bool> highlights;
    // One target for two events reads the state at the moment the action runs. The two presses
    // give true, which shows that highlighting comes before the action, and dragging out gives
    // false.
    button->addTarget([&](Control& c) { highlights.push_back(c.isHighlighted()); }, ControlEventTouchDown | ControlEventTouchDragExit);

    window->touchDown({ 150, 120 });
    EXPECT_TRUE(button->isHighlighted());
    window->touchMove({ 150, 180 }); // still within 70 points
    window->touchUp({ 150, 180 });
    EXPECT_FALSE(button->isHighlighted());
    window->touchDown({ 150, 120 });
    window->touchMove({ 150, 300 });
    // The highlight goes as soon as the finger leaves the reach, before it lifts.
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp({ 150, 300 });
    EXPECT_EQ(events, (std::vector<std::string> { "down", "up inside", "down", "up outside" }));
    EXPECT_EQ(highlights, (std::vector<bool> { true, true, false }));

    events.clear();
    // A disabled button must swallow the tap without any of the three events.
    button->setEnabled(false);
    TouchScript::tap(window, { 150, 120 });
    advance(0.1);
    EXPECT_TRUE(events.empty());
}

// Sets only some looks for some states, then goes through all four combinations of selected and
// highlighted.
TEST_F(ButtonTest, LooksFollowTheStateWithFallbacks)
{
    auto button = Button::create();
    button->setFrame({ 0, 0, 200, 44 });
    button->setTitle("Normal");
    button->setTitle("Selected", ControlStateSelected);
    button->setTitleColor(Color::fromRGB(1, 0, 0), ControlStateHighlighted);
    auto dot = Image::solidColor(Color::black(), { 10, 10 });
    button->setImage(dot, ControlStateSelected);

    // Selected+highlighted falls back to selected, then to normal.
    struct Case {
        bool selected, highlighted;
        const char* title;
        bool red;
        bool image;
    };
    // The last case is the telling one: with both states on, the highlighted red is not used. The
    // lookup goes to selected, which has no colour, and from there to normal.
    for (auto c : { Case { false, false, "Normal", false, false }, Case { false, true, "Normal", true, false },
             Case { true, false, "Selected", false, true }, Case { true, true, "Selected", false, true } }) {
        SCOPED_TRACE(testing::Message() << c.selected << c.highlighted);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor() == Color::fromRGB(1, 0, 0), c.red);
        EXPECT_EQ(button->imageView()->image() != nullptr, c.image);
    }
}

// Overrides both rect methods to show that layout asks them and hands them the content area with
// the insets already taken off.
class PartnerButton : public Button {
public:
    using Button::Button;
    // Title on the left, image pinned to the right edge.
    Rect titleRectForContentRect(const Rect& content) const override { return { content.x(), content.y(), 100, content.height() }; }
    Rect imageRectForContentRect(const Rect& content) const override { return { content.maxX() - 10, content.y(), 10, 10 }; }
};

TEST_F(ButtonTest, LayoutUsesInsetsAndOverridableRects)
{
    auto button = std::make_shared<PartnerButton>(Button::Type::Custom, Rect(0, 0, 200, 44));
    button->setTitle("Partner");
    button->setImage(Image::solidColor(Color::black(), { 10, 10 }));
    // Insets run top, left, bottom, right. The content is therefore 182 by 36, which gives the
    // title its height of 36 and puts the image at 182 - 10 = 172.
    button->setContentEdgeInsets({ 0, 0, 8, 18 });
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), Rect(0, 0, 100, 36));
    EXPECT_EQ(button->imageView()->frame(), Rect(172, 0, 10, 10));

    auto plain = Button::create();
    plain->setImage(Image::solidColor(Color::black(), { 18, 18 }));
    // The 18-point image is centred in 44 points at (44 - 18) / 2 = 13. The right inset of 18 then
    // takes its whole width, and the bottom inset of 8 leaves a height of 10.
    plain->setImageEdgeInsets({ 0, 0, 8, 18 });
    plain->setFrame({ 0, 20, 44, 44 });
    plain->layoutIfNeeded();
    EXPECT_EQ(plain->imageView()->frame(), Rect(13, 13, 0, 10)); // centred, then inset
    // The wanted size is that of the image; the image insets do not change it.
    EXPECT_EQ(plain->sizeThatFits({}), (Size { 18, 18 }));
}

// Measures one text under three settings, comparing sizes with each other where exact numbers
// would depend on the font.
TEST(LabelTest, MeasuresWrapsAndShrinksToFit)
{
    auto label = Label::create({ 0, 0, 100, 40 });
    label->setFont(Font::system(17));
    label->setText("A fairly long line of text");
    Size natural = label->sizeThatFits({ 100, 0 });
    EXPECT_GT(natural.width, 100); // one line: as wide as it needs
    // Widths are rounded up to whole points.
    EXPECT_EQ(natural.width, std::ceil(natural.width));

    // Zero lines means no limit, so the text wraps within the 100 points and grows in height.
    label->setNumberOfLines(0);
    Size wrapped = label->sizeThatFits({ 100, 0 });
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, natural.height);

    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.8);
    EXPECT_DOUBLE_EQ(label->displayedFontSize(), 17 * 0.8); // can't fit, stops at the minimum
    // The shrinking is worked out anew for each text from the font that was set, so a short text
    // returns to 17.
    label->setText("Short");
    EXPECT_DOUBLE_EQ(label->displayedFontSize(), 17);
    EXPECT_EQ(Label::create()->sizeThatFits({}), (Size { 0, 0 }));
}

}
