#pragma once

#include "Animations/NBTimeOfDayNode.h"
#include "Platform/Scene/Node.h"

#include <memory>

/// A sky that scrolls a tall stack of gradient pictures ("00.png" … "05.png", day at the top,
/// night at the bottom) past the screen through the day or night, then cross-fades into the
/// other sky's colour when the change comes. Kept as an alternative sky; the location node uses
/// `NBTimeOfDayBackgroundNode`.
class NBTimeOfDayGradientNode : public plat::Node, public NBTimeOfDayNode {
public:
    static constexpr int PictureCount = 6;
    static constexpr double ChangeFadeSeconds = 5.0;

    /// The size is not used: the stack is as wide and tall as its pictures.
    static std::shared_ptr<NBTimeOfDayGradientNode> create(plat::Size size);

    const char* kindName() const override { return "NBTimeOfDayGradientNode"; }

    void setAnimationData(const NBTimeOfDayData* data) override;

    double totalHeight() const { return m_totalHeight; }
    double sunsetPosition() const { return m_sunsetPosition; }

private:
    NBTimeOfDayGradientNode() = default;
    void build();
    void changeSky(bool afterDay, double sceneHeight);

    double m_totalHeight { 0 };
    double m_sunsetPosition { 0 };
};
