#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <vector>

namespace plat {

class Node;
class PhysicsBody;
class PhysicsJoint;
class Scene;

/// Two bodies that began to touch.
struct PhysicsContact {
    std::shared_ptr<PhysicsBody> bodyA;
    std::shared_ptr<PhysicsBody> bodyB;
    /// Where they touch, in scene coordinates.
    Point contactPoint;
};

class PhysicsContactDelegate {
public:
    virtual ~PhysicsContactDelegate() = default;
    virtual void didBeginContact(const PhysicsContact&) { }
};

/// The physics of one scene (box2d underneath): its gravity, the bodies of the nodes in the scene,
/// the joints added, and the contacts reported. The scene steps it in each frame after the actions
/// by the frame's elapsed time on the run-loop clock (so the manual clock drives it), in fixed
/// sub-steps; the nodes are then placed where their bodies are. A body whose node an action
/// moved is moved along with it.
///
/// `didBeginContact` is called on the main thread after the step, once for each pair of bodies
/// that begins to touch (overlap, not mere nearness), and only when either's category meets the
/// other's contact-test mask.
///
/// Bodies are assumed to sit in nodes that are not turned or scaled by their ancestors.
///
/// Main thread only.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Metres per second² (a metre is `PhysicsBody::PointsPerMeter` points); (0, −9.8) to begin.
    Size gravity() const { return m_gravity; }
    void setGravity(Size gravity);
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }

    std::weak_ptr<PhysicsContactDelegate> contactDelegate() const { return m_contactDelegate; }
    void setContactDelegate(std::weak_ptr<PhysicsContactDelegate> delegate) { m_contactDelegate = std::move(delegate); }

    /// Puts the joint to work. False (and nothing changes) when either body's node is not in
    /// this world's scene, when both are one body, or when the joint is already at work.
    bool addJoint(const std::shared_ptr<PhysicsJoint>&);
    void removeJoint(const std::shared_ptr<PhysicsJoint>&);
    void removeAllJoints();
    const std::vector<std::shared_ptr<PhysicsJoint>>& joints() const { return m_joints; }

    /// Advances by `elapsed` seconds: the scene's frame calls it.
    void simulate(TimeInterval elapsed);

    /// Bodies in the world now.
    std::size_t bodyCount() const;

private:
    friend class PhysicsBody;
    struct Private;
    void syncBodies();
    void forgetBody(PhysicsBody&);

    Scene& m_scene;
    Size m_gravity { 0, -9.8 };
    double m_speed { 1 };
    std::weak_ptr<PhysicsContactDelegate> m_contactDelegate;
    std::vector<std::shared_ptr<PhysicsJoint>> m_joints;
    std::unique_ptr<Private> m_private;
};

}
