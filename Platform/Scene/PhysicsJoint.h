#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace plat {

class PhysicsBody;

/// A link between two bodies, made here and put to work by `PhysicsWorld::addJoint`. Anchors are
/// in scene coordinates at the time the joint is added.
///
/// Fixed: the two bodies move as one. Pin: they turn about the anchor, within the angle limits
/// when these are on. Limit: the distance between the two anchors can shrink but not grow beyond
/// what it is when the joint is added.
///
/// Main thread only.
class PhysicsJoint {
public:
    enum class Kind { Fixed, Pin, Limit };

    static std::shared_ptr<PhysicsJoint> fixed(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchor);
    static std::shared_ptr<PhysicsJoint> pin(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchor);
    static std::shared_ptr<PhysicsJoint> limit(std::shared_ptr<PhysicsBody> bodyA, std::shared_ptr<PhysicsBody> bodyB, Point anchorA,
        Point anchorB);

    Kind kind() const { return m_kind; }
    const std::shared_ptr<PhysicsBody>& bodyA() const { return m_bodyA; }
    const std::shared_ptr<PhysicsBody>& bodyB() const { return m_bodyB; }
    Point anchorA() const { return m_anchorA; }
    Point anchorB() const { return m_anchorB; }

    /// Pin joints: whether the turn of B against A is held between the limits (radians).
    bool shouldEnableLimits() const { return m_limitsEnabled; }
    void setShouldEnableLimits(bool enable) { m_limitsEnabled = enable; }
    double lowerAngleLimit() const { return m_lowerAngle; }
    void setLowerAngleLimit(double radians) { m_lowerAngle = radians; }
    double upperAngleLimit() const { return m_upperAngle; }
    void setUpperAngleLimit(double radians) { m_upperAngle = radians; }

    /// Whether a world holds the joint.
    bool isActive() const { return m_worldJoint != nullptr; }

private:
    friend class PhysicsWorld;
    PhysicsJoint(Kind kind, std::shared_ptr<PhysicsBody> a, std::shared_ptr<PhysicsBody> b, Point anchorA, Point anchorB);

    Kind m_kind;
    std::shared_ptr<PhysicsBody> m_bodyA;
    std::shared_ptr<PhysicsBody> m_bodyB;
    Point m_anchorA;
    Point m_anchorB;
    bool m_limitsEnabled { false };
    double m_lowerAngle { 0 };
    double m_upperAngle { 0 };
    void* m_worldJoint { nullptr };
};

}
