/*
 * Tests a scene's physics by stepping frames by hand: contacts, motion under gravity, impulses and
 * forces, an edge loop, and joints. The fixture owns the scene and its running time. Each test
 * attaches bodies to nodes, puts those in the scene, runs frames for a while, then checks
 * positions, velocities or logged contacts. Time carries on from one run to the next, so later
 * checks in a test start from the state earlier ones left.
 */
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/PhysicsJoint.h"
#include "Platform/Scene/PhysicsWorld.h"
#include "Platform/Scene/Scene.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veldrin::test;
using plat::PhysicsBody;
using plat::PhysicsJoint;
using plat::Point;

namespace {

// Keeps bare node pointers, in whichever order the world names the two bodies, so a test must hold
// its nodes for as long as it compares them.
struct PhysicsContactLog : plat::PhysicsContactDelegate {
    std::vector<std::pair<plat::Node*, plat::Node*>> contacts;
    void didBeginContact(const plat::PhysicsContact& contact) override
    {
        contacts.push_back({ contact.bodyA->node(), contact.bodyB->node() });
    }
};

// A 320 × 568 scene, its frames a sixtieth of a second apart.
class ScenePhysicsTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        scene = plat::Scene::create({ 320, 568 });
        // A first frame at time 0 matches `time`, so the next one is a sixtieth of a second after
        // it.
        scene->runFrame(0);
    }

    std::shared_ptr<plat::Node> bodyNode(std::shared_ptr<PhysicsBody> body, Point at)
    {
        auto node = plat::Node::create();
        node->setPosition(at);
        node->setPhysicsBody(std::move(body));
        scene->addChild(node);
        return node;
    }

    // Sums of 1/60 seldom land exactly on `end`; the 1e-9 keeps a rounding error from adding a
    // frame. So 0.5 runs 30 frames and 1.0 / 60 exactly one, which the force test needs.
    void runFor(double seconds)
    {
        for (double end = time + seconds; time + 1e-9 < end;)
            scene->runFrame(time += 1.0 / 60);
    }

    static double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

    std::shared_ptr<plat::Scene> scene;
    double time { 0 };
};

TEST_F(ScenePhysicsTest, ContactsAreReportedForOverlappingBodiesOnlyAndOncePerContact)
{
    auto log = std::make_shared<PhysicsContactLog>();
    scene->physicsWorld().setContactDelegate(log);
    // Without gravity, and with collision masks of 0 below, overlapping circles are neither moved
    // nor pushed apart.
    scene->physicsWorld().setGravity({ 0, 0 });
    auto make = [&](Point at, std::uint32_t category, std::uint32_t contacts) {
        auto body = PhysicsBody::bodyWithCircleOfRadius(10);
        body->setCategoryBitMask(category);
        body->setContactTestBitMask(contacts);
        body->setCollisionBitMask(0);
        return bodyNode(body, at);
    };
    // Circles of radius 10 overlap when their centres are under 20 apart: the rock is 15 away, the
    // cloud 12. Only the ship asks for contacts, with mask 2, which matches the rock's category 2
    // but not the cloud's 4.
    auto ship = make({ 100, 100 }, 1, 2);
    auto rock = make({ 115, 100 }, 2, 0);    // overlaps the ship
    auto farRock = make({ 200, 100 }, 2, 0); // near nothing
    auto cloud = make({ 100, 112 }, 4, 0);   // overlaps, but nobody tests for it
    runFor(0.5);
    ASSERT_EQ(log->contacts.size(), 1u);
    auto [a, b] = log->contacts[0];
    EXPECT_TRUE((a == ship.get() && b == rock.get()) || (a == rock.get() && b == ship.get()));

    // Apart and together again: a second contact.
    rock->setPosition({ 160, 100 });
    // These frames step the world with the circles 60 apart, so that the return counts as a new
    // contact.
    runFor(0.1);
    rock->setPosition({ 112, 100 });
    runFor(0.1);
    EXPECT_EQ(log->contacts.size(), 2u);
    (void)farRock;
    (void)cloud;
}

TEST_F(ScenePhysicsTest, GravityImpulsesAndForcesMoveBodiesAndBadBodiesAreRefused)
{
    auto falling = PhysicsBody::bodyWithRectangleOfSize({ 10, 10 });
    auto floating = PhysicsBody::bodyWithRectangleOfSize({ 10, 10 });
    floating->setAffectedByGravity(false);
    // Undamped, the balloon keeps the speed an impulse gives it, so the distances below can be
    // worked out exactly.
    floating->setLinearDamping(0);
    ASSERT_TRUE(floating->setMass(2));
    auto stone = bodyNode(falling, { 50, 400 });
    auto balloon = bodyNode(floating, { 200, 400 });
    runFor(0.5);
    // Half a second of 9.8 m/s² at 150 points a metre: about 184 points down.
    EXPECT_NEAR(stone->position().y, 400 - 0.5 * 9.8 * 0.25 * PhysicsBody::PointsPerMeter, 12);
    EXPECT_NEAR(balloon->position().y, 400, 1e-3);

    // 3 N·s on 2 kg: 1.5 m/s at once.
    floating->applyImpulse({ 3, 0 });
    EXPECT_NEAR(floating->velocity().width, 1.5 * PhysicsBody::PointsPerMeter, 1e-3);
    runFor(1);
    // At 225 points a second it goes from 200 to about 425, past the scene's width of 320: no edge
    // loop stops it here.
    EXPECT_NEAR(balloon->position().x, 200 + 1.5 * PhysicsBody::PointsPerMeter, 5);
    // A force acts for one step: 120 N for 1/60 s on 2 kg is 1 m/s more.
    floating->applyForce({ 120, 0 });
    runFor(1.0 / 60);
    EXPECT_NEAR(floating->velocity().width, 2.5 * PhysicsBody::PointsPerMeter, 1);

    EXPECT_EQ(PhysicsBody::bodyWithCircleOfRadius(0), nullptr);
    EXPECT_EQ(PhysicsBody::bodyWithRectangleOfSize({ 10, 0 }), nullptr);
    EXPECT_EQ(PhysicsBody::bodyWithEdgeLoopFromRect({ 0, 0, -5, 10 }), nullptr);
    EXPECT_FALSE(floating->setMass(0));
    // NaN compares false with everything, so a plain test for mass <= 0 would let it through.
    EXPECT_FALSE(floating->setMass(std::nan("")));
    EXPECT_DOUBLE_EQ(floating->mass(), 2);
}

TEST_F(ScenePhysicsTest, EdgeLoopStopsBodiesThatCollideWithIt)
{
    // The loop's node sits at the origin, so the rectangle coincides with the scene's bounds.
    bodyNode(PhysicsBody::bodyWithEdgeLoopFromRect({ 0, 0, 320, 568 }), { 0, 0 });
    auto ball = bodyNode(PhysicsBody::bodyWithCircleOfRadius(10), { 160, 100 });
    runFor(2);
    // At rest on the floor, the ball's centre is one radius above it.
    EXPECT_NEAR(ball->position().y, 10, 2);
}

TEST_F(ScenePhysicsTest, JointsHoldBodiesTogetherWithinOneScene)
{
    auto anchor = PhysicsBody::bodyWithRectangleOfSize({ 20, 20 });
    anchor->setDynamic(false);
    auto weight = PhysicsBody::bodyWithRectangleOfSize({ 10, 10 });
    auto welded = PhysicsBody::bodyWithRectangleOfSize({ 10, 10 });
    auto loose = PhysicsBody::bodyWithRectangleOfSize({ 10, 10 });
    auto top = bodyNode(anchor, { 160, 400 });
    auto hanging = bodyNode(weight, { 160, 370 });
    auto stuck = bodyNode(welded, { 200, 400 });
    // Joined to nothing, this one shows that gravity is at work while the joints hold the others.
    auto falling = bodyNode(loose, { 100, 400 });
    auto& world = scene->physicsWorld();

    auto pin = PhysicsJoint::pin(anchor, weight, { 160, 400 });
    pin->setShouldEnableLimits(true);
    pin->setLowerAngleLimit(-0.1);
    pin->setUpperAngleLimit(0.1);
    EXPECT_TRUE(world.addJoint(pin));
    EXPECT_FALSE(world.addJoint(pin));
    EXPECT_TRUE(world.addJoint(PhysicsJoint::fixed(anchor, welded, { 180, 400 })));
    // A sideways push makes the weight swing against its limits; left alone it would hang straight
    // and prove nothing about them.
    weight->applyImpulse({ 5, 0 });
    runFor(2);
    // The pin keeps the weight 30 points from its pivot and nearly straight below it.
    EXPECT_NEAR(distance(hanging->position(), top->position()), 30, 2);
    // 0.1 radians on a 30 point arm is about 3 points sideways, plus 2 of tolerance.
    EXPECT_LT(std::abs(hanging->position().x - 160), 30 * std::sin(0.1) + 2);
    EXPECT_NEAR(stuck->position().y, 400, 1);
    EXPECT_LT(falling->position().y, 200);

    // A limit joint lets bodies come closer but not further apart than when it was made.
    auto a = PhysicsBody::bodyWithCircleOfRadius(5), b = PhysicsBody::bodyWithCircleOfRadius(5);
    a->setDynamic(false);
    auto pivot = bodyNode(a, { 60, 500 });
    auto bob = bodyNode(b, { 60, 460 });
    // The bob starts 40 points below a pivot that can't move, so gravity pulls straight against
    // the limit.
    EXPECT_TRUE(world.addJoint(PhysicsJoint::limit(a, b, pivot->position(), bob->position())));
    runFor(1);
    EXPECT_LE(distance(pivot->position(), bob->position()), 41);

    // Bodies of another scene, or of no scene, are not joined.
    auto other = plat::Scene::create({ 10, 10 });
    auto elsewhere = plat::Node::create();
    auto foreign = PhysicsBody::bodyWithCircleOfRadius(5);
    elsewhere->setPhysicsBody(foreign);
    other->addChild(elsewhere);
    EXPECT_FALSE(world.addJoint(PhysicsJoint::fixed(anchor, foreign, { 0, 0 })));
    EXPECT_FALSE(world.addJoint(PhysicsJoint::fixed(anchor, PhysicsBody::bodyWithCircleOfRadius(5), { 0, 0 })));
    // A body can't be joined to itself either.
    EXPECT_FALSE(world.addJoint(PhysicsJoint::fixed(anchor, anchor, { 0, 0 })));

    // A body that leaves the scene leaves the world, and its joints with it.
    hanging->removeFromParent();
    runFor(0.1);
    // The test still holds both the pin and the weight's body, so it is leaving the scene, not
    // being destroyed, that ends the joint.
    EXPECT_FALSE(pin->isActive());
}

}
