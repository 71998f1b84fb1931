/*
 * Checks the behaviour of views and the layers behind them: geometry, subview order, tint, hit
 * testing, resizing, layout passes, block animations and window layout notices. A view's setters
 * change the layer's model values at once, while an animation shows in the presentation layer, and
 * the tests compare the two as they move the manual clock. A view subclass that counts or records
 * its callbacks shows when hooks, tint changes and layouts happen. Advancing by zero runs pending
 * layout and completions without moving time.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace plat;

namespace {

class ViewTest : public veldrin::test::ManualClockTest { };

// The horizontal centre as currently drawn, which differs from the view's own centre while an
// animation runs.
double presentedX(const View& view) { return view.layer()->presentationLayer()->position().x; }

// Counts tint changes and layouts and, if given a log, records the move hooks in order. The log is
// borrowed and must outlive the view's moves; left null, the hooks record nothing.
class RecordingView : public View {
public:
    using View::View;
    std::vector<std::string>* log { nullptr };
    int tintChanges { 0 };
    int layouts { 0 };
    void tintColorDidChange() override { ++tintChanges; }
    void layoutSubviews() override { ++layouts; }
    void willMoveToSuperview(const std::shared_ptr<View>& to) override { record(to ? "willMoveToSuperview" : "willMoveToSuperview(null)"); }
    void didMoveToSuperview() override { record("didMoveToSuperview"); }
    void willMoveToWindow(const std::shared_ptr<Window>& to) override { record(to ? "willMoveToWindow" : "willMoveToWindow(null)"); }
    void didMoveToWindow() override { record("didMoveToWindow"); }

private:
    void record(std::string event)
    {
        if (log)
            log->push_back(std::move(event));
    }
};

TEST_F(ViewTest, GeometryLivesInTheLayer)
{
    auto view = View::create({ 10, 20, 100, 50 });
    EXPECT_EQ(view->center(), (Point { 60, 45 }));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));

    view->setTransform(AffineTransform::makeScale(2, 2));
    // Scaling works about the centre (60, 45): the size doubles to 200 by 100, so the origin
    // becomes 60 - 100 = -40 and 45 - 50 = -5.
    EXPECT_EQ(view->frame(), Rect(-40, 20 - 25, 200, 100));
    EXPECT_EQ(view->bounds().size, (Size { 100, 50 })); // the transform leaves the bounds alone
    view->setCenter({ 0, 0 });
    EXPECT_EQ(view->frame(), Rect(-100, -50, 200, 100));
    EXPECT_EQ(view->layer()->position(), (Point { 0, 0 }));
}

TEST_F(ViewTest, SubviewOrderTagsAndMoveHooks)
{
    std::vector<std::string> log;
    auto window = Window::create({ 0, 0, 320, 568 });
    auto container = View::create();
    window->addSubview(container);
    auto a = View::create(), b = View::create(), c = View::create();
    auto moved = std::make_shared<RecordingView>();
    moved->log = &log;
    container->addSubview(a);
    container->addSubview(b);
    // Index 0 is the back, so c goes beneath the two views added before it.
    container->insertSubview(c, 0);
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>> { c, a, b }));
    container->bringSubviewToFront(*c);
    container->sendSubviewToBack(*b);
    // Traced: c, a, b becomes a, b, c when c goes to the front, then b, a, c when b goes to the
    // back. Exchanging 0 and 2 below restores c, a, b.
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>> { b, a, c }));
    container->exchangeSubviews(0, 2);
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>> { c, a, b }));
    // The layers follow the views' order.
    EXPECT_EQ(container->layer()->sublayers(), (std::vector<std::shared_ptr<Layer>> { c->layer(), a->layer(), b->layer() }));

    // A sublayer a view put in its own layer stays beneath the subviews added later.
    auto backdrop = View::create();
    auto gradient = Layer::create();
    backdrop->layer()->addSublayer(gradient);
    auto top = View::create(), under = View::create();
    backdrop->addSubview(top);
    // The index counts subviews, not sublayers: 0 puts the view beneath the other subview but
    // still above the gradient, which no subview owns.
    backdrop->insertSubview(under, 0);
    EXPECT_EQ(backdrop->layer()->sublayers(), (std::vector<std::shared_ptr<Layer>> { gradient, under->layer(), top->layer() }));

    container->insertSubviewAbove(moved, *c);
    EXPECT_EQ(container->subviews()[1], moved);
    // The container is already in a window, so one insertion fires the window hooks too: both
    // "will" calls first, then both "did" calls.
    EXPECT_EQ(log, (std::vector<std::string> { "willMoveToSuperview", "willMoveToWindow", "didMoveToSuperview", "didMoveToWindow" }));
    log.clear();
    moved->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string> { "willMoveToSuperview(null)", "willMoveToWindow(null)", "didMoveToSuperview", "didMoveToWindow" }));
    EXPECT_EQ(moved->window(), nullptr);
    EXPECT_EQ(a->window(), window);

    b->setTag(12345);
    // The search goes below direct children: b sits in the container, not in the window itself.
    EXPECT_EQ(window->viewWithTag(12345), b);
    EXPECT_EQ(window->viewWithTag(11), nullptr);
}

TEST_F(ViewTest, TintIsInheritedAndEveryChangeIsReported)
{
    auto root = std::make_shared<RecordingView>();
    auto middle = std::make_shared<RecordingView>();
    auto leaf = std::make_shared<RecordingView>();
    root->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_EQ(leaf->tintColor(), View::defaultTintColor());

    root->setTintColor(Color::fromRGB(1, 0, 0));
    EXPECT_EQ(leaf->tintColor(), Color::fromRGB(1, 0, 0));
    EXPECT_EQ(root->tintChanges, 1);
    // The change reaches through the middle view, which has no tint of its own, and is reported
    // once to each view on the way.
    EXPECT_EQ(leaf->tintChanges, 1);

    // A view with its own tint shields its subtree.
    middle->setTintColor(Color::white());
    root->setTintColor(Color::black());
    EXPECT_EQ(leaf->tintColor(), Color::white());
    EXPECT_EQ(middle->tintChanges, 2);
    // Both counts come from the middle view's own change to white; the root's change to black adds
    // nothing below it.
    EXPECT_EQ(leaf->tintChanges, 2);

    // Moving into another tint reports too.
    auto other = View::create();
    other->setTintColor(Color::fromRGB(0, 1, 0));
    other->addSubview(leaf);
    EXPECT_EQ(leaf->tintChanges, 3);
    EXPECT_EQ(leaf->tintColor(), Color::fromRGB(0, 1, 0));
}

// A negative inset grows the area: bounds of 10 by 10 accept points from -20 up to 30 on both
// axes, in the view's own coordinates.
class BigHitView : public View {
public:
    using View::View;
    // A hit area 20 points larger on every side.
    bool pointInside(Point p) const override { return bounds().insetBy(-20, -20).contains(p); }
};

TEST_F(ViewTest, HitTestingThroughTransformsAndSkippingInvisibleViews)
{
    auto root = View::create({ 0, 0, 320, 568 });
    auto turned = View::create({ 100, 100, 100, 50 });
    // The quarter turn keeps the centre, so the view now covers x from 125 to 175 and y from 75 to
    // 175. Its left edge becomes its top edge.
    turned->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2)); // now 50 wide, 100 tall around (150, 125)
    root->addSubview(turned);
    auto inner = View::create({ 0, 0, 20, 50 }); // the left part of the unturned view: the top when turned
    turned->addSubview(inner);
    auto hidden = View::create({ 0, 400, 100, 100 });
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto faint = View::create({ 100, 400, 100, 100 });
    faint->setAlpha(0.005);
    root->addSubview(faint);
    auto inert = View::create({ 200, 400, 100, 100 });
    inert->setUserInteractionEnabled(false);
    // This child accepts touches itself; it shows that a parent with interaction off shuts out its
    // whole subtree.
    inert->addSubview(View::create({ 0, 0, 100, 100 }));
    root->addSubview(inert);
    auto big = std::make_shared<BigHitView>(Rect(10, 10, 10, 10));
    root->addSubview(big);

    struct Case {
        Point point;
        std::shared_ptr<View> expected;
    };
    // The points are in the root's coordinates. A view that is passed over lets the touch fall
    // through to the root behind it, and a point outside the root gives null.
    for (auto [point, expected] : std::vector<Case> {
             { { 150, 80 }, inner },     // top of the turned view
             { { 150, 160 }, turned },   // its lower part
             { { 190, 125 }, root },     // inside the unturned frame, outside the turned one
             { { 50, 450 }, root },      // hidden view
             { { 150, 450 }, root },     // nearly transparent view
             { { 250, 450 }, root },     // not interactive: its subviews neither
             { { 5, 5 }, big },          // enlarged hit area
             { { 400, 10 }, nullptr } }) // outside everything
    {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        EXPECT_EQ(root->hitTest(point), expected);
    }
    // In the turned view, (10, 0) lies 40 left of and 25 above the centre. The quarter turn makes
    // that 25 right and 40 above, hence x = 150 + 25 = 175.
    EXPECT_NEAR(inner->convertPointTo({ 10, 0 }, root.get()).x, 175, 1e-9);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // The parent grows by 100 on both axes, and the flexible parts of an axis take up that growth.
    // With no flexible part the child keeps its origin and size, so the extra room ends up at the
    // right and bottom.
    for (auto [mask, expected] : std::vector<Case> {
             { AutoresizingNone, { 10, 20, 80, 60 } },
             { AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, { 10, 20, 180, 160 } },
             { AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin, { 110, 120, 80, 60 } },
             { AutoresizingFlexibleRightMargin, { 10, 20, 80, 60 } },
             // Both margins flexible: each grows in proportion (10 : 10), so the view stays centred.
             { AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, { 60, 20, 80, 60 } },
         }) {
        SCOPED_TRACE(mask);
        auto parent = View::create({ 0, 0, 100, 100 });
        auto child = View::create({ 10, 20, 80, 60 });
        child->setAutoresizingMask(mask);
        parent->addSubview(child);
        parent->setFrame({ 0, 0, 200, 200 });
        EXPECT_EQ(child->frame(), expected);
    }
}

TEST_F(ViewTest, LayoutRunsOncePerRequestOnThePassOrAtOnce)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto view = std::make_shared<RecordingView>(Rect(0, 0, 10, 10));
    window->addSubview(view);
    // Runs the layout owed from adding the view, so that the count taken next is a settled
    // starting point.
    advance(0);
    int before = view->layouts;
    EXPECT_GE(before, 1);

    view->setNeedsLayout();
    view->setNeedsLayout();
    // A request just marks the view; two of them before a pass lead to a single layout.
    EXPECT_EQ(view->layouts, before);
    advance(0);
    EXPECT_EQ(view->layouts, before + 1);

    view->setFrame({ 0, 0, 20, 20 }); // a size change asks for layout
    view->layoutIfNeeded();
    // Here no clock step is needed: the layout runs inside the call. Repeating the call does
    // nothing, as the mark has been used up.
    EXPECT_EQ(view->layouts, before + 2);
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before + 2);
    view->setFrame({ 5, 5, 20, 20 }); // a move does not
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before + 2);
}

TEST_F(ViewTest, ADeepViewAskingForLayoutIsLaidOutFromAnyRootItEndsUpUnder)
{
    // root ── middle ── leaf; a second root the leaf moves to while it waits for its layout.
    auto root = std::make_shared<RecordingView>(Rect { 0, 0, 100, 100 });
    auto middle = std::make_shared<RecordingView>(Rect { 0, 0, 50, 50 });
    auto leaf = std::make_shared<RecordingView>(Rect { 0, 0, 10, 10 });
    auto otherRoot = std::make_shared<RecordingView>(Rect { 0, 0, 100, 100 });
    root->addSubview(middle);
    middle->addSubview(leaf);
    // Settles both trees first. Layouts still pending from creation would otherwise blur the
    // counts compared below.
    root->layoutIfNeeded();
    otherRoot->layoutIfNeeded();
    int rootLayouts = root->layouts, middleLayouts = middle->layouts, leafLayouts = leaf->layouts;

    leaf->setNeedsLayout();
    root->layoutIfNeeded();
    // The pass starts at the root and has to descend through two views that need no layout
    // themselves to find the one that does.
    EXPECT_EQ(leaf->layouts, leafLayouts + 1);
    EXPECT_EQ(middle->layouts, middleLayouts); // on the way, not asked
    EXPECT_EQ(root->layouts, rootLayouts);

    // Asked twice (the second time already marked), then moved: the new root finds it.
    leaf->setNeedsLayout();
    leaf->setNeedsLayout();
    // Adding the leaf elsewhere takes it out of the middle view with its request still pending.
    // The new ancestors must learn of that request, though it was made before they were its
    // ancestors.
    otherRoot->addSubview(leaf);
    otherRoot->layoutIfNeeded();
    EXPECT_EQ(leaf->layouts, leafLayouts + 2);
    root->layoutIfNeeded();
    // The old root neither reaches the leaf any more nor repeats the layout it has had.
    EXPECT_EQ(leaf->layouts, leafLayouts + 2);
}

TEST_F(ViewTest, BlockAnimationSetsTheModelAtOnceAndCompletesOnce)
{
    auto view = View::create({ 0, 0, 100, 100 });
    std::vector<bool> completions;
    View::animate(1.0, 0, { .curve = AnimationCurve::Linear }, [&] {
        view->setCenter({ 250, 50 });
        view->setAlpha(0);
    }, [&](bool finished) { completions.push_back(finished); });

    // The model holds the end values as soon as the block returns, while the drawn position is
    // still the starting centre, 50.
    EXPECT_EQ(view->center(), (Point { 250, 50 }));
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(presentedX(*view), 50);
    advance(0.5);
    // Halfway along a linear curve: 50 + 200 * 0.5 = 150, and the opacity has gone from 1 to 0.5.
    EXPECT_NEAR(presentedX(*view), 150, 1e-9);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-9);
    EXPECT_TRUE(completions.empty());
    advance(0.5);
    // Two properties were animated, yet the block completes once, when its full second has passed.
    EXPECT_EQ(completions, std::vector<bool> { true });
    advance(2);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(presentedX(*view), 250);
}

TEST_F(ViewTest, InterruptedAnimationCompletesUnfinished)
{
    auto view = View::create({ 0, 0, 100, 100 });
    std::vector<std::string> completions;
    View::animate(1.0, 0, { .curve = AnimationCurve::Linear }, [&] { view->setCenter({ 250, 50 }); },
        [&](bool finished) { completions.push_back(finished ? "first finished" : "first cut"); });
    advance(0.5);
    // Starting from the current state takes the drawn 150 as the start. The model already says
    // 250, so starting from that would make the view jump.
    View::animate(1.0, 0, { .curve = AnimationCurve::Linear, .beginFromCurrentState = true }, [&] { view->setCenter({ 50, 50 }); },
        [&](bool finished) { completions.push_back(finished ? "second finished" : "second cut"); });
    EXPECT_NEAR(presentedX(*view), 150, 1e-9); // from where it was drawn, not from the old model value
    // The cut animation's completion arrives on the next turn of the loop, with "finished" false,
    // before the second animation ends.
    advance(0);
    EXPECT_EQ(completions, std::vector<std::string> { "first cut" });
    advance(1);
    EXPECT_EQ(completions, (std::vector<std::string> { "first cut", "second finished" }));

    View::animate(1.0, [&] { view->setAlpha(0.5); }, [&](bool finished) { completions.push_back(finished ? "third finished" : "third cut"); });
    // Removing the animations from the layer directly also counts as an interruption; the
    // completion still comes, reporting false.
    view->layer()->removeAllAnimations();
    advance(0);
    EXPECT_EQ(completions.back(), "third cut");
}

TEST_F(ViewTest, DelayedAnimationHoldsTheStartAndNothingToAnimateStillCompletes)
{
    auto view = View::create({ 0, 0, 100, 100 });
    bool done = false;
    View::animate(0.5, 1.0, { .curve = AnimationCurve::Linear }, [&] { view->setCenter({ 150, 50 }); }, [&](bool finished) { done = finished; });
    // Still inside the 1 s delay: the model has moved on, but the old position must stay on
    // screen.
    advance(0.9);
    EXPECT_EQ(presentedX(*view), 50);
    advance(0.35);
    // At 1.25 s the animation is 0.25 s into its 0.5 s, so half of the way from 50 to 150 is done.
    EXPECT_NEAR(presentedX(*view), 100, 1e-6);
    EXPECT_FALSE(done);
    advance(0.25);
    EXPECT_TRUE(done);

    int calls = 0;
    // An unfinished completion would add 100, so a total of 1 means exactly one call, and that one
    // finished. It comes on the next loop turn, not inside the call.
    View::animate(0.3, [] { }, [&](bool finished) { calls += finished ? 1 : 100; });
    EXPECT_EQ(calls, 0);
    advance(0);
    EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, SpringAnimationOvershootsAndSettles)
{
    auto view = View::create({ 0, 0, 100, 100 });
    bool done = false;
    View::animateWithSpring(0.7, 0, 0.5, 0, {}, [&] { view->setCenter({ 150, 50 }); }, [&](bool finished) { done = finished; });
    double furthest = 0;
    // The overshoot exists just in the drawn position and passes quickly, so the largest value is
    // gathered over 70 small steps, 0.7 s in all.
    for (int i = 0; i < 70; ++i) {
        advance(0.01);
        furthest = std::max(furthest, presentedX(*view));
    }
    // A little extra time carries the clock past the end even if the 70 added steps fall short by
    // rounding.
    advance(0.001);
    // The way is 100 points, from 50 to 150, so this asks for an overshoot of more than 5 percent.
    EXPECT_GT(furthest, 155);
    EXPECT_TRUE(done);
    EXPECT_EQ(presentedX(*view), 150);
}

TEST_F(ViewTest, NoAnimationOutsideBlocks)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    auto view = View::create({ 0, 0, 100, 100 });
    window->addSubview(view);
    advance(0);
    view->setCenter({ 200, 200 });
    view->setBackgroundColor(Color::white());
    EXPECT_FALSE(view->layer()->hasAnimations());
    // The inner block switches animation off again, although it runs inside an animating one.
    View::animate(1, [&] { View::performWithoutAnimation([&] { view->setAlpha(0.2); }); });
    EXPECT_FALSE(view->layer()->hasAnimations());
}


TEST_F(ViewTest, WindowsTellOfALayoutOnlyWhenALayerChangedSinceTheyLastDid)
{
    auto window = Window::create({ 0, 0, 100, 100 });
    window->makeKeyAndVisible();
    auto panel = View::create({ 0, 0, 50, 50 });
    auto other = View::create({ 50, 50, 10, 10 });
    window->addSubview(panel);
    window->addSubview(other);
    int told = 0;
    auto observation = NotificationCenter::defaultCenter().addObserver(Window::DidLayoutNotification, [&](const Notification&) { ++told; });
    // Uses up the changes made by the setup; the counter is then cleared so that these are not
    // taken for later ones.
    Window::layoutVisibleWindows();
    told = 0;
    // Nothing changed, or only a layer drawn again in parts (an animated scene's frames).
    Window::layoutVisibleWindows();
    // Drawing a layer again moves nothing in or out of sight, so it must not count as a change
    // that windows tell of.
    other->layer()->setNeedsDisplayInChangedParts();
    Window::layoutVisibleWindows();
    EXPECT_EQ(told, 0);

    // Whatever may bring a view into sight or take it out tells once.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The order matters, as the entries share one panel: "shown" is a change because "hidden" came
    // before it, and "added" because the panel was removed.
    const Change changes[] = {
        { "moved", [&] { panel->setFrame({ 20, 0, 50, 50 }); } },
        { "hidden", [&] { panel->setHidden(true); } },
        { "shown", [&] { panel->setHidden(false); } },
        { "faded", [&] { panel->setAlpha(0.5); } },
        { "clipping", [&] { panel->setClipsToBounds(true); } },
        { "removed", [&] { panel->removeFromSuperview(); } },
        { "added", [&] { window->addSubview(panel); } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        told = 0;
        change.make();
        Window::layoutVisibleWindows();
        // The second pass has nothing new to tell. A count of 2 would mean that the change was not
        // marked as told; 0, that it was missed.
        Window::layoutVisibleWindows();
        EXPECT_EQ(told, 1);
    }
}

}
