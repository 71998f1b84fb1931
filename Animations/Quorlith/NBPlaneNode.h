#pragma once

#include "Platform/Scene/Node.h"

#include <memory>
#include <string>

class NBEmitterNode;

namespace plat {
class LabelNode;
class SpriteNode;
}

/// A small propeller plane that crosses the weather scene from right to left every 25 s (15 s
/// across, climbing 35 points, then 10 s resting off-screen with its propeller stopped), towing a
/// text banner behind it and, while smoking, leaving a trail that stays where it was made. Its body
/// is the child named "PlaneBody". The unicorn is the same node on an arc over the sky. Main thread
/// only.
class NBPlaneNode : public plat::Node {
public:
    static constexpr const char* BodyName = "PlaneBody";
    static constexpr double PassSeconds = 15;
    static constexpr double RestSeconds = 10;
    /// The banner's size when the plane's own frame has no height to take it from.
    static constexpr double BannerFontSize = 14;

    static std::shared_ptr<NBPlaneNode> planeNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPlaneNode> unicornNodeWithSceneSize(plat::Size);

    const char* kindName() const override { return "NBPlaneNode"; }

    const std::string& message() const { return m_message; }
    /// Shows `message` on the banner; an empty one takes the banner away.
    void setMessage(std::string message);
    bool isSmoking() const { return m_smoking; }
    void setSmoking(bool smoking);
    const std::shared_ptr<NBEmitterNode>& contrailNode() const { return m_contrailNode; }
    const std::shared_ptr<plat::LabelNode>& messageNode() const { return m_messageNode; }

private:
    NBPlaneNode() = default;

    std::string m_message;
    bool m_smoking { false };
    std::shared_ptr<NBEmitterNode> m_contrailNode;
    std::shared_ptr<plat::LabelNode> m_messageNode;
};
