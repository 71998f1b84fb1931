/*
 * Drives a refresh control directly, with no controller or policy around it, and checks what it
 * displays: the picture for a pull ratio, the looping pictures, the text of its label, and the
 * height and colour of its bar. SetUp gives each test its own 320 by 64 control; the tests change
 * it through its setters and call advance to bring timers and animations to a chosen moment before
 * reading values. Steps within a test build on the state the earlier ones left, so their order
 * matters.
 */
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBColor.h"
#include "tests/AppShell/AppShellTest.h"

#include <cmath>
#include <limits>

using namespace veldrin::test;

namespace {

class NBRefreshControlViewTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        control = NBRefreshControlView::create({ 0, 0, 320, 64 });
    }
    // The control goes first, so it is destroyed before the base fixture takes down what it set
    // up.
    void TearDown() override
    {
        control.reset();
        AppShellTest::TearDown();
    }

    std::string label() const { return control->updatingLabel()->text(); }

    std::shared_ptr<NBRefreshControlView> control;
};

// Below 1 the frame is the ratio times 18 with the fraction dropped: 0.99 gives 17.82 and so frame
// 17, 0.3 gives 5.4 and so frame 5. Negative ratios and NaN are stored as 0, larger ones as 1, and
// 1 starts the loop.
TEST_F(NBRefreshControlViewTest, ThePullRatioChoosesTheFrame)
{
    struct Case {
        double ratio;
        double stored;
        int frame;
    };
    const Case cases[] = {
        { -0.1, 0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0, 0 },
        { 1.0 / 18, 1.0 / 18, 1 },
        { 0.5, 0.5, 9 },
        { 0.99, 0.99, 17 },
        { 1.0, 1.0, NBRefreshControlView::LoopingFrameIndex },
        { 1.2, 1.0, NBRefreshControlView::LoopingFrameIndex },
        { 0.3, 0.3, 5 }, // back from the loop: the loop stops
    };
    // The cases share one control and run in order; the last one can test leaving the loop only
    // because the case before it entered it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        control->setPullDownRatio(c.ratio);
        EXPECT_DOUBLE_EQ(control->pullDownRatio(), c.stored);
        EXPECT_EQ(control->animationFrameIndex(), c.frame);
        EXPECT_EQ(control->isLooping(), c.frame == NBRefreshControlView::LoopingFrameIndex);
        EXPECT_NE(control->animationImageView()->image(), nullptr);
    }
}

TEST_F(NBRefreshControlViewTest, FrameImagesAreTheDrawnTemplatesOrTheEasterEggs)
{
    // Numbers outside the drawn range are clamped: 0 takes the first picture and 99 the last.
    EXPECT_EQ(NBRefreshControlView::frameImageName(0), "Refresh_01");
    EXPECT_EQ(NBRefreshControlView::frameImageName(7), "Refresh_07");
    EXPECT_EQ(NBRefreshControlView::frameImageName(99), "Refresh_34");
    for (int frame = 1; frame <= NBRefreshControlView::LastFrame; ++frame) {
        auto image = control->imageForAnimationFrame(frame);
        ASSERT_NE(image, nullptr) << frame;
        EXPECT_EQ(image->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate) << frame;
    }

    auto alien = plat::Image::solidColor(plat::Color::white(), { 32, 32 });
    control->setAlternateFrameProvider([&](int frame) { return frame == 20 ? alien : nullptr; });
    EXPECT_EQ(control->imageForAnimationFrame(20), alien);
    EXPECT_NE(control->imageForAnimationFrame(21), alien);
}

TEST_F(NBRefreshControlViewTest, TheLoopShowsFrames19To34Every0_09375Seconds)
{
    std::vector<int> shown;
    // The provider serves as a probe: it records each frame number the control asks for and
    // supplies no picture of its own.
    control->setAlternateFrameProvider([&](int frame) {
        shown.push_back(frame);
        return nullptr;
    });
    control->setUpdating(true);
    EXPECT_EQ(control->timerAnimationFrameIndex(), 19) << "the first loop frame shows at once";
    // Frames 19 to 34 are 16 pictures, so the sixteenth tick wraps round to 19, after 16 * 0.09375
    // = 1.5 s.
    for (int i = 0; i < 16; ++i)
        advance(NBRefreshControlView::FrameInterval);
    EXPECT_EQ(control->timerAnimationFrameIndex(), 19) << "one loop takes 1.5 s";
    // The first picture plus 16 ticks make 17 requests; counting from the end leaves out any made
    // before them.
    std::vector<int> loop(shown.end() - 17, shown.end());
    EXPECT_EQ(loop, (std::vector<int> { 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 19 }));

    // Updating again changes nothing: the loop keeps its place.
    advance(NBRefreshControlView::FrameInterval * 3);
    control->setUpdating(true);
    // Three ticks after 19 comes 22; a restarted loop would be back at 19.
    EXPECT_EQ(control->timerAnimationFrameIndex(), 22);

    control->setUpdating(false);
    EXPECT_FALSE(control->isLooping());
    EXPECT_EQ(control->animationFrameIndex(), 0);
    // Cleared after the stop, so that only requests made by a timer still running could fill it
    // again; 1 s would be room for ten ticks.
    shown.clear();
    advance(1);
    EXPECT_TRUE(shown.empty()) << "the stopped timer fires no more";
}

TEST_F(NBRefreshControlViewTest, TheLabelSaysWhenTheLastUpdateWas)
{
    EXPECT_EQ(label(), "never updated");
    control->setUpdating(true);
    EXPECT_EQ(label(), "Updating…");
    control->setUpdating(false);

    auto now = plat::Date::now();
    control->setUpdatedAtDate(now.addingTimeInterval(-100));
    EXPECT_EQ(label(), "updated just now");
    // The update was 100 s old when set, so this makes it 120.5 s, and the next step 121.5 s. No
    // setter is called in between: the label has to change by itself.
    advance(20.5);
    EXPECT_EQ(label(), "updated just now") << "120 s old is still just now";
    advance(1);
    auto formatted = plat::DateFormatter::withStyles(plat::DateFormatter::Style::None, plat::DateFormatter::Style::Short, plat::Locale::current())
                         .format(now.addingTimeInterval(-100));
    EXPECT_EQ(label(), "Updated " + formatted) << "the label corrects itself 121 s after the update";

    // An update on another day shows its date too.
    control->setUpdatedAtDate(plat::Date::now().addingTimeInterval(-3 * 86400));
    EXPECT_TRUE(label().starts_with("Updated ")) << label();
    // A text longer than the one with only a time must hold more than the time, whatever the
    // locale's date format is.
    EXPECT_GT(label().size(), std::string("Updated ").size() + formatted.size()) << label();

    // A date set later cancels the pending correction of the earlier one.
    control->setUpdatedAtDate(plat::Date::now());
    control->setUpdatedAtDate(std::nullopt);
    // 200 s is well past the 121 s at which the first date's correction would have replaced the
    // text.
    advance(200);
    EXPECT_EQ(label(), "never updated");
}

TEST_F(NBRefreshControlViewTest, TheBarTakesTheTintWhileUpdatingAndExpandsOverTheControl)
{
    auto bar = control->updatingLabelContainer();
    EXPECT_EQ(bar->backgroundColor(), plat::Color::lightGray());
    control->setUpdating(true);
    advance(NBRefreshControlView::LabelColourDuration);
    EXPECT_EQ(bar->backgroundColor(), NBColor::appTintColor());

    control->setUpdatedAtDate(plat::Date::now());
    int completions = 0;
    // The expansion ends between 0.5 and 0.6 s and leaves the bar as tall as the control, 64.
    // Counting the calls also shows a completion that runs twice.
    control->expandUpdatedBarWithCompletion([&] { ++completions; });
    EXPECT_TRUE(control->isExpandingUpdatedBar());
    EXPECT_EQ(label(), "updated just now") << "the expanding bar shows the last update, though still updating";
    advance(0.5);
    EXPECT_EQ(completions, 0);
    advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(bar->frame().height(), 64);

    control->resetUpdatedBarHeight();
    // The second argument keeps the bar's colour as it is, so the tint stays until the bar is
    // reconfigured explicitly.
    control->setUpdating(false, false);
    EXPECT_FALSE(control->isExpandingUpdatedBar());
    EXPECT_DOUBLE_EQ(bar->frame().height(), NBRefreshControlView::UpdatedBarHeight);
    EXPECT_EQ(bar->backgroundColor(), NBColor::appTintColor()) << "not reconfigured when told not to";
    control->reconfigureLabelBackgroundAnimated(false);
    EXPECT_EQ(bar->backgroundColor(), plat::Color::lightGray());
}

}
