#pragma once

#include "Platform/Scene/SpriteNode.h"

#include <memory>
#include <vector>

/// One dragon of the dragon scene: it flies in from a bottom corner, flapping through the frames
/// of the atlas "FlyingEast", and a touch on it makes it spit a water blast across the sky. Not
/// inversed it comes from the bottom left facing right; inversed from the bottom right, mirrored.
/// Main thread only.
class NBFlyingDragon final : public plat::SpriteNode {
public:
    static constexpr const char* AtlasName = "FlyingEast";
    /// The atlas's texture names: "FlyingEast_0", "FlyingEast_1", …
    static constexpr const char* TextureNameFormat = "FlyingEast_%d";
    static constexpr const char* AnimationKey = "FlyingAnimation";
    static constexpr const char* NodeName = "FlyingDragonEasterEgg";
    static constexpr double TimePerFrame = 1.0 / 15;
    static constexpr double ZPosition = 20000;
    static constexpr double EntrySeconds = 3.0;
    static constexpr double BlastZPosition = 100000;
    static constexpr double BlastSeconds = 3.0;
    /// The blast's physics category (and collision mask): what the plane's body reports.
    static constexpr std::uint32_t BlastCategory = 2;

    static std::shared_ptr<NBFlyingDragon> create(bool inversed = false);
    const char* kindName() const override { return "NBFlyingDragon"; }

    /// Loads the shared frames once per process.
    static void loadSharedAssets();
    /// The shared frames (empty before `loadSharedAssets`, or when the atlas is missing).
    static const std::vector<std::shared_ptr<plat::Texture>>& flyingAnimation();

    bool isInversed() const { return m_inversed; }
    void setInversed(bool inversed) { m_inversed = inversed; }

    /// Back to its corner of the scene and on its entry flight (3 s), where it then stays.
    void resetDragon();
    /// Spits a water blast that crosses the scene in 3 s and then goes; it is added to the scene.
    void fireBlast();

    void touchesBegan(const std::vector<plat::SceneTouch>&) override;

private:
    NBFlyingDragon() = default;

    bool m_inversed { false };
};
