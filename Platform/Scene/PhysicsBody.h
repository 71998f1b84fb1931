#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace plat {

class Node;
class PhysicsWorld;

/// The physical side of a node: a shape (circle, rectangle or edge loop, centred on the node's
/// position), a mass and how it moves, collides and reports contacts. A node carries at most one
/// (`Node::setPhysicsBody`); the body joins its scene's physics world on the next frame and the
/// world then places the node each frame.
///
/// Units are scene points, seconds, kilograms and newtons. Masks are 32 bits: two bodies collide
/// when either's category meets the other's collision mask, and a contact is reported when either's
/// category meets the other's contact-test mask.
///
/// Main thread only.
class PhysicsBody : public std::enable_shared_from_this<PhysicsBody> {
public:
    enum class Shape { Circle, Rectangle, EdgeLoop };

    /// None for a radius or size that is not above zero.
    static std::shared_ptr<PhysicsBody> bodyWithCircleOfRadius(double radius);
    static std::shared_ptr<PhysicsBody> bodyWithRectangleOfSize(Size size);
    /// The outline of a rectangle (in the node's coordinates), immovable.
    static std::shared_ptr<PhysicsBody> bodyWithEdgeLoopFromRect(Rect rect);
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    Shape shape() const { return m_shape; }
    /// Circle: (2r, 2r); rectangle: its size; edge loop: its rectangle's size.
    Size size() const { return m_rect.size; }
    /// The node carrying the body, if any.
    Node* node() const { return m_node; }

    std::uint32_t categoryBitMask() const { return m_category; }
    void setCategoryBitMask(std::uint32_t mask) { m_category = mask; }
    std::uint32_t collisionBitMask() const { return m_collision; }
    void setCollisionBitMask(std::uint32_t mask) { m_collision = mask; }
    std::uint32_t contactTestBitMask() const { return m_contactTest; }
    void setContactTestBitMask(std::uint32_t mask) { m_contactTest = mask; }

    /// Kilograms. A mass that is not above zero (or not finite) is refused: answers false and
    /// keeps the old one.
    double mass() const { return m_mass; }
    bool setMass(double kilograms);
    double friction() const { return m_friction; }
    void setFriction(double friction);
    bool isAffectedByGravity() const { return m_affectedByGravity; }
    void setAffectedByGravity(bool affected);
    bool allowsRotation() const { return m_allowsRotation; }
    void setAllowsRotation(bool allows);
    double linearDamping() const { return m_linearDamping; }
    void setLinearDamping(double damping);
    /// Whether forces move it (an edge loop never moves).
    bool isDynamic() const { return m_dynamic; }
    void setDynamic(bool dynamic);

    /// Points per second.
    Size velocity() const;
    void setVelocity(Size pointsPerSecond);
    /// Newton-seconds, at the centre: the velocity changes at once by impulse / mass (in metres
    /// per second; a metre is `PointsPerMeter` points).
    void applyImpulse(Size impulse);
    /// Newtons, at the centre, for the next step.
    void applyForce(Size force);

    static constexpr double PointsPerMeter = 150;
    /// Bodies that exist now (a scene without any skips its physics).
    static std::size_t liveBodies() { return s_liveBodies; }

private:
    friend class PhysicsWorld;
    friend class Node;
    PhysicsBody(Shape shape, Rect rect);
    void syncToWorld();

    Shape m_shape;
    Rect m_rect;
    Node* m_node { nullptr };
    std::uint32_t m_category { 0xFFFFFFFF };
    std::uint32_t m_collision { 0xFFFFFFFF };
    std::uint32_t m_contactTest { 0 };
    double m_mass { 1 };
    double m_friction { 0.2 };
    bool m_affectedByGravity { true };
    bool m_allowsRotation { true };
    double m_linearDamping { 0.1 };
    bool m_dynamic { true };
    // Before the body joins a world: what it will start with.
    Size m_pendingVelocity;
    Size m_pendingImpulse;
    Size m_pendingForce;
    // The world's record of the body while it is in one.
    PhysicsWorld* m_world { nullptr };
    void* m_worldBody { nullptr };
    // Where the world last put the node (scene coordinates), to notice moves made by actions.
    Point m_lastScenePosition;
    double m_lastRotation { 0 };
    static inline std::size_t s_liveBodies = 0;
};

}
