#pragma once

#include "Animations/NBTimeOfDayNode.h"
#include "Platform/Scene/Node.h"

#include <memory>

namespace plat {
class SpriteNode;
}

/// The sky of one location: a day field and a night field of the scene's size, cross-faded when
/// the model turns from day to night or back (0.5 s the first time, 5 s later). Both lie at depth
/// 0; the view ignores sibling order, so the faded-out field's alpha is what shows the sky.
class NBTimeOfDayBackgroundNode : public plat::Node, public NBTimeOfDayNode {
public:
    static constexpr double FirstFadeSeconds = 0.5;
    static constexpr double FadeSeconds = 5.0;
    enum NodeType : int { None = 0, Day = 1, Night = 2 };

    static std::shared_ptr<NBTimeOfDayBackgroundNode> create(plat::Size size);

    const char* kindName() const override { return "NBTimeOfDayBackgroundNode"; }

    void setAnimationData(const NBTimeOfDayData* data) override;

    plat::Size size() const { return m_size; }
    int previousNodeType() const { return m_previousNodeType; }
    /// The fields, each made (and added) on first use.
    const std::shared_ptr<plat::SpriteNode>& dayNode();
    const std::shared_ptr<plat::SpriteNode>& nightNode();

private:
    explicit NBTimeOfDayBackgroundNode(plat::Size size) : m_size(size) { }
    std::shared_ptr<plat::SpriteNode> makeField(bool day);

    plat::Size m_size;
    int m_previousNodeType { None };
    std::shared_ptr<plat::SpriteNode> m_dayNode;
    std::shared_ptr<plat::SpriteNode> m_nightNode;
};
