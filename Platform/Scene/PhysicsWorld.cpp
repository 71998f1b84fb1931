/*
 * Runs a scene's bodies and joints in a box2d world and brings the results back to the nodes. Each
 * simulate call first matches the bodies to the node tree, then advances in fixed steps, places
 * the nodes and finally hands the collected contacts to the delegate. Private owns the box2d world
 * and receives its callbacks; raw pointers in box2d's user data lead back to our bodies and
 * joints, so they must be unhooked before those objects die. The last placed position and
 * rotation, kept in each body, tell a node moved from outside from one the simulation moved.
 */
#include "Platform/Scene/PhysicsWorld.h"

#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/PhysicsJoint.h"
#include "Platform/Scene/Scene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// The step length stays constant whatever the frame rate, as box2d's solver behaves more steadily
// that way; simulate keeps the remainder for later.
constexpr double PhysicsStep = 1.0 / 60;
// A frame longer than this many steps (a stalled clock) is not caught up in full.
constexpr int PhysicsMaxStepsPerFrame = 120;
// Long chains of light bodies hanging from a heavy one (the kite's tail) stretch apart with box2d's
// usual 8 and 3 solver passes; these hold them while costing little for the few bodies a scene has.
constexpr int PhysicsVelocityIterations = 20;
constexpr int PhysicsPositionIterations = 20;

b2Vec2 physicsMeters(Point p)
{
    return { static_cast<float>(p.x / PhysicsBody::PointsPerMeter), static_cast<float>(p.y / PhysicsBody::PointsPerMeter) };
}

Point physicsPoints(b2Vec2 v)
{
    return { v.x * PhysicsBody::PointsPerMeter, v.y * PhysicsBody::PointsPerMeter };
}

// Relies on createBody having stored the PhysicsBody pointer in the box2d body's user data.
PhysicsBody* physicsBodyOf(b2Fixture* fixture)
{
    return reinterpret_cast<PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
}

// One direction is enough: with categories 1 and 2 and collision masks 2 and 0, the first body's
// mask meets the second's category, so the pair collides.
bool physicsCollide(const PhysicsBody& a, const PhysicsBody& b)
{
    return (a.categoryBitMask() & b.collisionBitMask()) || (b.categoryBitMask() & a.collisionBitMask());
}

bool physicsReports(const PhysicsBody& a, const PhysicsBody& b)
{
    return (a.categoryBitMask() & b.contactTestBitMask()) || (b.categoryBitMask() & a.contactTestBitMask());
}

// The node's position in scene coordinates.
Point physicsScenePosition(const Node& node, const Scene& scene)
{
    auto parent = node.parent();
    return parent ? scene.convertPointFromNode(node.position(), *parent) : node.position();
}

}

struct PhysicsWorld::Private : b2ContactListener, b2ContactFilter, b2DestructionListener {
    PhysicsWorld& owner;
    // Starts with the same gravity as m_gravity in PhysicsWorld; the two must be changed together,
    // as setGravity does.
    b2World world { b2Vec2(0, -9.8f) };
    std::vector<PhysicsBody*> bodies;
    struct PendingContact {
        std::weak_ptr<PhysicsBody> a, b;
        Point point;
    };
    std::vector<PendingContact> contacts;
    double accumulated { 0 };

    explicit Private(PhysicsWorld& world_) : owner(world_)
    {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetDestructionListener(this);
    }

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // Report-only pairs must pass too, since box2d makes no contact for a refused pair and
        // BeginContact would never hear of it. PreSolve then takes away their physical response.
        auto *bodyA = physicsBodyOf(a), *bodyB = physicsBodyOf(b);
        return physicsCollide(*bodyA, *bodyB) || physicsReports(*bodyA, *bodyB);
    }

    void BeginContact(b2Contact* contact) override
    {
        if (!contact->IsTouching())
            return;
        auto *a = physicsBodyOf(contact->GetFixtureA()), *b = physicsBodyOf(contact->GetFixtureB());
        if (!physicsReports(*a, *b))
            return;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        Point point = contact->GetManifold()->pointCount > 0 ? physicsPoints(manifold.points[0]) : Point {};
        // Box2d is locked during a step, so the contact is queued for simulate to deliver
        // afterwards. Weak pointers let a body disappear in between.
        contacts.push_back({ a->weak_from_this(), b->weak_from_this(), point });
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // Bodies that only report each other pass through.
        if (!physicsCollide(*physicsBodyOf(contact->GetFixtureA()), *physicsBodyOf(contact->GetFixtureB())))
            contact->SetEnabled(false);
    }

    void SayGoodbye(b2Joint* joint) override
    {
        // Box2d calls this when destroying a body takes its joints along, not on a direct
        // DestroyJoint. Clearing the pointer keeps removeJoint from destroying the same joint
        // again.
        auto* ours = reinterpret_cast<PhysicsJoint*>(joint->GetUserData().pointer);
        if (!ours)
            return;
        ours->m_worldJoint = nullptr;
        std::erase_if(owner.m_joints, [&](const std::shared_ptr<PhysicsJoint>& j) { return j.get() == ours; });
    }

    void SayGoodbye(b2Fixture*) override { }

    // The body must not be in a world yet. Its node gives the starting place and angle, and its
    // pending values the starting motion.
    void createBody(PhysicsBody& body, const Node& node, const Scene& scene)
    {
        Point position = physicsScenePosition(node, scene);
        b2BodyDef def;
        def.position = physicsMeters(position);
        def.angle = static_cast<float>(node.zRotation());
        def.userData.pointer = reinterpret_cast<uintptr_t>(&body);
        b2Body* b2 = world.CreateBody(&def);
        const double ppm = PhysicsBody::PointsPerMeter;
        const Rect& r = body.m_rect;
        b2FixtureDef fixture;
        // The shapes are declared outside the switch because fixture.shape points at one of them
        // until CreateFixture, which makes its own copy.
        b2CircleShape circle;
        b2PolygonShape box;
        b2ChainShape loop;
        switch (body.shape()) {
        case PhysicsBody::Shape::Circle:
            circle.m_radius = static_cast<float>(r.width() / 2 / ppm);
            fixture.shape = &circle;
            break;
        case PhysicsBody::Shape::Rectangle:
            // SetAsBox takes half extents: a width of 300 points is 2 m, passed as 1.
            box.SetAsBox(static_cast<float>(r.width() / 2 / ppm), static_cast<float>(r.height() / 2 / ppm));
            fixture.shape = &box;
            break;
        case PhysicsBody::Shape::EdgeLoop: {
            // Chains collide on one side only: wound clockwise, they face inwards and hold what
            // is inside the loop (the scene's edge).
            b2Vec2 corners[4] = { physicsMeters({ r.minX(), r.minY() }), physicsMeters({ r.minX(), r.maxY() }),
                physicsMeters({ r.maxX(), r.maxY() }), physicsMeters({ r.maxX(), r.minY() }) };
            loop.CreateLoop(corners, 4);
            fixture.shape = &loop;
            break;
        }
        }
        // A provisional value: for circles and rectangles syncToWorld replaces it with the density
        // that yields the body's mass.
        fixture.density = 1;
        b2->CreateFixture(&fixture);
        // These links come before syncToWorld, which does nothing while m_worldBody is null.
        body.m_world = &owner;
        body.m_worldBody = b2;
        body.m_lastScenePosition = position;
        body.m_lastRotation = node.zRotation();
        // Type and mass must be set before any motion. The new box2d body is static by default and
        // would ignore velocity and impulse, and the impulse is divided by the mass: 4
        // newton-seconds on 2 kg adds 2 m/s, or 300 points per second.
        body.syncToWorld();
        b2->SetLinearVelocity(physicsMeters({ body.m_pendingVelocity.width, body.m_pendingVelocity.height }));
        b2->ApplyLinearImpulseToCenter({ static_cast<float>(body.m_pendingImpulse.width), static_cast<float>(body.m_pendingImpulse.height) }, true);
        b2->ApplyForceToCenter({ static_cast<float>(body.m_pendingForce.width), static_cast<float>(body.m_pendingForce.height) }, true);
        // Cleared so that a body which leaves and joins again does not receive the same push
        // twice.
        body.m_pendingVelocity = body.m_pendingImpulse = body.m_pendingForce = {};
        bodies.push_back(&body);
    }

    void destroyBody(PhysicsBody& body)
    {
        // Also destroys the box2d joints attached to the body, which come back through SayGoodbye.
        if (auto* b2 = static_cast<b2Body*>(body.m_worldBody))
            world.DestroyBody(b2);
        body.m_worldBody = nullptr;
        body.m_world = nullptr;
        std::erase(bodies, &body);
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : m_scene(scene)
    , m_private(std::make_unique<Private>(*this))
{
}

PhysicsWorld::~PhysicsWorld()
{
    for (auto& joint : m_joints)
        joint->m_worldJoint = nullptr;
    m_joints.clear();
    // Bodies can outlive the world, held by their nodes or by other owners; with m_world left set,
    // their destructors would call into a world that is gone.
    for (auto* body : m_private->bodies) {
        body->m_worldBody = nullptr;
        body->m_world = nullptr;
    }
    m_private->world.SetDestructionListener(nullptr);
}

void PhysicsWorld::setGravity(Size gravity)
{
    m_gravity = gravity;
    // Passed on without dividing by PointsPerMeter, because gravity is already in metres per
    // second squared.
    m_private->world.SetGravity({ static_cast<float>(gravity.width), static_cast<float>(gravity.height) });
}

std::size_t PhysicsWorld::bodyCount() const
{
    return m_private->bodies.size();
}

void PhysicsWorld::forgetBody(PhysicsBody& body)
{
    m_private->destroyBody(body);
}

// Makes the world's bodies match the node tree: walks it with an explicit stack, creates the
// bodies that are new, moves those whose nodes were moved, and destroys those no longer found.
void PhysicsWorld::syncBodies()
{
    auto& p = *m_private;
    std::vector<PhysicsBody*> seen;
    std::vector<const Node*> stack { &m_scene };
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        for (auto& child : node->children())
            stack.push_back(child.get());
        auto& body = node->physicsBody();
        if (!body || node == &m_scene)
            continue;
        seen.push_back(body.get());
        // A node may have come from another scene. The old world lets go first, which also clears
        // m_world so that the body is created here below.
        if (body->m_world && body->m_world != this)
            body->m_world->forgetBody(*body);
        if (!body->m_world) {
            p.createBody(*body, *node, m_scene);
            continue;
        }
        // A node moved by an action or by code takes its body along.
        Point position = physicsScenePosition(*node, m_scene);
        auto* b2 = static_cast<b2Body*>(body->m_worldBody);
        // simulate stores what it wrote to the node, so any difference means something else moved
        // it. The body is then placed directly and keeps its velocity.
        if (position != body->m_lastScenePosition || node->zRotation() != body->m_lastRotation) {
            b2->SetTransform(physicsMeters(position), static_cast<float>(node->zRotation()));
            b2->SetAwake(true);
            body->m_lastScenePosition = position;
            body->m_lastRotation = node->zRotation();
        }
    }
    // Sorted for the binary search below. The loop runs over a copy because destroyBody erases
    // from p.bodies.
    std::ranges::sort(seen);
    auto bodies = p.bodies;
    for (auto* body : bodies)
        if (!std::ranges::binary_search(seen, body))
            p.destroyBody(*body);
}

bool PhysicsWorld::addJoint(const std::shared_ptr<PhysicsJoint>& joint)
{
    if (!joint || joint->isActive() || !joint->bodyA() || !joint->bodyB() || joint->bodyA() == joint->bodyB())
        return false;
    for (auto* body : { joint->bodyA().get(), joint->bodyB().get() })
        if (!body->node() || body->node()->scene() != &m_scene)
            return false;
    // Bodies attached since the last frame get their box2d counterparts here, and moved nodes
    // bring theirs along, so the joint is measured from current positions.
    syncBodies();
    auto* a = static_cast<b2Body*>(joint->bodyA()->m_worldBody);
    auto* b = static_cast<b2Body*>(joint->bodyB()->m_worldBody);
    if (!a || !b)
        return false;
    // The definitions leave collideConnected at box2d's default of false, so two joined bodies
    // neither collide with nor report each other.
    b2Joint* made = nullptr;
    switch (joint->kind()) {
    case PhysicsJoint::Kind::Fixed: {
        b2WeldJointDef def;
        def.Initialize(a, b, physicsMeters(joint->anchorA()));
        made = m_private->world.CreateJoint(&def);
        break;
    }
    case PhysicsJoint::Kind::Pin: {
        b2RevoluteJointDef def;
        def.Initialize(a, b, physicsMeters(joint->anchorA()));
        // The limits are copied now, and the joint's setters only store values, so set them before
        // adding. Angles count from the bodies' relative rotation at this moment, which is zero.
        def.enableLimit = joint->shouldEnableLimits();
        def.lowerAngle = static_cast<float>(joint->lowerAngleLimit());
        def.upperAngle = static_cast<float>(joint->upperAngleLimit());
        made = m_private->world.CreateJoint(&def);
        break;
    }
    case PhysicsJoint::Kind::Limit: {
        b2DistanceJointDef def;
        // Initialize measures the distance between the anchors: 300 points apart gives a length of
        // 2 m, which becomes the maximum below.
        def.Initialize(a, b, physicsMeters(joint->anchorA()), physicsMeters(joint->anchorB()));
        // A rope: slack below the present distance, taut at it.
        def.maxLength = def.length;
        def.minLength = 0;
        def.stiffness = 0;
        def.damping = 0;
        made = m_private->world.CreateJoint(&def);
        break;
    }
    }
    if (!made)
        return false;
    // Lets SayGoodbye find our joint from box2d's. The raw pointer stays valid because m_joints
    // shares ownership.
    made->GetUserData().pointer = reinterpret_cast<uintptr_t>(joint.get());
    joint->m_worldJoint = made;
    m_joints.push_back(joint);
    return true;
}

void PhysicsWorld::removeJoint(const std::shared_ptr<PhysicsJoint>& joint)
{
    // The search in m_joints also turns away a joint held by another world, whose box2d joint must
    // not be destroyed through this one.
    if (!joint || !joint->m_worldJoint || std::ranges::find(m_joints, joint) == m_joints.end())
        return;
    auto* made = static_cast<b2Joint*>(joint->m_worldJoint);
    joint->m_worldJoint = nullptr;
    // DestroyJoint does not call SayGoodbye, so the pointer and the list entry are cleared by hand
    // here.
    m_private->world.DestroyJoint(made);
    std::erase(m_joints, joint);
}

void PhysicsWorld::removeAllJoints()
{
    // Loops over a copy, since removeJoint erases from m_joints.
    auto joints = m_joints;
    for (auto& joint : joints)
        removeJoint(joint);
}

void PhysicsWorld::simulate(TimeInterval elapsed)
{
    auto& p = *m_private;
    syncBodies();
    if (p.bodies.empty())
        return;
    // Time is gathered until it fills whole steps: 0.04 s at speed 1 runs two steps and leaves
    // about 0.0067 s for the next frame. Negative time counts as zero.
    p.accumulated += std::max(0.0, elapsed) * m_speed;
    int steps = 0;
    while (p.accumulated >= PhysicsStep && steps < PhysicsMaxStepsPerFrame) {
        p.world.Step(static_cast<float>(PhysicsStep), PhysicsVelocityIterations, PhysicsPositionIterations);
        p.accumulated -= PhysicsStep;
        ++steps;
    }
    // At the limit the rest is dropped, or a long stall would burden the following frames: 5 s
    // runs 120 steps, which is 2 s, and forgets the other 3.
    if (steps == PhysicsMaxStepsPerFrame)
        p.accumulated = 0;
    // Nodes go where their bodies are.
    for (auto* body : p.bodies) {
        auto* b2 = static_cast<b2Body*>(body->m_worldBody);
        Node* node = body->node();
        if (!b2 || !node || b2->GetType() == b2_staticBody)
            continue;
        Point position = physicsPoints(b2->GetPosition());
        auto parent = node->parent();
        // Box2d works in scene coordinates, while a node's position is relative to its parent.
        node->setPosition(parent ? parent->convertPointFromNode(position, m_scene) : position);
        if (body->allowsRotation())
            node->setZRotation(b2->GetAngle());
        // Read back from the node instead of reusing position, because conversion may round;
        // syncBodies compares exactly and would otherwise see a move that never happened.
        body->m_lastScenePosition = physicsScenePosition(*node, m_scene);
        body->m_lastRotation = node->zRotation();
    }
    if (p.contacts.empty())
        return;
    // Taken out of the queue before any delegate call, and after the loop over the bodies, so a
    // delegate that adds or removes nodes disturbs neither. Without a delegate the contacts are
    // discarded.
    auto contacts = std::move(p.contacts);
    p.contacts.clear();
    auto delegate = m_contactDelegate.lock();
    if (!delegate)
        return;
    for (auto& pending : contacts) {
        // Locking keeps both bodies alive during the call; a pair with a body already gone,
        // perhaps through an earlier delegate call, is skipped.
        auto a = pending.a.lock(), b = pending.b.lock();
        if (a && b)
            delegate->didBeginContact({ a, b, pending.point });
    }
}

}
