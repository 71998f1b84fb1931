#pragma once

#include "Platform/Scene/Node.h"

#include <memory>

/// A container of rain, snow, ice, sleet or lightning for the weather scene, made complete by one
/// factory per kind from the scene's size (W, H): emitters along the top edge stretched to the
/// scene's width, their particles living long enough to cross its height, and run 40 s ahead so the
/// sky is full from the first frame. A missing emitter file leaves the node empty. Z position 60.
///
/// The thunderstorm restarts its emitter every 8.5 to 11.5 s; the scene flash lights the whole
/// scene twice within 0.08 s every 29.48 to 34.68 s (2 ± 0.1 s, the flashes, then 30 ± 2.5 s).
/// Both repeat until the node leaves the scene. Main thread only.
class NBPrecipitationNode : public plat::Node {
public:
    static constexpr double NodeZPosition = 60;
    static constexpr double AdvanceSeconds = 40;

    static std::shared_ptr<NBPrecipitationNode> thunderstormWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> sceneFlashWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> windowNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> showersNodeWithSceneSize(plat::Size, bool isDay);
    static std::shared_ptr<NBPrecipitationNode> rainNodeWithSceneSize(plat::Size, bool isDay);
    static std::shared_ptr<NBPrecipitationNode> iceNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> sleetNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> snowNodeWithSceneSize(plat::Size, bool isDay);
    static std::shared_ptr<NBPrecipitationNode> lightSnowNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> flurriesNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> largeRainNodeWithSceneSize(plat::Size);
    static std::shared_ptr<NBPrecipitationNode> scaledRainNodeWithSceneSize(plat::Size);

    const char* kindName() const override { return "NBPrecipitationNode"; }

private:
    NBPrecipitationNode();
    static std::shared_ptr<NBPrecipitationNode> make();
    static std::shared_ptr<NBPrecipitationNode> snowLayers(plat::Size, double rateFactor, bool isDay);
    static std::shared_ptr<NBPrecipitationNode> enlargedRain(plat::Size, double scaleFactor);
};
