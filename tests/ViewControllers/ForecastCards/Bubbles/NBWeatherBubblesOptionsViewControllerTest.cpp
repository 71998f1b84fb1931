/*
 * Checks the overlay in which a user switches weather bubbles on and off: the order of its
 * buttons, the answer it gives on closing, and how it looks by day and by night. The overlay tests
 * build it through the fixture's open(), which connects it to a recording delegate and a recording
 * presenter. Taps only flip buttons; the choice reaches the delegate when the overlay is closed,
 * just before the presenter is asked to dismiss it. The delegate also holds the presenter, which
 * lets it record that order. Dragging the overlay away takes another path and delivers no answer.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionsViewController.h"

#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionButton.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesTestSupport.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"

using namespace veldrin::test;

namespace {

// Keeps each answer as plain type numbers, in the order received, so that tests can compare them
// with literal lists.
struct RecordingOptionsDelegate : NBWeatherBubblesOptionsViewControllerDelegate {
    std::vector<std::vector<std::int32_t>> answers;
    // How many dismissals the presenter had counted when the latest answer came: 0 means the
    // answer came first. It is -1 before any answer, or when no presenter is set.
    int dismissalsSeenAtAnswer = -1;
    std::shared_ptr<RecordingPresentationController> presenter;
    void weatherBubblesOptionsViewController(NBWeatherBubblesOptionsViewController&, const std::vector<NBWeatherBubble>& selected) override
    {
        answers.push_back(typesOf(selected));
        dismissalsSeenAtAnswer = presenter ? presenter->dismissals : -1;
    }
};

}

// Googletest builds a new fixture for each test, so the recorders start empty. Overlays opened
// within one test share them, and their answers and dismissals add up.
class NBWeatherBubblesOptionsViewControllerTest : public AppShellTest {
protected:
    // Connects the delegate and the presenter before asking for the view, so both are in place by
    // the time a test touches the overlay. The view() result is dropped on purpose; the call is
    // there for its effect.
    std::shared_ptr<NBWeatherBubblesOptionsViewController> open(const std::vector<NBWeatherBubble>& shown)
    {
        auto overlay = NBWeatherBubblesOptionsViewController::createWithSelectedBubbles(shown);
        overlay->setDelegate(delegate);
        overlay->setPresentationController(presenter);
        delegate->presenter = presenter;
        overlay->view();
        return overlay;
    }

    // The fixture owns both recorders, so they outlive the overlays that are local to a test body.
    std::shared_ptr<RecordingPresentationController> presenter { std::make_shared<RecordingPresentationController>() };
    std::shared_ptr<RecordingOptionsDelegate> delegate { std::make_shared<RecordingOptionsDelegate>() };
};

TEST_F(NBWeatherBubblesOptionsViewControllerTest, TheShownKindsComeFirstSwitchedOnAndTheRestByType)
{
    // One row: the kinds passed in, the expected order of all ten buttons, and how many of them,
    // counted from the front, start switched on.
    struct Case {
        const char* what;
        std::vector<NBWeatherBubble> shown;
        std::vector<std::int32_t> order;
        std::size_t on;
    };
    // In the last row 42, -1 and 10 lie outside the types 0 to 9 and the second 3 is a repeat,
    // which leaves 3 and 7. The other eight follow in ascending order, and only the first two
    // buttons are on.
    const Case cases[] = {
        { "the default nine", bubbles({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 9 },
        { "none shown", {}, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 0 },
        { "the user's order", bubbles({ 9, 0, 3 }), { 9, 0, 3, 1, 2, 4, 5, 6, 7, 8 }, 3 },
        { "unknown kinds and repeats dropped", bubbles({ 3, 42, 3, -1, 7, 10 }), { 3, 7, 0, 1, 2, 4, 5, 6, 8, 9 }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto overlay = open(c.shown);
        EXPECT_EQ(typesOf(overlay->orderedBubbles()), c.order);
        EXPECT_EQ(overlay->numberOfInitiallySelectedBubbles(), c.on);
        // An ASSERT, because the loop below indexes ten buttons and would run past the end of a
        // shorter list.
        ASSERT_EQ(overlay->optionsButtons().size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            const auto& button = overlay->optionsButtons()[i];
            EXPECT_EQ(button->titleForState(plat::ControlStateNormal), NBWeatherBubble(c.order[i]).title());
            EXPECT_EQ(button->isSelected(), i < c.on);
            EXPECT_EQ(button->stateLabel()->text(), i < c.on ? "ON" : "OFF");
        }
        // Before any tap the selection equals the first c.on entries of the order, which is an
        // empty list when nothing was shown.
        EXPECT_EQ(typesOf(overlay->selectedBubblesArray()), std::vector<std::int32_t>(c.order.begin(), c.order.begin() + long(c.on)));
    }
}

TEST_F(NBWeatherBubblesOptionsViewControllerTest, ClosingHandsOverTheSwitchedOnKindsInButtonOrderThenDismisses)
{
    auto overlay = open(bubbles({ 4, 1, 8 }));
    EXPECT_EQ(overlay->titleLabel()->text(), "Customize Your Weather");
    EXPECT_EQ(overlay->isOpaque(), std::optional(false));
    ASSERT_TRUE(overlay->closeButton()->imageForState(plat::ControlStateNormal));
    EXPECT_EQ(overlay->closeButton()->imageForState(plat::ControlStateNormal)->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);

    // Buttons: 4 1 8 0 2 3 5 6 7 9. Off with 1, on with 9 and 0.
    const auto& buttons = overlay->optionsButtons();
    buttons[1]->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    // Button 9 (kind 9) is tapped before button 3 (kind 0), yet the answer below ends in 0, 9.
    // That shows the answer follows the buttons' order and not the order of the taps.
    buttons[9]->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    buttons[3]->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(buttons[1]->stateLabel()->text(), "OFF");
    overlay->closeButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->answers, (std::vector<std::vector<std::int32_t>> { { 4, 8, 0, 9 } }));
    EXPECT_EQ(delegate->dismissalsSeenAtAnswer, 0) << "the card hears before the overlay goes";
    EXPECT_EQ(presenter->dismissals, 1);

    // Everything off leaves an empty answer.
    auto emptied = open(bubbles({ 2, 5 }));
    // The shown kinds 2 and 5 take the first two buttons, so tapping those two switches everything
    // off.
    for (std::size_t i = 0; i < 2; ++i)
        emptied->optionsButtonTapped(*emptied->optionsButtons()[i]);
    emptied->closeButtonTapped();
    // Looks at the last answer only, since the same delegate already holds the one from the first
    // overlay.
    EXPECT_EQ(delegate->answers.back(), std::vector<std::int32_t> {});
}

TEST_F(NBWeatherBubblesOptionsViewControllerTest, EscapeClosesItAsTheCloseButtonDoesKeepingTheChoice)
{
    auto overlay = open(bubbles({ 4, 1 }));
    // Button 0 is kind 4, so switching it off leaves only kind 1 for the answer. The changed
    // choice must survive an escape just as it survives the close button.
    overlay->optionsButtonTapped(*overlay->optionsButtons()[0]);
    EXPECT_TRUE(overlay->accessibilityPerformEscape());
    EXPECT_EQ(delegate->answers, (std::vector<std::vector<std::int32_t>> { { 1 } }));
    EXPECT_EQ(presenter->dismissals, 1);
}

TEST_F(NBWeatherBubblesOptionsViewControllerTest, DraggingTheOverlayAwayDropsTheChanges)
{
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto overlay = open(bubbles({ 0, 1 }));
    window->addSubview(overlay->view());
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->presentationControllerForFlickToDismiss(), presenter);
    // Nothing has presented the overlay in this test, so it is put on the presenter's stack by
    // hand before the drag.
    presenter->stack.push_back(overlay);
    // Switches kind 5 on, so there is an unsaved change to lose. Without it, the empty answer list
    // at the end would say less about dropped changes.
    overlay->optionsButtonTapped(*overlay->optionsButtons()[5]);

    // Up from the empty space under the buttons, well past the dismissal distance.
    plat::TouchScript::drag(window, { 160, 540 }, { 160, 200 }, 0.3);
    advance(1);
    EXPECT_EQ(presenter->flownOut, 1);
    EXPECT_TRUE(delegate->answers.empty());
}

TEST_F(NBWeatherBubblesOptionsViewControllerTest, AButtonShowsItsStateInTintOrWhiteAndFillsWhilePressed)
{
    auto button = NBWeatherBubblesOptionButton::create({ 0, 0, 64, 88 });
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    // The tint is set on the window and not on the button, so the colours checked further down
    // also show that the button takes its tint from above.
    window->setTintColor(plat::Color::fromRGB(0, 0.5, 1));
    window->addSubview(button);
    const auto tint = plat::Color::fromRGB(0, 0.5, 1);

    EXPECT_EQ(button->stateLabel()->text(), "OFF");
    EXPECT_EQ(button->circleView()->layer()->borderColor(), plat::Color::white());
    EXPECT_EQ(button->circleView()->layer()->borderWidth(), 2);
    EXPECT_EQ(button->circleView()->layer()->cornerRadius(), 32);
    // A missing background and a clear one both count as empty here, since value_or turns the
    // first into the second.
    EXPECT_EQ(button->circleView()->backgroundColor().value_or(plat::Color::clear()).alpha, 0) << "switched off: an empty ring";

    // The press fills at once at 80 %; the release fades out over 0.3 s.
    button->setHighlighted(true);
    EXPECT_EQ(button->circleView()->backgroundColor(), plat::Color::white().withAlpha(0.8));
    button->setHighlighted(false);
    EXPECT_EQ(button->circleView()->backgroundColor(), plat::Color::clear()) << "the model value";
    // Halfway through the 0.3 s fade. The bounds around the halfway alpha are wide, so the test
    // does not depend on the exact timing curve, only on the fill being visibly between 0.8 and 0.
    advance(0.15);
    auto midway = button->circleView()->layer()->presentationLayer()->backgroundColor();
    ASSERT_TRUE(midway);
    EXPECT_GT(midway->alpha, 0.1);
    EXPECT_LT(midway->alpha, 0.7);
    // Brings the total to 0.35 s, just past the end of the fade.
    advance(0.2);
    EXPECT_EQ(button->circleView()->layer()->presentationLayer()->backgroundColor().value_or(plat::Color::clear()).alpha, 0);

    // Switched on: the tint on the light disc that makes it read as on, its text in the tint's dark
    // colour that reads on that light ground.
    button->setSelected(true);
    EXPECT_EQ(button->stateLabel()->text(), "ON");
    EXPECT_EQ(button->stateLabel()->textColor(), NBSkyTextHalo::colorOnSky(tint, NBSky::Day));
    EXPECT_EQ(button->circleView()->layer()->borderColor(), tint);
    EXPECT_EQ(button->circleView()->backgroundColor(), NBWeatherBubblesOptionButton::OnBackdrop);
    button->setHighlighted(true);
    // The press fill follows the button's state at the same 80 %: white when off, as above, and
    // the tint when on.
    EXPECT_EQ(button->circleView()->backgroundColor(), tint.withAlpha(0.8));
    button->setHighlighted(false);
    EXPECT_EQ(button->circleView()->backgroundColor(), NBWeatherBubblesOptionButton::OnBackdrop) << "back to the disc";

    // The title sits 3 points under the ring and spreads at most 14 points past each side.
    const double line = NBWeatherBubblesOptionButton::labelFont().lineHeight();
    button->setTitle("UV", plat::ControlStateNormal);
    // The ring is 64 points high, so 3 points below it gives y = 67. A short title still gets the
    // ring's full width of 64.
    EXPECT_EQ(button->contentRectForBounds(button->bounds()), (plat::Rect { 0, 67, 64, line }));
    button->setTitle("A title far too long for any button", plat::ControlStateNormal);
    // The long title hits the limit: x starts at -14 and the width is 64 + 2 * 14 = 92. The height
    // stays at one line, so the title does not wrap.
    EXPECT_EQ(button->contentRectForBounds(button->bounds()), (plat::Rect { -14, 67, 92, line }));
}

// Behind the overlay the scene shows its location's bare sky: the overlay is a plain panel on it,
// veiled by day. On either, with no halo anywhere, a switched-on button reads as on (the brighter
// of the two) and a switched-off one as off, the titles as body text and the close glyph as a
// control's.
TEST_F(NBWeatherBubblesOptionsViewControllerTest, ByDayAndByNightTheChoicesReadOnTheirPanelWithoutAHalo)
{
    struct Case {
        const char* name;
        NBSky sky;
        plat::Color behind;
    };
    for (const Case c : { Case { "day", NBSky::Day, NBColor::daySkyColor() }, Case { "night", NBSky::Night, NBColor::nightSkyColor() } }) {
        SCOPED_TRACE(c.name);
        auto overlay = open(bubbles({ 0 }));
        overlay->setPanelSky(c.sky);
        // A plain view stands in for the scene: its background is the sky behind the panel, and
        // its tint reaches the overlay's buttons. Being the rendered root, it also sets the
        // coordinates used to sample the picture.
        auto host = plat::View::create({ 0, 0, 320, 568 });
        host->setBackgroundColor(c.behind);
        host->setTintColor(NBColor::appTintColor());
        host->addSubview(overlay->view());
        // Lets time pass before rendering, so that running animations do not end up in the
        // measured colours.
        advance(1);
        host->layoutIfNeeded();
        plat::LayerRenderer renderer({ 320, 568 }, 2);
        auto picture = renderer.render(*host->layer());
        ASSERT_TRUE(picture);

        const auto& on = *overlay->optionsButtons().at(0);
        const auto& off = *overlay->optionsButtons().at(1);
        ASSERT_TRUE(on.isSelected());
        ASSERT_FALSE(off.isSelected());
        // Converts a view's bounds to the host's coordinates, which are also the picture's, since
        // the host sits at the origin and fills it.
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), host.get()); };
        // The casts give labels and other views one common pointer type, which the braced list
        // needs in order to be iterated.
        for (const plat::View* text : { static_cast<const plat::View*>(overlay->titleLabel().get()), static_cast<const plat::View*>(on.titleLabel().get()),
                 static_cast<const plat::View*>(on.stateLabel().get()), static_cast<const plat::View*>(off.titleLabel().get()),
                 static_cast<const plat::View*>(off.stateLabel().get()) })
            EXPECT_EQ(text->layer()->shadowOpacity(), 0) << "no halo on the plain panel";
        // ON lies on its light disc in the tint's dark colour, by its colour alone.
        EXPECT_EQ(on.stateLabel()->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day));
        // Contrast is measured on the rendered pixels, so the veil, the disc and the sky all
        // count. Text is held to 4.5 to 1 and the close glyph further down to 3 to 1, the usual
        // accessibility minimums for body text and for controls.
        EXPECT_GE(textContrast(*picture, in(*on.stateLabel()), on.stateLabel()->textColor()), 4.5) << "ON";
        const plat::Color onTitle = on.titleColorForState(plat::ControlStateSelected).value();
        EXPECT_GE(textContrast(*picture, in(*on.titleLabel()), onTitle), 4.5) << "its title";
        EXPECT_GE(textContrast(*picture, in(*off.stateLabel()), plat::Color::white()), 4.5) << "OFF";
        EXPECT_GE(textContrast(*picture, in(*off.titleLabel()), plat::Color::white()), 4.5) << "its title";
        EXPECT_GE(textContrast(*picture, in(*overlay->titleLabel()), plat::Color::white()), 4.5) << "the overlay's title";
        const auto& close = *overlay->closeButton();
        // The inset trims 8 points from each side, so the measurement stays close to the glyph.
        // The glyph is compared in the button's tint because its image is a template, drawn in
        // that colour.
        EXPECT_GE(textContrast(*picture, in(close).insetBy(8, 8), close.tintColor()), 3.0) << "the close glyph";
        // Inside the ring, away from its text: a light disc when on, the panel when off.
        const auto inside = [&](const NBWeatherBubblesOptionButton& button) {
            const plat::Rect circle = in(*button.circleView());
            return relativeLuminance(picture->colorAt({ circle.midX(), circle.minY() + circle.height() / 5 }));
        };
        // Relative luminance runs from 0 for black to 1 for white. The two limits lie far apart,
        // so together they also prove that the switched-on button is the brighter one, under
        // either sky.
        EXPECT_GT(inside(on), 0.4);
        EXPECT_LT(inside(off), 0.05);
    }
}
