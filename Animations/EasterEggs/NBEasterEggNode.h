#pragma once

#include "Platform/Scene/Node.h"
#include "Platform/Scene/PhysicsWorld.h"

#include <memory>

class NBCurrentConditions;
class NBFlyingDragon;
class NBPlaneNode;

/// The dragon scene, laid over the weather scene of the first location: a plane crosses the sky
/// towing a banner with the present temperature and condition, and two dragons fly in from the
/// bottom corners. A dragon touched spits a water blast; a blast that meets the plane makes it
/// explode and fall, after which a new plane comes. Without stored conditions the plane has
/// neither banner nor body and cannot be hit.
///
/// Added to the weather scene before `setCurrentConditions`, which starts it and makes it the
/// contact delegate of the scene's physics. Main thread only.
class NBEasterEggNode final : public plat::Node, public plat::PhysicsContactDelegate {
public:
    static constexpr double ZPosition = 100000;
    /// The plane body's physics category; it collides with and reports the dragons' blasts.
    static constexpr std::uint32_t PlaneCategory = 4;
    static constexpr double FallDistance = 1000;
    static constexpr double FallSeconds = 4.0;
    static constexpr double SmokeZPosition = 100;
    static constexpr double ExplosionZPosition = 101;

    static std::shared_ptr<NBEasterEggNode> create();
    const char* kindName() const override { return "NBEasterEggNode"; }

    const std::shared_ptr<const NBCurrentConditions>& currentConditions() const { return m_currentConditions; }
    /// Stores the conditions and starts the scene: the plane, then the left and the right dragon.
    void setCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions);
    /// A new plane at the scene's size; with conditions it gets a banner and a body to hit.
    void addPlane(const std::shared_ptr<const NBCurrentConditions>& conditions);

    const std::shared_ptr<plat::Node>& planeBody() const { return m_planeBody; }
    const std::shared_ptr<NBFlyingDragon>& leftDragon() const { return m_leftDragon; }
    const std::shared_ptr<NBFlyingDragon>& rightDragon() const { return m_rightDragon; }

    void didBeginContact(const plat::PhysicsContact&) override;

private:
    NBEasterEggNode() = default;

    std::shared_ptr<const NBCurrentConditions> m_currentConditions;
    std::shared_ptr<plat::Node> m_planeBody;
    std::shared_ptr<NBFlyingDragon> m_leftDragon;
    std::shared_ptr<NBFlyingDragon> m_rightDragon;
};
