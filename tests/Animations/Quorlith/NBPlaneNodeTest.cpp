/*
 * Checks animated scene decorations (a plane with banner and trail, a unicorn, a pinwheel, blown
 * leaves, a kite) and a texture blur by building them for a phone-sized scene and comparing node
 * trees, positions and joints with worked-out values. The fixture makes a new scene and runs its
 * first frame at time 0. Tests then step time forward with runTo, which hands the scene absolute
 * times and remembers the last one, so checkpoints within a test must come in ascending order. The
 * pinwheel, blur and kite suites derive from the plane's fixture and use the same scene and clock.
 */
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Animations/Quorlith/NBKiteNode.h"
#include "Animations/Quorlith/NBMiscNode.h"
#include "Animations/Quorlith/NBPlaneNode.h"
#include "Animations/Quorlith/NBTextureAdditions.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/LabelNode.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/PhysicsJoint.h"
#include "Platform/Scene/PhysicsWorld.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veldrin::test;
using plat::Point;
using plat::Size;

namespace {

// Many expectations below spell out 320 and 568, or values derived from them such as 284 and 426,
// so changing this size means reworking those numbers too.
const Size PlanePhone { 320, 568 };

// A phone-sized scene holding the node under test, its frames run on demand.
class NBPlaneNodeTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the random seed is fixed before any node exists,
        // so random choices made while building or animating repeat from run to run.
        ManualClockTest::SetUp();
        plat::random::seed(13);
        scene = plat::Scene::create(PlanePhone);
        scene->runFrame(0);
    }

    // Steps the scene up to the given time, in seconds from the fixture's first frame. The last
    // step is shortened to land exactly on the target: from 0 with a step of 0.25, a target of 0.6
    // runs frames at 0.25, 0.5 and 0.6. A target already reached runs no frame.
    void runTo(double until, double step = 0.25)
    {
        // The small margin stops rounding in the repeated additions from causing an extra, almost
        // zero-length frame just before the target.
        while (time + 1e-9 < until)
            scene->runFrame(time = std::min(until, time + step));
    }

    static void expectNear(Point actual, Point expected, double tolerance = 1e-6)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    std::shared_ptr<plat::Scene> scene;
    double time { 0 };
};

TEST_F(NBPlaneNodeTest, PlaneCrossesRestsOffScreenAndStartsAgain)
{
    auto plane = NBPlaneNode::planeNodeWithSceneSize(PlanePhone);
    scene->addChild(plane);
    auto body = std::dynamic_pointer_cast<plat::SpriteNode>(plane->childNodeWithName("PlaneBody"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->texture() && body->texture()->isLoaded());
    double b = body->size().width;
    // The body is a third of its texture's width in points, so a 120-pixel-wide texture would give
    // the 40-point body used in the examples here.
    EXPECT_DOUBLE_EQ(b, body->texture()->size().width / 3);
    ASSERT_EQ(body->children().size(), 2u);
    auto propeller = body->children()[0];
    expectNear(propeller->position(), { -0.375 * b, 0 });
    EXPECT_DOUBLE_EQ(propeller->zPosition(), 2);
    EXPECT_DOUBLE_EQ(body->children()[1]->zPosition(), 3);
    ASSERT_NE(plane->contrailNode(), nullptr);
    // The trail emitter exists from the start but hangs on no parent until smoking is switched on.
    EXPECT_EQ(plane->contrailNode()->parent(), nullptr);

    // Starts just outside the right edge, half way up (360, 284 for a 40-point body).
    const Point home { 320 + b, 284 };
    expectNear(plane->position(), home);
    runTo(7.5);
    // Half of the 15-second flight covers one scene width plus two body widths. With a 40-point
    // body that is 400 points, from x 360 to -40, while the plane climbs 17.5 points.
    expectNear(plane->position(), { home.x - (320 + 2 * b), 284 + 17.5 });
    EXPECT_NE(propeller->zRotation(), 0);
    runTo(15);
    expectNear(plane->position(), { home.x - 2 * (320 + 2 * b), 284 + 35 });
    // Resting: the propeller stands still, the plane stays off-screen.
    runTo(16);
    double turn = propeller->zRotation();
    // Stops just short of 25 seconds, when the 10-second rest after the flight ends.
    runTo(24.75);
    EXPECT_DOUBLE_EQ(propeller->zRotation(), turn);
    expectNear(plane->position(), { home.x - 2 * (320 + 2 * b), 284 + 35 });
    runTo(25.25);
    EXPECT_FALSE(propeller->isPaused());
    EXPECT_LT(plane->position().x, home.x);
    // A quarter second into the second flight the plane has gone about 13 points at 400 points per
    // 7.5 seconds. The 20-point bound therefore shows that it restarted from home and did not
    // carry on from where it rested.
    EXPECT_GT(plane->position().x, home.x - 20);
}

TEST_F(NBPlaneNodeTest, BannerFollowsTheMessageAndTrailFollowsSmoking)
{
    auto plane = NBPlaneNode::planeNodeWithSceneSize(PlanePhone);
    scene->addChild(plane);
    // Measured before a message is set, because the accumulated frame takes in children and would
    // otherwise include the banner.
    double planeWidth = plane->calculateAccumulatedFrame().width();
    auto banners = [&] {
        int count = 0;
        for (auto& child : plane->children())
            count += dynamic_cast<plat::LabelNode*>(child.get()) != nullptr;
        return count;
    };

    plane->setMessage("Veldrin");
    auto banner = plane->messageNode();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), "Veldrin");
    EXPECT_EQ(banner->fontName(), "HelveticaNeue");
    EXPECT_GT(banner->fontColor().red, 0.9);
    EXPECT_LT(banner->fontColor().green, 0.1);
    double firstWidth = banner->frame().width();
    EXPECT_GT(firstWidth, 0);
    // Half the sum of both widths puts banner and plane edge to edge. A 60-point banner behind a
    // 40-point plane is centred at x 50 and begins at x 20, on the right, since the plane flies
    // left.
    expectNear(banner->position(), { (firstWidth + planeWidth) / 2, 0 });

    plane->setMessage("A much longer banner text");
    EXPECT_EQ(plane->messageNode(), banner);
    EXPECT_EQ(banners(), 1);
    EXPECT_GT(banner->frame().width(), firstWidth);
    expectNear(banner->position(), { (banner->frame().width() + planeWidth) / 2, 0 });

    // An empty message takes the label out of the plane but does not discard it; the next message
    // shows up in the same label object.
    plane->setMessage("");
    EXPECT_EQ(banners(), 0);
    plane->setMessage("Back");
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(banner->text(), "Back");

    plane->setSmoking(true);
    // Switching smoking on twice must still leave a single trail among the children.
    plane->setSmoking(true);
    int trails = 0;
    for (auto& child : plane->children())
        trails += child == plane->contrailNode();
    EXPECT_EQ(trails, 1);
    EXPECT_EQ(plane->contrailNode()->targetNode(), scene);
    // Trail particles stay where they were made while the plane flies on.
    runTo(2);
    // Asserted, not just expected, because taking the front of an empty particle list would be
    // undefined.
    ASSERT_GT(plane->contrailNode()->particleCount(), 5u);
    auto oldest = plane->contrailNode()->particles().front().position;
    EXPECT_GT(oldest.x, plane->position().x + 20);
    plane->setSmoking(false);
    EXPECT_EQ(plane->contrailNode()->parent(), nullptr);
    EXPECT_FALSE(plane->isSmoking());
}

TEST_F(NBPlaneNodeTest, UnicornArcsOverTheSkyThenRests)
{
    auto unicorn = NBPlaneNode::unicornNodeWithSceneSize(PlanePhone);
    scene->addChild(unicorn);
    EXPECT_DOUBLE_EQ(unicorn->xScale(), 0.5);
    auto body = unicorn->childNodeWithName("PlaneBody");
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->zRotation(), M_PI / 2, 1e-5);
    ASSERT_NE(unicorn->contrailNode(), nullptr);
    EXPECT_EQ(unicorn->contrailNode()->name(), "fart");

    // 3.2 s over the top for a 320-point-wide scene, peaking at (160, 426).
    runTo(1.6, 0.05);
    expectNear(unicorn->position(), { 160, 426 }, 2);
    runTo(3.2, 0.05);
    // The path is a circle of radius 320 around (160, 106), so its top is at (160, 426). At about
    // 45 degrees it ends near (386, 332), beyond the right edge of the scene.
    Point end { 160 + 320 * std::cos(0.7853975), 426 - 320 + 320 * std::sin(0.7853975) };
    expectNear(unicorn->position(), end, 1);
    // The rest lasts 100 seconds after the 3.2-second arc, so the next round begins at 103.2,
    // between this checkpoint and the next.
    runTo(103);
    expectNear(unicorn->position(), end, 1);
    // Back to the start, and over again.
    runTo(103.25);
    EXPECT_LT(unicorn->position().x, 0);
}

// The other decorations share the plane's scene.
class NBMiscNodeTest : public NBPlaneNodeTest { };
// Adds nothing to the fixture; the separate type gives these tests their own suite name while
// reusing the scene and runTo.
class NBKiteNodeTest : public NBPlaneNodeTest { };

TEST_F(NBMiscNodeTest, PinwheelTurnsOnceASecondOnItsStickAndWindBlowsLeaves)
{
    auto pinwheel = NBMiscNode::pinwheelNodeWithSceneSize(PlanePhone);
    scene->addChild(pinwheel);
    EXPECT_DOUBLE_EQ(pinwheel->zPosition(), 100);
    ASSERT_EQ(pinwheel->children().size(), 2u);
    auto stick = std::dynamic_pointer_cast<plat::SpriteNode>(pinwheel->children()[0]);
    auto fan = std::dynamic_pointer_cast<plat::SpriteNode>(pinwheel->children()[1]);
    ASSERT_TRUE(stick && fan && stick->texture()->isLoaded() && fan->texture()->isLoaded());
    // The stick is drawn at half scale, so half its unscaled size is its size on screen. The
    // negative x scale only mirrors it.
    double w = stick->size().width / 2, h = stick->size().height / 2;
    EXPECT_DOUBLE_EQ(stick->xScale(), -0.5);
    // The stick's right edge on the scene's, its foot a third of the way up.
    EXPECT_NEAR(stick->frame().maxX(), 320, 1e-9);
    EXPECT_NEAR(stick->frame().minY(), 568.0 / 3, 1e-9);
    // The fan sits at the stick's upper left corner: one drawn width in from the right edge and
    // one drawn height above the foot.
    expectNear(fan->position(), { 320 - w, 568.0 / 3 + h });
    EXPECT_DOUBLE_EQ(fan->xScale(), 0.5);
    EXPECT_DOUBLE_EQ(fan->zPosition(), 1);
    runTo(0.25);
    EXPECT_NEAR(fan->zRotation(), M_PI / 2, 1e-9);
    runTo(1);
    // The angle keeps growing through a full turn and is not wrapped back to zero.
    EXPECT_NEAR(fan->zRotation(), 2 * M_PI, 1e-9);

    auto wind = NBMiscNode::windNodeWithSceneSize(PlanePhone);
    const std::pair<const char*, double> leaves[] = { { "Leaf", 20 }, { "Leaf1", 10 }, { "Leaf2", 0 } };
    ASSERT_EQ(wind->children().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wind->children()[i]->name(), leaves[i].first);
        expectNear(wind->children()[i]->position(), { 0, leaves[i].second });
    }
    for (auto& empty : { NBMiscNode::hotNodeWithSceneSize(PlanePhone), NBMiscNode::coldNodeWithSceneSize(PlanePhone) }) {
        EXPECT_TRUE(empty->children().empty());
        EXPECT_DOUBLE_EQ(empty->zPosition(), 100);
    }
}

TEST_F(NBMiscNodeTest, BlurredTextureSpreadsBeyondThePicture)
{
    auto sharp = plat::Texture::named("FAN.png");
    ASSERT_TRUE(sharp->isLoaded());
    auto blurred = nb_blurredTextureWithName("FAN.png");
    ASSERT_TRUE(blurred->isLoaded());
    // Three radii of 10 points on every side.
    EXPECT_EQ(blurred->size(), (Size { sharp->size().width + 60, sharp->size().height + 60 }));
    // The second argument of 2 doubles the margin to 60 points a side, adding 120 to each
    // dimension, while the picture's own share of the size stays the same.
    EXPECT_EQ(nb_blurredTextureWithName("FAN.png", 2)->size(), (Size { sharp->size().width + 120, sharp->size().height + 120 }));
    auto& image = *blurred->image();
    Size size = blurred->size();
    EXPECT_GT(image.colorAt({ size.width / 2, size.height / 2 }).alpha, 0.2);
    // Soft around the picture's old edge, clear at the far corner.
    EXPECT_GT(image.colorAt({ size.width / 2, 30 }).alpha, 0.01);
    EXPECT_LT(image.colorAt({ 1, 1 }).alpha, 0.01);
    // A missing picture still yields a texture object, only one that is not loaded, so callers can
    // ask it directly.
    EXPECT_FALSE(nb_blurredTextureWithName("no such picture.png")->isLoaded());
}

TEST_F(NBKiteNodeTest, TailHangsOnJointsThatHold)
{
    auto kite = NBKiteNode::newKiteNodeWithSceneSize(PlanePhone);
    EXPECT_DOUBLE_EQ(kite->zPosition(), 100);
    // The kite, twenty segments and two bows; one fixed joint, nineteen pins, two bow joints.
    ASSERT_EQ(kite->children().size(), 23u);
    ASSERT_EQ(kite->jointArray().size(), 22u);
    EXPECT_EQ(kite->jointArray()[0]->kind(), plat::PhysicsJoint::Kind::Fixed);
    int pins = 0;
    for (auto& joint : kite->jointArray()) {
        if (joint->kind() != plat::PhysicsJoint::Kind::Pin)
            continue;
        ++pins;
        EXPECT_TRUE(joint->shouldEnableLimits());
        EXPECT_DOUBLE_EQ(joint->lowerAngleLimit(), -0.1);
        EXPECT_DOUBLE_EQ(joint->upperAngleLimit(), 0.1);
    }
    EXPECT_EQ(pins, 19);
    // Twenty segments of mass 0.1 and two bows of 0.2 weigh 2.4 in all, which gives 23.52 at 9.8.
    EXPECT_NEAR(kite->accumulatedForce(), 9.8 * (20 * 0.1 + 2 * 0.2), 1e-9);
    ASSERT_NE(kite->mainKite(), nullptr);
    EXPECT_DOUBLE_EQ(kite->mainKite()->mass(), 200);
    EXPECT_FALSE(kite->mainKite()->isAffectedByGravity());
    auto kiteSprite = kite->children()[0];
    expectNear(kiteSprite->position(), { 320 * 2.0 / 3, 568 * 0.75 });
    auto first = std::dynamic_pointer_cast<plat::SpriteNode>(kite->children()[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->position().y, kiteSprite->frame().minY() + first->size().height / 2, 1e-9);
    EXPECT_EQ(kite->lastNode(), kite->children().back());

    // Measures the distance between the two nodes of each joint, in jointArray order, so that
    // entries taken before and after the simulation can be compared index by index.
    auto gaps = [&] {
        std::vector<double> result;
        for (auto& joint : kite->jointArray()) {
            auto* a = joint->bodyA()->node();
            auto* b = joint->bodyB()->node();
            result.push_back(std::hypot(a->position().x - b->position().x, a->position().y - b->position().y));
        }
        return result;
    };
    auto atRest = gaps();

    // Not in a scene: nothing to activate.
    EXPECT_FALSE(kite->activate());
    scene->addChild(kite);
    ASSERT_TRUE(kite->activate());
    // Each joint and a limit joint beside it.
    EXPECT_EQ(scene->physicsWorld().joints().size(), 44u);

    // Physics runs in finer steps than the default quarter second, 90 frames over three seconds.
    runTo(3, 1.0 / 30);
    // Tugged by the kite and kicked by the bows, every joint still holds its two parts together.
    auto after = gaps();
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        // Allows 3 points of stretch over the distance at rest; a joint that let go would let its
        // parts drift further.
        EXPECT_LT(after[i], atRest[i] + 3);
    }
    EXPECT_NE(kite->lastNode()->position(), first->position());
}

}
