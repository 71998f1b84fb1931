/*
 * Builds the still objects of the sky, each a plain node holding emitters or one sprite placed
 * from the scene's size. Emitters are run some seconds ahead before they are added, so they appear
 * already developed. The factories don't read the fraction of the day they are given; `percentage`
 * stays 0 until `setPercentage` is called.
 */
#include "Animations/Quorlith/NBSunMoonNode.h"

#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Scene/SpriteNode.h"

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::make()
{
    return std::shared_ptr<NBSunMoonNode>(new NBSunMoonNode());
}

plat::Point NBSunMoonNode::anchorForSceneSize(plat::Size size)
{
    // A scene of 320 × 568 gives (245, 438).
    return { size.width - AnchorInsetRight, size.height - AnchorInsetTop };
}

namespace {

// Shared by the kinds made of a single emitter. The place is set before the run ahead, and a file
// that can't be loaded leaves the node without children.
std::shared_ptr<NBSunMoonNode> sunMoonWithEmitter(std::shared_ptr<NBSunMoonNode> node, const char* file, plat::Point at, double ahead)
{
    if (auto emitter = NBEmitterNode::nb_emitterNodeNamed(file)) {
        emitter->setPosition(at);
        emitter->advanceSimulationTime(ahead);
        node->addChild(emitter);
    }
    return node;
}

}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::sunNodeWithSceneSize(plat::Size size, double)
{
    return sunMoonWithEmitter(make(), "Sun", anchorForSceneSize(size), 10);
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::glareNodeWithSceneSize(plat::Size size, double)
{
    return sunMoonWithEmitter(make(), "Glare2", anchorForSceneSize(size), 7);
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::magicNodeWithSceneSize(plat::Size size, double)
{
    auto node = make();
    auto nebula = plat::SpriteNode::createWithImageNamed("nebula.png");
    plat::Point anchor = anchorForSceneSize(size);
    // A quarter of the picture's width left of the anchor: a nebula 200 wide is centred 50 points
    // further in.
    nebula->setPosition({ anchor.x - nebula->size().width / 4, anchor.y });
    nebula->setZPosition(1);
    node->addChild(nebula);
    return node;
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::shootingNodeWithSceneSize(plat::Size size, double)
{
    // Doesn't use the shared anchor: this one sits near the left edge, at y = 426 when H = 568.
    return sunMoonWithEmitter(make(), "SStar", { 75, 0.75 * size.height }, 9);
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::starFieldNodeWithSceneSize(plat::Size size, double)
{
    auto node = make();
    for (const char* file : { "StarC", "StarC4" }) {
        auto emitter = NBEmitterNode::nb_emitterNodeNamed(file);
        if (!emitter)
            continue;
        // Twice the scene each way, so the whole screen is covered whatever its shape.
        emitter->setParticlePositionRange({ 2 * size.width, 2 * size.height });
        // Centred, the doubled range overlaps every edge by half a scene: with W = 320 it runs
        // from −160 to 480.
        emitter->setPosition({ size.width / 2, size.height / 2 });
        emitter->advanceSimulationTime(10);
        node->addChild(emitter);
    }
    return node;
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::haze(plat::Size size, double alpha)
{
    auto node = make();
    node->setZPosition(0);
    auto haze = plat::SpriteNode::createWithImageNamed("haze.png");
    // The extra 300 points are shared by top and bottom, so with H = 568 the haze reaches from
    // −150 to 718.
    haze->setSize({ size.width, size.height + 300 });
    haze->setAlpha(alpha);
    haze->setBlendMode(plat::SpriteBlendMode::Alpha);
    haze->setPosition({ size.width / 2, size.height / 2 });
    node->addChild(haze);
    return node;
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::overlayWithSceneSize(plat::Size size, double)
{
    return haze(size, 0.5);
}

std::shared_ptr<NBSunMoonNode> NBSunMoonNode::darkOverlayWithSceneSize(plat::Size size, double)
{
    // Differs from the lighter overlay only in its alpha.
    return haze(size, 0.7);
}
