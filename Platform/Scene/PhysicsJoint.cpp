/*
 * Builds the descriptions of links between two bodies, sharing ownership of both. Nothing reaches
 * box2d here: the factories only record kind, bodies and anchors, and accept null bodies, which
 * PhysicsWorld::addJoint refuses later.
 */
#include "Platform/Scene/PhysicsJoint.h"

namespace plat {

PhysicsJoint::PhysicsJoint(Kind kind, std::shared_ptr<PhysicsBody> a, std::shared_ptr<PhysicsBody> b, Point anchorA, Point anchorB)
    : m_kind(kind)
    , m_bodyA(std::move(a))
    , m_bodyB(std::move(b))
    , m_anchorA(anchorA)
    , m_anchorB(anchorB)
{
}

std::shared_ptr<PhysicsJoint> PhysicsJoint::fixed(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchor)
{
    // One meeting point serves both bodies, so the anchor is stored twice; addJoint reads anchorA
    // for this kind.
    return std::shared_ptr<PhysicsJoint>(new PhysicsJoint(Kind::Fixed, std::move(bodyA), std::move(bodyB), anchor, anchor));
}

std::shared_ptr<PhysicsJoint> PhysicsJoint::pin(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchor)
{
    return std::shared_ptr<PhysicsJoint>(new PhysicsJoint(Kind::Pin, std::move(bodyA), std::move(bodyB), anchor, anchor));
}

std::shared_ptr<PhysicsJoint> PhysicsJoint::limit(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchorA,
    Point anchorB)
{
    return std::shared_ptr<PhysicsJoint>(new PhysicsJoint(Kind::Limit, std::move(bodyA), std::move(bodyB), anchorA, anchorB));
}

}
