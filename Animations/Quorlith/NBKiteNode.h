#pragma once

#include "Platform/Scene/Node.h"

#include <memory>
#include <vector>

namespace plat {
class PhysicsBody;
class PhysicsJoint;
}

/// A kite at two thirds of the scene's width and three quarters of its height, on a tail of 20
/// jointed segments with two bows, pulled ten times a second towards a point jittering up to 80
/// points right of and above its home. The joints are made with the node and put to work by
/// `activate` once the node is in a scene (at the scene's origin: the joints' anchors are the
/// node's coordinates). Z position 100. Main thread only.
class NBKiteNode : public plat::Node {
public:
    static constexpr int SegmentCount = 20;
    static constexpr double SegmentMass = 0.1;
    static constexpr double BowMass = 0.2;
    static constexpr double KiteMass = 200;

    static std::shared_ptr<NBKiteNode> newKiteNodeWithSceneSize(plat::Size);

    const char* kindName() const override { return "NBKiteNode"; }

    /// Adds the tail's joints to the scene's physics world, each with a limit joint between the
    /// same bodies at their nodes' present places (their distance becomes a maximum). Answers
    /// false, adding nothing, when the node is not in a scene.
    bool activate();

    const std::vector<std::shared_ptr<plat::PhysicsJoint>>& jointArray() const { return m_jointArray; }
    const std::shared_ptr<plat::Node>& lastNode() const { return m_lastNode; }
    const std::shared_ptr<plat::PhysicsBody>& mainKite() const { return m_mainKite; }
    /// 9.8 × the masses of the tail's segments and bows.
    double accumulatedForce() const { return m_accumulatedForce; }

private:
    NBKiteNode();

    std::vector<std::shared_ptr<plat::PhysicsJoint>> m_jointArray;
    std::shared_ptr<plat::Node> m_lastNode;
    std::shared_ptr<plat::PhysicsBody> m_mainKite;
    double m_accumulatedForce { 0 };
};
