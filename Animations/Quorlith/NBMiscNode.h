#pragma once

#include "Platform/Scene/Node.h"

#include <memory>

/// Windy-weather decorations of the weather scene (blowing leaves, a pinwheel at the right edge)
/// and two empty nodes kept for hot and cold weather. Each factory takes the scene's size (W, H);
/// z position 100. Main thread only.
class NBMiscNode : public plat::Node {
public:
    /// The emitters "Leaf" at (0, 20), "Leaf1" at (0, 10), "Leaf2" at (0, 0).
    static std::shared_ptr<NBMiscNode> windNodeWithSceneSize(plat::Size);
    /// A stick whose right edge meets the scene's, its foot at a third of the height, and a fan on
    /// its top turning once a second anticlockwise.
    static std::shared_ptr<NBMiscNode> pinwheelNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBMiscNode> hotNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBMiscNode> coldNodeWithSceneSize(plat::Size);

    const char* kindName() const override { return "NBMiscNode"; }

private:
    NBMiscNode();
    static std::shared_ptr<NBMiscNode> make();
};
