/*
 * Checks a press gesture that begins after 0.05 seconds and a reorder mode that dims the card
 * being moved. Both tests run on a manual clock, so a press or an animation gets just as far as
 * advance takes it. The dimming test reads the view for the target values and the presentation
 * layer for what is drawn at that moment.
 */
#include "AppShell/Strips/NBReorderGestureRecognizer.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"
#include "tests/Support/ManualClockTest.h"

using namespace veldrin::test;

class NBReorderGestureRecognizerTest : public ManualClockTest { };

TEST_F(NBReorderGestureRecognizerTest, BeginsAfterAShortPressOnItsView)
{
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto handle = plat::View::create({ 0, 0, 320, 40 });
    window->addSubview(handle);
    auto recognizer = NBReorderGestureRecognizer::create();
    std::vector<plat::GestureRecognizer::State> states;
    recognizer->addTarget([&](plat::GestureRecognizer& r) { states.push_back(r.state()); });
    handle->addGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->minimumPressDuration(), 0.05);

    window->touchDown({ 100, 20 });
    // The two advances stop on either side of the 0.05-second minimum: 0.04 seconds is too short,
    // 0.06 in all is enough.
    advance(0.04);
    EXPECT_TRUE(states.empty());
    advance(0.02);
    EXPECT_EQ(states, (std::vector { plat::GestureRecognizer::State::Began }));
    window->touchUp({ 100, 20 });
    EXPECT_EQ(states.back(), plat::GestureRecognizer::State::Ended);
}

TEST_F(NBReorderGestureRecognizerTest, ReorderModeDimsTheCardOverHalfASecondAndRestoresWhatItRecorded)
{
    auto card = NBStripTestCard::create("A", 150, plat::Color::fromRGB(0.2, 0.4, 0.6, 0.8));
    card->view()->setAlpha(0.9);
    auto recognizer = NBReorderGestureRecognizer::create();
    recognizer->setViewControllerToMove(card);
    EXPECT_EQ(recognizer->originalAlpha(), 0.9);
    EXPECT_EQ(recognizer->originalBackgroundColor(), plat::Color::fromRGB(0.2, 0.4, 0.6, 0.8));

    struct Step {
        bool enable;
        bool expand;
        double alpha;
        plat::Color color;
    };
    const Step steps[] = {
        { true, true, 0.5, plat::Color::black() },
        { false, false, 0.9, plat::Color::fromRGB(0.2, 0.4, 0.6, 0.8) },
        { true, false, 0.5, plat::Color::black() }, // expand changes nothing
    };
    auto view = card->view();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.enable);
        // Read before the call, because each step starts from what the last one left drawn. In the
        // first step that is 0.9, so half way to 0.5 the opacity is expected near 0.7, and the
        // tolerance of 0.15 leaves room for easing.
        double drawnBefore = view->layer()->presentationLayer()->opacity();
        recognizer->enableReorderMode(step.enable, step.expand);
        EXPECT_EQ(recognizer->isReorderModeEnabled(), step.enable);
        EXPECT_EQ(view->alpha(), step.alpha);
        EXPECT_EQ(view->backgroundColor(), step.color);
        advance(0.25);
        EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), (drawnBefore + step.alpha) / 2, 0.15) << "half way";
        // 0.25 and 0.3 make 0.55 seconds, just past the end of the half-second animation.
        advance(0.3);
        EXPECT_EQ(view->layer()->presentationLayer()->opacity(), step.alpha);
    }

    // Its card is held weakly.
    card.reset();
    view.reset();
    EXPECT_FALSE(recognizer->viewControllerToMove());
    // The third step left the mode on, so this switches it off with no card left to restore.
    recognizer->enableReorderMode(false, false);
    EXPECT_FALSE(recognizer->isReorderModeEnabled());
}
