/*
 * Builds a flapping dragon, flies it in from a corner and launches blasts from wherever it stands
 * when touched. All dragons share one list of frames, filled by the first create. The inversed
 * flag becomes a direction of 1 or -1 that mirrors the entry and the blast alike. Both movements
 * are measured from the scene's size, so the dragon must be in a scene before resetDragon or
 * fireBlast.
 */
#include "Animations/EasterEggs/NBFlyingDragon.h"

#include "Animations/EasterEggs/NBTextureAtlasAdditions.h"
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Texture.h"

#include <numbers>

namespace {

std::vector<std::shared_ptr<plat::Texture>>& dragonFrames()
{
    static std::vector<std::shared_ptr<plat::Texture>> frames;
    return frames;
}

plat::Size dragonSceneSize(const plat::Node& node)
{
    auto* scene = node.scene();
    return scene ? scene->size() : plat::Size {};
}

}

void NBFlyingDragon::loadSharedAssets()
{
    // A filled list isn't loaded again, but an empty result is retried on the next call.
    if (dragonFrames().empty())
        dragonFrames() = nb_framesFromAtlasNamed(AtlasName, TextureNameFormat);
}

const std::vector<std::shared_ptr<plat::Texture>>& NBFlyingDragon::flyingAnimation()
{
    return dragonFrames();
}

std::shared_ptr<NBFlyingDragon> NBFlyingDragon::create(bool inversed)
{
    auto dragon = std::shared_ptr<NBFlyingDragon>(new NBFlyingDragon());
    dragon->m_inversed = inversed;
    loadSharedAssets();
    const auto& frames = flyingAnimation();
    if (!frames.empty()) {
        // A random frame gives the sprite its first picture and size; the empty check above keeps
        // the bound over zero.
        auto first = frames[plat::random::uniformBelow(static_cast<std::uint32_t>(frames.size()))];
        dragon->setTexture(first);
        dragon->setSize(first->size());
        dragon->runAction(plat::Action::repeatForever(plat::Action::animateWithTextures(frames, TimePerFrame, true, false)),
            std::string(AnimationKey));
    }
    dragon->setUserInteractionEnabled(true);
    dragon->setName(NodeName);
    return dragon;
}

void NBFlyingDragon::resetDragon()
{
    const plat::Size scene = dragonSceneSize(*this);
    if (m_inversed) {
        setXScale(-1);
        setPosition({ scene.width, 0 });
    } else {
        setPosition({ 0, 0 });
    }
    setZPosition(ZPosition);
    setZRotation((m_inversed ? -1 : 1) * std::numbers::pi / 4);
    const double direction = m_inversed ? -1 : 1;
    // In a 400 by 800 scene this moves 80 sideways and 200 up: the left dragon ends at (80, 200),
    // the inversed one at (320, 200).
    runAction(plat::Action::moveBy({ direction * scene.width / 5, scene.height / 4 }, EntrySeconds));
}

void NBFlyingDragon::fireBlast()
{
    auto* scene = this->scene();
    auto blast = NBEmitterNode::nb_emitterNodeNamed("WaterBlast");
    if (!scene || !blast)
        return;
    const plat::Size sceneSize = scene->size();
    const double direction = m_inversed ? -1 : 1;
    const plat::Point at = position();
    blast->setZPosition(BlastZPosition);
    blast->setZRotation(-direction * std::numbers::pi / 4);
    blast->setPosition({ at.x + direction * 25, at.y + 25 });
    // The body takes half the dragon's size, not the emitter's.
    if (auto body = plat::PhysicsBody::bodyWithRectangleOfSize({ size().width / 2, size().height / 2 })) {
        body->setCategoryBitMask(BlastCategory);
        body->setCollisionBitMask(BlastCategory);
        blast->setPhysicsBody(std::move(body));
    }
    blast->runAction(plat::Action::sequence({
        plat::Action::moveBy({ direction * (2 * sceneSize.width - at.x), sceneSize.height - at.y }, BlastSeconds),
        plat::Action::removeFromParent(),
    }));
    // Added to the scene rather than the dragon, so it doesn't inherit the dragon's mirroring and
    // rotation.
    scene->addChild(std::move(blast));
}

void NBFlyingDragon::touchesBegan(const std::vector<plat::SceneTouch>&)
{
    fireBlast();
}
