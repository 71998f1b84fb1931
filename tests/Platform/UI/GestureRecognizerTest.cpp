/*
 * Plays scripted touches into a window and checks what tap, long-press, pan and swipe recognizers
 * report, alone and in competition, and what is left for the views beneath. The touches play out
 * as the manual clock advances, so a test scripts them, advances and then reads what its actions
 * recorded. The fixture puts a logging view 100 points down in the window, and recognizers sit on
 * that view or on the window itself. An advance has to outlast the script before a final state can
 * be expected.
 */
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;
using State = GestureRecognizer::State;

namespace {

// Logs the touch phases that reach the view, which tells a touch the view kept (its last entry is
// "ended") from one a recognizer took ("cancelled").
class TouchLoggingView : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override { events.push_back("began"); }
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override { events.push_back("moved"); }
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override { events.push_back("ended"); }
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override { events.push_back("cancelled"); }
};

class GestureRecognizerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        // Window points with y from 100 to 400 fall on this view, and its own y is the window's
        // less 100: a tap at 150 is at 50 here.
        target = std::make_shared<TouchLoggingView>(Rect(0, 100, 320, 300));
        window->addSubview(target);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLoggingView> target;
};

TEST_F(GestureRecognizerTest, TapRecognizesOnLiftAndTakesTheTouchFromTheView)
{
    int taps = 0;
    Point where;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        ++taps;
        where = r.locationInView(target.get());
    });
    target->addGestureRecognizer(tap);

    TouchScript::tap(window, { 50, 150 });
    EXPECT_EQ(taps, 0);
    advance(0.1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(where, (Point { 50, 50 }));
    EXPECT_EQ(target->events, (std::vector<std::string> { "began", "cancelled" }));
    EXPECT_EQ(tap->state(), State::Possible); // ready for the next one

    // A finger that wanders is no tap, and the view keeps its touches.
    target->events.clear();
    TouchScript::drag(window, { 50, 150 }, { 150, 150 }, 0.2);
    advance(0.3);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(target->events.front(), "began");
    EXPECT_EQ(target->events.back(), "ended");

    tap->setEnabled(false);
    TouchScript::tap(window, { 50, 150 });
    advance(0.1);
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureRecognizerTest, LongPressBeginsAfterItsMinimumDurationAndNotBefore)
{
    std::vector<State> states;
    auto press = LongPressGestureRecognizer::create([&](GestureRecognizer& r) { states.push_back(r.state()); });
    press->setMinimumPressDuration(0.5);
    target->addGestureRecognizer(press);

    TouchScript::longPress(window, { 100, 200 }, 0.8);
    // One step just short of the half second and one just past it, at 0.51 s, pin the moment of
    // recognition. The lift at 0.8 s falls in the third step, which ends at 1.01 s.
    advance(0.49);
    EXPECT_TRUE(states.empty());
    advance(0.02);
    EXPECT_EQ(states, std::vector<State> { State::Began });
    advance(0.5);
    EXPECT_EQ(states, (std::vector<State> { State::Began, State::Ended }));

    // Lifted early: nothing.
    states.clear();
    TouchScript::longPress(window, { 100, 200 }, 0.3);
    advance(1);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(press->state(), State::Possible);
}

TEST_F(GestureRecognizerTest, PanReportsTranslationAndVelocity)
{
    std::vector<State> states;
    std::vector<Point> translations;
    Point lastVelocity;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        states.push_back(r.state());
        translations.push_back(p.translationInView(nullptr));
        lastVelocity = p.velocityInView(nullptr);
    });
    target->addGestureRecognizer(pan);

    TouchScript::drag(window, { 10, 300 }, { 10, 200 }, 0.5); // 200 pt/s upwards
    advance(0.25);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), State::Began);
    // Half of the 0.5 s has passed, so half of the 100 points: the translation counts from where
    // the finger came down, including the distance covered before the pan began.
    EXPECT_NEAR(translations.back().y, -50, 1e-6);
    EXPECT_NEAR(lastVelocity.y, -200, 1);
    advance(0.3);
    EXPECT_EQ(states.back(), State::Ended);
    EXPECT_NEAR(translations.back().y, -100, 1e-6);
    EXPECT_NEAR(lastVelocity.y, -200, 1);
    EXPECT_EQ(target->events.back(), "cancelled");

    // Resetting the translation mid-drag counts from there on.
    translations.clear();
    bool reset = false;
    pan->addTarget([&](GestureRecognizer& r) {
        // Only the first change resets; resetting at every change would leave just the last step
        // in the final translation. What the finger covered before the reset is missing from its
        // 100 points, and the bounds below allow for up to 30.
        if (!reset && r.state() == State::Changed) {
            static_cast<PanGestureRecognizer&>(r).setTranslation({ 0, 0 }, nullptr);
            reset = true;
        }
    });
    TouchScript::drag(window, { 10, 300 }, { 110, 300 }, 0.5);
    advance(0.6);
    EXPECT_LT(translations.back().x, 100);
    EXPECT_GT(translations.back().x, 70);
}

TEST_F(GestureRecognizerTest, TurningAPanOffCancelsItInProgress)
{
    std::vector<State> states;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& r) { states.push_back(r.state()); });
    target->addGestureRecognizer(pan);
    TouchScript::drag(window, { 10, 300 }, { 10, 200 }, 0.5);
    advance(0.2);
    // Switched off and on again with the finger still down, 0.2 s into a drag of 0.5 s: the
    // recognizer is enabled for the rest of it, yet must not pick it up halfway.
    pan->setEnabled(false);
    pan->setEnabled(true);
    EXPECT_EQ(states.back(), State::Cancelled);
    auto count = states.size();
    advance(0.5);
    EXPECT_EQ(states.size(), count); // the rest of that drag is ignored
    TouchScript::drag(window, { 10, 300 }, { 10, 200 }, 0.5);
    advance(0.6);
    EXPECT_EQ(states.back(), State::Ended);
}

struct Rules : GestureRecognizerDelegate {
    bool begin { true };
    bool simultaneous { false };
    bool receive { true };
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return simultaneous; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
};

TEST_F(GestureRecognizerTest, DelegateRulesAndCompetition)
{
    int outer = 0, inner = 0;
    auto outerPan = PanGestureRecognizer::create([&](GestureRecognizer& r) { outer += r.state() == State::Began; });
    auto innerPan = PanGestureRecognizer::create([&](GestureRecognizer& r) { inner += r.state() == State::Began; });
    window->addGestureRecognizer(outerPan);
    target->addGestureRecognizer(innerPan);
    auto rules = std::make_shared<Rules>();
    // Only the inner pan has a delegate. In the "both" case its consent alone is enough for the
    // two to recognize together.
    innerPan->setDelegate(rules);

    auto drag = [&] {
        TouchScript::drag(window, { 10, 300 }, { 10, 200 }, 0.3);
        advance(0.4);
    };
    struct Case {
        const char* name;
        bool begin, simultaneous, receive;
        int expectedOuter, expectedInner;
    };
    // The drag starts at y = 300, on the target, and so concerns the pans of both the target and
    // the window. An inner pan that may not begin or never gets the touch does not block the outer
    // one.
    for (auto c : { Case { "nearest wins", true, false, true, 0, 1 }, Case { "both", true, true, true, 1, 1 },
             Case { "inner may not begin", false, false, true, 1, 0 }, Case { "inner never sees the touch", true, false, false, 1, 0 } }) {
        SCOPED_TRACE(c.name);
        outer = inner = 0;
        rules->begin = c.begin;
        rules->simultaneous = c.simultaneous;
        rules->receive = c.receive;
        drag();
        EXPECT_EQ(outer, c.expectedOuter);
        EXPECT_EQ(inner, c.expectedInner);
    }
}

TEST_F(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapToFail)
{
    std::vector<std::string> seen;
    auto single = TapGestureRecognizer::create([&](GestureRecognizer&) { seen.push_back("single"); });
    auto twice = TapGestureRecognizer::create([&](GestureRecognizer&) { seen.push_back("double"); });
    twice->setNumberOfTapsRequired(2);
    // Without this the single tap would be reported at the first lift, and "single" would already
    // be in the list when it is checked 0.1 s later.
    single->requireGestureRecognizerToFail(twice);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(twice);

    TouchScript::tap(window, { 50, 150 });
    advance(0.1);
    EXPECT_TRUE(seen.empty());
    TouchScript::tap(window, { 52, 150 });
    advance(1);
    EXPECT_EQ(seen, std::vector<std::string> { "double" });

    seen.clear();
    TouchScript::tap(window, { 50, 150 });
    advance(1);
    EXPECT_EQ(seen, std::vector<std::string> { "single" });
}

TEST_F(GestureRecognizerTest, SwipeInItsDirectionOnly)
{
    int swipes = 0;
    auto swipe = SwipeGestureRecognizer::create([&](GestureRecognizer&) { ++swipes; });
    swipe->setDirection(SwipeGestureRecognizer::Up);
    target->addGestureRecognizer(swipe);
    // Upwards, as y grows downwards: 100 points in 0.2 s is 500 points a second. The slow drag
    // below covers the same way at 50 points a second and does not count.
    TouchScript::drag(window, { 100, 350 }, { 100, 250 }, 0.2);
    advance(0.3);
    EXPECT_EQ(swipes, 1);
    TouchScript::drag(window, { 100, 250 }, { 100, 350 }, 0.2); // down
    advance(0.3);
    TouchScript::drag(window, { 100, 350 }, { 100, 250 }, 2.0); // too slow
    advance(2.1);
    EXPECT_EQ(swipes, 1);
}

}

#include "Platform/UI/Control.h"

namespace {

struct EveryoneTogether : GestureRecognizerDelegate {
    std::shared_ptr<View> touched;
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
    {
        touched = touch.view();
        return true;
    }
};

TEST_F(GestureRecognizerTest, AWindowWideTapWatcherLeavesTouchesToEveryoneElse)
{
    // A window that watches every tap without disturbing it: it keeps the touches in the views
    // and recognizes alongside everything.
    auto watcher = std::make_shared<EveryoneTogether>();
    int watched = 0;
    auto watch = TapGestureRecognizer::create([&](GestureRecognizer&) { ++watched; });
    // With cancelling left on, the watcher would take the touch from the button as the inner tap
    // does, and the press expected at the end would not come.
    watch->setCancelsTouchesInView(false);
    watch->setDelaysTouchesEnded(false);
    watch->setDelegate(watcher);
    window->addGestureRecognizer(watch);

    auto button = std::make_shared<Control>(Rect(10, 10, 100, 44));
    target->addSubview(button);
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    int innerTaps = 0;
    target->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++innerTaps; }));

    // In the window the button covers x 10 to 110 and y 110 to 154, so this point is on it and
    // within the target too.
    TouchScript::tap(window, { 50, 130 });
    advance(0.1);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(innerTaps, 1);
    EXPECT_EQ(watcher->touched, button);
    // The inner tap recognizer took the touch from the button (it cancels touches in views).
    EXPECT_EQ(pressed, 0);

    // The front recognizer is the inner tap, the only one on the target, since the watcher sits on
    // the window.
    target->gestureRecognizers().front()->setEnabled(false);
    TouchScript::tap(window, { 50, 130 });
    advance(0.1);
    EXPECT_EQ(watched, 2);
    EXPECT_EQ(pressed, 1);
}


TEST_F(GestureRecognizerTest, AnOwnersActionRunsOnlyWhileTheOwnerLivesAndDoesNotKeepItAlive)
{
    // A screen owns the view its recognizer sits on and names itself in the recognizer's actions.
    struct Screen {
        std::shared_ptr<View> view;
        int* taps;
        void tapped(GestureRecognizer& recognizer)
        {
            ++*taps;
            EXPECT_EQ(recognizer.state(), State::Ended);
        }
    };
    int taps = 0;
    int recognized = 0;
    auto screen = std::make_shared<Screen>(Screen { .view = target, .taps = &taps });
    auto tap = TapGestureRecognizer::create();
    // An owner comes in two forms here: a shared pointer with a member function that gets the
    // recognizer, and a weak pointer with a callable that gets the owner. The third action has no
    // owner and shows that taps go on being recognized.
    tap->addTarget(screen, &Screen::tapped);
    tap->addTarget(std::weak_ptr(screen), [](Screen& self) { ++*self.taps; });
    tap->addTarget([&](GestureRecognizer&) { ++recognized; });
    screen->view->addGestureRecognizer(tap);

    TouchScript::tap(window, { 50, 150 });
    advance(0.1);
    EXPECT_EQ(taps, 2);

    std::weak_ptr<Screen> watch = screen;
    screen.reset();
    // Fails if an action held the screen strongly, as the local pointer was the only other
    // reference. The view lives on through the fixture's target, so the recognizer stays in place
    // for the next tap.
    EXPECT_TRUE(watch.expired());
    TouchScript::tap(window, { 50, 150 });
    advance(0.1);
    // The second tap was recognized (1 + 1 = 2), but both actions of the dead owner were skipped,
    // so taps stays at the 2 of the first tap.
    EXPECT_EQ(recognized, 2);
    EXPECT_EQ(taps, 2);
}

}
