/*
 * Exercises layers, the animations attached to them, transactions and display links against a
 * clock that the tests step by hand. A typical test builds a layer, changes a property or adds an
 * animation, calls advance to move time, then compares two readings: the layer's own getters give
 * the model value at once, while presentationLayer and presentationValueForKeyPath give the value
 * at the current moment. Stop callbacks, completion blocks and display link ticks are counted
 * after an advance, and advance(0) runs a pass without moving time. The geometry, sublayer order,
 * key path, spring and timing curve tests need no clock.
 */
#include "Platform/UI/Layer.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/Transaction.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {

class LayerTest : public veldrin::test::ManualClockTest { };

// Compares each coordinate within 1e-9, since rotations and scales leave rounding noise that exact
// equality would reject. A failure is reported at the line in this helper, not at the caller, and
// the test goes on.
void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST_F(LayerTest, FrameFollowsPositionAnchorAndTransform)
{
    auto layer = Layer::create();
    layer->setFrame({ 10, 20, 100, 50 });
    // With the anchor at the centre, position is the frame's origin plus half its size: 10 + 50 =
    // 60 and 20 + 25 = 45.
    expectNear(layer->position(), { 60, 45 });
    EXPECT_EQ(layer->bounds(), Rect(0, 0, 100, 50));

    // A pin's anchor at its bottom centre: the position is where the tip sits.
    layer->setAnchorPoint({ 0.5, 1.0 });
    // Changing the anchor keeps the position at (60, 45) and moves the frame instead: 60 - 0.5 *
    // 100 = 10 and 45 - 1.0 * 50 = -5.
    expectNear(layer->frame(), { 10, -5, 100, 50 });

    // A quarter turn about the anchor: the frame is the bounding box of the turned bounds.
    layer->setAnchorPoint({ 0.5, 0.5 });
    layer->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // The turned box is 50 wide and 100 high around the position (60, 45), so its origin is 60 -
    // 25 = 35 and 45 - 50 = -5.
    expectNear(layer->frame(), { 35, -5, 50, 100 });

    // Setting the frame of a transformed layer moves it and keeps its size.
    layer->setFrame({ 0, 0, 50, 100 });
    // The new position is the centre of the 50 by 100 frame. The bounds stay 100 by 50, because
    // the quarter turn already swaps the sides to fill that frame.
    expectNear(layer->position(), { 25, 50 });
    EXPECT_EQ(layer->bounds().size, (Size { 100, 50 }));
}

TEST_F(LayerTest, ConvertsPointsThroughScaledAndOffsetAncestors)
{
    auto root = Layer::create();
    root->setFrame({ 0, 0, 320, 568 });
    auto parent = Layer::create();
    parent->setFrame({ 100, 100, 100, 100 });
    parent->setTransform(AffineTransform::makeScale(2, 2));
    // Only the bounds' origin changes here. The position stays at (150, 150), so the parent covers
    // the same area of the root while its content shifts left by 10 of its own points, or 20 of
    // the root's.
    parent->setBounds({ 10, 0, 100, 100 }); // scrolled by 10 points
    auto child = Layer::create();
    child->setFrame({ 20, 20, 10, 10 });
    root->addSublayer(parent);
    parent->addSublayer(child);

    // parent is 200 × 200 on screen around its centre (150, 150): its bounds point (10, 0) sits at (50, 50).
    Point inRoot = child->convertPointTo({ 0, 0 }, root.get());
    // Child origin (20, 20) less the scroll of 10 is 10 across, doubled to 20, plus 50 gives 70.
    // Down, 20 doubled plus 50 gives 90.
    expectNear(inRoot, { 50 + (20 - 10) * 2, 50 + 20 * 2 });
    expectNear(child->convertPointFrom(inRoot, root.get()), { 0, 0 });
    // Size scales along with the origin: the child's 10 by 10 square covers 20 by 20 in the root.
    expectNear(root->convertRectFrom({ 0, 0, 10, 10 }, child.get()), { 70, 90, 20, 20 });
}

TEST_F(LayerTest, SublayerOrderAndMoves)
{
    auto root = Layer::create();
    auto a = Layer::create(), b = Layer::create(), c = Layer::create(), d = Layer::create();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayer(c, 0);
    // After the insert at 0 the order is c, a, b. Above means directly after the given sibling in
    // the list, so d lands between c and a.
    root->insertSublayerAbove(d, *c);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>> { c, d, a, b }));

    // Adding a sublayer again moves it; the indexes count without it.
    root->insertSublayer(c, 3);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>> { d, a, b, c }));
    root->insertSublayerBelow(b, *d);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>> { b, d, a, c }));

    auto other = Layer::create();
    // Adding to another parent detaches the layer from its old one, so a layer is never listed
    // under two parents.
    other->addSublayer(a);
    EXPECT_EQ(root->sublayers().size(), 3u);
    EXPECT_EQ(a->superlayer(), other);
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_TRUE(other->sublayers().empty());

    d->setName("colorLayer");
    EXPECT_EQ(root->layerNamed("colorLayer"), d);
    EXPECT_EQ(root->layerNamed("iconLayer"), nullptr);
}

TEST_F(LayerTest, KeyPathsReadAndWriteTheirComponent)
{
    auto layer = Layer::create();
    // Starts with both a scale and a translation, so that a write to one component which dropped
    // the others would show up in the checks after the loop.
    layer->setTransform(AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(5, 0)));

    struct Case {
        const char* keyPath;
        double value;
    };
    // All cases write to the same layer in this order. Rotation, translation and scale are set one
    // after another, so the final transform must hold all three.
    for (auto [keyPath, value] : { Case { "transform.rotation.z", std::numbers::pi / 2 }, Case { "transform.translation.x", 40 },
             Case { "transform.scale", 3 }, Case { "opacity", 0.25 }, Case { "position.y", 7 }, Case { "cornerRadius", 4 } }) {
        SCOPED_TRACE(keyPath);
        EXPECT_TRUE(layer->setValueForKeyPath(keyPath, value));
        auto read = layer->valueForKeyPath(keyPath);
        // Stops the test when the path gave no value, as the next line dereferences it.
        ASSERT_TRUE(read);
        EXPECT_NEAR(*numberOf(*read), value, 1e-9);
    }
    // Each component kept the others.
    auto parts = TransformComponents::of(layer->transform());
    EXPECT_NEAR(parts.rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(parts.scaleX, 3, 1e-9);
    EXPECT_NEAR(parts.translationX, 40, 1e-9);

    // A value of the wrong kind for the path, here a point for a number, is refused with false
    // just like an unknown path.
    EXPECT_FALSE(layer->setValueForKeyPath("opacity", (Point { 1, 2 })));
    EXPECT_FALSE(layer->setValueForKeyPath("no.such.path", 1.0));
    EXPECT_FALSE(layer->valueForKeyPath("no.such.path"));
}

TEST_F(LayerTest, BasicAnimationShowsModelAtOnceAndInterpolatesPresentation)
{
    auto layer = Layer::create();
    layer->setOpacity(1);
    int stops = 0;
    bool finished = false;
    auto fade = BasicAnimation::create("opacity");
    // With no toValue the animation runs to the model's opacity of 1, so halfway through its one
    // second it shows 0.5.
    fade->fromValue = 0.0;
    fade->duration = 1;
    fade->didStop = [&](bool f) { ++stops, finished = f; };
    layer->addAnimation(*fade, "fade");
    fade->duration = 100; // the layer holds its own copy

    EXPECT_EQ(layer->opacity(), 1);
    EXPECT_NEAR(*numberOf(*layer->presentationValueForKeyPath("opacity")), 0.0, 1e-9);
    advance(0.5);
    EXPECT_NEAR(*numberOf(*layer->presentationValueForKeyPath("opacity")), 0.5, 1e-9);
    EXPECT_EQ(stops, 0);
    advance(0.5);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(layer->hasAnimations());
    // With nothing left to animate, presentationLayer hands back the layer itself rather than a
    // separate copy.
    EXPECT_EQ(layer->presentationLayer().get(), layer.get());
    // Time well past the end must not call didStop a second time.
    advance(5);
    EXPECT_EQ(stops, 1);
}

TEST_F(LayerTest, RemovedOrReplacedAnimationStopsUnfinishedOnce)
{
    auto layer = Layer::create();
    std::vector<std::pair<std::string, bool>> stops;
    // The callback takes the name by value because the parameter is gone when make returns, and
    // stops by reference so that all animations write to one list.
    auto make = [&](std::string name) {
        auto move = BasicAnimation::create("position");
        move->toValue = Point { 100, 0 };
        move->duration = 1;
        move->didStop = [&stops, name](bool finished) { stops.emplace_back(name, finished); };
        return move;
    };
    layer->addAnimation(*make("first"), "move");
    layer->addAnimation(*make("second"), "move"); // replaces the first
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "move" });
    advance(0.25);
    layer->removeAnimation("move");
    // The stop callbacks are looked at only after a pass has run, so the test does not depend on
    // their arriving inside addAnimation or removeAnimation.
    advance(0);
    EXPECT_EQ(stops, (std::vector<std::pair<std::string, bool>> { { "first", false }, { "second", false } }));
    advance(2);
    EXPECT_EQ(stops.size(), 2u);

    // A layer that goes away tells its unfinished animations too.
    layer->addAnimation(*make("third"));
    // Drops the only owner while the animation is still running. The callback must still arrive,
    // so it cannot rely on the layer being alive.
    layer.reset();
    advance(0);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops.back(), std::make_pair(std::string("third"), false));
}

TEST_F(LayerTest, BeginTimeFillModesAndHeldEnd)
{
    auto layer = Layer::create();
    auto delayed = [&](FillMode fill, bool removed) {
        auto a = BasicAnimation::create("opacity");
        a->fromValue = 0.0;
        a->toValue = 0.5;
        a->duration = 1;
        // The begin time is taken when the lambda is called, so each animation starts one second
        // after it is made and must be added before the clock moves.
        a->beginTime = Layer::currentMediaTime() + 1;
        a->fillMode = fill;
        a->removedOnCompletion = removed;
        return a;
    };
    auto opacity = [&] { return *numberOf(*layer->presentationValueForKeyPath("opacity")); };

    layer->addAnimation(*delayed(FillMode::Removed, true), "a");
    EXPECT_EQ(opacity(), 1.0); // not begun: the model shows
    layer->addAnimation(*delayed(FillMode::Backwards, true), "a");
    EXPECT_EQ(opacity(), 0.0); // filled backwards with the from value
    advance(1.5);
    // At 1.5 s the animation is 0.5 s into its one second, halfway from 0 to 0.5.
    EXPECT_NEAR(opacity(), 0.25, 1e-9);
    advance(1);
    // At 2.5 s the animation has ended and been removed, so the model's opacity of 1 shows again.
    EXPECT_EQ(opacity(), 1.0);

    // Forward filling and staying on the layer go together here: the animation ends after 2 s, and
    // at 3 s it is still attached and still supplies its end value.
    layer->addAnimation(*delayed(FillMode::Forwards, false), "b");
    advance(3);
    EXPECT_NEAR(opacity(), 0.5, 1e-9); // held after its end
    EXPECT_TRUE(layer->animation("b"));
}

TEST_F(LayerTest, AutoreversingRepeatsAndForever)
{
    auto layer = Layer::create();
    auto drift = BasicAnimation::create("transform.translation.x");
    drift->fromValue = 0.0;
    drift->toValue = 10.0;
    drift->duration = 1;
    drift->autoreverses = true;
    drift->repeatCount = Animation::repeatForever();
    layer->addAnimation(*drift, "slide");
    auto x = [&] { return layer->presentationLayer()->transform().tx; };
    advance(0.5);
    // Each cycle is one second out and one second back. At 0.5 s the value is 5 going out, at 1.5
    // s it is 5 coming back, and at 1.75 s it is 2.5.
    EXPECT_NEAR(x(), 5, 1e-9);
    advance(1.0);
    EXPECT_NEAR(x(), 5, 1e-9); // on its way back
    advance(0.25);
    EXPECT_NEAR(x(), 2.5, 1e-9);
    advance(1000);
    EXPECT_TRUE(layer->hasRunningAnimationsInTree());
}

TEST_F(LayerTest, ATreeAnimatesWhileAnyLayerInItDoesMasksIncluded)
{
    // root ── child ── grandchild, and a mask on child with a layer of its own; plus a tree apart.
    auto root = Layer::create();
    auto child = Layer::create();
    auto grandchild = Layer::create();
    auto mask = Layer::create();
    auto maskPart = Layer::create();
    auto apart = Layer::create();
    root->addSublayer(child);
    child->addSublayer(grandchild);
    child->setMask(mask);
    mask->addSublayer(maskPart);
    // Builds a fresh one-second animation on each call, so that every use starts from the same
    // settings.
    auto fade = [] {
        auto animation = BasicAnimation::create("opacity");
        animation->fromValue = 0.0;
        animation->toValue = 1.0;
        animation->duration = 1;
        return animation;
    };
    struct Case {
        const char* name;
        std::shared_ptr<Layer> animated;
        bool rootAnimates;
        bool childAnimates;
    };
    // The question is asked downwards: an animation counts for the layer that has it and for those
    // above it. That is why animating the root leaves child at false. A mask counts as part of the
    // layer it masks.
    const Case cases[] = {
        { "grandchild", grandchild, true, true },
        { "the mask's own sublayer", maskPart, true, true },
        { "the root itself", root, true, false },
        { "a layer of another tree", apart, false, false },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        test.animated->addAnimation(*fade(), "fade");
        EXPECT_EQ(root->hasRunningAnimationsInTree(), test.rootAnimates);
        EXPECT_EQ(child->hasRunningAnimationsInTree(), test.childAnimates);
        EXPECT_EQ(apart->hasRunningAnimationsInTree(), test.animated == apart);
        // Removing the animation returns all the trees to rest, so a case cannot inherit a true
        // result from the one before.
        test.animated->removeAnimation("fade");
        EXPECT_FALSE(root->hasRunningAnimationsInTree());
        EXPECT_FALSE(apart->hasRunningAnimationsInTree());
    }

    // Once over, an animation kept on its layer no longer counts; a layer taken out of the tree
    // takes its animation along.
    auto kept = fade();
    kept->removedOnCompletion = false;
    grandchild->addAnimation(*kept, "kept");
    advance(0.5);
    EXPECT_TRUE(root->hasRunningAnimationsInTree());
    // At 1.5 s the one-second animation is over but still attached, so having an animation and
    // having a running one are different things.
    advance(1);
    EXPECT_FALSE(root->hasRunningAnimationsInTree());
    maskPart->addAnimation(*fade(), "fade");
    // Detaching the mask leaves its sublayer's animation running: the mask's own tree still
    // reports it, and the root's no longer does.
    child->setMask(nullptr);
    EXPECT_FALSE(root->hasRunningAnimationsInTree());
    EXPECT_TRUE(mask->hasRunningAnimationsInTree());
    grandchild->addAnimation(*fade(), "fade");
    grandchild->removeFromSuperlayer();
    EXPECT_FALSE(root->hasRunningAnimationsInTree());
    EXPECT_TRUE(grandchild->hasRunningAnimationsInTree());
}

TEST_F(LayerTest, RotationKeyPathTurnsThePresentation)
{
    auto layer = Layer::create();
    layer->setTransform(AffineTransform::makeScale(2, 2));
    auto spin = BasicAnimation::create("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = std::numbers::pi;
    spin->duration = 2;
    layer->addAnimation(*spin);
    advance(1);
    auto parts = TransformComponents::of(layer->presentationLayer()->transform());
    // Halfway through two seconds the turn is half of pi. The key path replaces only the rotation,
    // so the model's scale of 2 remains in the presentation while the model transform is
    // untouched.
    EXPECT_NEAR(parts.rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(parts.scaleX, 2, 1e-9);
    EXPECT_EQ(layer->transform(), AffineTransform::makeScale(2, 2));
}

TEST_F(LayerTest, KeyframesFollowValuesAtKeyTimes)
{
    auto layer = Layer::create();
    auto frames = KeyframeAnimation::create("position.x");
    frames->values = { 0.0, 100.0, 50.0 };
    // Key times are fractions of the duration. Over 4 s the values 0, 100 and 50 fall at 0 s, 1 s
    // and 4 s.
    frames->keyTimes = { 0, 0.25, 1 };
    frames->duration = 4;
    layer->addAnimation(*frames);
    auto x = [&] { return layer->presentationLayer()->position().x; };
    advance(0.5);
    EXPECT_NEAR(x(), 50, 1e-9);
    advance(1.0); // 1.5 s: a third of the way from 100 to 50
    // The second segment lasts 3 s and 0.5 s of it has passed, one sixth, so x is 100 less a sixth
    // of 50, about 91.67.
    EXPECT_NEAR(x(), 100 - 50.0 / 6, 1e-9);

    auto arc = KeyframeAnimation::create("position");
    arc->path = BezierPath();
    arc->path->moveTo({ 0, 0 });
    arc->path->lineTo({ 100, 0 });
    arc->path->lineTo({ 100, 100 });
    arc->duration = 2;
    layer->addAnimation(*arc, "arc");
    advance(1.5);
    // At 1.5 s of 2 s the layer is three quarters along the path, halfway down its second side.
    // The earlier animation of position.x is still running and would give about 66.67 by itself,
    // so this also shows that the one added later wins.
    expectNear(layer->presentationLayer()->position(), { 100, 50 });
}

TEST_F(LayerTest, SpringsOvershootWhenUnderdampedAndSettleExactly)
{
    double peakUnder = 0, peakCritical = 0;
    for (int i = 0; i <= 100; ++i) {
        // Samples the curve at 101 points from 0 to 1 and keeps the highest value. Damping 0.5
        // must pass the target by more than 5 percent, while damping 1.0 must never pass it.
        peakUnder = std::max(peakUnder, SpringAnimation::springFraction(i / 100.0, 0.7, 0.5, 0));
        peakCritical = std::max(peakCritical, SpringAnimation::springFraction(i / 100.0, 0.5, 1.0, 0));
    }
    EXPECT_GT(peakUnder, 1.05);
    EXPECT_LE(peakCritical, 1.0);
    // Compared exactly, not within a tolerance, so that an animation ends on its target without a
    // last small jump.
    EXPECT_EQ(SpringAnimation::springFraction(1, 0.7, 0.5, 0), 1);
    // A fling towards the target starts ahead of a spring at rest; one away from it starts behind.
    EXPECT_GT(SpringAnimation::springFraction(0.02, 2.5, 1.0, 10), SpringAnimation::springFraction(0.02, 2.5, 1.0, 0));
    // With velocity away from the target the fraction goes below 0, so code using it must accept
    // values outside 0 to 1.
    EXPECT_LT(SpringAnimation::springFraction(0.02, 0.5, 1.0, -10), 0);
}

TEST_F(LayerTest, TimingFunctions)
{
    EXPECT_NEAR(TimingFunction::linear().evaluate(0.3), 0.3, 1e-9);
    EXPECT_NEAR(TimingFunction::easeInEaseOut().evaluate(0.5), 0.5, 1e-6);
    EXPECT_LT(TimingFunction::easeIn().evaluate(0.25), 0.25);
    EXPECT_GT(TimingFunction::easeOut().evaluate(0.25), 0.25);
    // Input outside 0 to 1 is clamped: 1.5 gives exactly 1, and -1 gives exactly 0.
    EXPECT_EQ(TimingFunction::easeOut().evaluate(1.5), 1);
    EXPECT_EQ(TimingFunction::easeOut().evaluate(-1), 0);
}

TEST_F(LayerTest, ImplicitAnimationsOnceOnScreenUnlessDisabled)
{
    auto root = Layer::create();
    auto layer = Layer::create();
    root->addSublayer(layer);
    layer->setPosition({ 10, 10 }); // same pass as the add: the starting look
    EXPECT_FALSE(layer->hasAnimations());
    // Ends the pass in which the layer was added. Without it the next position change would still
    // count as part of the starting look and would not animate.
    advance(0);

    layer->setPosition({ 110, 10 });
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "position" });
    // The model jumps to the new position at once. Only the presentation travels, so it is
    // somewhere between 10 and 110 halfway through the quarter second.
    EXPECT_EQ(layer->position(), (Point { 110, 10 }));
    advance(0.125);
    double x = layer->presentationLayer()->position().x;
    EXPECT_GT(x, 10);
    EXPECT_LT(x, 110);
    advance(0.125);
    EXPECT_FALSE(layer->hasAnimations());

    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setOpacity(0.5);
    Transaction::commit();
    EXPECT_FALSE(layer->hasAnimations());

    // Outside begin/commit the setting lasts for the current pass only.
    Transaction::setDisableActions(true);
    layer->setOpacity(0.25);
    EXPECT_FALSE(layer->hasAnimations());
    // The pass ends here and takes the setting with it, so the next opacity change animates again.
    advance(0);
    layer->setOpacity(1);
    EXPECT_TRUE(layer->hasAnimations());
}

TEST_F(LayerTest, TransactionCompletionWaitsForItsAnimations)
{
    auto root = Layer::create();
    auto layer = Layer::create();
    root->addSublayer(layer);
    advance(0);
    int completions = 0;
    Transaction::begin();
    // Sets the length of the implicit opacity fade. The explicit animation added below keeps its
    // own two seconds.
    Transaction::setAnimationDuration(1);
    Transaction::setCompletionBlock([&] { ++completions; });
    layer->setOpacity(0);
    auto longer = BasicAnimation::create("position.x");
    longer->toValue = 5.0;
    longer->duration = 2;
    layer->addAnimation(*longer);
    Transaction::commit();
    // The fade is over at 1 s but the explicit animation runs until 2 s, so the completion waits
    // for the longer of the two and then comes once.
    advance(1);
    EXPECT_EQ(completions, 0);
    advance(1);
    EXPECT_EQ(completions, 1);

    // Nothing animated: the completion still comes, on the next pass.
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletionBlock([&] { ++completions; });
    layer->setOpacity(1);
    Transaction::commit();
    // Commit itself does not call the block, even with nothing to wait for. Callers can rely on it
    // running later, in a pass.
    EXPECT_EQ(completions, 1);
    advance(0);
    EXPECT_EQ(completions, 2);
}

}

#include "Platform/UI/DisplayLink.h"

namespace {

TEST_F(LayerTest, DisplayLinkTicksSixtyTimesASecondUntilPausedOrInvalidated)
{
    int ticks = 0;
    double last = 0;
    auto link = DisplayLink::create([&](DisplayLink& l) {
        ++ticks;
        last = l.timestamp();
    });
    // The tiny extra keeps rounding from pushing the sixtieth frame, due at one second, just past
    // the end of the step.
    advance(1.0 + 1e-9);
    EXPECT_EQ(ticks, 60);
    EXPECT_NEAR(last, Layer::currentMediaTime(), 1.0 / 60);
    link->setPaused(true);
    advance(1);
    EXPECT_EQ(ticks, 60);
    link->setPaused(false);
    advance(0.5 + 1e-9);
    // Frames missed during the pause are not made up: half a second after resuming adds 30 ticks
    // to the 60 before it.
    EXPECT_EQ(ticks, 90);
    link->invalidate();
    advance(1);
    EXPECT_EQ(ticks, 90);
}

TEST_F(LayerTest, ADisplayLinkWantingFewerFramesIsWokenOnlyForThose)
{
    // The timestamps of the callbacks: the run loop wakes for nothing else.
    std::vector<double> stamps;
    auto link = DisplayLink::create([&](DisplayLink& l) { stamps.push_back(l.timestamp()); });
    link->setFrameInterval(2);
    const double start = Layer::currentMediaTime();
    advance(1.0 + 1e-9);
    // Ticks fall on frames 1, 3, 5 and so on up to 59, which makes 30. The assertion stops the
    // test before front and stamps[1] are read from a list that is too short.
    ASSERT_EQ(stamps.size(), 30u);
    // The first at the next display frame, then every second one.
    EXPECT_NEAR(stamps.front() - start, 1.0 / 60, 1e-9);
    EXPECT_NEAR(stamps[1] - stamps[0], 2.0 / 60, 1e-9);

    // A new interval takes over from the next display frame, running or resumed after a pause.
    stamps.clear();
    link->setFrameInterval(4);
    advance(1.0 + 1e-9);
    // One tick in four starting at the first frame: 1, 5, 9 and so on up to 57, which makes 15.
    EXPECT_EQ(stamps.size(), 15u);
    link->setPaused(true);
    advance(1);
    link->setPaused(false);
    stamps.clear();
    const double resumed = Layer::currentMediaTime();
    advance(0.5 + 1e-9);
    // Half a second is 30 frames, and ticks on 1, 5, 9 and so on up to 29 make 8. Waiting a full
    // interval before the first tick would give only 7.
    ASSERT_EQ(stamps.size(), 8u);
    EXPECT_NEAR(stamps.front() - resumed, 1.0 / 60, 1e-9);
    EXPECT_EQ(link->frameInterval(), 4);
    // An interval of 0 is raised to 1, a tick on each display frame.
    link->setFrameInterval(0);
    EXPECT_EQ(link->frameInterval(), 1);
}

}
