/*
 * Checks how running actions change a node when the scene's frames come at times the test picks. A
 * test hands actions to the sprite or to a child through runAction, steps the scene with runFrame,
 * then reads back positions, alpha, textures or what the callbacks recorded. The frame at 0 has to
 * come first, because later times are measured from it. The fixture's scene and sprite can be
 * rebuilt in the middle of a test by calling SetUp again. The last test grows its own small trees
 * instead and compares a log of step names, frame by frame.
 */
#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace veldrin::test;
using plat::Action;
using plat::Point;

namespace {

// A scene with one sprite at the origin; frames are run by hand at chosen times.
class SceneActionTest : public ManualClockTest {
protected:
    // Some tests call this again between cases: assigning a new scene and sprite drops the old
    // ones, so no position, alpha or running action carries over.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        scene = plat::Scene::create({ 100, 100 });
        node = plat::SpriteNode::createWithColor(plat::Color::white(), { 10, 10 });
        scene->addChild(node);
    }

    // Runs the first frame at 0 (which advances nothing) and then one at each time given.
    void runAt(std::initializer_list<double> times)
    {
        scene->runFrame(0);
        for (double t : times)
            scene->runFrame(t);
    }

    std::shared_ptr<plat::Scene> scene;
    // Held here as well as by the scene, so a test can still ask the sprite for its parent after
    // an action has detached it.
    std::shared_ptr<plat::SpriteNode> node;
};

// Each row runs one action on a fresh sprite up to a single time and checks the value there. Timed
// steps move in a straight line from the value at their start: alpha going from 1 to 0 over 4 s
// stands at 0.75 after 1 s, and a scale by 2 stands at 1.5 halfway, not at the square root of 2.
TEST_F(SceneActionTest, TimedStepsShowTheirValueAtChosenTimes)
{
    const double inf = Action::Infinite;
    struct Case {
        const char* name;
        std::shared_ptr<const Action> action;
        // The scene time of the one frame run after the frame at 0. With 0 here the frame at 0
        // simply runs twice, so an instant step must be finished without any time passing.
        double at;
        std::function<void(const plat::SpriteNode&)> check;
    };
    const Case cases[] = {
        { "move to, halfway", Action::moveTo({ 10, 20 }, 2), 1, [](auto& n) { EXPECT_NEAR(n.position().x, 5, 1e-9); EXPECT_NEAR(n.position().y, 10, 1e-9); } },
        { "move by, past its end", Action::moveBy({ 10, -4 }, 2), 3, [](auto& n) { EXPECT_NEAR(n.position().x, 10, 1e-9); EXPECT_NEAR(n.position().y, -4, 1e-9); } },
        { "fade, a quarter", Action::fadeAlphaTo(0, 4), 1, [](auto& n) { EXPECT_NEAR(n.alpha(), 0.75, 1e-9); } },
        { "scale by, halfway", Action::scaleBy(2, 2), 1, [](auto& n) { EXPECT_NEAR(n.xScale(), 1.5, 1e-9); EXPECT_NEAR(n.yScale(), 1.5, 1e-9); } },
        { "scale x and y by", Action::scaleXBy(2, 3, 2), 2, [](auto& n) { EXPECT_NEAR(n.xScale(), 2, 1e-9); EXPECT_NEAR(n.yScale(), 3, 1e-9); } },
        { "rotate by, halfway", Action::rotateByAngle(std::numbers::pi, 2), 1, [](auto& n) { EXPECT_NEAR(n.zRotation(), std::numbers::pi / 2, 1e-9); } },
        { "zero duration: at once", Action::moveTo({ 7, 7 }, 0), 0, [](auto& n) { EXPECT_EQ(n.position(), (Point { 7, 7 })); } },
        { "negative duration: at once", Action::fadeAlphaTo(0.2, -3), 0, [](auto& n) { EXPECT_DOUBLE_EQ(n.alpha(), 0.2); } },
        { "infinite duration: stays at the start", Action::moveTo({ 50, 50 }, inf), 1000, [](auto& n) { EXPECT_EQ(n.position(), (Point { 0, 0 })); } },
        { "colorize, halfway", Action::colorize(plat::Color::fromRGB(1, 0, 0), 1, 2), 1, [](auto& n) {
             // White to red takes green from 1 to 0, so it is 0.5 halfway, while red is 1 at both
             // ends. The blend factor climbs from 0 to 1 alongside.
             EXPECT_NEAR(n.color().green, 0.5, 1e-9);
             EXPECT_NEAR(n.color().red, 1, 1e-9);
             EXPECT_NEAR(n.colorBlendFactor(), 0.5, 1e-9);
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sprite must be back at the origin with its first alpha and scale, or a row would
        // start from what the row before it left.
        SetUp();
        node->runAction(c.action);
        runAt({ c.at });
        c.check(*node);
    }
}

TEST_F(SceneActionTest, SequencesRunInTurnGroupsTogetherAndEachCompletesOnce)
{
    std::vector<std::string> events;
    // Two moves of 1 s with an instant block between them, so the sequence lasts 2 s and the block
    // is due at 1 s.
    node->runAction(Action::sequence({ Action::moveBy({ 10, 0 }, 1), Action::runBlock([&] { events.push_back("block"); }), Action::moveBy({ 0, 10 }, 1) }),
        "seq", [&] { events.push_back("sequence done"); });
    // A group lasts as long as its longest member, here 3 s. Its move by nothing only takes up
    // time and leaves the position to the sequence running beside it.
    auto group = Action::group({ Action::fadeAlphaTo(0, 1), Action::moveBy({ 0, 0 }, 3) });
    EXPECT_DOUBLE_EQ(group->duration(), 3);
    node->runAction(group, std::nullopt, [&] { events.push_back("group done"); });

    // The time left over past the first move goes to the second within the same frame.
    runAt({ 1.5 });
    // At 1.5 s the first move is complete, giving x 10, and the second has had the remaining 0.5 s
    // of its 1 s, giving y 5.
    EXPECT_NEAR(node->position().x, 10, 1e-9);
    EXPECT_NEAR(node->position().y, 5, 1e-9);
    EXPECT_EQ(events, (std::vector<std::string> { "block" }));
    scene->runFrame(2.0);
    EXPECT_EQ(events, (std::vector<std::string> { "block", "sequence done" }));
    // A completed run gives up its key, so looking it up finds nothing.
    EXPECT_EQ(node->actionForKey("seq"), nullptr);
    scene->runFrame(2.9);
    // The fade ended at 1 s, but the group's completion waits for the 3 s member. Meanwhile the
    // faded alpha stays at 0.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(node->alpha(), 0);
    scene->runFrame(3.0);
    // One frame beyond the end, to show that a completion is not called a second time.
    scene->runFrame(4.0);
    EXPECT_EQ(events, (std::vector<std::string> { "block", "sequence done", "group done" }));
    EXPECT_FALSE(node->hasActions());
}

TEST_F(SceneActionTest, EmptyListsCompleteAtOnceAndRemoveFromParentDetaches)
{
    int done = 0;
    // With nothing to wait for, the empty sequence and the empty group each complete within the
    // first frames, and both callbacks add to the same count.
    node->runAction(Action::sequence({}), std::nullopt, [&] { ++done; });
    node->runAction(Action::group({}), std::nullopt, [&] { ++done; });
    node->runAction(Action::sequence({ Action::waitForDuration(1), Action::removeFromParent() }));
    runAt({ 0.01 });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(node->parent(), scene);
    // The wait began at 0, so it ends exactly on this frame and the removal after it runs in the
    // same frame.
    scene->runFrame(1.0);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(SceneActionTest, KeysReplaceFindAndStopRuns)
{
    node->runAction(Action::moveBy({ 10, 0 }, 1), "move");
    auto replacement = Action::moveBy({ 0, 10 }, 1);
    // The same key replaces the first move before it has run a frame. That is why x is still 0 at
    // 0.5 s while y has reached 5.
    node->runAction(replacement, "move");
    EXPECT_EQ(node->actionForKey("move"), replacement);
    node->runAction(Action::fadeAlphaTo(0, 2), "fade");
    runAt({ 0.5 });
    EXPECT_EQ(node->position(), (Point { 0, 5 }));

    // A removed run stops where it is.
    node->removeActionForKey("move");
    EXPECT_EQ(node->actionForKey("move"), nullptr);
    // Removing one key must leave runs under other keys alone.
    ASSERT_NE(node->actionForKey("fade"), nullptr);
    scene->runFrame(1.0);
    EXPECT_EQ(node->position(), (Point { 0, 5 }));
    EXPECT_NEAR(node->alpha(), 0.5, 1e-9);
    node->removeAllActions();
    // Had the 2 s fade still been running, alpha would be 0 by now. It stays at the 0.5 it had
    // when all actions were removed.
    scene->runFrame(2.0);
    EXPECT_NEAR(node->alpha(), 0.5, 1e-9);
    EXPECT_FALSE(node->hasActions());
}

TEST_F(SceneActionTest, RepeatsLoopAndAnInfiniteWaitHoldsTheRestBack)
{
    int passes = 0, instant = 0, after = 0;
    // The pass counter sits at the end of each 1 s pass, so it goes up as the frames reach 1, 2
    // and 3 s.
    node->runAction(Action::repeatForever(Action::sequence({ Action::moveBy({ 10, 0 }, 1), Action::runBlock([&] { ++passes; }) })));
    // A pass that takes no time runs once a frame instead of hanging the frame.
    node->runAction(Action::repeatForever(Action::runBlock([&] { ++instant; })));
    node->runAction(Action::sequence({ Action::waitForDuration(Action::Infinite), Action::runBlock([&] { ++after; }) }));
    int twice = 0;
    node->runAction(Action::repeat(Action::sequence({ Action::waitForDuration(1), Action::runBlock([&] { ++twice; }) }), 2));
    // The last frame jumps 1.5 s on purpose: it must finish the third pass and carry the 0.5 s
    // left over into a fourth, which gives three passes and x 35.
    runAt({ 1.0, 2.0, 3.5 });
    EXPECT_EQ(passes, 3);
    EXPECT_NEAR(node->position().x, 35, 1e-9);
    // One for each frame, at 0, 1, 2 and 3.5. The frame at 0 counts too, although no time passes
    // in it.
    EXPECT_EQ(instant, 4);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(twice, 2);
    EXPECT_EQ(Action::repeat(Action::waitForDuration(1.5), 2)->duration(), 3);
    // An endless repeat reports an infinite duration, whatever its inner step lasts.
    EXPECT_TRUE(std::isinf(Action::repeatForever(Action::waitForDuration(1))->duration()));
}

TEST_F(SceneActionTest, NestedStepsStartAfreshOnEveryPassAndAStepUsedTwiceKeepsTwoProgresses)
{
    // Each pass: across by 10 in 1 s, while the same half-second step up by 10 runs twice in turn.
    auto up = Action::moveBy({ 0, 10 }, 0.5);
    int passes = 0, done = 0;
    // The same step object appears twice in the sequence, so progress has to be kept per place in
    // the sequence and not in the step itself. Otherwise the second use would find it already
    // finished.
    auto pass = Action::group({ Action::moveBy({ 10, 0 }, 1), Action::sequence({ up, up, Action::runBlock([&] { ++passes; }) }) });
    node->runAction(Action::repeat(pass, 2), std::nullopt, [&] { ++done; });
    struct Checkpoint {
        double at;
        Point position;
        int passes;
    };
    // At 0.75 the first rise is done and the second is halfway, so y is 10 + 5. At 1.25 the second
    // pass has begun from where the first ended: x is 10 + 2.5 and y is 20 + 5. The row at 3.0
    // shows that nothing moves after the second pass.
    const Checkpoint checkpoints[] = {
        { 0.25, { 2.5, 5 }, 0 },
        { 0.75, { 7.5, 15 }, 0 },
        { 1.0, { 10, 20 }, 1 },
        { 1.25, { 12.5, 25 }, 1 },
        { 1.75, { 17.5, 35 }, 1 },
        { 2.0, { 20, 40 }, 2 },
        { 3.0, { 20, 40 }, 2 },
    };
    scene->runFrame(0);
    for (const auto& c : checkpoints) {
        SCOPED_TRACE(c.at);
        scene->runFrame(c.at);
        EXPECT_NEAR(node->position().x, c.position.x, 1e-9);
        EXPECT_NEAR(node->position().y, c.position.y, 1e-9);
        EXPECT_EQ(passes, c.passes);
    }
    EXPECT_EQ(done, 1);
}

TEST_F(SceneActionTest, WaitWithRangeDrawsWithinTheRangeRepeatablyUnderASeed)
{
    // When does a wait of 2 ± 0.5 end? Found by stepping in hundredths.
    auto endOfWait = [this] {
        // Starts a new scene so that time counts from 0 again for each seed.
        SetUp();
        bool ended = false;
        // The second argument is the full width of the range, not the distance to either side: 2
        // with a range of 1 ends between 1.5 and 2.5.
        node->runAction(Action::waitForDuration(2, 1), std::nullopt, [&] { ended = true; });
        scene->runFrame(0);
        double t = 0;
        // The limit of 10 s makes a wait that never ends fail the range check below instead of
        // hanging the test.
        while (!ended && t < 10)
            scene->runFrame(t += 0.01);
        return t;
    };
    std::vector<double> ends;
    // Seed 1 comes first and last, so the two ends of the list must agree, while seeds 1 and 2
    // must differ.
    for (std::uint64_t seed : { 1, 2, 3, 4, 5, 1 }) {
        plat::random::seed(seed);
        ends.push_back(endOfWait());
        EXPECT_GE(ends.back(), 1.5 - 1e-9);
        // The end is noticed on the first frame after it, up to 0.01 s late, and the extra 0.001
        // leaves room for rounding in the summed times.
        EXPECT_LE(ends.back(), 2.5 + 0.011);
    }
    EXPECT_DOUBLE_EQ(ends.front(), ends.back());
    EXPECT_NE(ends[0], ends[1]);
    // The duration reported is the middle of the range, not the length drawn for a run.
    EXPECT_EQ(Action::waitForDuration(2, 1)->duration(), 2);
}

TEST_F(SceneActionTest, ReversedActionsUndoRelativeStepsInReverseOrder)
{
    auto forward = Action::sequence({ Action::moveBy({ 10, 0 }, 1), Action::scaleBy(2, 1), Action::rotateByAngle(1, 1) });
    auto back = forward->reversedAction();
    // Stops the test here if a step is missing, since the lines below index the list.
    ASSERT_EQ(back->actions().size(), 3u);
    EXPECT_EQ(back->actions()[0]->kind(), Action::Kind::RotateBy);
    EXPECT_EQ(back->actions()[0]->value(), -1);
    // A relative scale keeps its x and y factors in point(), and its reverse holds their inverses:
    // 1 / 2 is 0.5.
    EXPECT_EQ(back->actions()[1]->point(), (Point { 0.5, 0.5 }));
    EXPECT_EQ(back->actions()[2]->point(), (Point { -10, 0 }));
    node->runAction(Action::sequence({ forward, back }));
    // Six steps of 1 s fit in this single frame, so going there and back must work out even when
    // all of it happens in one jump.
    runAt({ 6 });
    EXPECT_NEAR(node->position().x, 0, 1e-9);
    EXPECT_NEAR(node->xScale(), 1, 1e-9);
    EXPECT_NEAR(node->zRotation(), 0, 1e-9);
}

TEST_F(SceneActionTest, PausedNodesHoldTheirActionsAndTheirChildrens)
{
    auto child = plat::Node::create();
    node->addChild(child);
    // The action belongs to the child while the pause is set on its parent, so the pause has to
    // reach down the tree.
    child->runAction(Action::moveBy({ 10, 0 }, 1));
    node->setPaused(true);
    runAt({ 0.5 });
    EXPECT_EQ(child->position(), (Point { 0, 0 }));
    node->setPaused(false);
    // Time spent paused is not made up. Only the 0.25 s since the frame at 0.5 counts, which is a
    // quarter of the 10 points.
    scene->runFrame(0.75);
    EXPECT_NEAR(child->position().x, 2.5, 1e-9);
}

TEST_F(SceneActionTest, TexturesAnimateInTurnAndTheFirstComesBack)
{
    // The widths differ so that the sprite's size shows which texture it has taken on.
    auto texture = [](double width) { return plat::Texture::fromImage(plat::Image::solidColor(plat::Color::white(), { width, 4 }, 1)); };
    auto original = texture(10), a = texture(20), b = texture(30);
    node->setTexture(original);
    // With both flags on, the sprite takes each texture's size and ends with the one it had
    // before. The first texture shows until 0.5 s and the second until 1.0 s.
    node->runAction(Action::animateWithTextures({ a, b }, 0.5, true, true));
    runAt({ 0.25 });
    EXPECT_EQ(node->texture(), a);
    EXPECT_EQ(node->size().width, 20);
    scene->runFrame(0.75);
    EXPECT_EQ(node->texture(), b);
    EXPECT_EQ(node->size().width, 30);
    scene->runFrame(1.0);
    EXPECT_EQ(node->texture(), original);
    EXPECT_EQ(node->size().width, 10);
}

TEST_F(SceneActionTest, FollowingAnArcAsOffsetTurnsTheNodeAlongIt)
{
    node->setPosition({ 50, 50 });
    // A half circle of radius 10 about (0, 0), anticlockwise from angle 0 to π, as an offset from
    // where the node stands.
    auto arc = Action::arcPath({ 0, 0 }, 10, 0, std::numbers::pi, false);
    node->runAction(Action::followPath(arc, true, true, 2));
    runAt({ 1 });
    // The arc's own points are added to the starting place. Halfway the arc is at (0, 10), which
    // gives (50, 60), and at its end (-10, 0), which gives (40, 50).
    EXPECT_NEAR(node->position().x, 50, 0.1);
    EXPECT_NEAR(node->position().y, 60, 0.1);
    // At the top of an anticlockwise arc the node heads left, an angle of π. The remainder folds
    // full turns away, and the absolute value treats -π and π as the same heading.
    EXPECT_NEAR(std::abs(std::remainder(node->zRotation(), 2 * std::numbers::pi)), std::numbers::pi, 0.1);
    scene->runFrame(2);
    EXPECT_NEAR(node->position().x, 40, 1e-6);
    EXPECT_NEAR(node->position().y, 50, 1e-6);
}


// What a step changes in the tree while the frame walks it: runs and children a step removes are
// not advanced again, not even later in the same frame (a run that removes itself ends the pass it
// is in), while those it adds wait for the next frame; a node a step removes from its parent still finishes its own frame, and nothing freed
// along the way is touched (the sanitizers watch for that).
TEST_F(SceneActionTest, StepsThatChangeRunsOrChildrenMidFrameTakeEffectAsTheWalkGoesOn)
{
    // What a case's setUp works with. It is copied into the actions' closures, so it holds nodes
    // by plain or weak pointer: an owning one would keep a removed node alive and hide a use after
    // it is freed.
    struct Tree {
        plat::Node* parent;
        std::weak_ptr<plat::Node> a, b, c;
        std::vector<std::string>* log;
        // A run logging its name every frame, for ever.
        std::shared_ptr<const Action> ticker(std::string name) const
        {
            // The closure keeps the log pointer and not this. A step may call ticker on a copy of
            // Tree that lives in its own closure, and the action made there goes on after that
            // copy is gone.
            auto* out = log;
            return Action::repeatForever(Action::runBlock([out, name] { out->push_back(name); }));
        }
        // A step that logs its name and does `what`.
        std::shared_ptr<const Action> once(std::string name, std::function<void()> what) const
        {
            auto* out = log;
            return Action::runBlock([out, name, what] {
                out->push_back(name);
                what();
            });
        }
    };
    struct Case {
        const char* name;
        std::function<void(const Tree&)> setUp;
        // The names expected over three frames, with a bar between one frame and the next.
        std::vector<std::string> log;
    };
    const std::vector<Case> cases {
        { "a run removes itself mid-sequence",
            [](const Tree& t) {
                auto* out = t.log;
                t.parent->runAction(Action::sequence({ t.once("self", [p = t.parent] { p->removeActionForKey("self"); }), t.once("after", [] { }) }),
                    "self", [out] { out->push_back("self done"); });
                t.parent->runAction(t.ticker("n"));
            },
            // The removed run finishes the frame's pass it is in, and never completes.
            { "self", "after", "n", "|", "n", "|", "n" } },
        { "a run removes a later run and an earlier one",
            [](const Tree& t) {
                // Runs are taken in the order they were added, so this one has already logged when
                // the remover takes its turn. The later one is removed before its turn and never
                // logs.
                t.parent->runAction(t.ticker("first"), "first");
                t.parent->runAction(t.once("remover", [p = t.parent] {
                    p->removeActionForKey("first");
                    p->removeActionForKey("later");
                }));
                t.parent->runAction(t.ticker("later"), "later");
                t.parent->runAction(t.ticker("last"));
            },
            { "first", "remover", "last", "|", "last", "|", "last" } },
        { "a run adds a run",
            [](const Tree& t) {
                t.parent->runAction(t.once("adder", [t] { t.parent->runAction(t.ticker("new")); }));
                t.parent->runAction(t.ticker("r"));
            },
            { "adder", "r", "|", "r", "new", "|", "r", "new" } },
        { "a completion removes every run and starts another under a key they had",
            [](const Tree& t) {
                auto* out = t.log;
                // A wait of 0 completes in the first frame, before the run under "r" has its turn.
                // The run started in its place takes the same key but must still wait for the next
                // frame.
                t.parent->runAction(Action::waitForDuration(0), std::nullopt, [t, out] {
                    out->push_back("done");
                    t.parent->removeAllActions();
                    t.parent->runAction(t.ticker("late"), "r");
                });
                t.parent->runAction(t.ticker("r"), "r");
            },
            { "done", "|", "late", "|", "late" } },
        { "a child removes a later sibling",
            [](const Tree& t) {
                t.a.lock()->runAction(t.once("a", [t] { t.b.lock()->removeFromParent(); }));
                t.b.lock()->runAction(t.ticker("b"));
                t.c.lock()->runAction(t.ticker("c"));
            },
            { "a", "c", "|", "c", "|", "c" } },
        { "a node removed by its own action finishes its frame with its children",
            [](const Tree& t) {
                auto a = t.a.lock();
                // After setup the parent alone owns this node, so the removal drops the last
                // reference the tree held. The frame itself has to keep the node alive until its
                // sequence and its child are done.
                a->runAction(Action::sequence({ t.once("a", [] { }), Action::removeFromParent(), t.once("a after", [] { }) }));
                auto grandchild = plat::Node::create();
                grandchild->runAction(t.ticker("a's child"));
                a->addChild(grandchild);
                t.b.lock()->runAction(t.ticker("b"));
            },
            { "a", "a after", "a's child", "b", "|", "b", "|", "b" } },
        { "a child adds a sibling and moves a later one to the front",
            [](const Tree& t) {
                t.a.lock()->runAction(t.once("a", [t] {
                    auto d = plat::Node::create();
                    d->runAction(t.ticker("d"));
                    t.parent->addChild(d);
                    // Inserting a node that is already a child here moves it. In the current frame
                    // it must still run once, after b, and the new order shows from the second
                    // frame on.
                    t.parent->insertChild(t.c.lock(), 0);
                }));
                t.b.lock()->runAction(t.ticker("b"));
                t.c.lock()->runAction(t.ticker("c"));
            },
            { "a", "b", "c", "|", "c", "b", "d", "|", "c", "b", "d" } },
        { "a child empties its parent",
            [](const Tree& t) {
                t.a.lock()->runAction(Action::sequence({ t.once("a", [p = t.parent] { p->removeAllChildren(); }), t.once("a after", [] { }) }));
                t.b.lock()->runAction(t.ticker("b"));
                t.c.lock()->runAction(t.ticker("c"));
            },
            { "a", "a after", "|", "|" } },
        { "a grandchild removes its parent",
            [](const Tree& t) {
                auto a = t.a.lock();
                a->runAction(t.ticker("a"));
                auto grandchild = plat::Node::create();
                grandchild->runAction(Action::repeatForever(t.once("a's child", [t] {
                    // The lock guards against the node being gone by the time the step runs.
                    if (auto a = t.a.lock())
                        a->removeFromParent();
                })));
                a->addChild(grandchild);
                t.b.lock()->runAction(t.ticker("b"));
            },
            { "a", "a's child", "b", "|", "b", "|", "b" } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Declared before the scene, so it is destroyed after it and outlives the actions that
        // write to it.
        std::vector<std::string> log;
        auto scene = plat::Scene::create({ 100, 100 });
        auto parent = plat::Node::create();
        scene->addChild(parent);
        Tree tree { parent.get(), {}, {}, {}, &log };
        {
            // The parent alone holds its children.
            auto a = plat::Node::create(), b = plat::Node::create(), c = plat::Node::create();
            parent->addChild(a);
            parent->addChild(b);
            parent->addChild(c);
            tree.a = a;
            tree.b = b;
            tree.c = c;
        }
        each.setUp(tree);
        scene->runFrame(0);
        log.push_back("|");
        scene->runFrame(0.1);
        log.push_back("|");
        scene->runFrame(0.2);
        EXPECT_EQ(log, each.log);
    }
}

}
