#pragma once

#include "Platform/Scene/Node.h"

#include <memory>

/// A sky object of the weather scene: sun, glare, nebula, star field, shooting star, or a haze
/// overlay. Each factory takes the scene's size (W, H) and the fraction of the day (or night)
/// passed, and answers a node with its content in place; the content stands still, its life coming
/// from the emitter files. The sun, the glare, the nebula and the moon share one anchor:
/// (W − 75, H − 130). Main thread only.
class NBSunMoonNode : public plat::Node {
public:
    static constexpr double AnchorInsetRight = 75;
    static constexpr double AnchorInsetTop = 130;
    /// (W − 75, H − 130).
    static plat::Point anchorForSceneSize(plat::Size);

    static std::shared_ptr<NBSunMoonNode> sunNodeWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> glareNodeWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> magicNodeWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> shootingNodeWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> starFieldNodeWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> overlayWithSceneSize(plat::Size, double percentage);
    static std::shared_ptr<NBSunMoonNode> darkOverlayWithSceneSize(plat::Size, double percentage);

    const char* kindName() const override { return "NBSunMoonNode"; }

    /// The fraction of the day or night passed, as the scene last set it; stored only.
    double percentage() const { return m_percentage; }
    void setPercentage(double percentage) { m_percentage = percentage; }

protected:
    NBSunMoonNode() = default;

private:
    static std::shared_ptr<NBSunMoonNode> make();
    static std::shared_ptr<NBSunMoonNode> haze(plat::Size, double alpha);

    double m_percentage { 0 };
};
