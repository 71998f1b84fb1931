/*
 * Holds a body's settings and carries them into box2d. A factory checks the dimensions and builds
 * the body; until PhysicsWorld's createBody gives it a box2d counterpart, setters just store
 * values, and velocity, impulse and force wait in pending members. From then on, property setters
 * end in syncToWorld, which pushes the stored properties across, while velocity, impulse and force
 * go straight to the box2d body. Sizes and velocities are converted from points to metres on the
 * way; impulses and forces pass unscaled.
 */
#include "Platform/Scene/PhysicsBody.h"

#include "Platform/Scene/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <cmath>

namespace plat {

namespace {

b2Vec2 physicsBodyMeters(Size s)
{
    return { static_cast<float>(s.width / PhysicsBody::PointsPerMeter), static_cast<float>(s.height / PhysicsBody::PointsPerMeter) };
}

// NaN and infinity fail as well as zero and negatives, so no such size or mass reaches the density
// division in syncToWorld.
bool physicsBodyPositive(double v)
{
    return std::isfinite(v) && v > 0;
}

}

PhysicsBody::PhysicsBody(Shape shape, Rect rect)
    : m_shape(shape)
    , m_rect(rect)
{
    ++s_liveBodies;
    if (shape == Shape::EdgeLoop)
        m_dynamic = false;
}

PhysicsBody::~PhysicsBody()
{
    --s_liveBodies;
    // The world keeps a raw pointer to this body in its list and in box2d's user data, so both
    // must go before the memory does.
    if (m_world)
        m_world->forgetBody(*this);
}

std::shared_ptr<PhysicsBody> PhysicsBody::bodyWithCircleOfRadius(double radius)
{
    if (!physicsBodyPositive(radius))
        return nullptr;
    // The constructor is private, which rules out make_shared. The rectangle is centred on the
    // node: radius 15 gives origin (-15, -15) and size 30 by 30.
    return std::shared_ptr<PhysicsBody>(new PhysicsBody(Shape::Circle, Rect(-radius, -radius, 2 * radius, 2 * radius)));
}

std::shared_ptr<PhysicsBody> PhysicsBody::bodyWithRectangleOfSize(Size size)
{
    if (!physicsBodyPositive(size.width) || !physicsBodyPositive(size.height))
        return nullptr;
    return std::shared_ptr<PhysicsBody>(new PhysicsBody(Shape::Rectangle, Rect(-size.width / 2, -size.height / 2, size.width, size.height)));
}

std::shared_ptr<PhysicsBody> PhysicsBody::bodyWithEdgeLoopFromRect(Rect rect)
{
    if (!physicsBodyPositive(rect.width()) || !physicsBodyPositive(rect.height()))
        return nullptr;
    return std::shared_ptr<PhysicsBody>(new PhysicsBody(Shape::EdgeLoop, rect));
}

bool PhysicsBody::setMass(double kilograms)
{
    if (!physicsBodyPositive(kilograms))
        return false;
    m_mass = kilograms;
    syncToWorld();
    return true;
}

void PhysicsBody::setFriction(double friction)
{
    // Negative values become 0, and so does NaN, because std::max returns its first argument when
    // the comparison fails.
    m_friction = std::max(0.0, friction);
    syncToWorld();
}

void PhysicsBody::setAffectedByGravity(bool affected)
{
    m_affectedByGravity = affected;
    syncToWorld();
}

void PhysicsBody::setAllowsRotation(bool allows)
{
    m_allowsRotation = allows;
    syncToWorld();
}

void PhysicsBody::setLinearDamping(double damping)
{
    m_linearDamping = std::max(0.0, damping);
    syncToWorld();
}

void PhysicsBody::setDynamic(bool dynamic)
{
    m_dynamic = dynamic && m_shape != Shape::EdgeLoop;
    syncToWorld();
}

Size PhysicsBody::velocity() const
{
    if (!m_worldBody)
        return m_pendingVelocity;
    b2Vec2 v = static_cast<b2Body*>(m_worldBody)->GetLinearVelocity();
    return { v.x * PointsPerMeter, v.y * PointsPerMeter };
}

void PhysicsBody::setVelocity(Size pointsPerSecond)
{
    if (!m_worldBody) {
        m_pendingVelocity = pointsPerSecond;
        return;
    }
    static_cast<b2Body*>(m_worldBody)->SetLinearVelocity(physicsBodyMeters(pointsPerSecond));
}

void PhysicsBody::applyImpulse(Size impulse)
{
    if (!m_worldBody) {
        // Impulses given before joining add up, whereas setVelocity replaces the waiting value.
        m_pendingImpulse.width += impulse.width;
        m_pendingImpulse.height += impulse.height;
        return;
    }
    static_cast<b2Body*>(m_worldBody)->ApplyLinearImpulseToCenter({ static_cast<float>(impulse.width), static_cast<float>(impulse.height) }, true);
}

void PhysicsBody::applyForce(Size force)
{
    if (!m_worldBody) {
        m_pendingForce.width += force.width;
        m_pendingForce.height += force.height;
        return;
    }
    static_cast<b2Body*>(m_worldBody)->ApplyForceToCenter({ static_cast<float>(force.width), static_cast<float>(force.height) }, true);
}

// Carries the properties over to the world's body, if there is one.
void PhysicsBody::syncToWorld()
{
    auto* body = static_cast<b2Body*>(m_worldBody);
    if (!body)
        return;
    // A body that is not dynamic becomes kinematic: forces and gravity leave it alone, but a set
    // velocity still moves it.
    body->SetType(m_shape == Shape::EdgeLoop ? b2_staticBody : m_dynamic ? b2_dynamicBody : b2_kinematicBody);
    body->SetGravityScale(m_affectedByGravity ? 1.0f : 0.0f);
    body->SetFixedRotation(!m_allowsRotation);
    body->SetLinearDamping(static_cast<float>(m_linearDamping));
    if (b2Fixture* fixture = body->GetFixtureList()) {
        fixture->SetFriction(static_cast<float>(m_friction));
        if (m_shape != Shape::EdgeLoop) {
            // Box2d derives mass from density times area in square metres. A 300 by 150 point
            // rectangle is 2 m by 1 m, so a mass of 1 gives density 0.5.
            double area = m_shape == Shape::Circle ? M_PI * std::pow(m_rect.width() / 2 / PointsPerMeter, 2)
                                                   : (m_rect.width() / PointsPerMeter) * (m_rect.height() / PointsPerMeter);
            fixture->SetDensity(static_cast<float>(m_mass / area));
            // SetDensity alone leaves the body's mass as it was; this recomputes it from the
            // fixture.
            body->ResetMassData();
        }
    }
    // A sleeping body is not simulated, so without this a change such as gravity switched on would
    // not show until something else woke it.
    body->SetAwake(true);
}

}
